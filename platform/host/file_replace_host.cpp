// Linux stand-in: replacement by rename(2) after fsync(2); "hidden" is a mark
// that the stand-in keeps in memory, since Linux files have no such attribute.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_replace.h"
#include "platform/host/code_signature_host.h"
#include "platform/host/file_faults_host.h"
#include "platform/host/file_replace_host.h"
#include "platform/host/host_root.h"

namespace platform {
namespace {

// Flushes a folder's entries (a rename or a delete in it) to the disk: a
// counted step of the file layer whose failure leaves what was done in the
// folder as it is, so the replacements here go on without its answer.
bool SyncFolder(const std::filesystem::path& folder) {
    if (!host::FileStepAllowed(host::FileStep::Sync, folder)) return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool flushed = ::fsync(fd) == 0;
    if (flushed) host::NoteFolderFlushed(folder);
    ::close(fd);
    return flushed;
}

// Closes a descriptor when it goes; `path` names it for the counted steps
// of the file layer (platform/host/file_faults_host.h), a descriptor that
// was only read closes without one.
class Descriptor {
public:
    explicit Descriptor(int fd, std::filesystem::path path = {}) : fd_(fd), path_(std::move(path)) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    bool Close() {
        if (fd_ < 0) return true;
        const bool ok = path_.empty() ? ::close(fd_) == 0 : host::CloseCounted(fd_, path_);
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
    std::filesystem::path path_;
};

bool WriteAllAndSync(const std::filesystem::path& path, std::string_view bytes) {
    Descriptor fd(host::OpenCounted(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), path);
    if (fd.Get() < 0) return false;
    bool ok = host::WriteAllCounted(fd.Get(), path, bytes.data(), bytes.size()) && host::SyncCounted(fd.Get(), path);
    return fd.Close() && ok;
}

// Streams every byte of `in` into `out` and flushes `out` to the disk.
bool StreamAndSync(int in, int out, const std::filesystem::path& outPath) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!host::WriteAllCounted(out, outPath, buffer.data(), static_cast<std::size_t>(n))) return false;
    }
    return host::SyncCounted(out, outPath);
}

