// The mark that the program's own keystrokes carry (the dwExtraInfo of each
// keyboard input it sends), so that a low-level keyboard hook can tell them
// from the user's and from other programs' injected input.
#pragma once

#include <windows.h>

namespace platform::win32 {

// "VDJV" in ASCII.
constexpr ULONG_PTR kOwnInputMark = 0x56444A56;

}  // namespace platform::win32
