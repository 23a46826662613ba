// Windows side of the system-wide hot keys.
#include <windows.h>

#include <array>
#include <atomic>

#include "platform/hotkeys.h"
#include "platform/win32/own_input.h"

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

// The watch of the program's own keystrokes: a low-level keyboard hook of the
// thread that keeps the hot keys, and per key the presses it saw that carried
// the program's mark and are not yet taken.
struct OwnKeys {
    HHOOK hook = nullptr;
    int watches = 0;
    std::array<std::atomic<int>, 256> presses{};
};
OwnKeys& Own() {
    static OwnKeys own;
    return own;
}

LRESULT CALLBACK WatchOwnKeys(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        if ((key->flags & LLKHF_INJECTED) && key->dwExtraInfo == win32::kOwnInputMark && key->vkCode < 256) {
            Own().presses[key->vkCode].fetch_add(1);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

OwnKeyWatch::OwnKeyWatch() {
    OwnKeys& own = Own();
    if (own.watches++ > 0) return;
    for (auto& count : own.presses) count.store(0);
    own.hook = SetWindowsHookExW(WH_KEYBOARD_LL, &WatchOwnKeys, GetModuleHandleW(nullptr), 0);
}

OwnKeyWatch::~OwnKeyWatch() {
    OwnKeys& own = Own();
    if (--own.watches > 0) return;
    if (own.hook) UnhookWindowsHookEx(own.hook);
    own.hook = nullptr;
    for (auto& count : own.presses) count.store(0);
}

bool TakeOwnHotKeyPress(std::int64_t virtualKey) {
    if (virtualKey < 0 || virtualKey > 255) return false;
    std::atomic<int>& count = Own().presses[static_cast<std::size_t>(virtualKey)];
    int seen = count.load();
    while (seen > 0) {
        if (count.compare_exchange_weak(seen, seen - 1)) return true;
    }
    return false;
}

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
