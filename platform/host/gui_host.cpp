// Linux stand-in for the GUI toolkit and the dialogs: a headless model of the
// program's windows with an event queue that the tests fill.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "core/text.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"

namespace platform {
namespace {

struct ControlModel {
    int window = 0;
    ControlLayout layout;
    std::u16string text;
    int state = 0;
    bool enabled = true;
    bool visible = true;
    int font = 0;
    std::vector<std::u16string> columnTitles;
    std::vector<int> columnWidths;
    std::vector<std::u16string> items;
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
    int subMenuCount = 0;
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
};

Model& M() {
    static Model model;
    return model;
}

using Lock = std::lock_guard<std::mutex>;

bool IsList(ControlKind kind) {
    return kind == ControlKind::ListBox || kind == ControlKind::ReportList ||
           kind == ControlKind::DropDown;
}

bool HasRange(ControlKind kind) {
    return kind == ControlKind::Slider || kind == ControlKind::ProgressBar;
}

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Label && kind != ControlKind::ProgressBar;
}

// Controls whose focus changes are reported as events, as the Windows side's
// notifications report them.
bool ReportsFocus(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::TextBox ||
           kind == ControlKind::ListBox || kind == ControlKind::ReportList ||
           kind == ControlKind::DropDown;
}

ControlModel* FindControl(Model& m, int control) {
    auto it = m.controls.find(control);
    return it == m.controls.end() ? nullptr : &it->second;
}

WindowModel* FindWindow(Model& m, int window) {
    auto it = m.windows.find(window);
    return it == m.windows.end() ? nullptr : &it->second;
}

void Activate(Model& m, int window) {
    if (!FindWindow(m, window) || m.active == window) return;
    m.zorder.erase(std::remove(m.zorder.begin(), m.zorder.end(), window), m.zorder.end());
    m.zorder.insert(m.zorder.begin(), window);
    m.active = window;
    m.queue.push_back({EventKind::ActivateWindow, window, 0, 0});
}

void MoveFocus(Model& m, int window, int control) {
    WindowModel* w = FindWindow(m, window);
    if (!w || w->focused == control) return;
    if (ControlModel* old = FindControl(m, w->focused); old && ReportsFocus(old->layout.kind)) {
        m.queue.push_back({EventKind::Control, window, w->focused, kEventLostFocus});
    }
    w->focused = control;
    if (ControlModel* now = FindControl(m, control); now && ReportsFocus(now->layout.kind)) {
        m.queue.push_back({EventKind::Control, window, control, kEventFocus});
    }
}

void EraseControl(Model& m, int control) {
    auto it = m.controls.find(control);
    if (it == m.controls.end()) return;
    if (WindowModel* w = FindWindow(m, it->second.window)) {
        w->controls.erase(std::remove(w->controls.begin(), w->controls.end(), control),
                          w->controls.end());
        if (w->focused == control) w->focused = -1;
    }
    m.controls.erase(it);
}

// `heir`: for a window that closes with its owner, the owner, which then
// counts as active without an activation of its own; 0 otherwise.
void EraseWindow(Model& m, int window, int heir = 0) {
    WindowModel* w = FindWindow(m, window);
    if (!w) return;
    // As on Windows, the windows it owns close with it, without activating it
    // on their way out.
    std::vector<int> owned;
    for (const auto& [number, other] : m.windows) {
        if (number == window) continue;
        if (other.layout.ownerWindow == window ||
            (other.layout.ownerHandle != 0 && other.layout.ownerHandle == w->handle)) {
            owned.push_back(number);
        }
    }
    for (int number : owned) EraseWindow(m, number, window);
    w = FindWindow(m, window);
    if (!w) return;
    const int owner = w->layout.ownerWindow;
    for (int control : std::vector<int>(w->controls)) EraseControl(m, control);
    for (auto it = m.menus.begin(); it != m.menus.end();) {
        it = it->second.window == window ? m.menus.erase(it) : std::next(it);
    }
    for (auto it = m.statusBars.begin(); it != m.statusBars.end();) {
        it = it->second.window == window ? m.statusBars.erase(it) : std::next(it);
    }
    m.windows.erase(window);
    m.zorder.erase(std::remove(m.zorder.begin(), m.zorder.end(), window), m.zorder.end());
    if (m.active == window && heir) {
        m.active = heir;
    } else if (m.active == window) {
        m.active = 0;
        if (owner && FindWindow(m, owner)) {
            Activate(m, owner);
        } else if (!m.zorder.empty()) {
            Activate(m, m.zorder.front());
        }
    }
}

std::vector<std::u16string> Columns(std::u16string_view row) { return core::Split(row, u"\n"); }

int ClampToRange(const ControlModel& c, int value) {
    return std::clamp(value, std::min(c.layout.minimum, c.layout.maximum),
                      std::max(c.layout.minimum, c.layout.maximum));
}

std::u16string ItemColumn(const ControlModel& c, int position, int column) {
    if (position < 0 || position >= static_cast<int>(c.items.size())) return u"";
    if (c.layout.kind != ControlKind::ReportList) return column == 0 ? c.items[position] : u"";
    auto cols = Columns(c.items[position]);
    return column >= 0 && column < static_cast<int>(cols.size()) ? cols[column] : u"";
}

}  // namespace

