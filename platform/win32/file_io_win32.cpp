// Windows side of open files and folder listings: the C runtime's wide file
// calls and FindFirstFileW / FindNextFileW.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/file_io.h"
#include "platform/win32/file_steps_win32.h"
#include "platform/win32/folder_links.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace win32 {

bool IsFolderLink(unsigned long attributes, unsigned long reparseTag) {
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    return reparseTag == 0 || IsReparseTagNameSurrogate(reparseTag);
}

}  // namespace win32

namespace {

using win32::FileStep;
using win32::Wide;

// A step of the file layer that its gate refused fails as the system's call
// fails (platform/win32/file_steps_win32.h).
bool Refused(FileStep step, const std::wstring& path) {
    if (win32::PassFileStep(step, path.c_str())) return false;
    SetLastError(ERROR_WRITE_FAULT);
    return true;
}

}  // namespace

std::FILE* OpenFileNative(std::u16string_view path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return _wfopen(Wide(path).c_str(), wideMode.c_str());
}

bool WriteFileNative(std::FILE* file, std::string_view bytes) {
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool FlushFileNative(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

void CloseFileNative(std::FILE* file) { std::fclose(file); }

struct FolderListing::State {
    HANDLE find = INVALID_HANDLE_VALUE;
    bool started = false;
    bool havePending = false;
    WIN32_FIND_DATAW pending{};

    ~State() {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
};

FolderListing::FolderListing(std::u16string_view folder, std::u16string_view pattern)
    : state_(std::make_unique<State>()) {
    if (folder.empty()) return;
    const std::u16string query = JoinPath(folder, pattern);
    state_->find = FindFirstFileW(Wide(query).c_str(), &state_->pending);
    if (state_->find != INVALID_HANDLE_VALUE) {
        state_->started = true;
        state_->havePending = true;
        return;
    }
    // The folder is there but nothing matches: an empty listing.
    state_->started = GetLastError() == ERROR_FILE_NOT_FOUND;
}

FolderListing::~FolderListing() = default;

bool FolderListing::Started() const { return state_ && state_->started; }

bool FolderListing::Next(FolderEntry& entry) {
    if (!state_ || !state_->havePending) return false;
    const WIN32_FIND_DATAW& d = state_->pending;
    entry.name = win32::FromWide(d.cFileName);
    entry.kind = (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Folder : EntryKind::File;
    entry.isLink = win32::IsFolderLink(d.dwFileAttributes, d.dwReserved0);
    state_->havePending = FindNextFileW(state_->find, &state_->pending) != 0;
    return true;
}

void FolderListing::End() { state_.reset(); }

bool CopyFileTo(std::u16string_view from, std::u16string_view to) {
    const std::wstring target = Wide(to);
    if (Refused(FileStep::Copy, target)) return false;
    return CopyFileW(Wide(from).c_str(), target.c_str(), FALSE) != 0;
}

bool RenamePath(std::u16string_view from, std::u16string_view to) {
    const std::wstring target = Wide(to);
    if (Refused(FileStep::Rename, target)) return false;
    return MoveFileW(Wide(from).c_str(), target.c_str()) != 0;
}

bool DeleteFileForced(std::u16string_view path) {
    if (path.empty()) return false;
    const std::wstring wide = Wide(path);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return false;  // a removal of nothing is no step
    if (Refused(FileStep::Delete, wide)) return false;
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(wide.c_str()) != 0;
}

bool DeleteEmptyFolder(std::u16string_view folder) {
    if (folder.empty()) return false;
    const std::wstring wide = Wide(folder);
    if (Refused(FileStep::Delete, wide)) return false;
    return RemoveDirectoryW(wide.c_str()) != 0;
}

}  // namespace platform
