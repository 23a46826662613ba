// Windows side of the GUI toolkit: plain Win32 windows with the standard and
// common controls, which screen readers know. Tab order is creation order,
// Tab and arrow navigation come from the dialog manager, shortcuts are
// accelerator tables, and sizes are scaled to the DPI of the window's monitor
// (per-monitor aware; a move to another monitor lays the window out again).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/win32/run_time_functions.h"

namespace platform {
namespace {

// ---- Functions of newer Windows versions, looked up at run time ----------

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SetDpiContextFn = BOOL(WINAPI*)(HANDLE);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Holds entry points that only newer user32 versions export; each stays null when absent, and
// every caller checks for null before use and falls back to the older call.
struct DpiFunctions {
    GetDpiForWindowFn getDpiForWindow = nullptr;
    AdjustForDpiFn adjustWindowRectExForDpi = nullptr;
};

// Looks the entry points up on the first call and keeps them for the process; the static local is
// initialised once even when threads race, so later calls only return the cached table.
const DpiFunctions& Dpi() {
    static const DpiFunctions functions = [] {
        DpiFunctions f;
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            f.getDpiForWindow = win32::LookUpFunction<GetDpiForWindowFn>(user, "GetDpiForWindow");
            f.adjustWindowRectExForDpi =
                win32::LookUpFunction<AdjustForDpiFn>(user, "AdjustWindowRectExForDpi");
        }
        return f;
    }();
    return functions;
}

// Once per process, before the first window: per-monitor DPI awareness
// (version 2 where the system has it, else the system-wide form) and the
// common control classes.
void InitToolkitOnce() {
    // call_once runs the setup on the first OpenWindow only, so later windows skip it.
    static std::once_flag once;
    std::call_once(once, [] {
        bool aware = false;
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            auto setContext =
                win32::LookUpFunction<SetDpiContextFn>(user, "SetProcessDpiAwarenessContext");
            // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
            if (setContext) aware = setContext(reinterpret_cast<HANDLE>(-4)) != FALSE;
            // Falls back to the older call only when the per-monitor form is missing or fails; its
            // result is not checked, because DpiOf asks each window for its DPI anyway.
            if (!aware) {
                using SetAwareFn = BOOL(WINAPI*)();
                auto setAware = win32::LookUpFunction<SetAwareFn>(user, "SetProcessDPIAware");
                if (setAware) setAware();
            }
        }
        // Registers the common control classes that CreateControl and CreateStatusBar use (list
        // view, trackbar, progress bar, status bar) before any of them is created.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                  ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                                                  ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&icc);
    });
}

// Reads the screen's horizontal pixels per logical inch; 96 is used when no screen context is
// available or it reports zero or less.
UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// Prefers the window's own DPI, which differs per monitor under per-monitor awareness; a null
// window, a missing function or a zero answer all fall back to the system DPI.
UINT DpiOf(HWND hwnd) {
    if (hwnd && Dpi().getDpiForWindow) {
        const UINT dpi = Dpi().getDpiForWindow(hwnd);
        if (dpi) return dpi;
    }
    return SystemDpi();
}

// Converts layout units, defined at 96 DPI, to pixels with rounding: 200 units at 120 DPI give
// MulDiv(200, 120, 96) = 250 pixels, and 300 at 144 DPI.
int Scale(int units, UINT dpi) { return MulDiv(units, static_cast<int>(dpi), 96); }

// Copies UTF-16 code units one by one into wchar_t, which is also 16 bits on Windows, so no
// conversion takes place.
std::wstring W(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string U(const wchar_t* text, std::size_t length) {
    return std::u16string(text, text + length);
}

// ---- The toolkit's records ------------------------------------------------

struct ControlRec {
    // Toolkit number of the owning window, used to find the control's DPI and to drop the record
    // in ForgetWindow.
    int window = 0;
    HWND hwnd = nullptr;
    // The layout as asked, in units; PlaceControl rescales it on every DPI change, so it is never
    // stored in pixels.
    ControlLayout layout;
    // Font number; 0 means the system message font.
    int font = 0;
    std::vector<int> columnWidths;  // report list, in units
};

struct WindowRec {
    HWND hwnd = nullptr;
    WindowLayout layout;
    // Last DPI applied to the controls; updated by Relayout and read when new controls, columns,
    // fonts and status bars are sized.
    UINT dpi = 96;
    // The window's shortcuts; the table in accel is rebuilt from this list after every change,
    // since an accelerator table cannot be edited.
    std::vector<ACCEL> shortcuts;
    HACCEL accel = nullptr;
    // Numbers of the window's menu bar and status bar records, 0 for none.
    int menu = 0;
    int statusBar = 0;
    // Child that had the focus when the window last went inactive; it gets the focus back on the
    // next activation.
    HWND lastFocus = nullptr;
};

struct MenuRec {
    int window = 0;
    HMENU bar = nullptr;
    std::vector<HMENU> titles;       // the title pop-ups in order
    std::vector<std::pair<HMENU, int>> subMenus;  // parent and position, in opening order
    std::vector<HMENU> building;     // the title and open sub-menus while building
    // Command IDs of all items added, so IsRegisteredEvent accepts only these as menu events.
    std::vector<int> events;
};

struct StatusRec {
    int window = 0;
    HWND hwnd = nullptr;
    // Field widths in units as given; a negative width ends the list and makes that field reach
    // the right edge.
    std::vector<int> widths;
};

struct FontRec {
    std::wstring face;
    int points = 0;
    unsigned flags = 0;
    // One handle per DPI, made on first use by FontFor and deleted when the font is loaded again.
    std::map<UINT, HFONT> byDpi;
};

struct Toolkit {
    // Recursive because functions holding it call others that take it again (FontFor calls
    // SystemFont), and messages sent while it is held can reach WindowProc on the same thread,
    // which locks too.
    std::recursive_mutex lock;
    std::map<int, WindowRec> windows;
    std::map<int, ControlRec> controls;
    std::map<int, MenuRec> menus;
    // Number of the menu that AddMenuTitle and the other build calls add to; set by CreateMenuBar
    // and reset when that menu's window is forgotten.
    int buildingMenu = 0;
    std::map<int, StatusRec> statusBars;
    std::map<int, FontRec> fonts;
    std::map<UINT, HFONT> systemFonts;
    // Font given to controls at creation; 0 is the system font.
    int defaultFont = 0;
    // Events in arrival order, filled by the window procedure and taken by WaitEvent one at a
    // time.
    std::deque<Event> events;
    // Sees every message of toolkit windows before it is handled, and thread messages from Pump.
    std::function<void(const WindowMessage&)> callback;
};

// Function-local static, so the records exist on first use whatever the order of static
// initialisation.
Toolkit& T() {
    static Toolkit toolkit;
    return toolkit;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Notifications that the program's own changes cause are not user events.
// Only the control being changed is quiet: a change made from another thread
// (the MIDI thread moving a speech slider) waits until the GUI thread takes
// it, and what the user does meanwhile in other controls must still arrive.
std::mutex g_quietLock;
// A multiset rather than a set, so nested guards on one control count: SetItemText holds one while
// SetState takes another, and the control stays quiet until the outer guard ends.
std::multiset<HWND> g_quiet;

class Quiet {
public:
    explicit Quiet(HWND control) : control_(control) {
        std::lock_guard<std::mutex> lock(g_quietLock);
        g_quiet.insert(control_);
    }
    ~Quiet() {
        std::lock_guard<std::mutex> lock(g_quietLock);
        // Erases one instance only; erasing by value would also drop the outer guard of a nested
        // pair.
        g_quiet.erase(g_quiet.find(control_));
    }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    HWND control_;
};

bool IsQuiet(HWND control) {
    std::lock_guard<std::mutex> lock(g_quietLock);
    return g_quiet.count(control) != 0;
}

// Class name that every toolkit window is created with in OpenWindow.
const wchar_t kWindowClass[] = L"VDJvltWindow";

// Linear search over the records; returns 0, never a valid number, when the handle is no toolkit
// window, for example a window being destroyed after ForgetWindow.
int WindowNumberOf(HWND hwnd) {
    Toolkit& t = T();
    Lock lock(t.lock);
    for (const auto& [number, w] : t.windows) {
        if (w.hwnd == hwnd) return number;
    }
    return 0;
}

// Same search over controls; 0 for a handle that is no toolkit control, such as a child that a
// control creates itself.
int ControlNumberOf(HWND hwnd) {
    Toolkit& t = T();
    Lock lock(t.lock);
    for (const auto& [number, c] : t.controls) {
        if (c.hwnd == hwnd) return number;
    }
    return 0;
}

HWND WindowHwnd(int window) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    return it == t.windows.end() ? nullptr : it->second.hwnd;
}

// The control's handle and kind, or a null handle.
std::pair<HWND, ControlKind> ControlOf(int control) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.controls.find(control);
    // The kind means nothing with a null handle; every caller checks the handle first.
    if (it == t.controls.end()) return {nullptr, ControlKind::Label};
    return {it->second.hwnd, it->second.layout.kind};
}