// ---- Windows ------------------------------------------------------------

bool OpenWindow(const WindowLayout& layout) {
    Model& m = M();
    Lock lock(m.lock);
    if (m.failOpens || layout.number == 0 || layout.width < 0 || layout.height < 0) return false;
    EraseWindow(m, layout.number);
    WindowModel w;
    w.layout = layout;
    w.handle = m.nextHandle += 0x10;
    m.windows[layout.number] = w;
    m.zorder.insert(m.zorder.begin(), layout.number);
    if (!(layout.flags & kWindowInvisible)) Activate(m, layout.number);
    return true;
}

void CloseWindow(int window) {
    Model& m = M();
    Lock lock(m.lock);
    EraseWindow(m, window);
}

bool IsWindowOpen(int window) {
    Model& m = M();
    Lock lock(m.lock);
    return FindWindow(m, window) != nullptr;
}

std::intptr_t WindowHandle(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w ? w->handle : 0;
}

void SetWindowTitle(int window, std::u16string_view title) {
    Model& m = M();
    Lock lock(m.lock);
    if (WindowModel* w = FindWindow(m, window)) w->layout.title = std::u16string(title);
}

std::u16string GetWindowTitle(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w ? w->layout.title : u"";
}

void ActivateWindow(int window) {
    Model& m = M();
    Lock lock(m.lock);
    if (WindowModel* w = FindWindow(m, window)) {
        w->layout.flags &= ~kWindowInvisible;
        Activate(m, window);
    }
}

// ---- Controls -----------------------------------------------------------

bool CreateControl(int window, const ControlLayout& layout) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w) return false;
    EraseControl(m, layout.number);
    ControlModel c;
    c.window = window;
    c.layout = layout;
    c.font = m.defaultFont;
    c.handle = m.nextHandle += 0x10;
    if (IsList(layout.kind)) {
        c.state = -1;
    } else if (HasRange(layout.kind)) {
        c.state = std::min(layout.minimum, layout.maximum);
    }
    if (layout.kind == ControlKind::ReportList) {
        c.columnTitles.push_back(layout.text);
        c.columnWidths.push_back(layout.firstColumnWidth);
    } else if (!IsList(layout.kind)) {
        c.text = layout.text;
    }
    m.controls[layout.number] = c;
    w->controls.push_back(layout.number);
    return true;
}

void RemoveControl(int control) {
    Model& m = M();
    Lock lock(m.lock);
    EraseControl(m, control);
}

bool ControlExists(int control) {
    Model& m = M();
    Lock lock(m.lock);
    return FindControl(m, control) != nullptr;
}

std::intptr_t ControlHandle(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    return c ? c->handle : 0;
}

void SetControlText(int control, std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c) return;
    if (IsList(c->layout.kind)) {
        // A list shows its selected entry; setting the text selects the entry
        // that has it, as the Windows lists do.
        for (std::size_t i = 0; i < c->items.size(); ++i) {
            if (ItemColumn(*c, static_cast<int>(i), 0) == text) {
                c->state = static_cast<int>(i);
                return;
            }
        }
        return;
    }
    c->text = std::u16string(text);
}

