// Windows side of the GUI toolkit: DPI awareness, scaling and layout, and
// fonts (one handle per font and DPI).
#include <algorithm>

#include "platform/win32/gui_toolkit_win32.h"
#include "platform/win32/run_time_functions.h"

namespace platform {
namespace wingui {
namespace {

// ---- Functions of newer Windows versions, looked up at run time ----------

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using SetDpiContextFn = BOOL(WINAPI*)(HANDLE);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Entry points that only newer versions of user32 export. A null member means the function was not
// found, and each caller then uses the older call that ignores per-window DPI.
struct DpiFunctions {
    GetDpiForWindowFn getDpiForWindow = nullptr;
    AdjustForDpiFn adjustWindowRectExForDpi = nullptr;
};

const DpiFunctions& Dpi() {
    // The function-local static is initialised once, on first use and safely across threads, so
    // later DpiOf and OuterSize calls do no lookups. GetModuleHandleW only finds user32 among the
    // modules already loaded; it does not load it.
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

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    // The screen's horizontal logical DPI. The result is 96 when no screen DC can be had or the
    // value is not positive, so SystemFont never divides by zero in MulDiv.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

// Per-monitor DPI awareness (version 2 where the system has it, else the
// system-wide form) and the common control classes.
void InitToolkitOnce() {
    static std::once_flag once;
    // call_once makes concurrent first callers wait until the one running the lambda has finished,
    // so no window is created before awareness is set.
    std::call_once(once, [] {
        bool aware = false;
        if (HMODULE user = GetModuleHandleW(L"user32.dll")) {
            auto setContext =
                win32::LookUpFunction<SetDpiContextFn>(user, "SetProcessDpiAwarenessContext");
            // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
            if (setContext) aware = setContext(reinterpret_cast<HANDLE>(-4)) != FALSE;
            // This also covers a V2 context that was found but could not be set. The system-wide
            // form is asked for then, and its result is not checked.
            if (!aware) {
                using SetAwareFn = BOOL(WINAPI*)();
                auto setAware = win32::LookUpFunction<SetAwareFn>(user, "SetProcessDPIAware");
                if (setAware) setAware();
            }
        }
        // The bar classes include the status bar and the list-view class the report lists, so
        // these are registered before any such control is created.
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                  ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES |
                                                  ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&icc);
    });
}

UINT DpiOf(HWND hwnd) {
    // A null handle, a missing GetDpiForWindow or a zero answer (for example an invalid handle)
    // all fall back to the screen's DPI.
    if (hwnd && Dpi().getDpiForWindow) {
        const UINT dpi = Dpi().getDpiForWindow(hwnd);
        if (dpi) return dpi;
    }
    return SystemDpi();
}

// Layout units are pixels at 96 DPI. MulDiv rounds, so 100 units at 144 DPI give 150 px and 5
// units at 120 DPI give 6.25, which becomes 6.
int Scale(int units, UINT dpi) { return MulDiv(units, static_cast<int>(dpi), 96); }

namespace {

HFONT SystemFont(UINT dpi) {
    Toolkit& t = T();
    // The mutex is recursive, so FontFor can call this while it already holds the lock.
    Lock lock(t.lock);
    // operator[] inserts a null entry the first time a DPI is asked for. A failed
    // CreateFontIndirectW leaves it null, and the next call tries again.
    HFONT& font = t.systemFonts[dpi];
    if (!font) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof(metrics);
        LOGFONTW lf{};
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
            lf = metrics.lfMessageFont;
            // The message font is reported at the system DPI, so its height is rescaled: a height
            // of -12 at 96 DPI asked for at 144 becomes -18.
            lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
        } else {
            // A 9-point fallback. The negative height asks for character height, so at 96 DPI it
            // is -MulDiv(9, 96, 72) = -12 px.
            lf.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
            lstrcpynW(lf.lfFaceName, L"Segoe UI", LF_FACESIZE);
        }
        font = CreateFontIndirectW(&lf);
    }
    return font;
}

}  // namespace

HFONT FontFor(int number, UINT dpi) {
    Toolkit& t = T();
    Lock lock(t.lock);
    auto it = t.fonts.find(number);
    // Number 0, or a number never loaded, gives the system message font. Both kinds of handle stay
    // cached in the toolkit, so callers must not delete them.
    if (number == 0 || it == t.fonts.end()) return SystemFont(dpi);
    HFONT& font = it->second.byDpi[dpi];
    if (!font) {
        // Points are converted to pixels, so 12 points at 96 DPI give -16. Only the bold flag is
        // applied, as the weight.
        font = CreateFontW(-MulDiv(it->second.points, static_cast<int>(dpi), 72), 0, 0, 0,
                           (it->second.flags & kFontBold) ? FW_BOLD : FW_NORMAL, FALSE, FALSE,
                           FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, it->second.face.c_str());
    }
    // A failed creation still gives the control a font. The null entry stays cached and is retried
    // on the next call.
    return font ? font : SystemFont(dpi);
}

void PlaceControl(const ControlRec& c, UINT dpi) {
    int height = c.layout.height;
    // A drop-down's window height includes its opened list. A 24-unit box at 96 DPI therefore gets
    // 224 px.
    if (c.layout.kind == ControlKind::DropDown) height += 200;  // room for the open list
    SetWindowPos(c.hwnd, nullptr, Scale(c.layout.x, dpi), Scale(c.layout.y, dpi),
                 Scale(c.layout.width, dpi), Scale(height, dpi), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(c.font, dpi)), TRUE);
    for (std::size_t i = 0; i < c.columnWidths.size(); ++i) {
        // The column index is the position in columnWidths, and each width is scaled like the
        // other layout values.
        SendMessageW(c.hwnd, LVM_SETCOLUMNWIDTH, i, Scale(c.columnWidths[i], dpi));
    }
}

