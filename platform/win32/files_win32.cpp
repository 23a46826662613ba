// Windows side of files and folders: the wide-character Win32 file calls.
#include <windows.h>

#include <string>

#include "platform/files.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::Wide;

// Owns a file handle and closes it when it goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() {
        if (valid()) CloseHandle(h_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// ReadFile and WriteFile move at most a DWORD at a time; stay well below.
constexpr std::size_t kChunk = 1u << 30;

}  // namespace

std::optional<std::string> ReadFileBytes(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    // Others may go on reading and writing the file (VirtualDJ keeps its own
    // files open); a folder cannot be opened this way and gives nothing.
    FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return std::nullopt;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return std::nullopt;

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t want = bytes.size() - done < kChunk ? bytes.size() - done : kChunk;
        DWORD got = 0;
        if (!ReadFile(file.get(), bytes.data() + done, static_cast<DWORD>(want), &got, nullptr)) {
            return std::nullopt;
        }
        if (got == 0) break;  // the file became shorter while we read it
        done += got;
    }
    bytes.resize(done);
    return bytes;
}

bool WriteFileBytes(std::u16string_view path, std::string_view bytes) {
    if (path.empty()) return false;
    FileHandle file(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t want = bytes.size() - done < kChunk ? bytes.size() - done : kChunk;
        DWORD wrote = 0;
        if (!WriteFile(file.get(), bytes.data() + done, static_cast<DWORD>(want), &wrote, nullptr) ||
            wrote == 0) {
            return false;
        }
        done += wrote;
    }
    return true;
}

std::int64_t FileSize(std::u16string_view path) {
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
    if (path.empty()) return -1;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -2;
    return (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool CreateFolder(std::u16string_view path) {
    if (path.empty()) return false;
    const std::wstring wide = Wide(path);
    if (CreateDirectoryW(wide.c_str(), nullptr)) return true;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DeleteFileAt(std::u16string_view path) {
    if (path.empty()) return false;
    return DeleteFileW(Wide(path).c_str()) != 0;
}

}  // namespace platform