void Push(EventKind kind, int window, int object, int type) {
    Toolkit& t = T();
    Lock lock(t.lock);
    t.events.push_back(Event{kind, window, object, type});
}

// The quiet check comes first, so a change made by the program is dropped before any lookup; a
// control forgotten meanwhile also yields no event.
void PushControl(HWND control, int type) {
    if (IsQuiet(control)) return;
    const int number = ControlNumberOf(control);
    if (!number) return;
    int window = 0;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        auto it = t.controls.find(number);
        if (it == t.controls.end()) return;
        window = it->second.window;
    }
    Push(EventKind::Control, window, number, type);
}

// Each DPI gets its own handle, created once and kept for the process.
HFONT SystemFont(UINT dpi) {
    Toolkit& t = T();
    Lock lock(t.lock);
    HFONT& font = t.systemFonts[dpi];
    if (!font) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        LOGFONTW lf{};
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            lf = metrics.lfMessageFont;
            // The message font is defined for the system DPI, so its height is rescaled: a height
            // of -12 at a system DPI of 96 becomes -18 for a 144 DPI window.
            lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
        } else {
            // Without the metrics a 9 point face is used; a negative height asks for character
            // height, so 9 points at 96 DPI give -12.
            lf.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
            lstrcpynW(lf.lfFaceName, L"Segoe UI", LF_FACESIZE);
        }
        font = CreateFontIndirectW(&lf);
    }
    return font;
}

HFONT FontFor(int number, UINT dpi) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.fonts.find(number);
    // Font 0 and unknown numbers fall back to the system font rather than failing.
    if (number == 0 || it == t.fonts.end()) return SystemFont(dpi);
    HFONT& font = it->second.byDpi[dpi];
    if (!font) {
        // Points to pixels at 72 points per inch: 10 points at 144 DPI give -20, a character
        // height of 20 pixels.
        font = CreateFontW(-MulDiv(it->second.points, static_cast<int>(dpi), 72), 0, 0, 0,
                           (it->second.flags & kFontBold) ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, it->second.face.c_str());
    }
    // If the face cannot be created, the null stays in byDpi, creation is tried again on the next
    // call, and the system font is used meanwhile.
    return font ? font : SystemFont(dpi);
}

void PlaceControl(const ControlRec& c, UINT dpi) {
    int height = c.layout.height;
    // A drop-down's height includes its open list, so 200 more units are added to the height of
    // the visible field.
    if (c.layout.kind == ControlKind::DropDown) height += 200;  // room for the open list
    SetWindowPos(c.hwnd, nullptr, Scale(c.layout.x, dpi), Scale(c.layout.y, dpi),
                 Scale(c.layout.width, dpi), Scale(height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    // The font is set with each placement because its size depends on the DPI; TRUE redraws the
    // control.
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.font, dpi)), TRUE);
    // Column widths are kept in units, so each is rescaled here; only report lists have any.
    for (std::size_t i = 0; i < c.columnWidths.size(); ++i) {
        SendMessageW(c.hwnd, LVM_SETCOLUMNWIDTH, i, Scale(c.columnWidths[i], dpi));
    }
}

// Converts widths to the right edges that SB_SETPARTS wants: {100, 50, -1} at 144 DPI give edges
// 150, 225 and -1, where -1 stretches the last part to the bar's right edge.
void SetStatusParts(const StatusRec& s, UINT dpi) {
    std::vector<int> edges;
    int right = 0;
    for (int width : s.widths) {
        if (width < 0) {
            edges.push_back(-1);
            break;
        }
        right += Scale(width, dpi);
        edges.push_back(right);
    }
    SendMessageW(s.hwnd, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
    // WM_SIZE makes the bar fit itself to its parent again.
    SendMessageW(s.hwnd, WM_SIZE, 0, 0);
}

// Lays every control of the window out for its DPI (after a move to a
// monitor with another DPI).
void Relayout(int window, UINT dpi) {
    // Records are copied under the lock and laid out after it is released, so the messages
    // PlaceControl sends never run with the lock held.
    std::vector<ControlRec> controls;
    std::vector<StatusRec> bars;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        // Stored first, so controls created while the relayout runs already use the new DPI.
        t.windows[window].dpi = dpi;
        for (const auto& [n, c] : t.controls) {
            if (c.window == window) controls.push_back(c);
        }
        for (const auto& [n, s] : t.statusBars) {
            if (s.window == window) bars.push_back(s);
        }
    }
    for (const auto& c : controls) PlaceControl(c, dpi);
    for (const auto& s : bars) SetStatusParts(s, dpi);
}

DWORD StyleOf(unsigned flags) {
    // Each window is a captioned pop-up; the minimize and maximize boxes bring the system menu
    // with them, because without it the caption shows neither box.
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN | WS_POPUP;
    if (flags & kWindowSystemMenu) style |= WS_SYSMENU;
    if (flags & kWindowMinimizeBox) style |= WS_MINIMIZEBOX | WS_SYSMENU;
    if (flags & kWindowMaximizeBox) style |= WS_MAXIMIZEBOX | WS_SYSMENU;
    if (flags & kWindowSizeable) style |= WS_THICKFRAME;
    return style;
}

DWORD ExStyleOf(unsigned flags) {
    // WS_EX_CONTROLPARENT lets the dialog manager in Pump move the focus into the window's
    // children with Tab and the arrow keys.
    DWORD ex = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    if (flags & kWindowTool) ex |= WS_EX_TOOLWINDOW;
    return ex;
}

