// Worker threads that run on their own.
#pragma once

#include <functional>

namespace platform {

// Runs `body` on a new thread that nobody joins; it ends when `body` returns.
// False when no thread could be started (the body then never runs).
bool StartDetachedThread(std::function<void()> body);

// Test control: while set, no thread starts.
void FailThreadStarts(bool fail);

}  // namespace platform