std::u16string GetControlText(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c) return u"";
    if (IsList(c->layout.kind)) return ItemColumn(*c, c->state, 0);
    if (HasRange(c->layout.kind)) return u"";
    return c->text;
}

void SetControlState(int control, int state) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c) return;
    if (IsList(c->layout.kind)) {
        c->state = state >= 0 && state < static_cast<int>(c->items.size()) ? state : -1;
    } else if (HasRange(c->layout.kind)) {
        c->state = ClampToRange(*c, state);
    } else if (c->layout.kind == ControlKind::CheckBox) {
        c->state = state ? 1 : 0;
    }
}

int GetControlState(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c) return 0;
    return c->state;
}

void AddColumn(int control, std::u16string_view title, int width) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || c->layout.kind != ControlKind::ReportList) return;
    c->columnTitles.emplace_back(title);
    c->columnWidths.push_back(width);
}

int AddItem(int control, std::u16string_view text, int position) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || !IsList(c->layout.kind)) return -1;
    const int count = static_cast<int>(c->items.size());
    if (position < 0 || position > count) position = count;
    c->items.insert(c->items.begin() + position, std::u16string(text));
    if (c->state >= position) ++c->state;
    return position;
}

void RemoveItem(int control, int position) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || !IsList(c->layout.kind)) return;
    if (position < 0 || position >= static_cast<int>(c->items.size())) return;
    c->items.erase(c->items.begin() + position);
    if (c->state == position) {
        c->state = -1;
    } else if (c->state > position) {
        --c->state;
    }
}

void ClearItems(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || !IsList(c->layout.kind)) return;
    c->items.clear();
    c->state = -1;
}

int CountItems(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    return c ? static_cast<int>(c->items.size()) : 0;
}

std::u16string GetItemText(int control, int position, int column) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    return c ? ItemColumn(*c, position, column) : u"";
}

void SetItemText(int control, int position, std::u16string_view text, int column) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || position < 0 || position >= static_cast<int>(c->items.size())) return;
    if (c->layout.kind != ControlKind::ReportList) {
        if (column == 0) c->items[position] = std::u16string(text);
        return;
    }
    auto cols = Columns(c->items[position]);
    if (column < 0) return;
    if (column >= static_cast<int>(cols.size())) cols.resize(column + 1);
    cols[column] = std::u16string(text);
    c->items[position] = core::Join(cols, u"\n");
}

void EnableControl(int control, bool enabled) {
    Model& m = M();
    Lock lock(m.lock);
    if (ControlModel* c = FindControl(m, control)) c->enabled = enabled;
}

bool IsControlEnabled(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    return c && c->enabled;
}

void ShowControl(int control, bool visible) {
    Model& m = M();
    Lock lock(m.lock);
    if (ControlModel* c = FindControl(m, control)) c->visible = visible;
}

bool IsControlVisible(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    return c && c->visible;
}

void SetFocusedControl(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || !TakesFocus(c->layout.kind)) return;
    Activate(m, c->window);
    MoveFocus(m, c->window, control);
}

int FocusedControl() {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, m.active);
    return w ? w->focused : -1;
}

// ---- Fonts --------------------------------------------------------------

bool LoadFont(int font, std::u16string_view face, int points, unsigned flags) {
    Model& m = M();
    Lock lock(m.lock);
    if (font == 0 || face.empty() || points <= 0) return false;
    m.fonts[font] = host::FontState{std::u16string(face), points, flags};
    return true;
}

void SetControlFont(int control, int font) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (c && (font == 0 || m.fonts.count(font))) c->font = font;
}

void SetDefaultFont(int font) {
    Model& m = M();
    Lock lock(m.lock);
    if (font == 0 || m.fonts.count(font)) m.defaultFont = font;
}

// ---- Menus and status bars ----------------------------------------------