// Outer size for an inner size at a DPI.
SIZE OuterSize(HWND hwnd, int innerWidth, int innerHeight, UINT dpi) {
    // The inner size is scaled first; the frame, caption and menu bar of the current style are
    // then added around it.
    RECT r{0, 0, Scale(innerWidth, dpi), Scale(innerHeight, dpi)};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    const BOOL menu = GetMenu(hwnd) != nullptr;
    // The DPI-aware form measures the frame for this DPI; without it, or when it fails, the frame
    // is measured at the system DPI.
    if (!Dpi().adjustWindowRectExForDpi || !Dpi().adjustWindowRectExForDpi(&r, style, menu, ex, dpi)) {
        AdjustWindowRectEx(&r, style, menu, ex);
    }
    // The adjusted rectangle has negative left and top; only its width and height are used.
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Sizes the window for its inner size at its DPI and places it.
void SizeWindow(int window, bool place) {
    WindowLayout layout;
    HWND hwnd = nullptr;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        auto it = t.windows.find(window);
        if (it == t.windows.end()) return;
        layout = it->second.layout;
        hwnd = it->second.hwnd;
    }
    const UINT dpi = DpiOf(hwnd);
    const SIZE outer = OuterSize(hwnd, layout.width, layout.height, dpi);
    // Only the size changes here, as after a menu bar is added: the window keeps its place.
    if (!place) {
        SetWindowPos(hwnd, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    int x = Scale(layout.x, dpi);
    int y = Scale(layout.y, dpi);
    // A centred window goes to the middle of the work area of its owner's monitor, or of the
    // primary monitor when it has no owner: a work area 1920 wide from 0 and an outer width of 800
    // give x = 560.
    if (layout.flags & kWindowCentred) {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        // The full primary screen is used when the monitor information cannot be read.
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (GetMonitorInfoW(monitor, &info)) area = info.rcWork;
        x = area.left + (area.right - area.left - outer.cx) / 2;
        y = area.top + (area.bottom - area.top - outer.cy) / 2;
    }
    SetWindowPos(hwnd, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

// True when the command ID belongs to a shortcut of the window or to an item of its menu bar.
bool IsRegisteredEvent(int window, int id) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return false;
    for (const ACCEL& a : it->second.shortcuts) {
        if (a.cmd == id) return true;
    }
    auto menu = t.menus.find(it->second.menu);
    return menu != t.menus.end() &&
           std::find(menu->second.events.begin(), menu->second.events.end(), id) !=
               menu->second.events.end();
}

// Controls are identified by their handle in lParam, not by the command ID, so the 16-bit ID only
// matters for menus and accelerators.
void OnCommand(int window, WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    HWND from = reinterpret_cast<HWND>(lParam);
    if (!from || !ControlNumberOf(from)) {
        // A menu item or an accelerator. The dialog manager also sends OK and
        // Cancel commands for Return and Escape; those count only where the
        // window has such an event.
        if (IsRegisteredEvent(window, id)) Push(EventKind::Menu, window, id, 0);
        return;
    }
    // Each kind reports only the notification codes listed here; all other codes and kinds are
    // ignored.
    switch (ControlOf(ControlNumberOf(from)).second) {
        case ControlKind::Button:
        case ControlKind::CheckBox:
            if (code == BN_CLICKED) PushControl(from, kEventLeftClick);
            break;
        case ControlKind::Edit:
        case ControlKind::TextBox:
            if (code == EN_CHANGE) PushControl(from, kEventChange);
            if (code == EN_SETFOCUS) PushControl(from, kEventFocus);
            if (code == EN_KILLFOCUS) PushControl(from, kEventLostFocus);
            break;
        case ControlKind::ListBox:
            if (code == LBN_SELCHANGE) PushControl(from, kEventChange);
            if (code == LBN_DBLCLK) PushControl(from, kEventLeftDoubleClick);
            if (code == LBN_SETFOCUS) PushControl(from, kEventFocus);
            if (code == LBN_KILLFOCUS) PushControl(from, kEventLostFocus);
            break;
        case ControlKind::DropDown:
            if (code == CBN_SELCHANGE) PushControl(from, kEventChange);
            if (code == CBN_SETFOCUS) PushControl(from, kEventFocus);
            if (code == CBN_KILLFOCUS) PushControl(from, kEventLostFocus);
            break;
        default: break;
    }
}

void OnNotify(const NMHDR* header) {
    if (!header || !ControlNumberOf(header->hwndFrom)) return;
    switch (header->code) {
        case LVN_ITEMCHANGED: {
            const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
            // Only an item that becomes selected counts; the deselection of the old item in the
            // same move comes as its own notification, which this skips, so one move gives one
            // change.
            if ((change->uChanged & LVIF_STATE) && (change->uNewState & LVIS_SELECTED) &&
                !(change->uOldState & LVIS_SELECTED)) {
                PushControl(header->hwndFrom, kEventChange);
            }
            break;
        }
        case NM_CLICK: PushControl(header->hwndFrom, kEventLeftClick); break;
        case NM_DBLCLK: PushControl(header->hwndFrom, kEventLeftDoubleClick); break;
        case NM_RCLICK: PushControl(header->hwndFrom, kEventRightClick); break;
        case NM_SETFOCUS: PushControl(header->hwndFrom, kEventFocus); break;
        case NM_KILLFOCUS: PushControl(header->hwndFrom, kEventLostFocus); break;
        default: break;
    }
}

void ForgetWindow(int window);

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The callback is copied under the lock and called without it, so other threads are not held
    // up while it runs and it may replace the callback itself.
    std::function<void(const WindowMessage&)> callback;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        callback = t.callback;
    }
    if (callback) {
        callback(WindowMessage{reinterpret_cast<std::intptr_t>(hwnd), message,
                               static_cast<std::uintptr_t>(wParam),
                               static_cast<std::intptr_t>(lParam)});
    }
    // Windows that are not, or no longer, toolkit windows give 0 and push no events.
    const int window = WindowNumberOf(hwnd);
    switch (message) {
        case WM_COMMAND:
            if (window) OnCommand(window, wParam, lParam);
            // Every command returns here without reaching DefWindowProcW.
            return 0;
        case WM_NOTIFY:
            OnNotify(reinterpret_cast<const NMHDR*>(lParam));
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // One change per move: the end of a move (TB_ENDTRACK) repeats it.
            if (lParam && LOWORD(wParam) != TB_ENDTRACK &&
                ControlOf(ControlNumberOf(reinterpret_cast<HWND>(lParam))).second ==
                    ControlKind::Slider) {
                PushControl(reinterpret_cast<HWND>(lParam), kEventChange);
            }
            return 0;
        case WM_CLOSE:
            if (window) Push(EventKind::CloseWindow, window, 0, 0);
            return 0;
        case WM_ACTIVATE: {
            Toolkit& t = T();
            // On deactivation the focused child is remembered; a focus outside this window, for
            // example in another program, is not stored.
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focus = GetFocus();
                Lock lock(t.lock);
                auto it = t.windows.find(window);
                if (it != t.windows.end() && focus && IsChild(hwnd, focus)) {
                    it->second.lastFocus = focus;
                }
                return 0;
            }
            // Activation of an unknown window takes the default path.
            if (!window) break;
            Push(EventKind::ActivateWindow, window, 0, 0);
            HWND restore = nullptr;
            {
                Lock lock(t.lock);
                // The number was found in the records above, so operator[] finds the existing
                // record.
                restore = t.windows[window].lastFocus;
            }
            // Give the focus back to the control that had it, so a screen
            // reader speaks it again after a message box or an editor.
            if (!restore || !IsWindow(restore) || !IsWindowEnabled(restore) ||
                !IsWindowVisible(restore)) {
                // With nothing to restore, the first tab stop takes the focus.
                restore = GetNextDlgTabItem(hwnd, nullptr, FALSE);
            }
            if (restore) SetFocus(restore);
            // Returning 0 keeps the focus as set here instead of passing the activation on to
            // DefWindowProcW.
            return 0;
        }
        case WM_SIZE: {
            HWND bar = nullptr;
            {
                Toolkit& t = T();
                Lock lock(t.lock);
                auto it = t.windows.find(window);
                if (it != t.windows.end()) {
                    auto s = t.statusBars.find(it->second.statusBar);
                    if (s != t.statusBars.end()) bar = s->second.hwnd;
                }
            }
            // The bar is told of every size change so it stays along the bottom edge.
            if (bar) SendMessageW(bar, WM_SIZE, 0, 0);
            break;
        }
        case WM_NCDESTROY:
            // Destroyed by the system rather than by CloseWindow: the windows
            // it owns go with their owner. Their records go too.
            if (window) ForgetWindow(window);
            break;
        case WM_DPICHANGED: {
            // The new DPI is in the high word; the controls are laid out before the window takes
            // the size the system suggests for the new monitor.
            if (window) Relayout(window, HIWORD(wParam));
            const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default: break;
    }
    // Everything not returned above, including WM_NOTIFY and WM_SIZE, still reaches the default
    // handling.
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool RegisterWindowClass() {
    // Registered once per process; a class already registered under this name counts as success,
    // so a repeated registration does not fail.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        // The button-face system colour is the background; the +1 is the form the class structure
        // takes for a system colour.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

// Drops the window's records without destroying any handle, since child windows go with the window
// itself; only the accelerator table, a separate object, is freed here.
void ForgetWindow(int window) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return;
    if (it->second.accel) DestroyAcceleratorTable(it->second.accel);
    for (auto c = t.controls.begin(); c != t.controls.end();) {
        c = c->second.window == window ? t.controls.erase(c) : std::next(c);
    }
    // Erasing number 0 or an unknown number does nothing.
    t.menus.erase(it->second.menu);
    t.statusBars.erase(it->second.statusBar);
    // The menu being built may have been this window's; building stops then.
    if (t.buildingMenu && !t.menus.count(t.buildingMenu)) t.buildingMenu = 0;
    t.windows.erase(it);
}

}  // namespace

// ---- Windows ------------------------------------------------------------

bool OpenWindow(const WindowLayout& layout) {
    InitToolkitOnce();
    // Window number 0 is reserved, as lookups use 0 for no window.
    if (layout.number == 0 || !RegisterWindowClass()) return false;
    // Opening a number that is already open replaces that window.
    CloseWindow(layout.number);
    // The owner is a toolkit window when its number is given, otherwise a raw handle from outside
    // the toolkit, which may be null.
    HWND owner = layout.ownerWindow ? WindowHwnd(layout.ownerWindow)
                                  : reinterpret_cast<HWND>(layout.ownerHandle);
    // Created at a placeholder size; the real size needs the DPI of the monitor the window lands
    // on, which is known only once the window exists.
    HWND hwnd = CreateWindowExW(ExStyleOf(layout.flags), kWindowClass, W(layout.title).c_str(),
                                StyleOf(layout.flags), CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, owner,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        WindowRec& w = t.windows[layout.number];
        w.hwnd = hwnd;
        w.layout = layout;
        // Recorded before SizeWindow, which reads the record.
        w.dpi = DpiOf(hwnd);
    }
    SizeWindow(layout.number, true);
    // Invisible windows are sized and placed but neither shown nor brought forward.
    if (!(layout.flags & kWindowInvisible)) {
        ShowWindow(hwnd, SW_SHOW);
        SetForegroundWindow(hwnd);
        UpdateWindow(hwnd);
    }
    return true;
}

void CloseWindow(int window) {
    HWND hwnd = WindowHwnd(window);
    if (!hwnd) return;
    // The owner and the active state are read before anything is destroyed.
    HWND owner = GetWindow(hwnd, GW_OWNER);
    HWND activeNow = GetActiveWindow();
    bool active = activeNow == hwnd;
    // The windows it owns are destroyed with it: they are forgotten first, so
    // none of them reports an activation on its way out.
    std::vector<int> owned;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        for (const auto& [number, w] : t.windows) {
            // Follows the owner chain, so windows owned through another owned window are found as
            // well.
            for (HWND o = GetWindow(w.hwnd, GW_OWNER); o; o = GetWindow(o, GW_OWNER)) {
                if (o == hwnd) {
                    owned.push_back(number);
                    // If an owned window is active, the owner of the closed window still gets the
                    // activation.
                    active = active || activeNow == w.hwnd;
                    break;
                }
            }
        }
    }
    for (int number : owned) ForgetWindow(number);
    // Records go before DestroyWindow, so WM_NCDESTROY finds no number and does not forget twice.
    ForgetWindow(window);
    // Activate the owner first, so the focus never falls to another program.
    if (active && owner) SetActiveWindow(owner);
    DestroyWindow(hwnd);
}

