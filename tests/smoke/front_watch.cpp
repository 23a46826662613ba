// What is in front of a Wine desktop, for the smoke runs under Wine
// (scripts/vdjvlt-smoke.sh, scripts/updater-wine.sh, scripts/gui-smoke.sh):
// the windows inside a Wine desktop are no windows of the X screen, so the
// scripts cannot see them with xdotool. Started in the same desktop, this
// program writes one line to the log file named on its command line whenever
// what is in front changes:
//
//   front <title>   a window has come to the front with the keyboard focus in
//                   one of its controls (or in a window it owns): a key sent
//                   now reaches that control
//   window <title>  a window has come to the front holding the focus itself
//   menu <n>        n pop-up menus are open (the menu of the menu bar, a
//                   sub-menu of it: 2)
//
// A window that comes back, or another window of the same title, gives a new
// line. The scripts wait for a line before each key. The program ends once a
// file "<log>.stop" exists, or after an hour, and opens no window itself, so
// it never takes the front.
//
//   front_watch.exe <desktop> <log file>
//
// It watches the Wine desktop of that name, which must stand already: it
// joins it rather than make one, so a watcher started too early or too late
// says so at once instead of watching an empty desktop of its own. The
// scripts start it with "wine" as their own child, so that they can wait for
// its end and read its exit code: 0 once told to stop, 1 when the log cannot
// be opened, 2 for wrong arguments, 3 when no desktop of that name stands,
// 4 when a key could not be given, 5 when its hook could not be set (below).
//
// Keys. A key sent through the X server to the Wine desktop can be lost on
// its way (the desktop's X window must hold the X focus, and explorer passes
// the key on later); this program gives the keys from inside the desktop
// instead, where they go straight into the input queue of the front window's
// thread. A script asks for a key by writing the file "<log>.key" (whole,
// through a rename) with two lines, UTF-8:
//
//   <the line of what must be in front, as this program logs it>
//   key <keys>      one key with its modifiers, as xdotool names them
//                   ("Return", "alt+h", "ctrl+alt+q", "Down", "a", "F1")
//   type <text>     the text, one character after the other
//
// It waits until what is in front is that line (a window that has lost the
// front for a moment has it again), gives each key, and waits until the
// front window's thread has taken every key of it from its queue before the
// next key goes. The hook front_watch_hook.dll (beside this program), set
// into every thread of the desktop, reports each key message a thread
// takes, marked with the press it belongs to; a press counts as given only
// when its keys' presses were taken, and only by the thread of the window
// that was in front (releases are logged, not waited for: the system drops
// one meant for a window the press closed). A key handled on the thread
// that takes it has had its effect by the time the thread takes the next,
// so a key never reaches a list, box or menu before the key before it has
// acted. Then it deletes the file. A key that cannot be given (no such front within a
// minute, a key name it does not know, the system's refusal, a key not
// taken within a minute or taken by another thread) ends the watch with
// code 4 and the reason, with what was taken, in "<log>.key.failed". Every
// press and what took its keys is logged in "<log>.keys"; the watcher ends
// with code 5 when it cannot set its hook.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "front_watch_keys.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::wstring Title(HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    return title;
}

// The open pop-up menus: top-level windows of the menu class.
BOOL CALLBACK CountMenu(HWND window, LPARAM parameter) {
    wchar_t name[16] = {};
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && std::wstring(name) == L"#32768")
        ++*reinterpret_cast<int*>(parameter);
    return TRUE;
}

