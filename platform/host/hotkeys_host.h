// Linux stand-in: the system's table of hot keys, and key presses.
//
// A registration is refused when its window does not exist, its identifier or
// key lies outside the system's range, or the combination (modifiers without the no-repeat flag, and
// key) is held already, by the program or by another program (TakeHotKey).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::host {

struct HotKeyRegistration {
    std::intptr_t window = 0;
    std::int64_t id = 0;
    std::int64_t modifiers = 0;
    std::int64_t virtualKey = 0;
};

// Forgets every registration and every combination taken by others.
void ResetHotKeys();
std::vector<HotKeyRegistration> RegisteredHotKeys();
// Calls of RegisterSystemHotKey so far, refused ones included.
std::size_t HotKeyRequests();
// Another program holds the combination from now on.
void TakeHotKey(std::int64_t modifiers, std::int64_t virtualKey);

// The user presses the key with the modifiers held (kHotKeyAlt, kHotKeyControl,
// kHotKeyShift). When a registration holds that combination, the message
// kMessageHotKey with its identifier (lParam: modifiers in the low word, key
// in the high word) is queued for its window, as the system posts it, and the
// result is true; otherwise the key goes to the focused program: false.
bool PressHotKey(std::int64_t virtualKey, std::int64_t modifiers = 0);

// The program's own keystroke (the stand-in of KeyboardSendKeys calls it for
// each key it types): reaches a registered hot key as the user's press would
// (PressHotKey), and counts as the program's own while an OwnKeyWatch lives.
bool PressHotKeyAsProgram(std::int64_t virtualKey, std::int64_t modifiers);

}  // namespace platform::host
