// Windows side: the new content goes to a temporary file that is flushed to
// the disk, then ReplaceFileW (or MoveFileExW with write-through for a new
// file) puts it in place.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/file_replace_detail.h"
#include "platform/win32/file_steps_win32.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::FileStep;
using win32::FromWide;
using win32::Wide;

// The calls that change the disk, each through the file layer's gate
// (platform/win32/file_steps_win32.h); a refused one fails as the system's
// call fails, with nothing changed.
bool Refused(FileStep step, const std::wstring& path) {
    if (win32::PassFileStep(step, path.c_str())) return false;
    SetLastError(ERROR_WRITE_FAULT);
    return true;
}

HANDLE CreateCounted(const std::wstring& path, DWORD share, DWORD disposition, DWORD flags) {
    if (Refused(FileStep::OpenForWriting, path)) return INVALID_HANDLE_VALUE;
    return CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, disposition, flags, nullptr);
}

BOOL WriteCounted(HANDLE file, const std::wstring& path, const char* bytes, DWORD size, DWORD* written) {
    *written = 0;
    if (Refused(FileStep::Write, path)) return FALSE;
    return WriteFile(file, bytes, size, written, nullptr);
}

BOOL FlushCounted(HANDLE file, const std::wstring& path) {
    if (Refused(FileStep::Sync, path)) return FALSE;
    return FlushFileBuffers(file);
}

// The handle is closed whatever the gate says.
BOOL CloseCounted(HANDLE file, const std::wstring& path) {
    const bool refused = Refused(FileStep::Close, path);
    return CloseHandle(file) && !refused;
}

BOOL MoveCounted(const std::wstring& from, const std::wstring& to, DWORD flags) {
    if (Refused(FileStep::Rename, to)) return FALSE;
    return MoveFileExW(from.c_str(), to.c_str(), flags);
}

// The gate may also fail the call half way, as ReplaceFileW itself can.
BOOL ReplaceCounted(const std::wstring& target, const std::wstring& replacement, const std::wstring& backup) {
    const wchar_t* const backupName = backup.empty() ? nullptr : backup.c_str();
    if (const DWORD error = win32::PassReplaceStep(target.c_str(), replacement.c_str(), backupName)) {
        SetLastError(error);
        return FALSE;
    }
    return ReplaceFileW(target.c_str(), replacement.c_str(), backupName, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr);
}

// True when no file is left under the name.
bool DeleteCounted(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;  // a removal of nothing is no step
    if (!Refused(FileStep::Delete, path)) DeleteFileW(path.c_str());
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool WriteAllAndFlush(const std::wstring& path, std::string_view bytes) {
    HANDLE file = CreateCounted(path, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const std::size_t chunk = bytes.size() - done > 0x40000000 ? 0x40000000 : bytes.size() - done;
        DWORD written = 0;
        if (!WriteCounted(file, path, bytes.data() + done, static_cast<DWORD>(chunk), &written) || written == 0) {
            ok = false;
        }
        done += written;
    }
    if (ok && !FlushCounted(file, path)) ok = false;
    if (!CloseCounted(file, path)) ok = false;
    return ok;
}

bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// What the target's name holds after a replacement of an existing file.
enum class AfterReplace { Replacement, Previous, Nothing };

// ReplaceFileW can fail half way: the previous file has left the target's
// name while the replacement is still under its own. With
// ERROR_UNABLE_TO_MOVE_REPLACEMENT the previous file keeps its name when a
// backup name was given (without one it is removed); with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 it is under the backup name (without
// one, under a name of the system's choosing that the program never learns).
// The replacement then takes the name with a move of its own; when that
// fails too, the previous file comes back from the backup name, so that the
// name is never left empty while a whole file could fill it. `error` is the
// one ReplaceFileW failed with.
AfterReplace RecoverFailedReplace(const std::wstring& target, const std::wstring& replacement,
                                  const std::wstring& backup, DWORD error) {
    if (IsExistingFile(target)) return AfterReplace::Previous;
    if (MoveCounted(replacement, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return AfterReplace::Replacement;
    }
    // Only this error says that the backup name holds the previous file
    // (after any other, a file there is an older backup).
    if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 && !backup.empty() &&
        MoveCounted(backup, target, MOVEFILE_WRITE_THROUGH)) {
        return AfterReplace::Previous;
    }
    return AfterReplace::Nothing;
}

// The name beside the target under which a replacement whose caller keeps no
// backup holds the previous file while ReplaceFileW works. No listing takes
// it (they take files by their own endings); a reader that would make a
// missing file anew first puts it back, or removes it when the target stands
// (RestoreInterruptedReplacement).
std::wstring OwnKeptName(const std::wstring& target) {
    return Wide(KeptPreviousPath(FromWide(target.c_str(), target.size())));
}

// Puts `replacement` in the place of the existing file `target`, the previous
// file kept under `backup`. Without a backup name, ReplaceFileW is still
// given one (OwnKeptName), so that a failure half way never leaves the
// previous file where nothing can put it back; that name is removed once a
// whole file stands under the target again. An older file there (left when
// the process or the power ended during a replacement, while the target
// stood) is replaced by ReplaceFileW as any backup is, then removed the same
// way. Only when neither file could take the target's name does the kept
// file stay, beside the replacement. A removal that fails (the file held
// open by another program, say) leaves the kept file beside the new one, and
// the replacement has still succeeded: the reader's next look at the target
// removes it (RestoreInterruptedReplacement), or else the end of the run
// (RemoveLeftoversOfThisRun).
AfterReplace ReplaceExisting(const std::wstring& target, const std::wstring& replacement,
                             const std::wstring& backup) {
    const std::wstring kept = backup.empty() ? OwnKeptName(target) : backup;
    AfterReplace after = AfterReplace::Replacement;
    if (!ReplaceCounted(target, replacement, kept)) {
        after = RecoverFailedReplace(target, replacement, kept, GetLastError());
    }
    if (backup.empty() && after != AfterReplace::Nothing && !DeleteCounted(kept)) {
        file_replace_detail::NoteLeftover(FromWide(target.c_str(), target.size()),
                                          FromWide(kept.c_str(), kept.size()));
    }
    return after;
}

// Closes a file handle when it goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // `path` names a file opened for writing, whose close is a step.
    bool Close(const std::wstring& path = {}) {
        if (!Valid()) return true;
        const bool ok = (path.empty() ? CloseHandle(handle_) : CloseCounted(handle_, path)) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

// Streams every byte of `in` into `out` and flushes `out` to the disk.
bool StreamAndFlush(HANDLE in, HANDLE out, const std::wstring& outPath) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        if (got == 0) break;
        DWORD done = 0;
        while (done < got) {
            DWORD written = 0;
            if (!WriteCounted(out, outPath, buffer.data() + done, got - done, &written) || written == 0) return false;
            done += written;
        }
    }
    return FlushCounted(out, outPath) != 0;
}