bool CreateMenuBar(int menu, int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || menu == 0) return false;
    if (w->menuBar) m.menus.erase(w->menuBar);
    m.menus[menu] = MenuModel{window, {}};
    w->menuBar = menu;
    m.buildingMenu = menu;
    m.buildingDepth = 0;
    m.subMenuCount = 0;
    return true;
}

namespace {
void AddEntry(host::MenuEntry::Kind kind, int event, std::u16string_view text, int depth) {
    Model& m = M();
    auto it = m.menus.find(m.buildingMenu);
    if (it == m.menus.end()) return;
    it->second.entries.push_back(host::MenuEntry{kind, event, std::u16string(text), depth, true});
}
}  // namespace

void AddMenuTitle(std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    m.buildingDepth = 1;
    AddEntry(host::MenuEntry::Kind::Title, 0, text, 0);
}

void OpenSubMenu(std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    AddEntry(host::MenuEntry::Kind::SubMenu, 0, text, m.buildingDepth);
    ++m.buildingDepth;
}

void CloseSubMenu() {
    Model& m = M();
    Lock lock(m.lock);
    if (m.buildingDepth > 1) --m.buildingDepth;
}

void AddMenuItem(int event, std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    AddEntry(host::MenuEntry::Kind::Item, event, text, m.buildingDepth);
}

void AddMenuSeparator() {
    Model& m = M();
    Lock lock(m.lock);
    AddEntry(host::MenuEntry::Kind::Separator, 0, u"", m.buildingDepth);
}

namespace {
// The n-th entry of a kind in a menu, or null.
host::MenuEntry* NthEntry(MenuModel& menu, host::MenuEntry::Kind kind, int n) {
    for (auto& e : menu.entries) {
        if (e.kind == kind && n-- == 0) return &e;
    }
    return nullptr;
}
}  // namespace

void SetMenuTitleText(int menu, int titlePosition, std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    if (it == m.menus.end()) return;
    if (auto* e = NthEntry(it->second, host::MenuEntry::Kind::Title, titlePosition)) {
        e->text = std::u16string(text);
    }
}

void SetSubMenuText(int menu, int subMenuIndex, std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    if (it == m.menus.end()) return;
    if (auto* e = NthEntry(it->second, host::MenuEntry::Kind::SubMenu, subMenuIndex)) {
        e->text = std::u16string(text);
    }
}

void SetMenuItemText(int menu, int event, std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    if (it == m.menus.end()) return;
    for (auto& e : it->second.entries) {
        if (e.kind == host::MenuEntry::Kind::Item && e.event == event) e.text = std::u16string(text);
    }
}

void EnableMenuItem(int menu, int event, bool enabled) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    if (it == m.menus.end()) return;
    for (auto& e : it->second.entries) {
        if (e.kind == host::MenuEntry::Kind::Item && e.event == event) e.enabled = enabled;
    }
}

bool IsMenuItemEnabled(int menu, int event) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    if (it == m.menus.end()) return false;
    for (auto& e : it->second.entries) {
        if (e.kind == host::MenuEntry::Kind::Item && e.event == event) return e.enabled;
    }
    return false;
}

bool CreateStatusBar(int statusBar, int window, const std::vector<int>& fieldWidths) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || statusBar == 0 || fieldWidths.empty()) return false;
    if (w->statusBar) m.statusBars.erase(w->statusBar);
    m.statusBars[statusBar] =
        StatusModel{window, fieldWidths, std::vector<std::u16string>(fieldWidths.size())};
    w->statusBar = statusBar;
    return true;
}

void SetStatusText(int statusBar, int field, std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.statusBars.find(statusBar);
    if (it == m.statusBars.end() || field < 0 ||
        field >= static_cast<int>(it->second.texts.size())) {
        return;
    }
    it->second.texts[field] = std::u16string(text);
}

// ---- Shortcuts and callback ---------------------------------------------

bool AddShortcut(int window, int virtualKey, unsigned modifiers, int event) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || virtualKey <= 0 || virtualKey > 0xFE) return false;
    for (auto& s : w->shortcuts) {
        if (s.virtualKey == virtualKey && s.modifiers == modifiers) {
            s.event = event;
            return true;
        }
    }
    w->shortcuts.push_back(host::Shortcut{virtualKey, modifiers, event});
    return true;
}

