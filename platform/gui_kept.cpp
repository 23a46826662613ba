#include "platform/gui_kept.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "core/text.h"

namespace platform::kept {

// ---- What a control shows ------------------------------------------------

bool IsList(ControlKind kind) {
    return kind == ControlKind::ListBox || kind == ControlKind::ReportList ||
           kind == ControlKind::DropDown;
}

bool HasRange(ControlKind kind) {
    return kind == ControlKind::Slider || kind == ControlKind::ProgressBar;
}

ControlValue InitialValue(const ControlLayout& layout) {
    ControlValue value;
    value.kind = layout.kind;
    value.minimum = layout.minimum;
    value.maximum = layout.maximum;
    if (IsList(layout.kind)) {
        value.state = -1;
    } else if (HasRange(layout.kind)) {
        value.state = std::min(layout.minimum, layout.maximum);
    } else {
        value.text = layout.text;
    }
    return value;
}

void SetText(ControlValue& value, std::u16string_view text) {
    if (IsList(value.kind)) {
        for (std::size_t i = 0; i < value.items.size(); ++i) {
            if (ItemText(value, static_cast<int>(i), 0) == text) {
                value.state = static_cast<int>(i);
                return;
            }
        }
        return;
    }
    if (HasRange(value.kind)) return;
    value.text = std::u16string(text);
}

std::u16string Text(const ControlValue& value) {
    if (IsList(value.kind)) return ItemText(value, value.state, 0);
    if (HasRange(value.kind)) return u"";
    return value.text;
}

void SetState(ControlValue& value, int state) {
    if (IsList(value.kind)) {
        value.state = state >= 0 && state < static_cast<int>(value.items.size()) ? state : -1;
    } else if (HasRange(value.kind)) {
        value.state = std::clamp(state, std::min(value.minimum, value.maximum),
                                 std::max(value.minimum, value.maximum));
    } else if (value.kind == ControlKind::CheckBox) {
        value.state = state ? 1 : 0;
    }
}

int AddItem(ControlValue& value, std::u16string_view text, int position) {
    if (!IsList(value.kind)) return -1;
    const int count = static_cast<int>(value.items.size());
    if (position < 0 || position > count) position = count;
    value.items.insert(value.items.begin() + position, std::u16string(text));
    value.checked.resize(value.items.size() - 1);
    value.checked.insert(value.checked.begin() + position, false);
    if (value.state >= position) ++value.state;
    return position;
}

void RemoveItem(ControlValue& value, int position) {
    if (!IsList(value.kind) || position < 0 || position >= static_cast<int>(value.items.size())) {
        return;
    }
    value.items.erase(value.items.begin() + position);
    if (position < static_cast<int>(value.checked.size())) value.checked.erase(value.checked.begin() + position);
    if (value.state == position) {
        value.state = -1;
    } else if (value.state > position) {
        --value.state;
    }
}

void ClearItems(ControlValue& value) {
    if (!IsList(value.kind)) return;
    value.items.clear();
    value.checked.clear();
    value.state = -1;
}

void SetItemChecked(ControlValue& value, int position, bool checked) {
    if (value.kind != ControlKind::ReportList || position < 0 || position >= static_cast<int>(value.items.size())) return;
    value.checked.resize(value.items.size());
    value.checked[position] = checked;
}

bool ItemChecked(const ControlValue& value, int position) {
    return position >= 0 && position < static_cast<int>(value.checked.size()) && value.checked[position];
}

std::u16string ItemText(const ControlValue& value, int position, int column) {
    if (position < 0 || position >= static_cast<int>(value.items.size())) return u"";
    if (value.kind != ControlKind::ReportList) return column == 0 ? value.items[position] : u"";
    const auto columns = core::Split(value.items[position], u"\n");
    return column >= 0 && column < static_cast<int>(columns.size()) ? columns[column] : u"";
}

void SetItemText(ControlValue& value, int position, std::u16string_view text, int column) {
    if (position < 0 || position >= static_cast<int>(value.items.size()) || column < 0) return;
    if (value.kind != ControlKind::ReportList) {
        if (column == 0) value.items[position] = std::u16string(text);
        return;
    }
    auto columns = core::Split(value.items[position], u"\n");
    if (column >= static_cast<int>(columns.size())) columns.resize(column + 1);
    columns[column] = std::u16string(text);
    value.items[position] = core::Join(columns, u"\n");
}

// ---- Records and queues ---------------------------------------------------

namespace {

struct WindowRecord {
    std::thread::id owner;
    std::u16string title;
};

struct ControlRecord {
    std::thread::id owner;
    int window = 0;
    std::uint64_t serial = 0;  // tells a control from a later one of the same number
    int pending = 0;           // queued changes not yet applied
    ControlValue value;
};

struct MenuRecord {
    std::thread::id owner;
    int window = 0;
    std::set<int> events;
    std::set<int> disabled;
};

struct StatusRecord {
    std::thread::id owner;
    int window = 0;
};

struct Queue {
    std::deque<std::function<void()>> changes;
    bool wakeSent = false;
};

struct Records {
    std::mutex lock;
    std::map<int, WindowRecord> windows;
    std::map<int, ControlRecord> controls;
    std::map<int, MenuRecord> menus;
    std::map<int, StatusRecord> statusBars;
    std::map<std::thread::id, Queue> queues;
    std::uint64_t nextSerial = 1;
};

Records& R() {
    static Records records;
    return records;
}

using Lock = std::lock_guard<std::mutex>;

// Set while the thread runs its queued changes: a toolkit call made from
// inside one of them (a window callback) does not start the queue again.
thread_local bool t_running = false;

// Queues a change for `owner` (kept lock held); true when the owner must be
// woken for it.
bool Enqueue(Records& r, std::thread::id owner, std::function<void()> change) {
    Queue& q = r.queues[owner];
    q.changes.push_back(std::move(change));
    if (q.wakeSent) return false;
    q.wakeSent = true;
    return true;
}

// Routes a change of an object owned by `owner` (kept lock held by the
// caller through `lock`, released here).
Where Route(Records& r, std::unique_lock<std::mutex>& lock, std::thread::id owner,
            std::function<void()> apply) {
    const bool here = owner == std::this_thread::get_id();
    bool wake = false;
    if (!here) wake = Enqueue(r, owner, std::move(apply));
    lock.unlock();
    // On the owner's thread the older changes run first and the caller
    // applies this one; elsewhere the owner is woken when it must be.
    if (here) {
        RunQueuedChanges();
        return Where::Here;
    }
    if (wake) Wake(owner);
    return Where::Elsewhere;
}

}  // namespace

void AddWindow(int window, std::u16string_view title) {
    Records& r = R();
    Lock lock(r.lock);
    r.windows[window] = WindowRecord{std::this_thread::get_id(), std::u16string(title)};
}

void ForgetWindow(int window) {
    Records& r = R();
    Lock lock(r.lock);
    r.windows.erase(window);
    std::erase_if(r.controls, [&](const auto& c) { return c.second.window == window; });
    std::erase_if(r.menus, [&](const auto& m) { return m.second.window == window; });
    std::erase_if(r.statusBars, [&](const auto& s) { return s.second.window == window; });
}

void AddControl(int window, const ControlLayout& layout) {
    Records& r = R();
    Lock lock(r.lock);
    r.controls[layout.number] =
        ControlRecord{std::this_thread::get_id(), window, r.nextSerial++, 0, InitialValue(layout)};
}

void ForgetControl(int control) {
    Records& r = R();
    Lock lock(r.lock);
    r.controls.erase(control);
}

void AddMenu(int menu, int window) {
    Records& r = R();
    Lock lock(r.lock);
    std::erase_if(r.menus, [&](const auto& m) { return m.second.window == window; });
    r.menus[menu] = MenuRecord{std::this_thread::get_id(), window, {}, {}};
}

void AddMenuEvent(int menu, int event) {
    Records& r = R();
    Lock lock(r.lock);
    auto it = r.menus.find(menu);
    if (it != r.menus.end()) it->second.events.insert(event);
}

void AddStatusBar(int statusBar, int window) {
    Records& r = R();
    Lock lock(r.lock);
    std::erase_if(r.statusBars, [&](const auto& s) { return s.second.window == window; });
    r.statusBars[statusBar] = StatusRecord{std::this_thread::get_id(), window};
}

void ForgetAll() {
    Records& r = R();
    Lock lock(r.lock);
    r.windows.clear();
    r.controls.clear();
    r.menus.clear();
    r.statusBars.clear();
    r.queues.clear();
}

namespace {

// Which thread owns the object of `records` with this key (see WhereIsControl).
template <class Map>
Where WhereIs(Map Records::*records, int key) {
    bool here = false;
    {
        Records& r = R();
        Lock lock(r.lock);
        auto it = (r.*records).find(key);
        if (it == (r.*records).end()) return Where::Missing;
        here = it->second.owner == std::this_thread::get_id();
    }
    if (!here) return Where::Elsewhere;
    RunQueuedChanges();
    return Where::Here;
}

}  // namespace

Where WhereIsControl(int control) { return WhereIs(&Records::controls, control); }
Where WhereIsWindow(int window) { return WhereIs(&Records::windows, window); }
Where WhereIsMenu(int menu) { return WhereIs(&Records::menus, menu); }
Where WhereIsStatusBar(int statusBar) { return WhereIs(&Records::statusBars, statusBar); }

Where ChangeControl(int control, const std::function<void(ControlValue&)>& predict,
                    std::function<void()> apply) {
    Records& r = R();
    std::unique_lock<std::mutex> lock(r.lock);
    auto it = r.controls.find(control);
    if (it == r.controls.end()) return Where::Missing;
    ControlRecord& c = it->second;
    predict(c.value);
    const bool here = c.owner == std::this_thread::get_id();
    if (!here) ++c.pending;
    const std::uint64_t serial = c.serial;
    return Route(r, lock, c.owner, [control, serial, apply = std::move(apply)] {
        Records& r = R();
        {
            Lock lock(r.lock);
            auto it = r.controls.find(control);
            if (it == r.controls.end() || it->second.serial != serial) return;
        }
        apply();
        {
            Lock lock(r.lock);
            auto it = r.controls.find(control);
            if (it == r.controls.end() || it->second.serial != serial) return;
            --it->second.pending;
        }
        ReadBack(control);
    });
}

Where ChangeWindowTitle(int window, std::u16string_view title, std::function<void()> apply) {
    Records& r = R();
    std::unique_lock<std::mutex> lock(r.lock);
    auto it = r.windows.find(window);
    if (it == r.windows.end()) return Where::Missing;
    it->second.title = std::u16string(title);
    return Route(r, lock, it->second.owner, std::move(apply));
}

Where ChangeMenuTexts(int menu, std::function<void()> apply) {
    Records& r = R();
    std::unique_lock<std::mutex> lock(r.lock);
    auto it = r.menus.find(menu);
    if (it == r.menus.end()) return Where::Missing;
    return Route(r, lock, it->second.owner, std::move(apply));
}

Where ChangeMenuItemEnabled(int menu, int event, bool enabled, std::function<void()> apply) {
    Records& r = R();
    std::unique_lock<std::mutex> lock(r.lock);
    auto it = r.menus.find(menu);
    if (it == r.menus.end()) return Where::Missing;
    if (enabled) {
        it->second.disabled.erase(event);
    } else if (it->second.events.count(event)) {
        it->second.disabled.insert(event);
    }
    return Route(r, lock, it->second.owner, std::move(apply));
}

Where ChangeStatusBar(int statusBar, std::function<void()> apply) {
    Records& r = R();
    std::unique_lock<std::mutex> lock(r.lock);
    auto it = r.statusBars.find(statusBar);
    if (it == r.statusBars.end()) return Where::Missing;
    return Route(r, lock, it->second.owner, std::move(apply));
}

void RefreshControl(int control, std::u16string_view text, int state) {
    Records& r = R();
    Lock lock(r.lock);
    auto it = r.controls.find(control);
    if (it == r.controls.end() || it->second.pending > 0) return;
    ControlValue& value = it->second.value;
    if (IsList(value.kind)) {
        value.state = state >= 0 && state < static_cast<int>(value.items.size()) ? state : -1;
        return;
    }
    value.state = state;
    if (!HasRange(value.kind)) value.text = std::u16string(text);
}

bool ReadControl(int control, const std::function<void(const ControlValue&)>& read) {
    Records& r = R();
    Lock lock(r.lock);
    auto it = r.controls.find(control);
    if (it == r.controls.end()) return false;
    read(it->second.value);
    return true;
}

std::u16string WindowTitle(int window) {
    Records& r = R();
    Lock lock(r.lock);
    auto it = r.windows.find(window);
    return it == r.windows.end() ? u"" : it->second.title;
}

bool IsMenuItemEnabled(int menu, int event) {
    Records& r = R();
    Lock lock(r.lock);
    auto it = r.menus.find(menu);
    return it != r.menus.end() && it->second.events.count(event) && !it->second.disabled.count(event);
}

void RunQueuedChanges() {
    if (t_running) return;
    t_running = true;
    const std::thread::id self = std::this_thread::get_id();
    for (;;) {
        std::function<void()> change;
        {
            Records& r = R();
            Lock lock(r.lock);
            auto it = r.queues.find(self);
            if (it == r.queues.end()) break;
            if (it->second.changes.empty()) {
                it->second.wakeSent = false;
                break;
            }
            change = std::move(it->second.changes.front());
            it->second.changes.pop_front();
        }
        change();
    }
    t_running = false;
}

bool HasQueuedChanges() {
    Records& r = R();
    Lock lock(r.lock);
    auto it = r.queues.find(std::this_thread::get_id());
    return it != r.queues.end() && !it->second.changes.empty();
}

}  // namespace platform::kept
