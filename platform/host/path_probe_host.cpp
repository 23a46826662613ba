// Linux stand-in of the path probe: stat(2) on the mapped folder tree.
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>

#include "platform/host/host_root.h"
#include "platform/host/path_probe_host.h"

namespace platform {
namespace {

using Answer = std::function<PathProbe(std::u16string_view)>;
using Hold = std::function<void(std::u16string_view)>;

std::mutex g_lock;
// The scripted functions sit in shared pointers, so a probe copies the pointer under the lock and
// calls the function outside it; a concurrent Set call that replaces it cannot destroy the
// function during that call.
std::shared_ptr<const Answer> g_answer;
std::shared_ptr<const Hold> g_hold;
// Scripted drive mask; while empty, PresentLocalDrives scans the folder tree.
std::optional<std::uint32_t> g_drives;
std::atomic<std::uint64_t> g_count{0};
// Bits of drives without a medium, read without the lock by LooksAtDriveWithoutMedium and
// PresentLocalDrives.
std::atomic<std::uint32_t> g_withoutMedium{0};
std::atomic<std::uint64_t> g_boxes{0};
// How many NoDiskBoxes the thread holds: none, and a look at a drive
// without a medium would show a box.
thread_local int t_noDiskBoxes = 0;

std::shared_ptr<const Answer> CurrentAnswer() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_answer;
}

std::shared_ptr<const Hold> CurrentHold() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_hold;
}

}  // namespace

// The stand-in's thread error mode is how many objects the thread holds.
NoDiskBoxes::NoDiskBoxes() : previous_(static_cast<unsigned long>(t_noDiskBoxes)), set_(true) { ++t_noDiskBoxes; }
// Puts back the depth seen at construction, so nested objects unwind in reverse order to the depth
// before the outermost.
NoDiskBoxes::~NoDiskBoxes() {
    if (set_) t_noDiskBoxes = static_cast<int>(previous_);
}

// Steps in order: count, hold, scripted answer, then the folder tree; a scripted answer also skips
// the empty-path and no-medium checks.
PathProbe ProbePath(std::u16string_view path) {
    g_count.fetch_add(1, std::memory_order_relaxed);
    if (const std::shared_ptr<const Hold> hold = CurrentHold()) (*hold)(path);
    if (const std::shared_ptr<const Answer> answer = CurrentAnswer()) return (*answer)(path);
    if (path.empty()) return PathProbe::Unknown;
    // Holding one here means a probe on a drive without a medium returns Unknown without counting
    // a box.
    const NoDiskBoxes noDiskBoxes;
    if (host::LooksAtDriveWithoutMedium(path)) return PathProbe::Unknown;
    // A name there as spelt needs no matching of its parts.
    const std::filesystem::path spelt = host::MapPathAsSpelt(path);
    struct stat info {};
    // The spelt path is tried first; only when it fails and the mapped path differs does the
    // second stat's error decide, e.g. spelt fails with ENOENT and mapped succeeds gives Found.
    if (::stat(spelt.c_str(), &info) == 0) return PathProbe::Found;
    int error = errno;
    const std::filesystem::path mapped = host::MapPath(path);
    if (mapped != spelt) error = ::stat(mapped.c_str(), &info) == 0 ? 0 : errno;
    if (error == 0) return PathProbe::Found;
    // Only ENOENT or ENOTDIR mean a definite absence; any other error, such as EACCES, gives
    // Unknown.
    return error == ENOENT || error == ENOTDIR ? PathProbe::NotFound : PathProbe::Unknown;
}

std::uint32_t PresentLocalDrives() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_drives) return *g_drives;
    }
    // Drives without a medium count as present even without a folder; then each folder "a" to "z"
    // below the root adds its bit, e.g. folders c and d give 0b1100, that is 12.
    std::uint32_t drives = g_withoutMedium.load();
    std::error_code ec;
    for (int letter = 0; letter < 26; ++letter) {
        const char name[2] = {static_cast<char>('a' + letter), 0};
        if (std::filesystem::is_directory(host::Root() / name, ec)) drives |= 1u << letter;
    }
    return drives;
}

FileStamp ReadFileStamp(std::u16string_view path) {
    const NoDiskBoxes noDiskBoxes;
    if (host::LooksAtDriveWithoutMedium(path)) return {};
    struct stat info {};
    const std::filesystem::path mapped = host::MapPath(path);
    // Only regular files give a stamp; an empty path, a folder or a failed stat gives the empty
    // stamp.
    if (path.empty() || ::stat(mapped.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // The time becomes nanoseconds since the epoch: seconds times 10^9 plus the nanosecond part.
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

namespace host {

void SetPathProbeAnswer(std::function<PathProbe(std::u16string_view path)> answer) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_answer = answer ? std::make_shared<const Answer>(std::move(answer)) : nullptr;
}

void SetPathProbeHold(std::function<void(std::u16string_view path)> hold) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_hold = hold ? std::make_shared<const Hold>(std::move(hold)) : nullptr;
}

void SetPresentLocalDrives(std::optional<std::uint32_t> drives) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_drives = drives;
}

std::uint64_t PathProbeCount() { return g_count.load(); }
void ResetPathProbes() { g_count.store(0); }

void SetDrivesWithoutMedium(std::uint32_t drives) {
    g_withoutMedium.store(drives);
    // Setting the drives starts the box count again from 0.
    g_boxes.store(0);
}

std::uint64_t DiskBoxesShown() { return g_boxes.load(); }

bool LooksAtDriveWithoutMedium(std::u16string_view path) {
    // The path must start with a letter and a colon in either case, e.g. "D:\x" with bit 3 set
    // counts as such a drive.
    if (path.size() < 2 || path[1] != u':') return false;
    const char16_t c = path[0];
    const int letter = c >= u'a' && c <= u'z' ? c - u'a' : c >= u'A' && c <= u'Z' ? c - u'A' : -1;
    if (letter < 0 || !(g_withoutMedium.load() & (1u << letter))) return false;
    // A box counts only when this thread holds no NoDiskBoxes.
    if (t_noDiskBoxes == 0) g_boxes.fetch_add(1);
    return true;
}

}  // namespace host
}  // namespace platform
