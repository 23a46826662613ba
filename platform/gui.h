// The GUI toolkit: windows, controls, menus, shortcuts and the event loop.
//
// Windows and controls are addressed by numbers that the program chooses.
// Control numbers are program-wide (one number names one control, whatever
// its window); creating a control under a number that is in use replaces the
// old control. Positions and sizes are in 96-DPI units; the Windows side
// scales them to the DPI of the monitor that shows the window and lays the
// window out again when it moves to a monitor of another DPI.
//
// Everything that creates, closes, focuses or waits runs on the GUI thread
// (the thread that opened the window). Reading and changing window titles,
// texts, states, entries, fonts, the enabled or visible state of existing
// controls, menu items and status texts may also happen on another thread
// (the MIDI thread moves the speech sliders and greys out the menus), and
// such a call never waits for the GUI thread: the change is queued for that
// thread, which applies the changes in the order each thread made them at its
// next turn (while it waits for events, at its next toolkit call, or inside a
// message box's loop on Windows), and a read takes the value the toolkit keeps,
// in which the caller finds what it has just set. Changes the program makes
// itself are not reported back as events: only what the user does is.
//
// The Windows side builds on the standard controls of common controls 6, so
// screen readers (NVDA, JAWS) read every control with its label: give a
// control its label by creating the label right before it. The Linux side is
// a headless model of the same windows that tests drive and inspect through
// platform/host/gui_host.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- Windows ------------------------------------------------------------

enum WindowFlag : unsigned {
    kWindowSystemMenu = 0x01,   // system menu with its close box
    kWindowMinimizeBox = 0x02,
    kWindowMaximizeBox = 0x04,
    kWindowSizeable = 0x08,
    kWindowTool = 0x10,         // the small title bar of a tool window
    kWindowCentred = 0x20,      // centred on the screen; x and y are ignored
    kWindowInvisible = 0x40,    // created hidden
};

struct WindowLayout {
    int number = 0;
    std::u16string title;
    int x = 0, y = 0;
    int width = 0, height = 0;  // inner size
    unsigned flags = 0;         // WindowFlag values; every window has a title bar
    int ownerWindow = 0;        // number of the owner window, or 0
    std::intptr_t ownerHandle = 0;  // or the owner's platform handle, or 0
};

// Opens the window (replacing an open window of that number) and makes it the
// active window. False when it cannot be opened.
bool OpenWindow(const WindowLayout& layout);
// Closes the window with its controls, menu bar, status bar and shortcuts;
// its owner becomes active again. Nothing happens for a window not open.
void CloseWindow(int window);
bool IsWindowOpen(int window);
// The platform handle of an open window (HWND on Windows), 0 otherwise.
std::intptr_t WindowHandle(int window);
void SetWindowTitle(int window, std::u16string_view title);
std::u16string GetWindowTitle(int window);
// Brings the window to the foreground and gives it the keyboard focus.
void ActivateWindow(int window);
// Hides an open window (it stays open, with its controls, and takes no keys)
// or shows it again; GUI thread only. A window shown again is not activated.
void ShowWindowAt(int window, bool visible);
// True when the window is open and not hidden.
bool IsWindowShown(int window);

// ---- Controls -----------------------------------------------------------

enum class ControlKind {
    Button,       // push button
    CheckBox,
    Label,        // static text
    Edit,         // one-line edit field
    ListBox,      // single-column list, one selection
    ReportList,   // multi-column list; a row is one text, columns split by "\n"
    DropDown,     // drop-down list without free text
    Slider,       // track bar between minimum and maximum
    TextBox,      // multi-line text box
    ProgressBar,
};

enum ControlFlag : unsigned {
    kLabelCentred = 0x01,            // Label: text centred
    kReadOnly = 0x02,                // Edit, TextBox
    kWordWrap = 0x04,                // TextBox: lines wrapped at the box width
    kFullRowSelect = 0x08,           // ReportList: the whole row is selected
    kAlwaysShowSelection = 0x10,     // ReportList, ListBox: selection shown without focus
    kGridLines = 0x20,               // ReportList
    kDefaultButton = 0x40,           // Button: the default push button
    kCheckBoxes = 0x80,              // ReportList: a tick box in each row (Space ticks the selected row)
};