// The counted forms of a rename, a second name and a removal.
bool RenameCounted(const std::filesystem::path& from, const std::filesystem::path& to) {
    return host::FileStepAllowed(host::FileStep::Rename, to, from) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool LinkCounted(const std::filesystem::path& from, const std::filesystem::path& to) {
    return host::FileStepAllowed(host::FileStep::Rename, to, from) && ::link(from.c_str(), to.c_str()) == 0;
}

// A removal of nothing is no step.
void RemoveCounted(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
    if (host::FileStepAllowed(host::FileStep::Delete, path)) std::filesystem::remove(path, ec);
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
        RemoveCounted(temp);
        return false;
    }
    if (!backupPath.empty() && std::filesystem::is_regular_file(target, ec)) {
        // The backup is a second name of the previous file, so the target
        // itself never goes missing between the two steps; it is made under
        // a temporary name and takes the backup's name in one step, so an
        // older backup stays whole until then.
        const std::filesystem::path backup = host::MapPath(backupPath);
        std::filesystem::path linked = backup;
        linked += ".tmp";
        RemoveCounted(linked);
        if (!LinkCounted(target, linked) && host::FileStepAllowed(host::FileStep::Copy, linked)) {
            if (std::filesystem::copy_file(target, linked, ec)) host::NoteFileCreated(linked);
        }
        if (!RenameCounted(linked, backup)) RemoveCounted(linked);
    }
    if (!RenameCounted(temp, target)) {
        RemoveCounted(temp);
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
    if (!RenameCounted(source, target)) return false;
    SyncFolder(target.parent_path());
    if (source.parent_path() != target.parent_path()) SyncFolder(source.parent_path());
    return true;
}

bool FlushFolder(std::u16string_view folder) {
    if (folder.empty()) return false;
    return SyncFolder(host::MapPath(folder));
}

namespace {

struct CopyHold {
    std::mutex lock;
    std::condition_variable lifted;
    bool held = false;
    std::size_t waiting = 0;
};
CopyHold& Hold() {
    static auto* hold = new CopyHold;  // never destroyed: a copy may still wait while the tests end
    return *hold;
}

void WaitWhileHeld() {
    CopyHold& h = Hold();
    std::unique_lock<std::mutex> lock(h.lock);
    if (!h.held) return;
    ++h.waiting;
    h.lifted.wait(lock, [&h] { return !h.held; });
    --h.waiting;
}

}  // namespace

namespace host {

void HoldFileCopies(bool hold) {
    CopyHold& h = Hold();
    {
        std::lock_guard<std::mutex> lock(h.lock);
        h.held = hold;
    }
    h.lifted.notify_all();
}

std::size_t FileCopiesWaiting() {
    std::lock_guard<std::mutex> lock(Hold().lock);
    // Once the hold is lifted, a copy still waking counts as going on.
    return Hold().held ? Hold().waiting : 0;
}

}  // namespace host

bool CopyFileWhole(std::u16string_view from, std::u16string_view to, bool replace) {
    WaitWhileHeld();
    const std::filesystem::path source = host::MapPath(from);
    const std::filesystem::path target = host::MapPath(to);
    if (host::IsHeldAgainstChange(target)) return false;
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (in.Get() < 0 || ::fstat(in.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // A temporary name that nothing uses yet: an existing file of that name
    // is never opened, let alone emptied.
    std::filesystem::path temp;
    int created = -1;
    for (int attempt = 0; attempt < 100 && created < 0; ++attempt) {
        temp = target;
        temp += "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".copying";
        created = host::OpenCounted(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (created < 0 && errno != EEXIST) return false;
    }
    Descriptor out(created, temp);
    if (out.Get() < 0) return false;
    bool ok = StreamAndSync(in.Get(), out.Get(), temp);
    ok = out.Close() && ok;
    if (ok) {
        if (replace) {
            ok = RenameCounted(temp, target);
        } else {
            // A second name fails when the target exists; the temporary name
            // then goes.
            ok = LinkCounted(temp, target);
        }
    }
    if (!ok || !replace) RemoveCounted(temp);
    if (ok) SyncFolder(target.parent_path());
    return ok;
}

struct StreamedReplacement::State {
    std::filesystem::path target;
    std::filesystem::path temp;
    std::u16string tempPath;
    int fd = -1;
    bool failed = false;
    bool finished = false;
};

StreamedReplacement::StreamedReplacement(std::u16string_view path) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.target = host::MapPath(path);
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(s.target, ec)) return;
    for (int attempt = 0; attempt < 100 && s.fd < 0; ++attempt) {
        const std::string suffix = "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".part";
        s.temp = s.target;
        s.temp += suffix;
        s.fd = host::OpenCounted(s.temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (s.fd < 0 && errno != EEXIST) break;
        if (s.fd >= 0) s.tempPath = std::u16string(path) + std::u16string(suffix.begin(), suffix.end());
    }
}

StreamedReplacement::StreamedReplacement() : state_(std::make_unique<State>()) {}

StreamedReplacement::~StreamedReplacement() { Abandon(); }

bool StreamedReplacement::IsOpen() const {
    return state_->fd >= 0 || (state_->finished && !state_->failed && !state_->temp.empty());
}

const std::u16string& StreamedReplacement::TemporaryPath() const { return state_->tempPath; }

bool StreamedReplacement::Write(std::string_view bytes) {
    State& s = *state_;
    if (s.fd < 0 || s.failed) return false;
    if (!host::WriteAllCounted(s.fd, s.temp, bytes.data(), bytes.size())) s.failed = true;
    return !s.failed;
}

bool StreamedReplacement::Finish() {
    State& s = *state_;
    if (s.finished) return !s.failed;
    if (s.fd < 0) return false;
    if (!host::SyncCounted(s.fd, s.temp)) s.failed = true;
    if (!host::CloseCounted(s.fd, s.temp)) s.failed = true;
    s.fd = -1;
    s.finished = true;
    return !s.failed;
}

bool StreamedReplacement::Commit(std::u16string_view keepPrevious) {
    State& s = *state_;
    if (!Finish() || host::IsHeldAgainstChange(s.target)) {
        Abandon();
        return false;
    }
    std::error_code ec;
    std::filesystem::path kept;
    if (!keepPrevious.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(s.target, ec))) {
        // A second name of the previous file, so the target never goes
        // missing; it fails when the name is taken.
        kept = host::MapPath(keepPrevious);
        if (!LinkCounted(s.target, kept)) {
            Abandon();
            return false;
        }
    }
    if (!RenameCounted(s.temp, s.target)) {
        if (!kept.empty()) RemoveCounted(kept);
        Abandon();
        return false;
    }
    s.tempPath.clear();
    s.temp.clear();
    SyncFolder(s.target.parent_path());
    return true;
}

void StreamedReplacement::Abandon() {
    State& s = *state_;
    if (s.fd >= 0) host::CloseCounted(s.fd, s.temp);
    s.fd = -1;
    s.finished = true;
    s.failed = true;
    if (!s.temp.empty()) RemoveCounted(s.temp);
    s.temp.clear();
    s.tempPath.clear();
}

bool PutBackFile(std::u16string_view kept, std::u16string_view path) {
    const std::filesystem::path source = host::MapPath(kept);
    const std::filesystem::path target = host::MapPath(path);
    std::error_code ec;
    if (kept.empty() || path.empty() || host::IsHeldAgainstChange(target)) return false;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(source, ec))) return false;
    if (!RenameCounted(source, target)) return false;
    SyncFolder(target.parent_path());
    return true;
}

bool IsSameFile(std::u16string_view first, std::u16string_view second) {
    struct stat a {};
    struct stat b {};
    if (::stat(host::MapPath(first).c_str(), &a) != 0 || ::stat(host::MapPath(second).c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool EnsureWritableFile(std::u16string_view path) {
    const std::filesystem::path target = host::MapPath(path);
    if (host::IsHeldAgainstChange(target)) return false;
    std::error_code ec;
    const auto status = std::filesystem::status(target, ec);
    if (!std::filesystem::exists(status)) {
        const std::filesystem::path folder = target.parent_path();
        return std::filesystem::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
    }
    if (std::filesystem::is_directory(status)) return false;
    const int fd = host::OpenCounted(target, O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    return host::CloseCounted(fd, target);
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
