// The headless GUI model that the Linux side of platform/gui.h and
// platform/dialogs.h keeps, shared by its files (windows and the loop,
// controls and fonts, menus and shortcuts, what the user does, dialogs).
//
// The model stands for what the screen shows. Its windows belong to the
// threads that opened them: a change from another thread is queued
// (platform/gui_kept.h) and reaches the model at the owning thread's next
// turn, and reads from another thread see the kept values, as on Windows.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/gui.h"
#include "platform/gui_kept.h"
#include "platform/host/gui_host.h"
#include "platform/late_turns.h"

namespace platform::hostgui {

struct ControlModel {
    int window = 0;
    ControlLayout layout;
    kept::ControlValue value;    // what the control shows
    int font = 0;
    std::vector<std::u16string> columnTitles;
    std::vector<int> columnWidths;
    std::intptr_t handle = 0;
};

struct WindowModel {
    WindowLayout layout;
    std::intptr_t handle = 0;
    int menuBar = 0;
    int statusBar = 0;
    std::vector<host::Shortcut> shortcuts;
    int focused = -1;
    std::vector<int> controls;  // creation order = Tab order
};

struct MenuModel {
    int window = 0;
    std::vector<host::MenuEntry> entries;
};

struct StatusModel {
    int window = 0;
    std::vector<int> widths;
    std::vector<std::u16string> texts;
};

using Answer = std::variant<int, std::u16string>;

struct Model {
    std::mutex lock;
    std::map<int, WindowModel> windows;
    std::vector<int> zorder;  // top first
    int active = 0;
    std::map<int, ControlModel> controls;
    std::map<int, host::FontState> fonts;
    int defaultFont = 0;
    std::map<int, MenuModel> menus;
    int buildingMenu = 0;
    int buildingDepth = 0;
    std::map<int, StatusModel> statusBars;
    std::deque<Event> queue;
    std::deque<WindowMessage> posted;
    std::function<void(const WindowMessage&)> callback;
    std::function<void()> idle;
    std::deque<Answer> answers;
    std::vector<host::ShownDialog> shown;
    std::function<void(const host::ShownDialog&)> dialogObserver;
    std::function<std::optional<int>(const host::ShownDialog&)> standingAnswer;
    std::intptr_t nextHandle = 0x20000;
    bool failOpens = false;
    std::deque<std::u16string> journal;  // the last entries (host::GuiJournalSince)
    std::uint64_t journalMark = 0;       // entries ever made
};

Model& M();
using Lock = std::lock_guard<std::mutex>;

ControlModel* FindControl(Model& m, int control);
WindowModel* FindWindow(Model& m, int window);

bool TakesFocus(ControlKind kind);
// Makes the window active (top of the Z order) with its activation event.
void Activate(Model& m, int window);
// Moves the window's focus to the control, with the focus events that the
// Windows side's notifications give.
void MoveFocus(Model& m, int window, int control);
void EraseControl(Model& m, int control);
// Adds an entry to the journal of what the windows did (under the lock).
void Journal(Model& m, std::u16string entry);
// The late-GUI knob's pause (LateGuiTurn) before a change that the
// calling thread makes to an object of its own, known by `where` (asked only
// while the knob is on). A change from another thread is queued and never
// paused: only the GUI thread is made late.
void LateBeforeChange(const std::function<kept::Where()>& where);
void EraseWindow(Model& m, int window, int heir = 0);

}  // namespace platform::hostgui