bool IsWindowOpen(int window) { return WindowHwnd(window) != nullptr; }

std::intptr_t WindowHandle(int window) { return reinterpret_cast<std::intptr_t>(WindowHwnd(window)); }

void SetWindowTitle(int window, std::u16string_view title) {
    HWND hwnd = WindowHwnd(window);
    if (!hwnd) return;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        // The stored title is kept in step with the caption.
        t.windows[window].layout.title = std::u16string(title);
    }
    SetWindowTextW(hwnd, W(title).c_str());
}

std::u16string GetWindowTitle(int window) {
    HWND hwnd = WindowHwnd(window);
    if (!hwnd) return u"";
    // Room for the text, its terminating null and one spare character.
    std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 2, L'\0');
    const int n = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    return U(buffer.data(), n > 0 ? n : 0);
}

void ActivateWindow(int window) {
    HWND hwnd = WindowHwnd(window);
    if (!hwnd) return;
    // A hidden window is shown first and a minimised one restored, so the activation can be seen.
    if (!IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOW);
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
    SetActiveWindow(hwnd);
}

// ---- Controls -----------------------------------------------------------

bool CreateControl(int window, const ControlLayout& layout) {
    HWND parent = WindowHwnd(window);
    // The number becomes the child window ID, which must fit in 16 bits; 0 is reserved.
    if (!parent || layout.number <= 0 || layout.number > 0xFFFF) return false;
    // Reusing a number replaces that control, in whichever window it was.
    RemoveControl(layout.number);
    const wchar_t* cls = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex = 0;
    std::wstring text = W(layout.text);
    switch (layout.kind) {
        case ControlKind::Button:
            cls = L"BUTTON";
            style |= WS_TABSTOP | ((layout.flags & kDefaultButton) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            break;
        case ControlKind::CheckBox:
            cls = L"BUTTON";
            style |= WS_TABSTOP | BS_AUTOCHECKBOX;
            break;
        case ControlKind::Label:
            // SS_NOPREFIX shows ampersands as written instead of as access-key marks.
            style |= SS_NOPREFIX | ((layout.flags & kLabelCentred) ? SS_CENTER : SS_LEFT);
            break;
        case ControlKind::Edit:
            cls = L"EDIT";
            style |= WS_TABSTOP | ES_AUTOHSCROLL | ((layout.flags & kReadOnly) ? ES_READONLY : 0);
            ex = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::TextBox:
            cls = L"EDIT";
            style |= WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL |
                     ((layout.flags & kReadOnly) ? ES_READONLY : ES_WANTRETURN) |
                     ((layout.flags & kWordWrap) ? 0 : (ES_AUTOHSCROLL | WS_HSCROLL));
            ex = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::ListBox:
            cls = L"LISTBOX";
            style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
            ex = WS_EX_CLIENTEDGE;
            // List-like controls take no window text: their content comes through AddItem, and for
            // a report list the text becomes the first column's title below.
            text.clear();
            break;
        case ControlKind::ReportList:
            cls = WC_LISTVIEWW;
            style |= WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                     ((layout.flags & kAlwaysShowSelection) ? LVS_SHOWSELALWAYS : 0);
            ex = WS_EX_CLIENTEDGE;
            text.clear();
            break;
        case ControlKind::DropDown:
            cls = L"COMBOBOX";
            style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            text.clear();
            break;
        case ControlKind::Slider:
            cls = TRACKBAR_CLASSW;
            style |= WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS;
            text.clear();
            break;
        case ControlKind::ProgressBar:
            cls = PROGRESS_CLASSW;
            text.clear();
            break;
    }
    // Created tiny at 0, 0; PlaceControl below gives the real position, size and font.
    HWND hwnd = CreateWindowExW(ex, cls, text.c_str(), style, 0, 0, 10, 10, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(layout.number)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    ControlRec rec;
    UINT dpi = 96;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        rec.window = window;
        rec.hwnd = hwnd;
        rec.layout = layout;
        // The default font is taken at creation; changing the default later leaves existing
        // controls as they are.
        rec.font = t.defaultFont;
        // The first column's width is kept so Relayout can rescale it.
        if (layout.kind == ControlKind::ReportList) rec.columnWidths.push_back(layout.firstColumnWidth);
        t.controls[layout.number] = rec;
        // The parent was found above, so operator[] finds the existing window record.
        dpi = t.windows[window].dpi;
    }
    // The setup messages below may cause notifications; the guard keeps them from becoming user
    // events.
    Quiet quiet(hwnd);
    switch (layout.kind) {
        case ControlKind::ReportList: {
            DWORD lvex = LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP;
            if (layout.flags & kFullRowSelect) lvex |= LVS_EX_FULLROWSELECT;
            if (layout.flags & kGridLines) lvex |= LVS_EX_GRIDLINES;
            SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, lvex, lvex);
            std::wstring title = W(layout.text);
            LVCOLUMNW col{};
            col.mask = LVCF_TEXT | LVCF_WIDTH;
            col.pszText = title.data();
            col.cx = Scale(layout.firstColumnWidth, dpi);
            SendMessageW(hwnd, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
            break;
        }
        case ControlKind::Slider:
        case ControlKind::ProgressBar: {
            // A reversed range is swapped: minimum 100 and maximum 0 give 0 to 100.
            const int lo = std::min(layout.minimum, layout.maximum);
            const int hi = std::max(layout.minimum, layout.maximum);
            if (layout.kind == ControlKind::Slider) {
                SendMessageW(hwnd, TBM_SETRANGEMIN, FALSE, lo);
                SendMessageW(hwnd, TBM_SETRANGEMAX, FALSE, hi);
                // Page Up and Page Down move a fifth of the range, at least 1: range 0 to 100
                // gives 20, range 0 to 3 gives 1.
                SendMessageW(hwnd, TBM_SETPAGESIZE, 0, std::max(1, (hi - lo) / 5));
                SendMessageW(hwnd, TBM_SETPOS, TRUE, lo);
            } else {
                SendMessageW(hwnd, PBM_SETRANGE32, lo, hi);
                SendMessageW(hwnd, PBM_SETPOS, lo, 0);
            }
            break;
        }
        default: break;
    }
    PlaceControl(rec, dpi);
    UpdateWindow(hwnd);
    return true;
}

// The record is erased before the window is destroyed, so notifications during destruction, such
// as a loss of focus, find no number and push nothing.
void RemoveControl(int control) {
    HWND hwnd = nullptr;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        auto it = t.controls.find(control);
        if (it == t.controls.end()) return;
        hwnd = it->second.hwnd;
        t.controls.erase(it);
    }
    DestroyWindow(hwnd);
}

