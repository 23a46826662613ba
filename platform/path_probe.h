// Asking whether a path names something, without ever asking the user: a
// drive without a medium or a dead network share gives "unknown", never a
// "no disk" box, and a path is only "not found" when the system says so.
// Any other look at paths the user did not choose switches the boxes off
// with NoDiskBoxes.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

enum class PathProbe {
    Found,     // a file or folder of that name exists
    NotFound,  // the system says that nothing of that name exists
    Unknown,   // it cannot tell: access denied, device not ready, network, bad name
};

// Probes a path (file or folder) on the calling thread; any thread may call
// it. A drive path ("X:\" or "X:/") or a network path is probed as spelt, at
// any length, "\" and "/" both separating. A path that cannot be probed as
// spelt (relative, a device, or with a part that Windows's ordinary reading
// of a path rewrites: ".", "..", a name ending in a dot or a blank) is found
// or unknown, never not found.
PathProbe ProbePath(std::u16string_view path);

// The local drives present now, one bit a letter (bit 0 for A:): fixed,
// removable, optical and RAM drives. Absent letters and network drives are
// left out.
std::uint32_t PresentLocalDrives();

// While an object lives, the calling thread shows none of Windows's
// critical-error boxes ("There is no disk in the drive"): a look at a drive
// without a medium (an empty card reader or DVD drive) fails as "not ready"
// instead of asking the user. The thread's previous error mode comes back
// when the object goes. Every look at paths that the user did not choose (a
// scan of the drive letters, a path VirtualDJ reported) runs inside one;
// ProbePath, PresentLocalDrives and ReadFileStamp hold one themselves.
class NoDiskBoxes {
public:
    NoDiskBoxes();
    ~NoDiskBoxes();
    NoDiskBoxes(const NoDiskBoxes&) = delete;
    NoDiskBoxes& operator=(const NoDiskBoxes&) = delete;

private:
    unsigned long previous_ = 0;
    bool set_ = false;
};

// What tells whether a file was changed: its size and its last write time.
struct FileStamp {
    std::int64_t size = -1;       // -1: missing or not a file
    std::int64_t writeTime = 0;   // in the system's own units
    bool operator==(const FileStamp&) const = default;
};
FileStamp ReadFileStamp(std::u16string_view path);

}  // namespace platform
