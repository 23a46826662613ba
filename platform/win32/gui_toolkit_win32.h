// The Windows side of the GUI toolkit, shared by its files: windows and the
// loop, controls, menus and shortcuts, fonts and layout.
//
// Plain Win32 windows with the standard and common controls, which screen
// readers know. Tab order is creation order, Tab and arrow navigation come
// from the dialog manager, shortcuts are accelerator tables, and sizes are
// scaled to the DPI of the window's monitor (per-monitor aware; a move to
// another monitor lays the window out again).
//
// A window's controls are touched only on the thread that created it. Other
// threads go through platform/gui_kept.h: their changes are queued for that
// thread (woken by a private message to its hidden window, which a message
// box's loop also delivers) and their reads take the kept values, so they
// never wait for a busy GUI thread.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui.h"
#include "platform/gui_kept.h"
#include "platform/win32/wide_text.h"

namespace platform::wingui {

using win32::FromWide;
using win32::Wide;

// ---- The toolkit's records ------------------------------------------------

struct ControlRec {
    int window = 0;
    HWND hwnd = nullptr;
    HWND nameLabel = nullptr;  // the hidden label that names it, if any
    ControlLayout layout;
    int font = 0;
    std::vector<int> columnWidths;  // report list, in units
};

struct WindowRec {
    HWND hwnd = nullptr;
    WindowLayout layout;
    UINT dpi = 96;
    std::vector<ACCEL> shortcuts;
    HACCEL accel = nullptr;
    int menu = 0;
    int statusBar = 0;
    HWND lastFocus = nullptr;
};

struct MenuRec {
    int window = 0;
    HMENU bar = nullptr;
    std::vector<HMENU> titles;       // the title pop-ups in order
    std::vector<std::pair<HMENU, int>> subMenus;  // parent and position, in opening order
    std::vector<HMENU> building;     // the title and open sub-menus while building
    std::vector<int> events;
};

struct StatusRec {
    int window = 0;
    HWND hwnd = nullptr;
    std::vector<int> widths;
};

struct FontRec {
    std::wstring face;
    int points = 0;
    unsigned flags = 0;
    std::map<UINT, HFONT> byDpi;
};

struct Toolkit {
    std::recursive_mutex lock;
    std::map<int, WindowRec> windows;
    std::map<int, ControlRec> controls;
    std::map<int, MenuRec> menus;
    int buildingMenu = 0;
    std::map<int, StatusRec> statusBars;
    std::map<int, FontRec> fonts;
    std::map<UINT, HFONT> systemFonts;
    int defaultFont = 0;
    std::deque<Event> events;
    std::function<void(const WindowMessage&)> callback;
};

Toolkit& T();
using Lock = std::lock_guard<std::recursive_mutex>;

HWND WindowHwnd(int window);
int WindowNumberOf(HWND hwnd);
int ControlNumberOf(HWND hwnd);
// The control's handle and kind, or a null handle.
std::pair<HWND, ControlKind> ControlOf(int control);
void Push(EventKind kind, int window, int object, int type);

// Notifications that the program's own changes cause are not user events.
// Only the control being changed is quiet, so what the user does meanwhile in
// other controls still arrives.
class Quiet {
public:
    explicit Quiet(HWND control);
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    HWND control_;
};
bool IsQuiet(HWND control);

// ---- Controls (gui_controls_win32.cpp) -------------------------------------

std::u16string WindowText(HWND hwnd);
int GetState(HWND hwnd, ControlKind kind);
// A user's action changed what the control shows (a notification said so).
void ControlChangedByUser(HWND control);

// ---- Layout and fonts (gui_layout_win32.cpp) -------------------------------

// Once per process, before the first window: DPI awareness and the common
// control classes.
void InitToolkitOnce();
UINT DpiOf(HWND hwnd);
int Scale(int units, UINT dpi);
HFONT FontFor(int number, UINT dpi);
void PlaceControl(const ControlRec& c, UINT dpi);
void SetStatusParts(const StatusRec& s, UINT dpi);
// Lays every control of the window out for its DPI (after a move to a
// monitor with another DPI).
void Relayout(int window, UINT dpi);
DWORD StyleOf(unsigned flags);
DWORD ExStyleOf(unsigned flags);
// Sizes the window for its inner size at its DPI, and places it when asked.
void SizeWindow(int window, bool place);

// ---- Menus and shortcuts (gui_menus_win32.cpp) ------------------------------

// Whether a menu item or shortcut of the window delivers this event number.
bool IsRegisteredEvent(int window, int id);

}  // namespace platform::wingui
