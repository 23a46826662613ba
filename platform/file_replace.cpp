// The portable half of the file replacement: the kept name of a replacement
// and the put-back of one that was cut short, over each side's file calls.
#include "platform/file_replace.h"

#include "platform/files.h"

namespace platform {

std::u16string KeptPreviousPath(std::u16string_view path) { return std::u16string(path) + u".replaced"; }

bool RestoreInterruptedReplacement(std::u16string_view path, std::u16string_view backupPath) {
    if (path.empty() || FileSize(path) != -1) return false;  // a file (or folder) stands there
    const std::u16string kept = backupPath.empty() ? KeptPreviousPath(path) : std::u16string(backupPath);
    if (FileSize(kept) < 0) return false;
    // A backup that the writer keeps for good says nothing by itself: the
    // user may have removed the file since. The new content left under the
    // temporary name tells that the replacement was cut short.
    if (!backupPath.empty() && FileSize(std::u16string(path) + u".tmp") < 0) return false;
    // The move fails, and changes nothing, when the name was taken meanwhile.
    return MoveFileWriteThrough(kept, path);
}

}  // namespace platform