bool ControlExists(int control) { return ControlOf(control).first != nullptr; }

std::intptr_t ControlHandle(int control) {
    return reinterpret_cast<std::intptr_t>(ControlOf(control).first);
}

namespace {

std::u16string WindowText(HWND hwnd) {
    std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 2, L'\0');
    const int n = GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()));
    return U(buffer.data(), n > 0 ? n : 0);
}

// Text of one entry; a negative position, as for no selection, gives an empty string.
std::u16string ListText(HWND hwnd, ControlKind kind, int position, int column) {
    if (position < 0) return u"";
    switch (kind) {
        case ControlKind::ListBox:
        case ControlKind::DropDown: {
            // List boxes and drop-downs have column 0 only.
            if (column != 0) return u"";
            const bool list = kind == ControlKind::ListBox;
            const LRESULT length =
                SendMessageW(hwnd, list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN, position, 0);
            // A negative length is the error answer for an index out of range.
            if (length < 0) return u"";
            std::wstring buffer(static_cast<std::size_t>(length) + 1, L'\0');
            const LRESULT n = SendMessageW(hwnd, list ? LB_GETTEXT : CB_GETLBTEXT, position,
                                           reinterpret_cast<LPARAM>(buffer.data()));
            return n < 0 ? u"" : U(buffer.data(), static_cast<std::size_t>(n));
        }
        case ControlKind::ReportList: {
            // LVM_GETITEMTEXTW gives no length beforehand, so the buffer grows until the text
            // fits: 1024, 4096, 16384, then 65536 characters, where the loop stops even if the
            // text is cut.
            if (position >= SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)) return u"";
            std::wstring buffer(1024, L'\0');
            for (;;) {
                LVITEMW item{};
                item.iSubItem = column;
                item.pszText = buffer.data();
                item.cchTextMax = static_cast<int>(buffer.size());
                const LRESULT n = SendMessageW(hwnd, LVM_GETITEMTEXTW, position,
                                               reinterpret_cast<LPARAM>(&item));
                // A result that fills the buffer up to its null may be cut, so it is read again
                // into a buffer four times larger.
                if (n < static_cast<LRESULT>(buffer.size()) - 1 || buffer.size() >= 65536) {
                    return U(buffer.data(), static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
                }
                buffer.assign(buffer.size() * 4, L'\0');
            }
        }
        default: return u"";
    }
}

// Columns are counted on the list view's header; 1 when there is no header.
int ReportColumns(HWND hwnd) {
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd, LVM_GETHEADER, 0, 0));
    return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 1;
}

void SetReportCell(HWND hwnd, int position, int column, std::u16string_view text) {
    std::wstring value = W(text);
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = value.data();
    SendMessageW(hwnd, LVM_SETITEMTEXTW, position, reinterpret_cast<LPARAM>(&item));
}

// Lists give the selected index or -1, a check box 1 or 0, sliders and progress bars their
// position, and other kinds 0.
int GetState(HWND hwnd, ControlKind kind) {
    switch (kind) {
        case ControlKind::CheckBox:
            return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
        case ControlKind::ListBox: return static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0));
        case ControlKind::DropDown: return static_cast<int>(SendMessageW(hwnd, CB_GETCURSEL, 0, 0));
        case ControlKind::ReportList:
            // Searches from before the first item for the first selected one.
            return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                 LVNI_SELECTED));
        case ControlKind::Slider: return static_cast<int>(SendMessageW(hwnd, TBM_GETPOS, 0, 0));
        case ControlKind::ProgressBar:
            return static_cast<int>(SendMessageW(hwnd, PBM_GETPOS, 0, 0));
        default: return 0;
    }
}

void SetState(HWND hwnd, ControlKind kind, int state) {
    // Every change here is made by the program, so none of them becomes a user event.
    Quiet quiet(hwnd);
    switch (kind) {
        case ControlKind::CheckBox:
            SendMessageW(hwnd, BM_SETCHECK, state ? BST_CHECKED : BST_UNCHECKED, 0);
            break;
        case ControlKind::ListBox: SendMessageW(hwnd, LB_SETCURSEL, state, 0); break;
        case ControlKind::DropDown: SendMessageW(hwnd, CB_SETCURSEL, state, 0); break;
        case ControlKind::ReportList: {
            LVITEMW clear{};
            clear.stateMask = LVIS_SELECTED;
            // Item -1 applies the cleared state to all items, so the selection is empty before the
            // new one is set.
            SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                         reinterpret_cast<LPARAM>(&clear));
            // States out of range, including -1, leave the list with no selection.
            if (state < 0 || state >= SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)) break;
            LVITEMW select{};
            // The item is focused as well as selected, so keyboard moves and a screen reader start
            // there.
            select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
            select.state = LVIS_SELECTED | LVIS_FOCUSED;
            SendMessageW(hwnd, LVM_SETITEMSTATE, state, reinterpret_cast<LPARAM>(&select));
            // FALSE asks for the whole item to be scrolled into view.
            SendMessageW(hwnd, LVM_ENSUREVISIBLE, state, FALSE);
            break;
        }
        case ControlKind::Slider: SendMessageW(hwnd, TBM_SETPOS, TRUE, state); break;
        case ControlKind::ProgressBar: SendMessageW(hwnd, PBM_SETPOS, state, 0); break;
        default: break;
    }
}

// Controls that are not lists have no items.
int Count(HWND hwnd, ControlKind kind) {
    switch (kind) {
        case ControlKind::ListBox: return static_cast<int>(SendMessageW(hwnd, LB_GETCOUNT, 0, 0));
        case ControlKind::DropDown: return static_cast<int>(SendMessageW(hwnd, CB_GETCOUNT, 0, 0));
        case ControlKind::ReportList:
            return static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0));
        default: return 0;
    }
}

bool IsList(ControlKind kind) {
    return kind == ControlKind::ListBox || kind == ControlKind::ReportList ||
           kind == ControlKind::DropDown;
}

}  // namespace

// For lists, the text selects the first entry whose first column equals it; with no match the
// selection stays as it was.
void SetControlText(int control, std::u16string_view text) {
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd) return;
    if (IsList(kind)) {
        const int count = Count(hwnd, kind);
        for (int i = 0; i < count; ++i) {
            if (ListText(hwnd, kind, i, 0) == text) {
                SetState(hwnd, kind, i);
                return;
            }
        }
        return;
    }
    // Sliders and progress bars have no text to set.
    if (kind == ControlKind::Slider || kind == ControlKind::ProgressBar) return;
    Quiet quiet(hwnd);
    SetWindowTextW(hwnd, W(text).c_str());
}

std::u16string GetControlText(int control) {
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd) return u"";
    // Lists give the first column of the selected entry, empty with no selection.
    if (IsList(kind)) return ListText(hwnd, kind, GetState(hwnd, kind), 0);
    if (kind == ControlKind::Slider || kind == ControlKind::ProgressBar) return u"";
    return WindowText(hwnd);
}

