// Windows side of the system-wide hot keys.
#include <windows.h>

#include "platform/hotkeys.h"

namespace platform {
namespace {

// What RegisterHotKey takes: application identifiers 0x0000 to 0xBFFF (0 is
// left out: the program's identifiers start at 1), the four modifier flags and
// virtual-key codes 1 to 254.
bool InRange(std::int64_t id, std::int64_t modifiers, std::int64_t virtualKey) {
    constexpr std::int64_t kKnownModifiers = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN | MOD_NOREPEAT;
    return id >= 1 && id <= 0xBFFF && (modifiers & ~kKnownModifiers) == 0 && virtualKey >= 1 &&
           virtualKey <= 254;
}

}  // namespace

bool RegisterSystemHotKey(std::intptr_t window, std::int64_t id, std::int64_t modifiers,
                          std::int64_t virtualKey) {
    if (!InRange(id, modifiers, virtualKey)) return false;
    return RegisterHotKey(reinterpret_cast<HWND>(window), static_cast<int>(id), static_cast<UINT>(modifiers),
                          static_cast<UINT>(virtualKey)) != FALSE;
}

bool UnregisterSystemHotKey(std::intptr_t window, std::int64_t id) {
    if (id < 1 || id > 0xBFFF) return false;
    return UnregisterHotKey(reinterpret_cast<HWND>(window), static_cast<int>(id)) != FALSE;
}

}  // namespace platform