// What is in front: "front <title>" once the keyboard focus is in one of the
// front window's controls (or in a window it owns), "window <title>" while
// the front window holds the focus itself, else nothing. A window that has
// just been activated holds the focus itself while it still makes its
// controls and shortcuts, and a key sent then is lost: the scripts wait for
// "front" before a key to such a window. A window without a control that
// takes the focus (the program's main window) only ever shows as "window".
std::string FrontLine(HWND& front) {
    front = GetForegroundWindow();
    if (!front) return {};
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(front, nullptr), &info) || !info.hwndFocus) return {};
    if (info.hwndFocus == front) return "window " + Utf8(Title(front));
    for (HWND w = info.hwndFocus; w;) {
        HWND up = GetParent(w);
        w = up ? up : GetWindow(w, GW_OWNER);
        if (w == front) return "front " + Utf8(Title(front));
    }
    return {};
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string WhatIsInFront(HWND& front) {
    int menus = 0;
    EnumWindows(&CountMenu, reinterpret_cast<LPARAM>(&menus));
    front = nullptr;
    return menus > 0 ? "menu " + std::to_string(menus) : FrontLine(front);
}

// One key press: virtual keys pressed in order and released in reverse (the
// modifiers first), or one character given as itself.
struct Press {
    std::vector<WORD> keys;
    wchar_t character = 0;
};

WORD NamedKey(const std::string& name) {
    static const struct {
        const char* name;
        WORD key;
    } kNames[] = {
        {"Return", VK_RETURN}, {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},         {"space", VK_SPACE},
        {"BackSpace", VK_BACK}, {"Delete", VK_DELETE}, {"Up", VK_UP},          {"Down", VK_DOWN},
        {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Home", VK_HOME},       {"End", VK_END},
        {"Prior", VK_PRIOR},   {"Next", VK_NEXT},     {"alt", VK_MENU},        {"ctrl", VK_CONTROL},
        {"shift", VK_SHIFT},
    };
    for (const auto& entry : kNames) {
        if (name == entry.name) return entry.key;
    }
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        const int number = std::atoi(name.c_str() + 1);
        if (number >= 1 && number <= 12) return static_cast<WORD>(VK_F1 + number - 1);
    }
    return 0;
}

// "alt+h": the modifiers and the key, "" when a name is unknown.
bool ParseKeys(const std::string& text, Press& press) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = text.find('+', start);
        const WORD key = NamedKey(text.substr(start, plus == std::string::npos ? plus : plus - start));
        if (key == 0) return false;
        press.keys.push_back(key);
        if (plus == std::string::npos) return true;
        start = plus + 1;
    }
}

// A character as the keyboard layout types it (with Shift where it needs
// it), or as itself when no key of the layout gives it.
Press CharacterPress(wchar_t c) {
    Press press;
    const SHORT scan = VkKeyScanW(c);
    if (scan == -1 || (scan & 0x600) != 0) {
        press.character = c;
        return press;
    }
    if (scan & 0x100) press.keys.push_back(VK_SHIFT);
    press.keys.push_back(static_cast<WORD>(scan & 0xFF));
    return press;
}

bool Extended(WORD key) {
    switch (key) {
        case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT: case VK_HOME: case VK_END:
        case VK_PRIOR: case VK_NEXT: case VK_DELETE:
            return true;
        default:
            return false;
    }
}

// The shared block of keys taken (front_watch_keys.h), made by wmain before
// the hook goes in, and the log of each press's takers ("<log>.keys").
frontwatch::TakenKeys* g_taken = nullptr;
FILE* g_keysLog = nullptr;

std::string KeyMessageName(UINT message) {
    switch (message) {
        case WM_KEYDOWN: return "down";
        case WM_KEYUP: return "up";
        case WM_SYSKEYDOWN: return "sysdown";
        default: return "sysup";
    }
}

bool IsDown(UINT message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }

