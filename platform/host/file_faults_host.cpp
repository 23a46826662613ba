#include "platform/host/file_faults_host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace platform::host {
namespace {

// A file on the disk: its device and inode.
struct Inode {
    dev_t device = 0;
    ino_t number = 0;
    auto operator<=>(const Inode&) const = default;
};

// What a power cut would leave of the files a watch met. A file is known by
// a number of the watch's own rather than its inode, since the inode of a
// removed file may come back for a new one while a name on the disk still
// names the old.
struct Flushed {
    std::map<Inode, int> files;                          // the file each inode is now
    std::map<int, std::string> bytes;                    // each file's flushed bytes
    std::map<std::filesystem::path, std::optional<int>> names;  // each name's flushed file
    int nextFile = 0;
};

struct Watch {
    std::mutex lock;
    FileFault fault = FileFault::None;
    int faultStep = 0;
    int count = 0;
    bool ended = false;
    std::vector<FileStepRecord> records;
    std::function<void(const FileStepRecord&)> observer;
    Flushed flushed;
};

std::optional<Inode> InodeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return Inode{info.st_dev, info.st_ino};
}

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The watch's number of the file at `inode`; a file first met now keeps the
// bytes it has as flushed ones, as it had them before the watch.
int FileAt(Flushed& f, const Inode& inode, const std::filesystem::path& path) {
    const auto known = f.files.find(inode);
    if (known != f.files.end()) return known->second;
    const int file = f.nextFile++;
    f.files[inode] = file;
    f.bytes[file] = ReadWhole(path);
    return file;
}

// Remembers what a name held before the watch changed it (a folder is no
// name of this kind).
void MeetName(Flushed& f, const std::filesystem::path& name) {
    if (name.empty()) return;
    const std::filesystem::path key = name.lexically_normal();
    if (f.names.count(key)) return;
    std::error_code ec;
    if (std::filesystem::is_directory(std::filesystem::symlink_status(key, ec))) return;
    const std::optional<Inode> inode = InodeOf(key);
    f.names[key] = inode ? std::optional<int>(FileAt(f, *inode, key)) : std::nullopt;
}

Watch& W() {
    static Watch watch;
    return watch;
}