struct ControlLayout {
    int number = 0;
    ControlKind kind = ControlKind::Label;
    int x = 0, y = 0, width = 0, height = 0;
    std::u16string text = {};        // caption, content, or the first column's title
    unsigned flags = 0;          // ControlFlag values
    int minimum = 0;             // Slider, ProgressBar
    int maximum = 100;
    int firstColumnWidth = 0;    // ReportList: width of the column named by text
    // The name a screen reader gives a control that no label created just
    // before it names (a list, an edit field): on Windows a hidden label
    // just before it in the tab order, where screen readers look for one.
    std::u16string name = {};
};

// Creates the control in an open window with the default font. False when the
// window is not open or the control cannot be created.
bool CreateControl(int window, const ControlLayout& layout);
void RemoveControl(int control);
bool ControlExists(int control);
std::intptr_t ControlHandle(int control);

// The caption of a button, check box or label, the content of an edit or text
// box, the selected entry of a list box, report list (first column) or
// drop-down list ("" without selection).
void SetControlText(int control, std::u16string_view text);
std::u16string GetControlText(int control);

// Check box: 1 checked, 0 not. List box, report list, drop-down list: the
// selected position, -1 for none (setting it also scrolls it into view and,
// for a list with the focus, moves the focus row there). Slider and progress
// bar: the position, kept inside the range.
void SetControlState(int control, int state);
int GetControlState(int control);

// Entries of list boxes, report lists and drop-down lists. A report list row
// is one text with its columns separated by line feeds ("\n").
void AddColumn(int control, std::u16string_view title, int width);
// Inserts before `position` (-1 or past the end: appends); the new position or -1.
int AddItem(int control, std::u16string_view text, int position = -1);
void RemoveItem(int control, int position);
void ClearItems(int control);
int CountItems(int control);
std::u16string GetItemText(int control, int position, int column = 0);
void SetItemText(int control, int position, std::u16string_view text, int column = 0);

// The tick box of a report list row (kCheckBoxes); a new row is not ticked.
void SetItemChecked(int control, int position, bool checked);
bool IsItemChecked(int control, int position);

void EnableControl(int control, bool enabled);
bool IsControlEnabled(int control);
void ShowControl(int control, bool visible);
bool IsControlVisible(int control);

// Gives the control the keyboard focus (its window becomes active).
void SetFocusedControl(int control);
// The control that has the keyboard focus in the program's active window, or -1.
int FocusedControl();

// ---- Fonts --------------------------------------------------------------

enum FontFlag : unsigned { kFontBold = 0x01 };

// Loads font `font` (a number of the program's choice) by face name and size
// in points. False when it cannot be loaded.
bool LoadFont(int font, std::u16string_view face, int points, unsigned flags = 0);
void SetControlFont(int control, int font);
// The font of controls created from now on; 0 returns to the system's font.
void SetDefaultFont(int font);

// ---- Menus and status bars ----------------------------------------------

// Creates the menu bar `menu` for a window and starts building it: the calls
// below add to this menu until the next CreateMenuBar. False when it fails.
bool CreateMenuBar(int menu, int window);
void AddMenuTitle(std::u16string_view text);
// Opens a sub-menu in the current title or sub-menu; entries go into it until
// CloseSubMenu. Sub-menus are counted from 0 in the order they are opened.
void OpenSubMenu(std::u16string_view text);
void CloseSubMenu();
// An item that delivers a menu event with the given number.
void AddMenuItem(int event, std::u16string_view text);
void AddMenuSeparator();

void SetMenuTitleText(int menu, int titlePosition, std::u16string_view text);
void SetSubMenuText(int menu, int subMenuIndex, std::u16string_view text);
// Every item of the menu with this event number.
void SetMenuItemText(int menu, int event, std::u16string_view text);
void EnableMenuItem(int menu, int event, bool enabled);
bool IsMenuItemEnabled(int menu, int event);   // false for no such item