void SetControlState(int control, int state) {
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd) return;
    // Any index out of range becomes -1, which clears the selection.
    if (IsList(kind) && (state < 0 || state >= Count(hwnd, kind))) state = -1;
    SetState(hwnd, kind, state);
}

int GetControlState(int control) {
    auto [hwnd, kind] = ControlOf(control);
    return hwnd ? GetState(hwnd, kind) : 0;
}

void AddColumn(int control, std::u16string_view title, int width) {
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd || kind != ControlKind::ReportList) return;
    UINT dpi = 96;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        // The control was found by ControlOf above; its width is stored in units so Relayout can
        // rescale it.
        ControlRec& rec = t.controls[control];
        rec.columnWidths.push_back(width);
        dpi = t.windows[rec.window].dpi;
    }
    std::wstring text = W(title);
    LVCOLUMNW col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    col.pszText = text.data();
    col.cx = Scale(width, dpi);
    // The new column goes after the existing ones; the index is both its place and the sub-item it
    // shows.
    const int index = ReportColumns(hwnd);
    col.iSubItem = index;
    SendMessageW(hwnd, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&col));
}

int AddItem(int control, std::u16string_view text, int position) {
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd || !IsList(kind)) return -1;
    const int count = Count(hwnd, kind);
    // A negative or too large position appends at the end.
    if (position < 0 || position > count) position = count;
    Quiet quiet(hwnd);
    if (kind == ControlKind::ReportList) {
        // A report row holds one cell per column, separated by newlines: "a\nb\nc" fills columns
        // 0, 1 and 2 with a, b and c.
        const std::u16string row(text);
        std::size_t start = 0;
        std::size_t cut = row.find(u'\n');
        std::wstring first = W(std::u16string_view(row).substr(0, cut));
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = position;
        item.pszText = first.data();
        const int at =
            static_cast<int>(SendMessageW(hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        // The first cell is inserted as the item; the index the list view returns is where the
        // later cells go.
        if (at < 0) return -1;
        // Loops while another newline follows; the last cell runs to the end of the text.
        for (int column = 1; cut != std::u16string::npos; ++column) {
            start = cut + 1;
            cut = row.find(u'\n', start);
            SetReportCell(hwnd, at, column,
                          std::u16string_view(row).substr(start, cut == std::u16string::npos
                                                                     ? std::u16string::npos
                                                                     : cut - start));
        }
        return at;
    }
    const std::wstring value = W(text);
    const LRESULT at = SendMessageW(hwnd, kind == ControlKind::ListBox ? LB_INSERTSTRING : CB_INSERTSTRING,
                                    position, reinterpret_cast<LPARAM>(value.c_str()));
    // Lists answer with the new index or a negative error, turned into -1.
    return at < 0 ? -1 : static_cast<int>(at);
}

void RemoveItem(int control, int position) {
    auto [hwnd, kind] = ControlOf(control);
    // The position is checked against the item count, which is 0 for controls that are not lists,
    // so those are never touched.
    if (!hwnd || position < 0 || position >= Count(hwnd, kind)) return;
    Quiet quiet(hwnd);
    switch (kind) {
        case ControlKind::ListBox: SendMessageW(hwnd, LB_DELETESTRING, position, 0); break;
        case ControlKind::DropDown: SendMessageW(hwnd, CB_DELETESTRING, position, 0); break;
        case ControlKind::ReportList: SendMessageW(hwnd, LVM_DELETEITEM, position, 0); break;
        default: break;
    }
}

void ClearItems(int control) {
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd) return;
    Quiet quiet(hwnd);
    switch (kind) {
        case ControlKind::ListBox: SendMessageW(hwnd, LB_RESETCONTENT, 0, 0); break;
        case ControlKind::DropDown: SendMessageW(hwnd, CB_RESETCONTENT, 0, 0); break;
        case ControlKind::ReportList: SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0); break;
        default: break;
    }
}

int CountItems(int control) {
    auto [hwnd, kind] = ControlOf(control);
    return hwnd ? Count(hwnd, kind) : 0;
}

std::u16string GetItemText(int control, int position, int column) {
    auto [hwnd, kind] = ControlOf(control);
    // Only the upper bound is checked here; ListText turns a negative position into empty text.
    if (!hwnd || position >= Count(hwnd, kind)) return u"";
    return ListText(hwnd, kind, position, column);
}

void SetItemText(int control, int position, std::u16string_view text, int column) {
    auto [hwnd, kind] = ControlOf(control);
    if (!hwnd || position < 0 || position >= Count(hwnd, kind) || column < 0) return;
    Quiet quiet(hwnd);
    if (kind == ControlKind::ReportList) {
        SetReportCell(hwnd, position, column, text);
        return;
    }
    // List boxes and drop-downs have only column 0.
    if (column != 0) return;
    // Lists have no text replacement: insert the new entry, drop the old one,
    // and keep the selection where it was.
    const int selected = GetState(hwnd, kind);
    const std::wstring value = W(text);
    const bool list = kind == ControlKind::ListBox;
    SendMessageW(hwnd, list ? LB_INSERTSTRING : CB_INSERTSTRING, position,
                 reinterpret_cast<LPARAM>(value.c_str()));
    // The insert moved the old entry to position + 1, so that index is deleted and the entries
    // after it return to their former indices.
    SendMessageW(hwnd, list ? LB_DELETESTRING : CB_DELETESTRING, position + 1, 0);
    // Only a selection on the replaced entry was lost, so only then is it set again.
    if (selected == position) SetState(hwnd, kind, position);
}

void EnableControl(int control, bool enabled) {
    if (HWND hwnd = ControlOf(control).first) EnableWindow(hwnd, enabled ? TRUE : FALSE);
}

bool IsControlEnabled(int control) {
    HWND hwnd = ControlOf(control).first;
    return hwnd && IsWindowEnabled(hwnd);
}

void ShowControl(int control, bool visible) {
    // SW_SHOWNA shows the control without activating anything.
    if (HWND hwnd = ControlOf(control).first) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

bool IsControlVisible(int control) {
    HWND hwnd = ControlOf(control).first;
    // Reads the control's own style bit, so it is true even while the parent window is hidden.
    return hwnd && (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_VISIBLE);
}

void SetFocusedControl(int control) {
    HWND hwnd = ControlOf(control).first;
    if (!hwnd) return;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    // The control's top-level window is made active first; a root that is no toolkit window gives
    // number 0, which ActivateWindow ignores.
    if (root && GetActiveWindow() != root) ActivateWindow(WindowNumberOf(root));
    SetFocus(hwnd);
}

int FocusedControl() {
    // GetFocus sees only this thread's focus; when it has none, the focus of the foreground thread
    // is used.
    HWND focus = GetFocus();
    if (!focus) {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (GetGUIThreadInfo(0, &info)) focus = info.hwndFocus;
    }
    // Walks up the parents, so a focused child inside a control, such as the header of a report
    // list, counts as that control.
    for (HWND h = focus; h; h = GetParent(h)) {
        if (const int number = ControlNumberOf(h)) return number;
    }
    // -1 when the focus is in no toolkit control.
    return -1;
}

// ---- Fonts --------------------------------------------------------------

bool LoadFont(int font, std::u16string_view face, int points, unsigned flags) {
    // Font 0 is the system font and cannot be replaced.
    if (font == 0 || face.empty() || points <= 0) return false;
    // A trial handle checks only that the face can be created; the sizes actually used are made
    // later per DPI by FontFor.
    HFONT test = CreateFontW(-points, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, W(face).c_str());
    if (!test) return false;
    DeleteObject(test);
    std::map<UINT, HFONT> old;
    std::vector<std::pair<HWND, UINT>> users;  // controls in this font, with their DPI
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        FontRec& rec = t.fonts[font];
        // The old handles are moved out so the new record starts with none, and FontFor creates
        // fresh handles for the new face and size.
        old.swap(rec.byDpi);
        rec = FontRec{W(face), points, flags, {}};
        for (const auto& [number, c] : t.controls) {
            // Each user's DPI is the DPI stored for its window.
            if (c.font == font) users.emplace_back(c.hwnd, t.windows[c.window].dpi);
        }
    }
    // A font loaded again under its number: the controls that show it take the
    // new one before the old handles are deleted, so none draws with a freed font.
    for (const auto& [hwnd, dpi] : users) {
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(font, dpi)), TRUE);
    }
    for (auto& [dpi, handle] : old) DeleteObject(handle);
    return true;
}

