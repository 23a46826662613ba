// What the GUI toolkit keeps of its windows so that threads other than a
// window's own never wait for that thread (both sides of platform/gui.h use
// it; the program does not).
//
// Every window, control, menu bar and status bar belongs to the thread that
// created it, as on Windows. A change that another thread makes (the MIDI
// thread moving a speech slider or greying a menu item) is queued for the
// owning thread and the call returns at once; the owning thread applies the
// queued changes in the order they were made, at its next turn (the wait for
// an event, a toolkit call of its own, or on Windows a private message that
// even a message box's loop delivers). A read from another thread takes the
// value kept here, which every change updates when it is made, so a thread
// reads back what it has just set. The owning thread reads its windows
// themselves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/gui.h"

namespace platform::kept {

// ---- What a control shows ------------------------------------------------

// The program-visible value of a control. The operations below are what the
// toolkit's calls do to it; the Linux model uses them as the control itself.
struct ControlValue {
    ControlKind kind = ControlKind::Label;
    int minimum = 0, maximum = 100;      // Slider, ProgressBar
    std::u16string text;                 // not for lists and ranges
    int state = 0;                       // check mark, selection (-1 none) or position
    bool enabled = true;
    bool visible = true;
    std::vector<std::u16string> items;   // report list rows: columns split by "\n"
    std::vector<bool> checked;           // report list rows' tick boxes, beside items
};

bool IsList(ControlKind kind);
bool HasRange(ControlKind kind);

ControlValue InitialValue(const ControlLayout& layout);
// A list selects the first entry whose (first column) text it is; sliders and
// progress bars have no text.
void SetText(ControlValue& value, std::u16string_view text);
std::u16string Text(const ControlValue& value);
// Lists: a position outside the entries selects none; ranges: kept inside.
void SetState(ControlValue& value, int state);
// The new entry's position, or -1 for a control without entries. The
// selection stays on its entry.
int AddItem(ControlValue& value, std::u16string_view text, int position);
void RemoveItem(ControlValue& value, int position);
void ClearItems(ControlValue& value);
std::u16string ItemText(const ControlValue& value, int position, int column);
void SetItemText(ControlValue& value, int position, std::u16string_view text, int column);
// Report list rows' tick boxes; false outside the rows.
void SetItemChecked(ControlValue& value, int position, bool checked);
bool ItemChecked(const ControlValue& value, int position);

// ---- Owners -------------------------------------------------------------

// Records made by the creating calls (on the creating thread) and forgotten
// with their object. Forgetting a window forgets its controls, menu bar and
// status bar.
void AddWindow(int window, std::u16string_view title);
void ForgetWindow(int window);
void AddControl(int window, const ControlLayout& layout);
void ForgetControl(int control);
void AddMenu(int menu, int window);
void AddMenuEvent(int menu, int event);
void AddStatusBar(int statusBar, int window);
// Forgets every record and queued change (the Linux model's reset).
void ForgetAll();

// Where a call about an object runs.
enum class Where {
    Missing,   // no such object
    Here,      // the calling thread owns it: read or change it directly
    Elsewhere  // another thread owns it: read the kept value, queue the change
};
// On the owning thread these run the queued changes first, so that thread
// reads what every change before has made.
Where WhereIsControl(int control);
Where WhereIsWindow(int window);
Where WhereIsMenu(int menu);
Where WhereIsStatusBar(int statusBar);

// ---- Changes ------------------------------------------------------------

// Makes a change of a control: `predict` updates the kept value at once
// (under the kept lock: data only, no toolkit or system calls). On the owning
// thread the queued changes run first and the result is Where::Here: the
// caller applies the change to the control now and then calls
// `RefreshControl`. From another thread `apply` is queued (it runs on the
// owning thread, and only if the control still is the one it was made for)
// and the result is Where::Elsewhere.
Where ChangeControl(int control, const std::function<void(ControlValue&)>& predict,
                    std::function<void()> apply);
// The same for a window's title, a menu bar's texts and items and a status bar: the
// kept title and enabled states are updated at once.
Where ChangeWindowTitle(int window, std::u16string_view title, std::function<void()> apply);
Where ChangeMenuTexts(int menu, std::function<void()> apply);
Where ChangeMenuItemEnabled(int menu, int event, bool enabled, std::function<void()> apply);
Where ChangeStatusBar(int statusBar, std::function<void()> apply);

// The owning thread has read what the control shows now (after a change or a
// user's action): its text and state become the kept ones, unless a change
// from another thread is still queued for it (that change sets them again).
// Lists keep their entries here; only their selection is read back.
void RefreshControl(int control, std::u16string_view text, int state);

// Reads the kept value; false when there is no such control.
bool ReadControl(int control, const std::function<void(const ControlValue&)>& read);
// `read` of the kept value, or `fallback` when there is no such control.
template <class Result, class Read>
Result ReadKept(int control, Result fallback, Read read) {
    ReadControl(control, [&](const ControlValue& value) { fallback = read(value); });
    return fallback;
}
std::u16string WindowTitle(int window);
// False for an event that no item of the menu bar has.
bool IsMenuItemEnabled(int menu, int event);

// Runs the changes queued for the calling thread, in order. Each side calls
// it at the start of every toolkit call on a window's own thread and while it
// waits for events.
void RunQueuedChanges();
bool HasQueuedChanges();

// Implemented by each side. `ReadBack` reads what the control shows on its
// own thread and passes it to RefreshControl; it runs after each queued change
// of a control. `Wake` makes a thread that has changes waiting take them soon
// (the Windows side posts a private message to the thread's hidden window;
// the Linux model does nothing: its GUI thread takes them at its next turn).
void ReadBack(int control);
void Wake(std::thread::id owner);

}  // namespace platform::kept
