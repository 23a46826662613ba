// Linux stand-in: the files that some handle holds without sharing, as a
// running VirtualDJ may hold its settings. Linux has no such locks, so the
// stand-in keeps a table (filled by platform::ExclusiveFileHold) that the
// exclusive reads, IsFileFree and ReplaceFileContents consult.
#pragma once

#include <filesystem>

namespace platform::host {

// The key under which a mapped path is held: one name for one file, whatever
// the spelling that reached it.
std::filesystem::path HeldFileKey(const std::filesystem::path& mapped);

// True when a hold is registered for the mapped path.
bool IsFileHeld(const std::filesystem::path& mapped);

}  // namespace platform::host
