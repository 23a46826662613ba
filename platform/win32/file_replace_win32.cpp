// Windows side: the new content goes to a temporary file that is flushed to
// the disk, then ReplaceFileW (or MoveFileExW with write-through for a new
// file) puts it in place.
#include <windows.h>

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

}  // namespace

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

bool MoveFileWriteThrough(std::u16string_view from, std::u16string_view to) {
    if (from.empty() || to.empty()) return false;
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

bool EnsureWritableFile(std::u16string_view path) {
    const std::wstring target = Wide(path);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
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
