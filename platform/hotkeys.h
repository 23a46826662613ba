// System-wide hot keys: a key combination that reaches the program whichever
// program has the focus, as the message kMessageHotKey (platform/gui.h) to
// the window it was registered for, with the registration's identifier as
// wParam. The key then no longer reaches the focused program.
//
// The Windows side is RegisterHotKey and UnregisterHotKey. The Linux side
// keeps a record of the registrations (platform/host/hotkeys_host.h) and lets
// tests press keys; the program's own keystrokes reach its hot keys there as
// on Windows.
#pragma once

#include <cstdint>

namespace platform {

// Modifier flags as RegisterHotKey takes them.
constexpr std::int64_t kHotKeyAlt = 0x1;
constexpr std::int64_t kHotKeyControl = 0x2;
constexpr std::int64_t kHotKeyShift = 0x4;
constexpr std::int64_t kHotKeyNoRepeat = 0x4000;  // holding the key down does not repeat it

// Registers the combination for `window` (a window of the calling thread)
// under `id`. False when the system refuses: the combination is taken (by
// this program or another), the window is not one of the thread's, or the
// identifier, modifiers or key lie outside what the system takes
// (identifiers 1 to 0xBFFF, keys 1 to 254).
bool RegisterSystemHotKey(std::intptr_t window, std::int64_t id, std::int64_t modifiers,
                          std::int64_t virtualKey);

// Gives the registration up; false when there was none.
bool UnregisterSystemHotKey(std::intptr_t window, std::int64_t id);

// The program's own keystrokes (KeyboardSendKeys of platform/window_automation.h)
// reach a registered hot key as the user's would. While a watch lives, the
// presses they cause are told apart: TakeOwnHotKeyPress is true once for
// each press of that key that the program typed while the watch lived. The
// watch belongs to the thread that registered the hot keys (the GUI thread),
// whose message dispatch serves it. The Windows side marks the program's
// input (dwExtraInfo) and reads the mark in a low-level keyboard hook, which
// sees a key before the system turns it into a hot key message.
class OwnKeyWatch {
public:
    OwnKeyWatch();
    ~OwnKeyWatch();
    OwnKeyWatch(const OwnKeyWatch&) = delete;
    OwnKeyWatch& operator=(const OwnKeyWatch&) = delete;
};

// True, once, for a hot key press of `virtualKey` that the program's own
// keystrokes caused while a watch lived; false for the user's presses and
// when no watch lives.
bool TakeOwnHotKeyPress(std::int64_t virtualKey);

}  // namespace platform
