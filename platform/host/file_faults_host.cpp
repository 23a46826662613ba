#include "platform/host/file_faults_host.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>

namespace platform::host {
namespace {

struct Watch {
    std::mutex lock;
    FileFault fault = FileFault::None;
    int faultStep = 0;
    int count = 0;
    bool ended = false;
    std::vector<FileStepRecord> records;
    std::function<void(const FileStepRecord&)> observer;
};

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

Refusal PassWatchedFileStep(FileStep step, const std::filesystem::path& path) {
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
    return ::fsync(fd) == 0;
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
    return ::open(path.c_str(), flags, mode);
}

}  // namespace platform::host