void RemoveShortcut(int window, int virtualKey, unsigned modifiers) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w) return;
    std::erase_if(w->shortcuts, [&](const host::Shortcut& s) {
        return s.virtualKey == virtualKey && s.modifiers == modifiers;
    });
}

int ShortcutEvent(int window, int virtualKey, unsigned modifiers) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w) return 0;
    for (const auto& s : w->shortcuts) {
        if (s.virtualKey == virtualKey && s.modifiers == modifiers) return s.event;
    }
    return 0;
}

void SetWindowCallback(std::function<void(const WindowMessage&)> callback) {
    Model& m = M();
    Lock lock(m.lock);
    m.callback = std::move(callback);
}

// ---- Events -------------------------------------------------------------

namespace {

// Hands the posted messages to the window callback, oldest first.
void DeliverPosted(Model& m) {
    for (;;) {
        WindowMessage message;
        std::function<void(const WindowMessage&)> callback;
        {
            Lock lock(m.lock);
            if (m.posted.empty()) return;
            message = m.posted.front();
            m.posted.pop_front();
            callback = m.callback;
        }
        if (callback) callback(message);
    }
}

}  // namespace

void DispatchWindowMessages(std::int64_t waitMs) {
    Model& m = M();
    DeliverPosted(m);
    std::function<void()> idle;
    {
        Lock lock(m.lock);
        idle = m.idle;
    }
    if (idle) idle();
    DeliverPosted(m);
    if (waitMs > 0) SleepMs(waitMs);
}

Event WaitEvent(std::int64_t timeoutMs) {
    Model& m = M();
    DeliverPosted(m);
    auto take = [&](Event& out) {
        Lock lock(m.lock);
        if (m.queue.empty()) return false;
        out = m.queue.front();
        m.queue.pop_front();
        return true;
    };
    Event event;
    if (take(event) || timeoutMs == 0) return event;
    std::function<void()> idle;
    {
        Lock lock(m.lock);
        idle = m.idle;
    }
    if (idle) idle();
    DeliverPosted(m);
    if (take(event)) return event;
    if (timeoutMs > 0) {
        SleepMs(timeoutMs);
        take(event);
        return event;
    }
    std::fputs("GUI stand-in: the code waits for an event without time-out, and the test "
               "queued none\n",
               stderr);
    std::abort();
}

// ---- Dialogs ------------------------------------------------------------

namespace {

Answer ShowDialog(host::ShownDialog dialog, Answer fallback) {
    Model& m = M();
    std::function<void(const host::ShownDialog&)> observer;
    Answer answer = fallback;
    {
        Lock lock(m.lock);
        dialog.activeWindow = m.active;
        m.shown.push_back(dialog);
        observer = m.dialogObserver;
        if (!m.answers.empty()) {
            answer = m.answers.front();
            m.answers.pop_front();
        } else if (m.standingAnswer && dialog.kind == host::DialogKind::MessageBox) {
            if (const std::optional<int> button = m.standingAnswer(dialog)) answer = *button;
        }
    }
    if (observer) observer(dialog);
    if (answer.index() != fallback.index()) return fallback;
    return answer;
}

std::u16string TextOf(const Answer& a) {
    return std::holds_alternative<std::u16string>(a) ? std::get<std::u16string>(a) : u"";
}

}  // namespace

// Recorded and answered from the test's queue; platform/message_box.cpp puts
// the stand-in in front of it.
int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned flags,
                     std::intptr_t owner) {
    host::ShownDialog d;
    d.kind = host::DialogKind::MessageBox;
    d.title = std::u16string(title);
    d.text = std::u16string(text);
    d.flags = flags;
    d.owner = owner;
    int fallback = kAnswerOk;
    switch (flags & 0xF) {
        case kBoxYesNo: fallback = kAnswerNo; break;
        case kBoxOkCancel:
        case kBoxYesNoCancel: fallback = kAnswerCancel; break;
        default: break;
    }
    Answer a = ShowDialog(d, fallback);
    return std::get<int>(a);
}

