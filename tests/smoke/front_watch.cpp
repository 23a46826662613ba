// What is in front of a Wine desktop, for the smoke runs under Wine
// (scripts/vdjvlt-smoke.sh, scripts/updater-wine.sh): the windows inside a
// Wine desktop are no windows of the X screen, so the scripts cannot see them
// with xdotool. Started in the same desktop, this program writes one line to
// the log file named on its command line whenever what is in front changes:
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
// be opened, 2 for wrong arguments, 3 when no desktop of that name stands.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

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
    FILE* log = _wfopen(logPath.c_str(), L"ab");
    if (!log) return 1;
    std::string logged;
    HWND loggedWindow = nullptr;
    const ULONGLONG end = GetTickCount64() + 3600 * 1000;
    while (GetFileAttributesW(stopPath.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < end) {
        int menus = 0;
        EnumWindows(&CountMenu, reinterpret_cast<LPARAM>(&menus));
        HWND window = nullptr;
        const std::string line = menus > 0 ? "menu " + std::to_string(menus) : FrontLine(window);
        if (!line.empty() && (line != logged || window != loggedWindow)) {
            std::fputs((line + "\n").c_str(), log);
            std::fflush(log);
            logged = line;
            loggedWindow = window;
        }
        Sleep(10);
    }
    std::fclose(log);
    return 0;
}