// A file's identity: its volume and its index on that volume.
struct FileIdentity {
    ULONGLONG volume = 0;
    BYTE id[16] = {};
};

bool ReadIdentity(const std::wstring& path, FileIdentity& identity) {
    FileHandle file(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) return false;
    FILE_ID_INFO full{};
    if (GetFileInformationByHandleEx(file.Get(), FileIdInfo, &full, sizeof(full))) {
        identity.volume = full.VolumeSerialNumber;
        static_assert(sizeof(identity.id) == sizeof(full.FileId.Identifier));
        memcpy(identity.id, full.FileId.Identifier, sizeof(identity.id));
        return true;
    }
    // Before Windows 8 (and where the file system keeps no 128-bit index).
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.Get(), &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    memcpy(identity.id, &info.nFileIndexLow, sizeof(DWORD));
    memcpy(identity.id + sizeof(DWORD), &info.nFileIndexHigh, sizeof(DWORD));
    return true;
}

}  // namespace

bool CopyFileWhole(std::u16string_view from, std::u16string_view to, bool replace) {
    const std::wstring source = Wide(from);
    const std::wstring target = Wide(to);
    FileHandle in(CreateFileW(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.Valid()) return false;
    // A temporary name that nothing uses yet: an existing file of that name
    // is never opened, let alone emptied.
    std::wstring temp;
    HANDLE created = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".copying";
        created = CreateCounted(temp, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    FileHandle out(created);
    if (!out.Valid()) return false;
    bool ok = StreamAndFlush(in.Get(), out.Get(), temp);
    ok = out.Close(temp) && ok;
    in.Close();
    // Without REPLACE_EXISTING the move fails when the name is taken.
    ok = ok && MoveCounted(temp, target, MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)) != 0;
    if (!ok) DeleteCounted(temp);
    return ok;
}

bool IsSameFile(std::u16string_view first, std::u16string_view second) {
    FileIdentity a;
    FileIdentity b;
    if (!ReadIdentity(Wide(first), a) || !ReadIdentity(Wide(second), b)) return false;
    return a.volume == b.volume && memcmp(a.id, b.id, sizeof(a.id)) == 0;
}

bool ReplaceFileContents(std::u16string_view path, std::string_view bytes,
                         std::u16string_view backupPath) {
    const std::wstring target = Wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const std::wstring temp = target + L".tmp";
    if (!WriteAllAndFlush(temp, bytes)) {
        DeleteCounted(temp);
        return false;
    }
    bool ok;
    bool stranded = false;
    if (IsExistingFile(target)) {
        const AfterReplace after = ReplaceExisting(target, temp, Wide(backupPath));
        ok = after == AfterReplace::Replacement;
        stranded = after == AfterReplace::Nothing;
    } else {
        ok = MoveCounted(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    // When neither file is under the target's name, the temporary file is
    // the one whole copy of the new content: it stays.
    if (!ok && !stranded) DeleteCounted(temp);
    return ok;
}

struct StreamedReplacement::State {
    std::wstring target;
    std::wstring temp;
    std::u16string tempPath;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool failed = false;
    bool finished = false;
};

StreamedReplacement::StreamedReplacement(std::u16string_view path) : state_(std::make_unique<State>()) {
    State& s = *state_;
    if (path.empty()) return;
    s.target = Wide(path);
    const DWORD attributes = GetFileAttributesW(s.target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    for (int attempt = 0; attempt < 100 && s.file == INVALID_HANDLE_VALUE; ++attempt) {
        const std::wstring suffix = L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(attempt) + L".part";
        s.temp = s.target + suffix;
        // Others may read the temporary file (the caller reads it back
        // before the commit), but not change it.
        s.file = CreateCounted(s.temp, FILE_SHARE_READ, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (s.file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
        if (s.file != INVALID_HANDLE_VALUE) s.tempPath = std::u16string(path) + std::u16string(suffix.begin(), suffix.end());
    }
    if (s.file == INVALID_HANDLE_VALUE) s.temp.clear();
}

StreamedReplacement::StreamedReplacement() : state_(std::make_unique<State>()) {}

StreamedReplacement::~StreamedReplacement() { Abandon(); }

bool StreamedReplacement::IsOpen() const {
    return state_->file != INVALID_HANDLE_VALUE || (state_->finished && !state_->failed && !state_->temp.empty());
}

const std::u16string& StreamedReplacement::TemporaryPath() const { return state_->tempPath; }

bool StreamedReplacement::Write(std::string_view bytes) {
    State& s = *state_;
    if (s.file == INVALID_HANDLE_VALUE || s.failed) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t chunk = bytes.size() - done > 0x40000000 ? 0x40000000 : bytes.size() - done;
        DWORD written = 0;
        if (!WriteCounted(s.file, s.temp, bytes.data() + done, static_cast<DWORD>(chunk), &written) || written == 0) {
            s.failed = true;
            return false;
        }
        done += written;
    }
    return true;
}

bool StreamedReplacement::Finish() {
    State& s = *state_;
    if (s.finished) return !s.failed;
    if (s.file == INVALID_HANDLE_VALUE) return false;
    if (!FlushCounted(s.file, s.temp)) s.failed = true;
    if (!CloseCounted(s.file, s.temp)) s.failed = true;
    s.file = INVALID_HANDLE_VALUE;
    s.finished = true;
    return !s.failed;
}

bool StreamedReplacement::Commit(std::u16string_view keepPrevious) {
    State& s = *state_;
    if (!Finish()) {
        Abandon();
        return false;
    }
    bool ok;
    if (IsExistingFile(s.target)) {
        const std::wstring kept = Wide(keepPrevious);
        if (!kept.empty() && GetFileAttributesW(kept.c_str()) != INVALID_FILE_ATTRIBUTES) {
            Abandon();
            return false;
        }
        const AfterReplace after = ReplaceExisting(s.target, s.temp, kept);
        ok = after == AfterReplace::Replacement;
        if (after == AfterReplace::Nothing) {
            // The temporary file is the one copy left: it stays.
            s.temp.clear();
            s.tempPath.clear();
            return false;
        }
    } else {
        ok = MoveCounted(s.temp, s.target, MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (!ok) {
        Abandon();
        return false;
    }
    s.temp.clear();
    s.tempPath.clear();
    return true;
}

void StreamedReplacement::Abandon() {
    State& s = *state_;
    if (s.file != INVALID_HANDLE_VALUE) CloseCounted(s.file, s.temp);
    s.file = INVALID_HANDLE_VALUE;
    s.finished = true;
    s.failed = true;
    if (!s.temp.empty()) DeleteCounted(s.temp);
    s.temp.clear();
    s.tempPath.clear();
}

bool PutBackFile(std::u16string_view kept, std::u16string_view path) {
    if (kept.empty() || path.empty()) return false;
    return MoveCounted(Wide(kept), Wide(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool MoveFileWriteThrough(std::u16string_view from, std::u16string_view to) {
    if (from.empty() || to.empty()) return false;
    return MoveCounted(Wide(from), Wide(to), MOVEFILE_WRITE_THROUGH) != 0;
}

bool FlushFolder(std::u16string_view folder) {
    if (folder.empty()) return false;
    const std::wstring path = Wide(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // A folder opens only with backup semantics; its flush needs write access.
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool flushed = FlushCounted(handle, path) != 0;
    CloseHandle(handle);
    return flushed;
}

bool EnsureWritableFile(std::u16string_view path) {
    const std::wstring target = Wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // A missing file: its folder must be there to take it.
        const std::size_t slash = target.find_last_of(L"\\/");
        if (slash == std::wstring::npos) return false;
        const DWORD folder = GetFileAttributesW(target.substr(0, slash).c_str());
        return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool SetFileHidden(std::u16string_view path) {
    const std::wstring target = Wide(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    return SetFileAttributesW(target.c_str(), (attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_HIDDEN) != 0;
}

bool IsFileHidden(std::u16string_view path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN);
}

}  // namespace platform