std::u16string InputBox(std::u16string_view title, std::u16string_view prompt,
                        std::u16string_view defaultText) {
    host::ShownDialog d;
    d.kind = host::DialogKind::InputBox;
    d.title = std::u16string(title);
    d.text = std::u16string(prompt);
    d.defaultText = std::u16string(defaultText);
    return TextOf(ShowDialog(d, std::u16string()));
}

namespace {
std::u16string FileDialog(host::DialogKind kind, std::u16string_view title,
                          std::u16string_view defaultPath, std::u16string_view patterns,
                          int patternIndex) {
    host::ShownDialog d;
    d.kind = kind;
    d.title = std::u16string(title);
    d.defaultText = std::u16string(defaultPath);
    d.patterns = std::u16string(patterns);
    d.patternIndex = patternIndex;
    return TextOf(ShowDialog(d, std::u16string()));
}
}  // namespace

std::u16string OpenFileChooser(std::u16string_view title, std::u16string_view defaultPath,
                               std::u16string_view patterns, int patternIndex) {
    return FileDialog(host::DialogKind::OpenFile, title, defaultPath, patterns, patternIndex);
}

std::u16string SaveFileChooser(std::u16string_view title, std::u16string_view defaultPath,
                               std::u16string_view patterns, int patternIndex) {
    return FileDialog(host::DialogKind::SaveFile, title, defaultPath, patterns, patternIndex);
}

std::u16string FolderChooser(std::u16string_view title, std::u16string_view startFolder) {
    std::u16string folder =
        FileDialog(host::DialogKind::Folder, title, startFolder, u"", 0);
    if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
    return folder;
}

// ---- Test control -------------------------------------------------------

namespace host {

void ResetGui() {
    Model& m = M();
    {
        Lock lock(m.lock);
        m.windows.clear();
        m.zorder.clear();
        m.active = 0;
        m.controls.clear();
        m.fonts.clear();
        m.defaultFont = 0;
        m.menus.clear();
        m.buildingMenu = 0;
        m.statusBars.clear();
        m.queue.clear();
        m.posted.clear();
        m.callback = nullptr;
        m.idle = nullptr;
        m.answers.clear();
        m.shown.clear();
        m.dialogObserver = nullptr;
        m.standingAnswer = nullptr;
        m.failOpens = false;
    }
    SetScriptedWindows({});
    SetScriptedProcesses({});
    SetForegroundWindow(0);
    SetProcessStatusLibraryAvailable(true);
}

void FailWindowOpens(bool fail) {
    Model& m = M();
    Lock lock(m.lock);
    m.failOpens = fail;
}

std::optional<WindowState> WindowInfo(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w) return std::nullopt;
    return WindowState{w->layout, w->handle, w->menuBar, w->statusBar};
}

int ActiveWindow() {
    Model& m = M();
    Lock lock(m.lock);
    return m.active;
}

std::vector<int> OpenWindows() {
    Model& m = M();
    Lock lock(m.lock);
    return m.zorder;
}

std::optional<ControlState> ControlInfo(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c) return std::nullopt;
    return ControlState{c->window, c->layout, c->font, c->columnTitles, c->columnWidths, c->items};
}

std::vector<int> ControlsOf(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w ? w->controls : std::vector<int>{};
}

std::vector<MenuEntry> MenuEntries(int menu) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.menus.find(menu);
    return it == m.menus.end() ? std::vector<MenuEntry>{} : it->second.entries;
}

std::vector<Shortcut> ShortcutsOf(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w ? w->shortcuts : std::vector<Shortcut>{};
}

std::u16string StatusText(int statusBar, int field) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.statusBars.find(statusBar);
    if (it == m.statusBars.end() || field < 0 ||
        field >= static_cast<int>(it->second.texts.size())) {
        return u"";
    }
    return it->second.texts[field];
}

std::vector<int> StatusFieldWidths(int statusBar) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.statusBars.find(statusBar);
    return it == m.statusBars.end() ? std::vector<int>{} : it->second.widths;
}

