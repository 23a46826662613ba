// Worker threads that run on their own.
#pragma once

#include <functional>

namespace platform {

// Runs `body` on a new thread that nobody joins; it ends when `body` returns.
// False when no thread could be started (the body then never runs).
bool StartDetachedThread(std::function<void()> body);

// Gives the calling thread a priority above the normal one. For the threads
// that must act at once on what arrives while the machine is busy (the MIDI
// driver's and the MIDI input's, the speech thread): a woken thread of normal
// priority may wait behind the others for a whole time slice. On Windows
// THREAD_PRIORITY_ABOVE_NORMAL; on Linux a nice value 5 below normal, which
// only a privileged process may take (elsewhere nothing changes). False when
// the priority stayed as it was.
bool RaiseThreadPriority();

// Test control: while set, no thread starts.
void FailThreadStarts(bool fail);

}  // namespace platform