bool WriteAllRaw(int fd, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

const char* FileStepName(FileStep step) {
    switch (step) {
        case FileStep::OpenForWriting: return "open";
        case FileStep::Write: return "write";
        case FileStep::Sync: return "sync";
        case FileStep::Close: return "close";
        case FileStep::Rename: return "rename";
        case FileStep::Delete: return "delete";
        case FileStep::CreateFolder: return "create folder";
        case FileStep::Copy: return "copy";
    }
    return "?";
}

void WatchFileSteps(FileFault fault, int step) {
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    w.fault = fault;
    w.faultStep = step;
    w.count = 0;
    w.ended = false;
    w.records.clear();
    w.flushed = Flushed{};
    g_fileStepsWatched.store(true);
}

void StopWatchingFileSteps() {
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    g_fileStepsWatched.store(false);
    w.fault = FileFault::None;
}

std::vector<FileStepRecord> WatchedFileSteps() {
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    return w.records;
}

bool FileStepsEnded() {
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    return w.ended;
}

void SetFileStepObserver(std::function<void(const FileStepRecord& previous)> observer) {
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    w.observer = std::move(observer);
}

void CutPower() {
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    std::error_code ec;
    for (const auto& [name, file] : w.flushed.names) {
        const bool isFile = std::filesystem::is_regular_file(std::filesystem::symlink_status(name, ec));
        if (isFile) std::filesystem::remove(name, ec);
        if (!file) continue;
        std::filesystem::create_directories(name.parent_path(), ec);
        const auto found = w.flushed.bytes.find(*file);
        const std::string bytes = found == w.flushed.bytes.end() ? std::string() : found->second;
        std::ofstream(name, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    w.flushed = Flushed{};
}

void NoteFileCreated(const std::filesystem::path& path) {
    if (!g_fileStepsWatched.load()) return;
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    const std::optional<Inode> inode = InodeOf(path);
    if (!inode) return;
    // A new file: nothing of it is flushed yet.
    const int file = w.flushed.nextFile++;
    w.flushed.files[*inode] = file;
}

void NoteFileFlushed(int fd, const std::filesystem::path& path) {
    if (!g_fileStepsWatched.load()) return;
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return;
    const Inode inode{info.st_dev, info.st_ino};
    const auto known = w.flushed.files.find(inode);
    const int file = known != w.flushed.files.end() ? known->second : (w.flushed.files[inode] = w.flushed.nextFile++);
    w.flushed.bytes[file] = ReadWhole(path);
}

void NoteFolderFlushed(const std::filesystem::path& folder) {
    if (!g_fileStepsWatched.load()) return;
    Watch& w = W();
    std::lock_guard<std::mutex> guard(w.lock);
    const std::filesystem::path key = folder.lexically_normal();
    for (auto& [name, file] : w.flushed.names) {
        if (name.parent_path() != key) continue;
        const std::optional<Inode> inode = InodeOf(name);
        if (!inode) {
            file = std::nullopt;
            continue;
        }
        // A file never met before its name was flushed has no flushed
        // bytes: it was made after the watch began.
        const auto known = w.flushed.files.find(*inode);
        file = known != w.flushed.files.end() ? known->second : (w.flushed.files[*inode] = w.flushed.nextFile++);
    }
}

Refusal PassWatchedFileStep(FileStep step, const std::filesystem::path& path, const std::filesystem::path& from) {
    Watch& w = W();
    std::function<void(const FileStepRecord&)> observer;
    std::optional<FileStepRecord> previous;
    {
        std::lock_guard<std::mutex> guard(w.lock);
        observer = w.observer;
        if (!w.records.empty()) previous = w.records.back();
    }
    if (observer && previous) observer(*previous);
    std::lock_guard<std::mutex> guard(w.lock);
    if (!g_fileStepsWatched.load()) return Refusal::Allowed;
    if (step != FileStep::CreateFolder && step != FileStep::Sync && step != FileStep::Close) {
        MeetName(w.flushed, path);
        MeetName(w.flushed, from);
    }
    const int number = ++w.count;
    Refusal answer = Refusal::Allowed;
    if (w.ended || (w.fault == FileFault::EndBeforeStep && number >= w.faultStep)) {
        w.ended = true;
        answer = Refusal::Ended;
    } else if (w.fault == FileFault::FailStep && number == w.faultStep) {
        answer = Refusal::Failed;
    }
    w.records.push_back({step, path, answer != Refusal::Allowed});
    return answer;
}

bool WriteAllCounted(int fd, const std::filesystem::path& path, const char* bytes, std::size_t size) {
    if (size == 0) return true;  // a write of nothing is no step
    switch (PassFileStep(FileStep::Write, path)) {
        case Refusal::Allowed: return WriteAllRaw(fd, bytes, size);
        case Refusal::Failed: WriteAllRaw(fd, bytes, size / 2); return false;
        case Refusal::Ended: return false;
    }
    return false;
}

bool SyncCounted(int fd, const std::filesystem::path& path) {
    if (!FileStepAllowed(FileStep::Sync, path)) return false;
    if (::fsync(fd) != 0) return false;
    NoteFileFlushed(fd, path);
    return true;
}

bool CloseCounted(int fd, const std::filesystem::path& path) {
    const bool allowed = FileStepAllowed(FileStep::Close, path);
    const bool closed = ::close(fd) == 0;
    return allowed && closed;
}

int OpenCounted(const std::filesystem::path& path, int flags, int mode) {
    if (!FileStepAllowed(FileStep::OpenForWriting, path)) {
        errno = EIO;
        return -1;
    }
    const bool existed = InodeOf(path).has_value();
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 && !existed) NoteFileCreated(path);
    return fd;
}

}  // namespace platform::host