// Gives one press to the front window's thread and waits until that thread
// has taken every key press of it from its queue (the hook says so, naming
// the thread). A press's effect comes from its keys going down; the system
// drops a release queued for a window that the press then closed (a box
// answered with Return), or with the queue of a thread that ended, so
// releases are logged as they come but not waited for. A
// press taken by another thread than that of the window in front when it
// was given, or not taken within a minute, is a failure that says what was
// taken.
std::string GivePress(const Press& press, const std::string& what) {
    HWND window = GetForegroundWindow();
    const DWORD thread = window ? GetWindowThreadProcessId(window, nullptr) : 0;
    if (!thread) return "nothing is in front";
    const HANDLE threadHandle = OpenThread(SYNCHRONIZE, FALSE, thread);
    if (!threadHandle) return "cannot open the front window's thread (error " + std::to_string(GetLastError()) + ")";
    std::vector<INPUT> inputs;
    auto add = [&](WORD key, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        if (press.character) {
            input.ki.wScan = press.character;
            input.ki.dwFlags = KEYEVENTF_UNICODE;
        } else {
            input.ki.wVk = key;
            input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
            if (Extended(key)) input.ki.dwFlags = KEYEVENTF_EXTENDEDKEY;
        }
        if (up) input.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(input);
    };
    if (press.character) {
        add(0, false);
        add(0, true);
    } else {
        for (const WORD key : press.keys) add(key, false);
        for (auto it = press.keys.rbegin(); it != press.keys.rend(); ++it) add(*it, true);
    }
    static ULONG_PTR presses = 0;
    const ULONG_PTR tag = frontwatch::kTag | (++presses & 0xFFFFFFFFull);
    for (INPUT& input : inputs) input.ki.dwExtraInfo = tag;
    const std::size_t downs = inputs.size() / 2;
    std::string failure;
    std::string taken;
    LONG read = g_taken->next;
    if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) {
        failure = "the system refused the key (error " + std::to_string(GetLastError()) + ")";
    } else {
        const ULONGLONG limit = GetTickCount64() + 60 * 1000;
        std::size_t downsTaken = 0;
        for (;;) {
            // Whether the thread had ended is read before the entries, so an
            // entry it made just before its end is not missed.
            const bool ended = WaitForSingleObject(threadHandle, 0) == WAIT_OBJECT_0;
            for (; read < g_taken->next; ++read) {
                const frontwatch::TakenKey& entry = g_taken->keys[read % frontwatch::kRing];
                if (entry.ready != read + 1) break;
                const bool ours = entry.tag == tag;
                taken += std::string(" ") + (ours ? "" : (entry.tag & frontwatch::kTagMask) == frontwatch::kTag
                                                            ? "(an earlier press's) "
                                                            : "(not given by the watcher) ") +
                         KeyMessageName(entry.message) + " " + std::to_string(entry.key) + " by thread " +
                         std::to_string(entry.thread) + " for \"" + Utf8(std::wstring(entry.window)) + "\";";
                if (!ours || !IsDown(entry.message)) continue;
                ++downsTaken;
                if (entry.thread != thread && failure.empty())
                    failure = "the key went to thread " + std::to_string(entry.thread) +
                              ", not to the thread of the window in front (" + std::to_string(thread) + ")";
            }
            if (!failure.empty()) break;
            if (downsTaken == downs) break;
            if (ended) {
                failure = "the front window's thread ended before it took the key";
                break;
            }
            if (GetTickCount64() > limit) {
                failure = "the key was not taken within a minute";
                break;
            }
            Sleep(2);
        }
    }
    CloseHandle(threadHandle);
    if (!failure.empty() && !taken.empty()) failure += "; taken:" + taken;
    if (g_keysLog) {
        std::fputs(("gave " + what + " to thread " + std::to_string(thread) + ":" +
                    (taken.empty() ? std::string(" nothing taken") : taken) + "\n").c_str(),
                   g_keysLog);
        std::fflush(g_keysLog);
    }
    return failure;
}

