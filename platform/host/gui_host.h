// Linux stand-in: how tests drive and inspect the headless GUI model.
//
// The model keeps every window, control, menu, status bar and shortcut that
// the program creates through platform/gui.h, and an event queue. A test
// queues what the user does (a key press, a click, a menu choice, a close
// request) before the code waits, or from the idle handler, which runs
// whenever the code waits for an event and the queue is empty. Dialogs take
// their answers from a queue and are recorded with what they showed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/processes.h"

namespace platform::host {

// Closes every window, forgets fonts, menus, events, the callback, the idle
// handler, dialog answers and records, and the scripted windows and processes.
void ResetGui();

// While set, OpenWindow fails (as when the system refuses a window).
void FailWindowOpens(bool fail);

// ---- Inspection ---------------------------------------------------------

struct WindowState {
    WindowLayout layout;             // as opened (title kept up to date)
    std::intptr_t handle = 0;
    int menuBar = 0;             // 0 for none
    int statusBar = 0;           // 0 for none
};
std::optional<WindowState> WindowInfo(int window);
// The active window's number, 0 for none.
int ActiveWindow();
// The open windows' numbers from the top of the Z order.
std::vector<int> OpenWindows();

struct ControlState {
    int window = 0;
    ControlLayout layout;            // as created
    int font = 0;                // 0 for the system's font
    std::vector<std::u16string> columnTitles;
    std::vector<int> columnWidths;
    std::vector<std::u16string> items;  // rows as added (report list: columns by "\n")
};
std::optional<ControlState> ControlInfo(int control);
// The window's controls in creation order, which is also the Tab order.
std::vector<int> ControlsOf(int window);

struct MenuEntry {
    enum class Kind { Title, SubMenu, Item, Separator } kind = Kind::Item;
    int event = 0;               // Item
    std::u16string text;
    int depth = 0;               // 0 for titles, 1 for their entries, ...
    bool enabled = true;
};
std::vector<MenuEntry> MenuEntries(int menu);

struct Shortcut {
    int virtualKey = 0;
    unsigned modifiers = 0;
    int event = 0;
};
std::vector<Shortcut> ShortcutsOf(int window);
std::u16string StatusText(int statusBar, int field);
std::vector<int> StatusFieldWidths(int statusBar);

struct FontState {
    std::u16string face;
    int points = 0;
    unsigned flags = 0;
};
std::optional<FontState> GetFont(int font);

// ---- What the user does -------------------------------------------------

// A key press in the active window: a shortcut of that window becomes its menu
// event; otherwise the focused control takes the key (Tab and Shift+Tab move
// the focus; Space or Return presses a button, Space toggles a check box; Up,
// Down, Home and End move the selection of lists).
void PressKey(int virtualKey, unsigned modifiers = 0);
// A left click on a control: it takes the focus; a check box toggles; buttons,
// check boxes and report lists report the click.
void Click(int control);
// The user selects a list entry (as with the mouse): state and change event.
void SelectItem(int control, int position);
// The user types into an edit field: its text becomes `text`, change event.
void TypeText(int control, std::u16string_view text);
// The user moves a slider.
void MoveSlider(int control, int position);
// Chooses an enabled menu item of the window's menu bar; false when there is
// none with this number (or it is disabled), and nothing is queued.
bool ChooseMenuItem(int window, int event);
void RequestClose(int window);
// Queues any event as it stands.
void PostEvent(const Event& event);
// Delivers a raw message to the window callback, as the system would.
void PostWindowMessage(const WindowMessage& message);
// Queues a message as the system posts one: the window callback sees it when
// the GUI thread next dispatches messages (WaitEvent, DispatchWindowMessages).
void QueueWindowMessage(const WindowMessage& message);
std::size_t QueuedWindowMessages();
std::size_t PendingEvents();

// Runs while the code waits for an event and the queue is empty. A wait
// without time-out that still finds the queue empty afterwards ends the test
// program with a message (it would wait forever).
void SetIdleHandler(std::function<void()> handler);

// ---- What the windows did -------------------------------------------------

// A journal of the windows that opened and closed and the dialogs shown, in
// order, for a test to say what happened when it fails ("window 3420 closed").
// The mark counts every entry ever made; the journal keeps the last 256.
std::uint64_t GuiJournalMark();
std::vector<std::u16string> GuiJournalSince(std::uint64_t mark);

// ---- Dialogs ------------------------------------------------------------

enum class DialogKind { MessageBox, InputBox, OpenFile, SaveFile, Folder };

struct ShownDialog {
    DialogKind kind = DialogKind::MessageBox;
    std::u16string title;
    std::u16string text;         // message or prompt
    unsigned flags = 0;          // message box
    std::u16string defaultText;  // input default, start path or folder
    std::u16string patterns;     // file choosers
    int patternIndex = 0;
    int activeWindow = 0;        // the program's active window while it showed
    std::intptr_t owner = 0;     // message box: the owner handle it was given
};

// The next dialog's answer: a button for a message box, a text for the
// others (a button for an input box answers Cancel). Without a queued answer a message box answers as its cancel would
// (OK box: OK; Yes/No: No; with Cancel: Cancel) and the others answer "".
void QueueAnswer(int button);
void QueueAnswer(std::u16string_view text);
// A message box that finds no queued answer asks `answer` first (while set;
// it runs under the model's lock and must not call back): a button, or
// nothing for the answer as above. For a question a whole test answers alike.
void SetStandingAnswer(std::function<std::optional<int>(const ShownDialog&)> answer);
// True while an answer waits in the queue for the next dialog.
bool AnswerQueued();
// Runs when a dialog shows (after it is recorded), e.g. to look at the windows.
void SetDialogObserver(std::function<void(const ShownDialog&)> observer);
std::vector<ShownDialog> ShownDialogs();
void ClearShownDialogs();

// ---- Scripted windows and processes --------------------------------------

struct ScriptedWindow {
    std::intptr_t handle = 0;
    std::u16string title;
    std::uint32_t processId = 0;
    WindowRect rect = {};            // screen pixels
    std::intptr_t parentOrOwner = 0; // what GetParent gives, 0 for none
};
struct ScriptedProcess {
    std::uint32_t processId = 0;
    std::u16string imagePath;    // Windows path of the executable
    bool readable = true;        // false: runs with higher rights, cannot be read
};
// Other programs' top-level windows, from the top of the Z order. The
// toolkit's own open windows lie above them.
void SetScriptedWindows(std::vector<ScriptedWindow> windows);
void SetScriptedProcesses(std::vector<ScriptedProcess> processes);
// The window closes: it leaves the list (and the foreground, when it was there).
void CloseScriptedWindow(std::intptr_t handle);
// The foreground window as ForegroundWindow() reports it while the handle
// names an existing window; 0 (the start value) makes the toolkit's active
// window the foreground. A scripted foreground that closed leaves no foreground.
void SetForegroundWindow(std::intptr_t handle);
void SetProcessStatusLibraryAvailable(bool available);
// The process id that the toolkit's own windows report.
std::uint32_t OwnProcessId();

}  // namespace platform::host
