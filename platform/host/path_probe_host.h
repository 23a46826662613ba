// Linux stand-in: scripting what the path probe answers.
//
// By default a path is probed on the mapped folder tree (platform/host/
// host_root.h): found, not found, or unknown when the stand-in cannot read a
// folder on the way. A drive letter is present when its folder exists below
// the root (network drives do not exist on the stand-in).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/path_probe.h"

namespace platform::host {

// Answers every probe through `answer` while set (an empty function goes
// back to the folder tree); it may be called from several threads at once.
void SetPathProbeAnswer(std::function<PathProbe(std::u16string_view path)> answer);
// Runs `hold` at the start of every probe, before its answer (scripted or
// from the folder tree), on the probing thread, while set: a test holds a
// worker there until it has looked at the windows. It may be called from
// several threads at once.
void SetPathProbeHold(std::function<void(std::u16string_view path)> hold);
// Scripts the present drives (bit 0 for A:); nothing goes back to the tree.
void SetPresentLocalDrives(std::optional<std::uint32_t> drives);
// How many probes were made since the last reset, and the reset.
std::uint64_t PathProbeCount();
void ResetPathProbes();

// Drives that are there without a medium (bit 0 for A:), as an empty card
// reader or DVD drive: they count as present local drives, and a look at a
// path on one fails (FileSize -1, ReadFileStamp nothing, ProbePath
// "unknown"). A look made while the calling thread holds no
// platform::NoDiskBoxes counts as a "no disk" box that Windows would have
// shown the user. Setting them resets the count.
void SetDrivesWithoutMedium(std::uint32_t drives);
std::uint64_t DiskBoxesShown();
// For the stand-in's file functions: true when `path` lies on a drive
// without a medium (and the look failed), counting the box as above.
bool LooksAtDriveWithoutMedium(std::u16string_view path);

}  // namespace platform::host
