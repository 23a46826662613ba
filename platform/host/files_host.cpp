// Linux stand-in for files and folders: Windows paths mapped below the host root.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

#include "platform/files.h"
#include "platform/host/code_signature_host.h"
#include "platform/host/host_root.h"
#include "platform/host/path_probe_host.h"

namespace platform {

// A file held by another handle (platform::HoldFile) cannot be opened without
// sharing, as on Windows.
ExclusiveRead ReadFileExclusive(std::u16string_view path, std::int64_t maxBytes, std::string& bytes) {
    bytes.clear();
    if (path.empty()) return ExclusiveRead::CannotOpen;
    const std::filesystem::path mapped = host::MapPath(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(mapped, ec) || host::IsHeldAgainstChange(mapped)) {
        return ExclusiveRead::CannotOpen;
    }
    const auto size = std::filesystem::file_size(mapped, ec);
    if (ec) return ExclusiveRead::CannotOpen;
    if (static_cast<std::int64_t>(size) > maxBytes) return ExclusiveRead::TooLarge;
    std::ifstream in(mapped, std::ios::binary);
    if (!in) return ExclusiveRead::CannotOpen;
    bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        bytes.clear();
        return ExclusiveRead::CannotOpen;
    }
    return ExclusiveRead::Ok;
}

bool IsFileFree(std::u16string_view path) {
    if (path.empty()) return false;
    const std::filesystem::path mapped = host::MapPath(path);
    std::error_code ec;
    const auto status = std::filesystem::status(mapped, ec);
    if (!std::filesystem::exists(status)) return true;
    if (std::filesystem::is_directory(status)) return false;
    return !host::IsHeldAgainstChange(mapped);
}

std::optional<std::string> ReadFileBytes(std::u16string_view path) {
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(path);
    if (!std::filesystem::is_regular_file(mapped, ec)) return std::nullopt;
    std::ifstream in(mapped, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in blocks into room for the size the file has now; a file that
    // grows meanwhile is still read to its end.
    std::string bytes;
    const std::uintmax_t size = std::filesystem::file_size(mapped, ec);
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) bytes.append(block, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool WriteFileBytes(std::u16string_view path, std::string_view bytes) {
    if (host::IsHeldAgainstChange(host::MapPath(path))) return false;
    std::ofstream out(host::MapPath(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    return static_cast<bool>(out);
}

std::int64_t FileSize(std::u16string_view path) {
    while (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
    if (path.empty() || host::LooksAtDriveWithoutMedium(path)) return -1;
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(path);
    const auto status = std::filesystem::status(mapped, ec);
    if (ec || !std::filesystem::exists(status)) return -1;
    if (std::filesystem::is_directory(status)) return -2;
    const auto size = std::filesystem::file_size(mapped, ec);
    return ec ? -1 : static_cast<std::int64_t>(size);
}

bool CreateFolder(std::u16string_view path) {
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(path);
    std::filesystem::create_directory(mapped, ec);
    return std::filesystem::is_directory(mapped, ec);
}

bool DeleteFileAt(std::u16string_view path) {
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(path);
    if (!std::filesystem::is_regular_file(mapped, ec)) return false;
    if (host::IsHeldAgainstChange(mapped)) return false;
    return std::filesystem::remove(mapped, ec);
}

}  // namespace platform

namespace platform {

// The stand-in's exclusive open: the file is held (platform::HoldFile), which
// the stand-in's other file functions respect; a file without write
// permission stands for a read-only one.
struct ExclusiveFile::State {
    int fd = -1;
    HeldFile hold;
};

ExclusiveFile::ExclusiveFile() = default;
ExclusiveFile::~ExclusiveFile() { Release(); }

bool ExclusiveFile::Open(std::u16string_view path) {
    Release();
    if (path.empty()) return false;
    const std::filesystem::path mapped = host::MapPath(path);
    struct stat info {};
    if (::stat(mapped.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(info.st_mode & S_IWUSR)) return false;
    if (host::IsHeldAgainstChange(mapped)) return false;
    const int fd = ::open(mapped.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    auto state = std::make_unique<State>();
    state->fd = fd;
    state->hold = HoldFile(path);
    state_ = std::move(state);
    return true;
}

bool ExclusiveFile::IsOpen() const { return state_ && state_->fd >= 0; }

std::int64_t ExclusiveFile::Size() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(state_->fd, &info) != 0) return -1;
    return static_cast<std::int64_t>(info.st_size);
}

std::size_t ExclusiveFile::ReadAt(std::int64_t offset, char* buffer, std::size_t count) const {
    if (!IsOpen() || offset < 0) return 0;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(state_->fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void ExclusiveFile::Release() {
    if (IsOpen()) ::close(state_->fd);
    state_.reset();
}

}  // namespace platform
