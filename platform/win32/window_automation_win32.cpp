// Windows side of the window automation: SendInput for keystrokes,
// SetForegroundWindow for activations, and the system's message box with a
// thread timer that closes it once its time has passed on the program's clock.
#include <windows.h>

#include <iterator>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/window_automation.h"
#include "platform/win32/own_input.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::Wide;

bool IsExtendedKey(WORD vk) {
    switch (vk) {
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        case VK_INSERT: case VK_DELETE: case VK_APPS:
            return true;
        default: return false;
    }
}

INPUT KeyInput(WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    input.ki.dwExtraInfo = win32::kOwnInputMark;
    return input;
}

INPUT CharacterInput(char16_t c, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = c;
    input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
    input.ki.dwExtraInfo = win32::kOwnInputMark;
    return input;
}

void AddModifiers(std::vector<INPUT>& inputs, unsigned modifiers, bool up) {
    const std::pair<unsigned, WORD> keys[] = {
        {kControl, VK_CONTROL}, {kAlt, VK_MENU}, {kShift, VK_SHIFT}};
    if (!up) {
        for (const auto& [flag, vk] : keys) {
            if (modifiers & flag) inputs.push_back(KeyInput(vk, false));
        }
    } else {
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
            if (modifiers & it->first) inputs.push_back(KeyInput(it->second, true));
        }
    }
}

void AddStroke(std::vector<INPUT>& inputs, const KeyStroke& stroke) {
    WORD vk = static_cast<WORD>(stroke.virtualKey);
    unsigned modifiers = stroke.modifiers;
    if (vk == 0) {
        // A character that the keyboard layout types with Shift at most is
        // pressed as its key, so that the window sees real key presses;
        // anything else is typed as the character itself.
        const SHORT scan = VkKeyScanW(static_cast<wchar_t>(stroke.character));
        if (scan != -1 && (HIBYTE(scan) & ~1) == 0) {
            vk = LOBYTE(scan);
            if (HIBYTE(scan) & 1) modifiers |= kShift;
        } else {
            AddModifiers(inputs, modifiers, false);
            inputs.push_back(CharacterInput(stroke.character, false));
            inputs.push_back(CharacterInput(stroke.character, true));
            AddModifiers(inputs, modifiers, true);
            return;
        }
    }
    AddModifiers(inputs, modifiers, false);
    inputs.push_back(KeyInput(vk, false));
    inputs.push_back(KeyInput(vk, true));
    AddModifiers(inputs, modifiers, true);
}

// ---- The self-closing box -----------------------------------------------

// The box of this thread that is waiting to close itself. Boxes on one thread
// nest; each call keeps the outer box's state and puts it back.
struct TimedBox {
    HWND box = nullptr;
    HHOOK hook = nullptr;
    std::int64_t deadline = 0;
    bool timedOut = false;
};
thread_local TimedBox* t_box = nullptr;

// Finds the message box among the windows this thread creates.
LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam) {
    TimedBox* state = t_box;
    if (state && code == HCBT_ACTIVATE && !state->box) {
        wchar_t name[16] = {};
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 16);
        if (lstrcmpW(name, L"#32770") == 0) state->box = reinterpret_cast<HWND>(wParam);
    }
    return CallNextHookEx(state ? state->hook : nullptr, code, wParam, lParam);
}

void CALLBACK CheckDeadline(HWND, UINT, UINT_PTR, DWORD) {
    TimedBox* state = t_box;
    if (!state || !state->box || state->timedOut) return;
    if (NowMs() < state->deadline || !IsWindow(state->box)) return;
    state->timedOut = true;
    EndDialog(state->box, kAnswerTimedOut);
}

}  // namespace

bool KeyboardSendKeys(std::u16string_view keys) {
    const auto strokes = ParseSendKeys(keys);
    if (!strokes || strokes->empty()) return false;
    std::vector<INPUT> inputs;
    for (const KeyStroke& stroke : *strokes) AddStroke(inputs, stroke);
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

bool WindowActivateBySpec(std::u16string_view handleText) {
    const std::optional<std::intptr_t> handle = WindowFromHandleText(handleText);
    if (!handle) return false;
    HWND window = reinterpret_cast<HWND>(*handle);
    if (!window || !IsWindow(window)) return false;
    if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
    // The system lets only the thread with the input focus change the
    // foreground: share the foreground thread's input state for the switch.
    HWND foreground = GetForegroundWindow();
    const DWORD self = GetCurrentThreadId();
    const DWORD other = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached = other != 0 && other != self && AttachThreadInput(self, other, TRUE);
    BringWindowToTop(window);
    const bool done = SetForegroundWindow(window) != FALSE;
    if (attached) AttachThreadInput(self, other, FALSE);
    return done;
}

int SystemMessageBoxTimeout(std::u16string_view title, std::u16string_view text, unsigned type,
                            std::intptr_t owner, std::int64_t timeoutMs) {
    HWND parent = nullptr;
    UINT style = type;
    if (owner == kNoOwner) {
        parent = nullptr;
    } else if (owner) {
        parent = reinterpret_cast<HWND>(owner);
        if (!IsWindow(parent)) parent = nullptr;
    } else {
        parent = GetActiveWindow();
        if (!parent) style |= MB_TASKMODAL;
    }
    if (timeoutMs <= 0) return MessageBoxW(parent, Wide(text).c_str(), Wide(title).c_str(), style);

    TimedBox state;
    state.deadline = NowMs() + timeoutMs;
    TimedBox* outer = t_box;
    t_box = &state;
    state.hook = SetWindowsHookExW(WH_CBT, WatchCreation, nullptr, GetCurrentThreadId());
    // The box's own message loop runs the thread timer; it looks at the clock
    // ten times a second.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, CheckDeadline);
    const int answer = MessageBoxW(parent, Wide(text).c_str(), Wide(title).c_str(), style);
    if (timer) KillTimer(nullptr, timer);
    if (state.hook) UnhookWindowsHookEx(state.hook);
    t_box = outer;
    return state.timedOut ? kAnswerTimedOut : answer;
}

void Beep(int frequencyHz, int durationMs) {
    if (frequencyHz < 37 || frequencyHz > 32767 || durationMs <= 0) return;
    ::Beep(static_cast<DWORD>(frequencyHz), static_cast<DWORD>(durationMs));
}

}  // namespace platform