void SetControlFont(int control, int font) {
    ControlRec rec;
    UINT dpi = 96;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        auto it = t.controls.find(control);
        // Only font 0 or a loaded font is accepted; an unknown number changes nothing.
        if (it == t.controls.end() || (font != 0 && !t.fonts.count(font))) return;
        // Stored on the record, so PlaceControl applies the same font again after a DPI change.
        it->second.font = font;
        rec = it->second;
        dpi = t.windows[rec.window].dpi;
    }
    SendMessageW(rec.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(font, dpi)), TRUE);
}

void SetDefaultFont(int font) {
    Toolkit& t = T();
    Lock lock(t.lock);
    // Unknown numbers are ignored; 0 returns to the system font for controls created afterwards.
    if (font == 0 || t.fonts.count(font)) t.defaultFont = font;
}

// ---- Menus and status bars ----------------------------------------------

bool CreateMenuBar(int menu, int window) {
    HWND hwnd = WindowHwnd(window);
    if (!hwnd || menu == 0) return false;
    HMENU bar = CreateMenu();
    if (!bar) return false;
    HMENU old = GetMenu(hwnd);
    // The old menu is destroyed only after SetMenu took the new bar; on failure the window keeps
    // the old one.
    if (!SetMenu(hwnd, bar)) {
        DestroyMenu(bar);
        return false;
    }
    if (old) DestroyMenu(old);
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        WindowRec& w = t.windows[window];
        // The window's earlier menu record goes with its handles.
        if (w.menu) t.menus.erase(w.menu);
        w.menu = menu;
        MenuRec rec;
        rec.window = window;
        rec.bar = bar;
        t.menus[menu] = rec;
        // The build calls below add to this menu until another menu bar is created.
        t.buildingMenu = menu;
    }
    // A menu bar takes its height from the window, so the outer size is computed again to keep the
    // inner size.
    SizeWindow(window, false);  // the inner size stays as asked
    return true;
}

namespace {

MenuRec* Building(Toolkit& t) {
    // Null when no menu is being built or its window was closed.
    auto it = t.menus.find(t.buildingMenu);
    return it == t.menus.end() ? nullptr : &it->second;
}

// Every menu handle below (and with) `menu`, for item lookups.
void CollectMenus(HMENU menu, std::vector<HMENU>& out) {
    // Depth first, each menu before its sub-menus.
    out.push_back(menu);
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) CollectMenus(sub, out);
    }
}

void SetItemLabel(HMENU menu, UINT position, std::u16string_view text) {
    std::wstring value = W(text);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = value.data();
    // TRUE means position is an index, not a command ID.
    SetMenuItemInfoW(menu, position, TRUE, &info);
}

HMENU MenuBarOf(int menu, int* window = nullptr) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.menus.find(menu);
    if (it == t.menus.end()) return nullptr;
    if (window) *window = it->second.window;
    return it->second.bar;
}

}  // namespace

void AddMenuTitle(std::u16string_view text) {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    if (!m) return;
    HMENU popup = CreatePopupMenu();
    if (!popup) return;
    if (!AppendMenuW(m->bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                     W(text).c_str())) {
        DestroyMenu(popup);
        return;
    }
    m->titles.push_back(popup);
    // Any sub-menus left open are closed: items now go into this title.
    m->building.assign(1, popup);
    DrawMenuBar(t.windows[m->window].hwnd);
}

void OpenSubMenu(std::u16string_view text) {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    if (!m || m->building.empty()) return;
    HMENU popup = CreatePopupMenu();
    HMENU parent = m->building.back();
    // The item count before the append is the index the new entry gets in its parent.
    const int position = GetMenuItemCount(parent);
    if (!popup || !AppendMenuW(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                               W(text).c_str())) {
        if (popup) DestroyMenu(popup);
        return;
    }
    // Kept in opening order across the whole bar, so SetSubMenuText's index 0 is the first
    // sub-menu ever opened in it.
    m->subMenus.emplace_back(parent, position);
    m->building.push_back(popup);
}

void CloseSubMenu() {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    // The title at the bottom of the stack is never removed; extra closes do nothing.
    if (m && m->building.size() > 1) m->building.pop_back();
}

void AddMenuItem(int event, std::u16string_view text) {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    // The event is the command ID, which WM_COMMAND carries in 16 bits, so only 1 to 0xFFFF.
    if (!m || m->building.empty() || event <= 0 || event > 0xFFFF) return;
    if (AppendMenuW(m->building.back(), MF_STRING, static_cast<UINT_PTR>(event), W(text).c_str())) {
        m->events.push_back(event);
    }
}

void AddMenuSeparator() {
    Toolkit& t = T();
    Lock lock(t.lock);
    MenuRec* m = Building(t);
    if (m && !m->building.empty()) AppendMenuW(m->building.back(), MF_SEPARATOR, 0, nullptr);
}

void SetMenuTitleText(int menu, int titlePosition, std::u16string_view text) {
    int window = 0;
    HMENU bar = MenuBarOf(menu, &window);
    // Titles are the top-level items of the bar.
    if (!bar || titlePosition < 0 || titlePosition >= GetMenuItemCount(bar)) return;
    SetItemLabel(bar, static_cast<UINT>(titlePosition), text);
    DrawMenuBar(WindowHwnd(window));
}

void SetSubMenuText(int menu, int subMenuIndex, std::u16string_view text) {
    std::pair<HMENU, int> where{nullptr, 0};
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        auto it = t.menus.find(menu);
        if (it == t.menus.end() || subMenuIndex < 0 ||
            subMenuIndex >= static_cast<int>(it->second.subMenus.size())) {
            return;
        }
        where = it->second.subMenus[subMenuIndex];
    }
    SetItemLabel(where.first, static_cast<UINT>(where.second), text);
}

void SetMenuItemText(int menu, int event, std::u16string_view text) {
    HMENU bar = MenuBarOf(menu);
    if (!bar) return;
    std::vector<HMENU> all;
    CollectMenus(bar, all);
    for (HMENU m : all) {
        const int count = GetMenuItemCount(m);
        for (int i = 0; i < count; ++i) {
            // Every item with this ID is changed, in any menu of the bar; entries that open
            // sub-menus are skipped.
            if (!GetSubMenu(m, i) && GetMenuItemID(m, i) == static_cast<UINT>(event)) {
                SetItemLabel(m, static_cast<UINT>(i), text);
            }
        }
    }
}

void EnableMenuItem(int menu, int event, bool enabled) {
    HMENU bar = MenuBarOf(menu);
    if (!bar) return;
    std::vector<HMENU> all;
    CollectMenus(bar, all);
    for (HMENU m : all) {
        const int count = GetMenuItemCount(m);
        for (int i = 0; i < count; ++i) {
            if (!GetSubMenu(m, i) && GetMenuItemID(m, i) == static_cast<UINT>(event)) {
                ::EnableMenuItem(m, static_cast<UINT>(i),
                                 MF_BYPOSITION | (enabled ? MF_ENABLED : MF_GRAYED));
            }
        }
    }
}

bool IsMenuItemEnabled(int menu, int event) {
    HMENU bar = MenuBarOf(menu);
    if (!bar) return false;
    // -1 means no item has this ID, which counts as disabled.
    const UINT state = GetMenuState(bar, static_cast<UINT>(event), MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && !(state & (MF_GRAYED | MF_DISABLED));
}

bool CreateStatusBar(int statusBar, int window, const std::vector<int>& fieldWidths) {
    HWND parent = WindowHwnd(window);
    // The number becomes the child window ID, so it must fit in 16 bits; at least one field is
    // needed.
    if (!parent || statusBar <= 0 || statusBar > 0xFFFF || fieldWidths.empty()) return false;
    HWND hwnd = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(statusBar)),
                                GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) return false;
    StatusRec rec{window, hwnd, fieldWidths};
    UINT dpi = 96;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        WindowRec& w = t.windows[window];
        // A window has one status bar: an earlier one is destroyed with its record.
        if (w.statusBar) {
            auto old = t.statusBars.find(w.statusBar);
            if (old != t.statusBars.end()) DestroyWindow(old->second.hwnd);
            t.statusBars.erase(w.statusBar);
        }
        w.statusBar = statusBar;
        t.statusBars[statusBar] = rec;
        dpi = w.dpi;
    }
    SetStatusParts(rec, dpi);
    return true;
}