std::optional<FontState> GetFont(int font) {
    Model& m = M();
    Lock lock(m.lock);
    auto it = m.fonts.find(font);
    if (it == m.fonts.end()) return std::nullopt;
    return it->second;
}

namespace {

bool Usable(const ControlModel& c) {
    return c.enabled && c.visible && TakesFocus(c.layout.kind);
}

void TabFrom(Model& m, WindowModel& w, bool backwards) {
    std::vector<int> order;
    for (int id : w.controls) {
        if (ControlModel* c = FindControl(m, id); c && Usable(*c)) order.push_back(id);
    }
    if (order.empty()) return;
    auto at = std::find(order.begin(), order.end(), w.focused);
    int index = at == order.end() ? (backwards ? 0 : -1) : static_cast<int>(at - order.begin());
    const int n = static_cast<int>(order.size());
    index = ((backwards ? index - 1 : index + 1) % n + n) % n;
    MoveFocus(m, w.layout.number, order[index]);
}

void MoveSelection(Model& m, ControlModel& c, int id, int key) {
    const int count = static_cast<int>(c.items.size());
    if (count == 0) return;
    int next = c.state;
    switch (key) {
        case kKeyUp: next = c.state < 0 ? 0 : std::max(0, c.state - 1); break;
        case kKeyDown: next = c.state < 0 ? 0 : std::min(count - 1, c.state + 1); break;
        case kKeyHome: next = 0; break;
        case kKeyEnd: next = count - 1; break;
        default: return;
    }
    if (next == c.state) return;
    c.state = next;
    m.queue.push_back({EventKind::Control, c.window, id, kEventChange});
}

void StepSlider(Model& m, ControlModel& c, int id, int key) {
    const int lo = std::min(c.layout.minimum, c.layout.maximum);
    const int hi = std::max(c.layout.minimum, c.layout.maximum);
    const int page = std::max(1, (hi - lo) / 5);
    int next = c.state;
    switch (key) {
        case kKeyLeft: case kKeyUp: next -= 1; break;
        case kKeyRight: case kKeyDown: next += 1; break;
        case kKeyPageUp: next -= page; break;
        case kKeyPageDown: next += page; break;
        case kKeyHome: next = lo; break;
        case kKeyEnd: next = hi; break;
        default: return;
    }
    c.state = std::clamp(next, lo, hi);
    m.queue.push_back({EventKind::Control, c.window, id, kEventChange});
}

}  // namespace

void PressKey(int virtualKey, unsigned modifiers) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, m.active);
    if (!w) return;
    for (const auto& s : w->shortcuts) {
        if (s.virtualKey == virtualKey && s.modifiers == modifiers) {
            m.queue.push_back({EventKind::Menu, w->layout.number, s.event, 0});
            return;
        }
    }
    constexpr int kKeyF4 = 0x73;
    if (virtualKey == kKeyF4 && modifiers == kAlt) {
        m.queue.push_back({EventKind::CloseWindow, w->layout.number, 0, 0});
        return;
    }
    if (virtualKey == kKeyTab && (modifiers & ~kShift) == 0) {
        TabFrom(m, *w, modifiers == kShift);
        return;
    }
    ControlModel* c = FindControl(m, w->focused);
    if (!c || !c->enabled || modifiers != 0) return;
    const int id = w->focused;
    switch (c->layout.kind) {
        case ControlKind::Button:
            if (virtualKey == kKeySpace || virtualKey == kKeyReturn) {
                m.queue.push_back({EventKind::Control, c->window, id, kEventLeftClick});
            }
            break;
        case ControlKind::CheckBox:
            if (virtualKey == kKeySpace) {
                c->state = c->state ? 0 : 1;
                m.queue.push_back({EventKind::Control, c->window, id, kEventLeftClick});
            }
            break;
        case ControlKind::ListBox:
        case ControlKind::ReportList:
        case ControlKind::DropDown: MoveSelection(m, *c, id, virtualKey); break;
        case ControlKind::Slider: StepSlider(m, *c, id, virtualKey); break;
        default: break;
    }
}