void SetStatusParts(const StatusRec& s, UINT dpi) {
    // SB_SETPARTS takes each part's right edge, so the widths are added up. Widths {100, 50, -1}
    // at 144 DPI give edges {150, 225, -1}. The -1 stretches the last part to the bar's right end,
    // and any widths after it are ignored.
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
    // WM_SIZE makes the bar fit itself to its parent again after its parts change.
    SendMessageW(s.hwnd, WM_SIZE, 0, 0);
}

void Relayout(int window, UINT dpi) {
    // The records are copied under the lock and the messages are sent after it is released, so the
    // lock is not held while the controls handle them.
    std::vector<ControlRec> controls;
    std::vector<StatusRec> bars;
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        // Stored first, so later font changes (LoadFont, SetControlFont) use the new DPI.
        // operator[] creates a record for an unknown window number.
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
    DWORD style = WS_CAPTION | WS_CLIPCHILDREN | WS_POPUP;
    if (flags & kWindowSystemMenu) style |= WS_SYSMENU;
    // The minimize and maximize boxes show only with a system menu, so asking for either box also
    // adds WS_SYSMENU.
    if (flags & kWindowMinimizeBox) style |= WS_MINIMIZEBOX | WS_SYSMENU;
    if (flags & kWindowMaximizeBox) style |= WS_MAXIMIZEBOX | WS_SYSMENU;
    if (flags & kWindowSizeable) style |= WS_THICKFRAME;
    return style;
}

DWORD ExStyleOf(unsigned flags) {
    // WS_EX_CONTROLPARENT lets the dialog manager's Tab navigation step into the children of child
    // windows.
    DWORD ex = WS_EX_CONTROLPARENT | WS_EX_DLGMODALFRAME;
    if (flags & kWindowTool) ex |= WS_EX_TOOLWINDOW;
    return ex;
}

