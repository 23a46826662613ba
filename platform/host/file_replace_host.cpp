// Linux stand-in: replacement by rename(2) after fsync(2); "hidden" is a mark
// that the stand-in keeps in memory, since Linux files have no such attribute.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "platform/file_replace.h"
#include "platform/host/code_signature_host.h"
#include "platform/host/host_root.h"

namespace platform {
namespace {

bool WriteAllAndSync(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::mutex g_hiddenLock;
std::set<std::filesystem::path> g_hidden;

}  // namespace

bool ReplaceFileContents(std::u16string_view path, std::string_view bytes,
                         std::u16string_view backupPath) {
    std::error_code ec;
    const std::filesystem::path target = host::MapPath(path);
    if (std::filesystem::is_directory(target, ec)) return false;
    if (host::IsHeldAgainstChange(target)) return false;
    std::filesystem::path temp = target;
    temp += ".tmp";
    if (!WriteAllAndSync(temp, bytes)) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    if (!backupPath.empty() && std::filesystem::is_regular_file(target, ec)) {
        // The backup is a second name of the previous file, so the target
        // itself never goes missing between the two steps.
        const std::filesystem::path backup = host::MapPath(backupPath);
        std::filesystem::remove(backup, ec);
        std::filesystem::create_hard_link(target, backup, ec);
        if (ec) std::filesystem::copy_file(target, backup, ec);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    SyncFolder(target.parent_path());
    return true;
}

bool MoveFileWriteThrough(std::u16string_view from, std::u16string_view to) {
    std::error_code ec;
    if (from.empty() || to.empty()) return false;
    const std::filesystem::path source = host::MapPath(from);
    const std::filesystem::path target = host::MapPath(to);
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(source, ec))) return false;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return false;
    if (host::IsHeldAgainstChange(source)) return false;
    if (::rename(source.c_str(), target.c_str()) != 0) return false;
    SyncFolder(target.parent_path());
    if (source.parent_path() != target.parent_path()) SyncFolder(source.parent_path());
    return true;
}

bool EnsureWritableFile(std::u16string_view path) {
    const std::filesystem::path target = host::MapPath(path);
    if (host::IsHeldAgainstChange(target)) return false;
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool SetFileHidden(std::u16string_view path) {
    std::error_code ec;
    const std::filesystem::path target = host::MapPath(path);
    if (!std::filesystem::exists(target, ec)) return false;
    std::lock_guard<std::mutex> lock(g_hiddenLock);
    g_hidden.insert(std::filesystem::weakly_canonical(target, ec));
    return true;
}

bool IsFileHidden(std::u16string_view path) {
    std::error_code ec;
    const std::filesystem::path target = host::MapPath(path);
    if (!std::filesystem::exists(target, ec)) return false;
    std::lock_guard<std::mutex> lock(g_hiddenLock);
    return g_hidden.count(std::filesystem::weakly_canonical(target, ec)) > 0;
}

}  // namespace platform
