// The portable half of the file replacement: the kept name of a replacement
// and the settling of what one left beside its file, over each side's file
// calls.
#include "platform/file_replace.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_replace_detail.h"
#include "platform/files.h"

namespace platform {
namespace {

// The leftovers whose removal failed during this run, beside the file each
// stood beside. Any thread may replace a file; the lock keeps the list whole.
struct Leftover {
    std::u16string file;
    std::u16string leftover;
    bool operator==(const Leftover&) const = default;
};

struct Leftovers {
    std::mutex lock;
    std::vector<Leftover> list;
};

Leftovers& TheLeftovers() {
    static auto* leftovers = new Leftovers;  // never destroyed: a replacement may still run as the process ends
    return *leftovers;
}

void Forget(const Leftover& left) {
    Leftovers& l = TheLeftovers();
    std::lock_guard<std::mutex> guard(l.lock);
    std::erase(l.list, left);
}

// Removes a leftover beside the standing `file`; one that cannot go now is
// tried again at the end of the run.
void RemoveLeftover(const std::u16string& file, const std::u16string& leftover) {
    DeleteFileForced(leftover);
    if (FileSize(leftover) >= 0) {
        file_replace_detail::NoteLeftover(file, leftover);
    } else {
        Forget({file, leftover});
    }
}

}  // namespace

namespace file_replace_detail {

void NoteLeftover(std::u16string_view file, std::u16string_view leftover) {
    Leftovers& l = TheLeftovers();
    const Leftover left{std::u16string(file), std::u16string(leftover)};
    std::lock_guard<std::mutex> guard(l.lock);
    if (std::find(l.list.begin(), l.list.end(), left) == l.list.end()) l.list.push_back(left);
}

}  // namespace file_replace_detail

std::u16string KeptPreviousPath(std::u16string_view path) { return std::u16string(path) + u".replaced"; }

bool RestoreInterruptedReplacement(std::u16string_view path, std::u16string_view backupPath) {
    if (path.empty()) return false;
    const std::u16string kept = backupPath.empty() ? KeptPreviousPath(path) : std::u16string(backupPath);
    // A backup that the writer keeps for good says nothing by itself: the
    // user may have removed the file since. The new content left under the
    // temporary name tells that the replacement was cut short.
    const std::u16string cutShortSign = backupPath.empty() ? kept : std::u16string(path) + u".tmp";
    const std::int64_t size = FileSize(path);
    if (size >= 0) {
        // Beside a whole file the sign is a leftover: it goes, so that a
        // later removal of the file by the user brings nothing old back.
        if (FileSize(cutShortSign) >= 0) RemoveLeftover(std::u16string(path), cutShortSign);
        return false;
    }
    if (size != -1) return false;  // a folder stands there
    if (FileSize(kept) < 0 || FileSize(cutShortSign) < 0) return false;
    // The move fails, and changes nothing, when the name was taken meanwhile.
    return MoveFileWriteThrough(kept, path);
}

std::vector<std::u16string> RemoveLeftoversOfThisRun() {
    std::vector<Leftover> noted;
    {
        Leftovers& l = TheLeftovers();
        std::lock_guard<std::mutex> guard(l.lock);
        noted.swap(l.list);
    }
    std::vector<std::u16string> remaining;
    for (const Leftover& left : noted) {
        // Only beside a file that stands is the leftover surely older than
        // it: beside a missing one it may be the one copy left of the file,
        // which the next look puts back.
        if (FileSize(left.leftover) < 0) continue;
        if (FileSize(left.file) >= 0) DeleteFileForced(left.leftover);
        if (FileSize(left.leftover) >= 0) {
            file_replace_detail::NoteLeftover(left.file, left.leftover);
            remaining.push_back(left.leftover);
        }
    }
    return remaining;
}

}  // namespace platform