namespace {
// Outer size for an inner size at a DPI.
SIZE OuterSize(HWND hwnd, int innerWidth, int innerHeight, UINT dpi) {
    // The inner size is scaled to client pixels first. The rectangle then grows by the frame,
    // caption and menu bar of the window's actual styles.
    RECT r{0, 0, Scale(innerWidth, dpi), Scale(innerHeight, dpi)};
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
    const DWORD ex = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    const BOOL menu = GetMenu(hwnd) != nullptr;
    // The DPI-aware call is used where it exists. If it is absent or fails, AdjustWindowRectEx
    // measures the frame at the system DPI instead.
    if (!Dpi().adjustWindowRectExForDpi || !Dpi().adjustWindowRectExForDpi(&r, style, menu, ex, dpi)) {
        AdjustWindowRectEx(&r, style, menu, ex);
    }
    // Adjusting moves left and top below zero, so the size is taken as a difference rather than
    // read from right and bottom.
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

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
    // This only resizes and keeps the current position; CreateMenuBar uses it after the frame
    // grows by a menu bar.
    if (!place) {
        SetWindowPos(hwnd, nullptr, 0, 0, outer.cx, outer.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    int x = Scale(layout.x, dpi);
    int y = Scale(layout.y, dpi);
    if (layout.flags & kWindowCentred) {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        // Centred on the owner's monitor, or on the primary monitor for a window with no owner.
        HMONITOR monitor = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST)
                                 : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
        info.cbSize = sizeof(info);
        // Used only if GetMonitorInfoW fails: the whole primary screen, taskbar included.
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (GetMonitorInfoW(monitor, &info)) area = info.rcWork;
        // A work area from 0 to 1920 with an outer width of 800 gives x = 560. A window wider than
        // the area gets a start left of the area.
        x = area.left + (area.right - area.left - outer.cx) / 2;
        y = area.top + (area.bottom - area.top - outer.cy) / 2;
    }
    SetWindowPos(hwnd, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace wingui

using namespace wingui;

// ---- Fonts --------------------------------------------------------------

bool LoadFont(int font, std::u16string_view face, int points, unsigned flags) {
    // Queued changes are run before the font record is replaced.
    kept::RunQueuedChanges();
    // Number 0 always means the system font in FontFor, so it cannot be loaded.
    if (font == 0 || face.empty() || points <= 0) return false;
    // A throwaway handle checks that a font can be made from this face. On failure the font's
    // current record and handles stay untouched.
    HFONT test = CreateFontW(-points, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, Wide(face).c_str());
    if (!test) return false;
    DeleteObject(test);
    std::map<UINT, HFONT> old;
    std::vector<std::pair<HWND, UINT>> users;  // controls in this font, with their DPI
    {
        Toolkit& t = T();
        Lock lock(t.lock);
        FontRec& rec = t.fonts[font];
        // The old per-DPI handles are taken out, so FontFor creates new ones from the new record.
        // The old ones are deleted only after every control has switched.
        old.swap(rec.byDpi);
        rec = FontRec{Wide(face), points, flags, {}};
        for (const auto& [number, c] : t.controls) {
            // Each user is paired with its window's recorded DPI, so it gets a handle at the size
            // it is laid out for.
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
    auto apply = [control, font] {
        HWND hwnd = nullptr;
        UINT dpi = 96;
        {
            Toolkit& t = T();
            Lock lock(t.lock);
            auto it = t.controls.find(control);
            // Number 0 always means the system font. Any other number must already be loaded, or
            // nothing changes.
            if (it == t.controls.end() || (font != 0 && !t.fonts.count(font))) return;
            it->second.font = font;
            hwnd = it->second.hwnd;
            dpi = t.windows[it->second.window].dpi;
        }
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(font, dpi)), TRUE);
    };
    // The font is applied here only when kept answers Here. Otherwise the lambda is handed to
    // kept, with an empty change to the kept value.
    if (kept::ChangeControl(control, [](kept::ControlValue&) {}, apply) == kept::Where::Here) apply();
}

void SetDefaultFont(int font) {
    Toolkit& t = T();
    Lock lock(t.lock);
    // An unknown font number leaves the default as it was.
    if (font == 0 || t.fonts.count(font)) t.defaultFont = font;
}

}  // namespace platform