// A status bar along the window's bottom edge with fields of the given widths
// (96-DPI units; -1 for a field that takes the rest). False when it fails.
bool CreateStatusBar(int statusBar, int window, const std::vector<int>& fieldWidths);
void SetStatusText(int statusBar, int field, std::u16string_view text);

// ---- Keyboard shortcuts -------------------------------------------------

enum KeyModifier : unsigned { kShift = 0x01, kControl = 0x02, kAlt = 0x04 };

// Virtual-key codes the program names (the Windows codes; letters and digits
// are their upper-case characters).
enum Key : int {
    kKeyBack = 0x08, kKeyTab = 0x09, kKeyReturn = 0x0D, kKeyEscape = 0x1B, kKeySpace = 0x20,
    kKeyPageUp = 0x21, kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24,
    kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28,
    kKeyInsert = 0x2D, kKeyDelete = 0x2E, kKeyF1 = 0x70, kKeyF2 = 0x71, kKeyF10 = 0x79,
};

// While the window is active, the key with exactly these modifiers arrives as
// a menu event with the given number and never reaches the focused control.
// Adding a key again replaces its event number.
bool AddShortcut(int window, int virtualKey, unsigned modifiers, int event);
void RemoveShortcut(int window, int virtualKey, unsigned modifiers);
// The event number of the window's shortcut for that key, 0 for none.
int ShortcutEvent(int window, int virtualKey, unsigned modifiers);

// ---- Window callback ----------------------------------------------------

// A message of the program's windows (or of the GUI thread, window 0) as the
// window system delivers it.
struct WindowMessage {
    std::intptr_t window = 0;
    unsigned message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};
constexpr unsigned kMessageHotKey = 0x0312;  // a system-wide hot key was pressed
// Windows asks whether the session may end (log off, shut down); the toolkit
// answers yes. Then it says whether the session ends (wParam non-zero: it
// ends, and the process may be ended as soon as the message returns).
constexpr unsigned kMessageQueryEndSession = 0x0011;
constexpr unsigned kMessageEndSession = 0x0016;

// The callback sees every message of the program's top-level windows and of
// the GUI thread before the toolkit handles it; messages then go on unchanged.
// An empty function removes it.
void SetWindowCallback(std::function<void(const WindowMessage&)> callback);

// ---- Events -------------------------------------------------------------

enum class EventKind {
    None,            // the wait ran out
    Menu,            // menu item or shortcut; object = event number
    Control,         // object = control number, type = what happened
    ActivateWindow,  // window became active
    CloseWindow,     // close request (close box, Alt+F4, system menu)
};

// Types of control events.
constexpr int kEventLeftClick = 0;
constexpr int kEventRightClick = 1;
constexpr int kEventLeftDoubleClick = 2;
constexpr int kEventChange = 768;       // selection, position or text changed
constexpr int kEventFocus = 14000;      // the control got the keyboard focus
constexpr int kEventLostFocus = 14001;

struct Event {
    EventKind kind = EventKind::None;
    int window = 0;   // the window the event belongs to
    int object = 0;   // menu event number or control number
    int type = 0;     // control events: kEvent... type
};

// Waits for the next event of the program's windows. With a negative time-out
// the wait has no end; otherwise it ends after that many milliseconds on the
// program's clock with an event of kind None (0 only looks).
Event WaitEvent(std::int64_t timeoutMs = -1);

// Dispatches the window messages waiting for the GUI thread, so that the
// window callback sees them, and takes no event: the events they make stay
// queued for the next WaitEvent. When none was waiting, it first waits up to
// `waitMs` on the program's clock for one. Code that holds the GUI thread for
// a while outside the main loop (a spoken question, pauses between
// keystrokes) calls it, so that the program's windows keep painting and
// answering screen readers. The Linux side delivers the queued messages
// (host::QueueWindowMessage), runs the idle handler, delivers again and then
// passes the whole wait on the clock.
void DispatchWindowMessages(std::int64_t waitMs);

}  // namespace platform