void Click(int control) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || !c->enabled || !c->visible) return;
    Activate(m, c->window);
    if (TakesFocus(c->layout.kind)) MoveFocus(m, c->window, control);
    if (c->layout.kind == ControlKind::CheckBox) c->state = c->state ? 0 : 1;
    // The controls whose clicks the Windows side reports.
    if (c->layout.kind == ControlKind::Button || c->layout.kind == ControlKind::CheckBox ||
        c->layout.kind == ControlKind::ReportList) {
        m.queue.push_back({EventKind::Control, c->window, control, kEventLeftClick});
    }
}

void SelectItem(int control, int position) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || !IsList(c->layout.kind) || position < 0 ||
        position >= static_cast<int>(c->items.size())) {
        return;
    }
    c->state = position;
    m.queue.push_back({EventKind::Control, c->window, control, kEventChange});
}

void TypeText(int control, std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || (c->layout.kind != ControlKind::Edit && c->layout.kind != ControlKind::TextBox) ||
        (c->layout.flags & kReadOnly)) {
        return;
    }
    c->text = std::u16string(text);
    m.queue.push_back({EventKind::Control, c->window, control, kEventChange});
}

void MoveSlider(int control, int position) {
    Model& m = M();
    Lock lock(m.lock);
    ControlModel* c = FindControl(m, control);
    if (!c || c->layout.kind != ControlKind::Slider) return;
    c->state = ClampToRange(*c, position);
    m.queue.push_back({EventKind::Control, c->window, control, kEventChange});
}

bool ChooseMenuItem(int window, int event) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    if (!w || !w->menuBar) return false;
    auto it = m.menus.find(w->menuBar);
    if (it == m.menus.end()) return false;
    for (const auto& e : it->second.entries) {
        if (e.kind == MenuEntry::Kind::Item && e.event == event && e.enabled) {
            m.queue.push_back({EventKind::Menu, window, event, 0});
            return true;
        }
    }
    return false;
}

void RequestClose(int window) {
    Model& m = M();
    Lock lock(m.lock);
    if (FindWindow(m, window)) m.queue.push_back({EventKind::CloseWindow, window, 0, 0});
}

void PostEvent(const Event& event) {
    Model& m = M();
    Lock lock(m.lock);
    m.queue.push_back(event);
}

void PostWindowMessage(const WindowMessage& message) {
    Model& m = M();
    std::function<void(const WindowMessage&)> callback;
    {
        Lock lock(m.lock);
        callback = m.callback;
    }
    if (callback) callback(message);
}

void QueueWindowMessage(const WindowMessage& message) {
    Model& m = M();
    Lock lock(m.lock);
    m.posted.push_back(message);
}

std::size_t QueuedWindowMessages() {
    Model& m = M();
    Lock lock(m.lock);
    return m.posted.size();
}

std::size_t PendingEvents() {
    Model& m = M();
    Lock lock(m.lock);
    return m.queue.size();
}

void SetIdleHandler(std::function<void()> handler) {
    Model& m = M();
    Lock lock(m.lock);
    m.idle = std::move(handler);
}

void QueueAnswer(int button) {
    Model& m = M();
    Lock lock(m.lock);
    m.answers.emplace_back(button);
}

void QueueAnswer(std::u16string_view text) {
    Model& m = M();
    Lock lock(m.lock);
    m.answers.emplace_back(std::u16string(text));
}

void SetStandingAnswer(std::function<std::optional<int>(const ShownDialog&)> answer) {
    Model& m = M();
    Lock lock(m.lock);
    m.standingAnswer = std::move(answer);
}

bool AnswerQueued() {
    Model& m = M();
    Lock lock(m.lock);
    return !m.answers.empty();
}

void SetDialogObserver(std::function<void(const ShownDialog&)> observer) {
    Model& m = M();
    Lock lock(m.lock);
    m.dialogObserver = std::move(observer);
}

std::vector<ShownDialog> ShownDialogs() {
    Model& m = M();
    Lock lock(m.lock);
    return m.shown;
}

void ClearShownDialogs() {
    Model& m = M();
    Lock lock(m.lock);
    m.shown.clear();
}

}  // namespace host
}  // namespace platform
