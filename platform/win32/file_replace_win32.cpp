// Windows side: the new content goes to a temporary file that is flushed to
// the disk, then ReplaceFileW (or MoveFileExW with write-through for a new
// file) puts it in place.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::Wide;

bool WriteAllAndFlush(const std::wstring& path, std::string_view bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const std::size_t chunk = bytes.size() - done > 0x40000000 ? 0x40000000 : bytes.size() - done;
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, static_cast<DWORD>(chunk), &written, nullptr) ||
            written == 0) {
            ok = false;
        }
        done += written;
    }
    if (ok && !FlushFileBuffers(file)) ok = false;
    if (!CloseHandle(file)) ok = false;
    return ok;
}

bool IsExistingFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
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
    bool Close() {
        if (!Valid()) return true;
        const bool ok = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

// Streams every byte of `in` into `out` and flushes `out` to the disk.
bool StreamAndFlush(HANDLE in, HANDLE out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
        if (got == 0) break;
        DWORD done = 0;
        while (done < got) {
            DWORD written = 0;
            if (!WriteFile(out, buffer.data() + done, got - done, &written, nullptr) || written == 0) return false;
            done += written;
        }
    }
    return FlushFileBuffers(out) != 0;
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
        created = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    FileHandle out(created);
    if (!out.Valid()) return false;
    bool ok = StreamAndFlush(in.Get(), out.Get());
    ok = out.Close() && ok;
    in.Close();
    // Without REPLACE_EXISTING the move fails when the name is taken.
    ok = ok && MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0)) != 0;
    if (!ok) DeleteFileW(temp.c_str());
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
        DeleteFileW(temp.c_str());
        return false;
    }
    bool ok;
    const bool hadPrevious = IsExistingFile(target);
    if (hadPrevious) {
        const std::wstring backup = Wide(backupPath);
        ok = ReplaceFileW(target.c_str(), temp.c_str(), backup.empty() ? nullptr : backup.c_str(),
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        if (!ok && !IsExistingFile(target)) {
            // The previous file already left its name (moved to the backup
            // name, or removed when there is no backup) but the new one did
            // not take it: finish the move, since the new file is then the
            // only copy under any usable name and must not be deleted below.
            ok = MoveFileExW(temp.c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        }
    } else {
        ok = MoveFileExW(temp.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    // When the previous file has left its name and the new one could not
    // take it, the temporary file is the one copy left: it stays.
    if (!ok && !(hadPrevious && !IsExistingFile(target))) DeleteFileW(temp.c_str());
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
        s.file = CreateFileW(s.temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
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
        if (!WriteFile(s.file, bytes.data() + done, static_cast<DWORD>(chunk), &written, nullptr) || written == 0) {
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
    if (!FlushFileBuffers(s.file)) s.failed = true;
    if (!CloseHandle(s.file)) s.failed = true;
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
        ok = ReplaceFileW(s.target.c_str(), s.temp.c_str(), kept.empty() ? nullptr : kept.c_str(),
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
        if (!ok && !IsExistingFile(s.target)) {
            // The previous file left its name but the new one did not take
            // it: finish the move rather than lose both.
            ok = MoveFileExW(s.temp.c_str(), s.target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            if (!ok) {
                // The temporary file is the one copy left: it stays.
                s.temp.clear();
                s.tempPath.clear();
                return false;
            }
        }
    } else {
        ok = MoveFileExW(s.temp.c_str(), s.target.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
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
    if (s.file != INVALID_HANDLE_VALUE) CloseHandle(s.file);
    s.file = INVALID_HANDLE_VALUE;
    s.finished = true;
    s.failed = true;
    if (!s.temp.empty()) DeleteFileW(s.temp.c_str());
    s.temp.clear();
    s.tempPath.clear();
}

bool PutBackFile(std::u16string_view kept, std::u16string_view path) {
    if (kept.empty() || path.empty()) return false;
    return MoveFileExW(Wide(kept).c_str(), Wide(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool MoveFileWriteThrough(std::u16string_view from, std::u16string_view to) {
    if (from.empty() || to.empty()) return false;
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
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