void SetStatusText(int statusBar, int field, std::u16string_view text) {
    HWND hwnd = nullptr;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        auto it = t.statusBars.find(statusBar);
        // The field must be within the widths given at creation.
        if (it == t.statusBars.end() || field < 0 ||
            field >= static_cast<int>(it->second.widths.size())) {
            return;
        }
        hwnd = it->second.hwnd;
    }
    SendMessageW(hwnd, SB_SETTEXTW, static_cast<WPARAM>(field),
                 reinterpret_cast<LPARAM>(W(text).c_str()));
}

// ---- Shortcuts and callback ---------------------------------------------

namespace {
void RebuildAccelerators(WindowRec& w) {
    // The old table is freed and a new one built from the whole list; an empty list leaves none.
    if (w.accel) DestroyAcceleratorTable(w.accel);
    w.accel = w.shortcuts.empty()
                  ? nullptr
                  : CreateAcceleratorTableW(w.shortcuts.data(), static_cast<int>(w.shortcuts.size()));
}

BYTE AccelFlags(unsigned modifiers) {
    // FVIRTKEY makes the key a virtual-key code rather than a character.
    BYTE flags = FVIRTKEY;
    if (modifiers & kShift) flags |= FSHIFT;
    if (modifiers & kControl) flags |= FCONTROL;
    if (modifiers & kAlt) flags |= FALT;
    return flags;
}
}  // namespace

bool AddShortcut(int window, int virtualKey, unsigned modifiers, int event) {
    // Virtual keys run from 1 to 0xFE, and the event is stored in the table's 16-bit command
    // field.
    if (virtualKey <= 0 || virtualKey > 0xFE || event <= 0 || event > 0xFFFF) return false;
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return false;
    const BYTE flags = AccelFlags(modifiers);
    auto& list = it->second.shortcuts;
    // One key and set of modifiers maps to one event: an earlier shortcut for them is replaced.
    std::erase_if(list, [&](const ACCEL& a) { return a.key == virtualKey && a.fVirt == flags; });
    list.push_back(ACCEL{flags, static_cast<WORD>(virtualKey), static_cast<WORD>(event)});
    RebuildAccelerators(it->second);
    // False when the table could not be built; the shortcut still stays in the list.
    return it->second.accel != nullptr;
}

void RemoveShortcut(int window, int virtualKey, unsigned modifiers) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    if (it == t.windows.end()) return;
    const BYTE flags = AccelFlags(modifiers);
    std::erase_if(it->second.shortcuts,
                  [&](const ACCEL& a) { return a.key == virtualKey && a.fVirt == flags; });
    RebuildAccelerators(it->second);
}

int ShortcutEvent(int window, int virtualKey, unsigned modifiers) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.windows.find(window);
    // 0 when the window is unknown or no shortcut uses this key and modifiers.
    if (it == t.windows.end()) return 0;
    const BYTE flags = AccelFlags(modifiers);
    for (const ACCEL& a : it->second.shortcuts) {
        if (a.key == virtualKey && a.fVirt == flags) return a.cmd;
    }
    return 0;
}

void SetWindowCallback(std::function<void(const WindowMessage&)> callback) {
    Toolkit& t = T();
    Lock lock(t.lock);
    t.callback = std::move(callback);
}

// ---- Events -------------------------------------------------------------

namespace {

bool TakeEvent(Event& out) {
    Toolkit& t = T();
    Lock lock(t.lock);
    // Takes the oldest event; false when the queue is empty.
    if (t.events.empty()) return false;
    out = t.events.front();
    t.events.pop_front();
    return true;
}

// Handles every waiting message; stops early once an event is queued when
// `stopAtEvent` is set. True when it handled any.
bool Pump(bool stopAtEvent = true) {
    bool handled = false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        handled = true;
        // The program ends through its own quit paths, never by a quit message.
        if (msg.message == WM_QUIT) continue;
        if (!msg.hwnd) {
            // A message of the thread itself (a hot key registered without a
            // window): no window procedure sees it, so the callback gets it here.
            std::function<void(const WindowMessage&)> callback;
            {
                Toolkit& t = T();
                Lock lock(t.lock);
                callback = t.callback;
            }
            if (callback) {
                callback(WindowMessage{0, msg.message, static_cast<std::uintptr_t>(msg.wParam),
                                       static_cast<std::intptr_t>(msg.lParam)});
            }
        }
        // Shortcuts and dialog keys apply to the top-level window of the message, found as the
        // root ancestor.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        HACCEL accel = nullptr;
        bool ours = false;
        {
            Toolkit& t = T();
            Lock lock(t.lock);
            for (const auto& [n, w] : t.windows) {
                if (w.hwnd == root) {
                    accel = w.accel;
                    ours = true;
                }
            }
        }
        // Shortcuts are tried first; a message they turn into a command goes no further.
        if (ours && accel && TranslateAcceleratorW(root, accel, &msg)) continue;
        // IsDialogMessageW handles Tab, arrow keys, Return and Escape for toolkit windows and
        // dispatches what it takes itself.
        if (ours && IsDialogMessageW(root, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // Returning at the first event leaves later messages queued for the next call, so
        // WaitEvent answers soon after the user acts.
        if (!stopAtEvent) continue;
        Toolkit& t = T();
        Lock lock(t.lock);
        if (!t.events.empty()) return true;
    }
    return handled;
}

}  // namespace

Event WaitEvent(std::int64_t timeoutMs) {
    Event event;
    // A negative timeout waits without end, and the deadline is unused.
    const std::int64_t deadline = timeoutMs < 0 ? 0 : NowMs() + timeoutMs;
    for (;;) {
        if (TakeEvent(event)) return event;
        Pump();
        if (TakeEvent(event)) return event;
        // A zero timeout polls: one pump, then the default Event if nothing came.
        if (timeoutMs == 0) return event;
        if (timeoutMs > 0 && IsManualClock()) {
            // A test's clock: the wait passes at once, as on the stand-in.
            SleepMs(timeoutMs);
            Pump();
            TakeEvent(event);
            return event;
        }
        DWORD wait = INFINITE;
        if (timeoutMs > 0) {
            const std::int64_t left = deadline - NowMs();
            if (left <= 0) return event;
            wait = static_cast<DWORD>(left);
        }
        // MWMO_INPUTAVAILABLE also wakes for input already in the queue that an earlier peek saw,
        // which a plain wait would sleep through.
        const DWORD woke =
            MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // On timeout the queue is pumped once more and whatever was taken, or the default Event,
        // is returned.
        if (woke == WAIT_TIMEOUT) {
            Pump();
            TakeEvent(event);
            return event;
        }
        // A failed wait sleeps a millisecond so the loop does not spin.
        if (woke == WAIT_FAILED) SleepMs(1);
    }
}

void DispatchWindowMessages(std::int64_t waitMs) {
    // Waiting messages are handled without stopping at events; the function waits for more only
    // when none were waiting and the wait is positive.
    if (Pump(false) || waitMs <= 0) return;
    if (IsManualClock()) {
        // A test's clock: the wait passes at once, as in WaitEvent.
        SleepMs(waitMs);
        Pump(false);
        return;
    }
    const std::int64_t deadline = NowMs() + waitMs;
    for (;;) {
        const std::int64_t left = deadline - NowMs();
        if (left <= 0) return;
        const DWORD woke = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                                       MWMO_INPUTAVAILABLE);
        if (woke == WAIT_FAILED) {
            SleepMs(1);
            continue;
        }
        // Returns after the first batch of messages or when the time is up; a wake that brought
        // nothing to handle loops until the deadline.
        if (Pump(false) || woke == WAIT_TIMEOUT) return;
    }
}

}  // namespace platform