// Carries out the request in `requestPath`; "" when done, else why not.
std::string GiveKeys(const std::wstring& requestPath) {
    std::string request;
    if (FILE* file = _wfopen(requestPath.c_str(), L"rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) request.append(buffer, n);
        std::fclose(file);
    } else {
        return "cannot read the request";
    }
    const std::size_t newline = request.find('\n');
    if (newline == std::string::npos) return "a request without its second line";
    const std::string expected = request.substr(0, newline);
    std::string what = request.substr(newline + 1);
    while (!what.empty() && (what.back() == '\n' || what.back() == '\r')) what.pop_back();
    std::vector<Press> presses;
    if (what.rfind("key ", 0) == 0) {
        Press press;
        if (!ParseKeys(what.substr(4), press)) return "unknown key \"" + what.substr(4) + "\"";
        presses.push_back(press);
    } else if (what.rfind("type ", 0) == 0) {
        for (const wchar_t c : Wide(what.substr(5))) presses.push_back(CharacterPress(c));
    } else {
        return "unknown request \"" + what + "\"";
    }
    for (const Press& press : presses) {
        const ULONGLONG limit = GetTickCount64() + 60 * 1000;
        HWND front = nullptr;
        std::string now;
        while ((now = WhatIsInFront(front)) != expected) {
            if (GetTickCount64() > limit)
                return "\"" + expected + "\" was not in front within a minute (in front: \"" + now + "\")";
            Sleep(5);
        }
        const std::string failure = GivePress(press, what);
        if (!failure.empty()) return failure + " (" + what + ")";
    }
    return {};
}

}  // namespace

// A program of the windows subsystem (no console window), entered through
// wmain for its arguments.
int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 2;
    // Into the watched desktop before any call that touches windows: a thread
    // that owns no window yet may change its desktop, and from then on the
    // front window, the windows enumerated and the focus are those of that
    // desktop. Holding the desktop also keeps it standing until the watch ends.
    HDESK desktop = OpenDesktopW(argv[1], 0, FALSE, GENERIC_ALL);
    if (!desktop || !SetThreadDesktop(desktop)) return 3;
    const std::wstring logPath = argv[2];
    const std::wstring stopPath = logPath + L".stop";
    const std::wstring keyPath = logPath + L".key";
    FILE* log = _wfopen(logPath.c_str(), L"ab");
    if (!log) return 1;
    g_keysLog = _wfopen((logPath + L".keys").c_str(), L"ab");
    if (!g_keysLog) return 1;
    // The shared block of keys taken, then the hook that fills it, in every
    // thread of this desktop (a hook with no thread named covers the desktop
    // of the thread that sets it).
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(frontwatch::TakenKeys), frontwatch::kTakenKeysName);
    if (!mapping) return 5;
    g_taken = static_cast<frontwatch::TakenKeys*>(
        MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(frontwatch::TakenKeys)));
    if (!g_taken) return 5;
    wchar_t self[MAX_PATH] = {};
    const DWORD selfLength = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (selfLength == 0 || selfLength >= MAX_PATH) return 5;
    std::wstring hookPath = self;
    hookPath = hookPath.substr(0, hookPath.find_last_of(L"\\/") + 1) + L"front_watch_hook.dll";
    HMODULE hookModule = LoadLibraryW(hookPath.c_str());
    const auto hookProc =
        hookModule ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(hookModule, "TakenKeyHook")))
                   : nullptr;
    if (!hookProc) return 5;
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, hookProc, hookModule, 0);
    if (!hook) return 5;
    std::string logged;
    HWND loggedWindow = nullptr;
    const ULONGLONG end = GetTickCount64() + 3600 * 1000;
    while (GetFileAttributesW(stopPath.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < end) {
        HWND window = nullptr;
        const std::string line = WhatIsInFront(window);
        if (!line.empty() && (line != logged || window != loggedWindow)) {
            std::fputs((line + "\n").c_str(), log);
            std::fflush(log);
            logged = line;
            loggedWindow = window;
        }
        if (GetFileAttributesW(keyPath.c_str()) != INVALID_FILE_ATTRIBUTES) {
            const std::string failure = GiveKeys(keyPath);
            if (!failure.empty()) {
                if (FILE* reason = _wfopen((keyPath + L".failed").c_str(), L"wb")) {
                    std::fputs((failure + "\n").c_str(), reason);
                    std::fclose(reason);
                }
                std::fclose(log);
                return 4;
            }
            DeleteFileW(keyPath.c_str());
            continue;
        }
        Sleep(10);
    }
    UnhookWindowsHookEx(hook);
    std::fclose(log);
    return 0;
}
