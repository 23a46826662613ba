// Linux stand-in: how tests hold a file copy on its way, to see what the
// program does while a long copy runs.
#pragma once

#include <cstddef>

namespace platform::host {

// While held, every CopyFileWhole waits at its start (before it opens
// anything) until the hold is lifted. Lifting it lets the waiting copies go.
void HoldFileCopies(bool hold);
// How many copies wait at the hold now (none once it is lifted).
std::size_t FileCopiesWaiting();

}  // namespace platform::host
