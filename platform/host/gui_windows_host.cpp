// Linux stand-in of the GUI toolkit: the model's windows, the event queue and
// the wait for events.
#include <algorithm>
#include <cstdlib>
#include <thread>

#include "core/text.h"
#include "platform/clock.h"
#include "platform/host/gui_model_host.h"

namespace platform {
namespace hostgui {

Model& M() {
    static Model model;
    return model;
}

ControlModel* FindControl(Model& m, int control) {
    auto it = m.controls.find(control);
    return it == m.controls.end() ? nullptr : &it->second;
}

WindowModel* FindWindow(Model& m, int window) {
    auto it = m.windows.find(window);
    return it == m.windows.end() ? nullptr : &it->second;
}

bool TakesFocus(ControlKind kind) {
    return kind != ControlKind::Label && kind != ControlKind::ProgressBar;
}

namespace {
// Controls whose focus changes are reported as events, as the Windows side's
// notifications report them.
bool ReportsFocus(ControlKind kind) {
    return kind == ControlKind::Edit || kind == ControlKind::TextBox ||
           kind == ControlKind::ListBox || kind == ControlKind::ReportList ||
           kind == ControlKind::DropDown;
}
}  // namespace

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

void Journal(Model& m, std::u16string entry) {
    m.journal.push_back(std::move(entry));
    ++m.journalMark;
    if (m.journal.size() > 256) m.journal.pop_front();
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
    kept::ForgetControl(control);
}

// `heir`: for a window that closes with its owner, the owner, which then
// counts as active without an activation of its own; 0 otherwise.
void EraseWindow(Model& m, int window, int heir) {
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
    std::erase_if(m.menus, [&](const auto& menu) { return menu.second.window == window; });
    std::erase_if(m.statusBars, [&](const auto& bar) { return bar.second.window == window; });
    m.windows.erase(window);
    kept::ForgetWindow(window);
    Journal(m, u"window " + core::NumberToText(window) + u" closed");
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

}  // namespace hostgui

namespace kept {

// What the model's control shows becomes its kept value (after a change or a
// user's action; called without the model's lock).
void ReadBack(int control) {
    using namespace hostgui;
    std::u16string text;
    int state = 0;
    {
        Model& m = M();
        Lock lock(m.lock);
        ControlModel* c = FindControl(m, control);
        if (!c) return;
        text = c->value.text;
        state = c->value.state;
    }
    RefreshControl(control, text, state);
}

// The model's GUI thread takes queued changes at its next turn.
void Wake(std::thread::id) {}

}  // namespace kept

using namespace hostgui;

// ---- Windows ------------------------------------------------------------

bool OpenWindow(const WindowLayout& layout) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    if (m.failOpens || layout.number == 0 || layout.width < 0 || layout.height < 0) return false;
    EraseWindow(m, layout.number);
    WindowModel w;
    w.layout = layout;
    w.handle = m.nextHandle += 0x10;
    m.windows[layout.number] = w;
    kept::AddWindow(layout.number, layout.title);
    Journal(m, u"window " + core::NumberToText(layout.number) + u" opened: " + layout.title);
    m.zorder.insert(m.zorder.begin(), layout.number);
    if (!(layout.flags & kWindowInvisible)) Activate(m, layout.number);
    return true;
}

void CloseWindow(int window) {
    LateGuiTurn();
    kept::RunQueuedChanges();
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
    auto apply = [window, title = std::u16string(title)] {
        Model& m = M();
        Lock lock(m.lock);
        if (WindowModel* w = FindWindow(m, window)) w->layout.title = title;
    };
    LateBeforeChange([window] { return kept::WhereIsWindow(window); });
    if (kept::ChangeWindowTitle(window, title, apply) == kept::Where::Here) apply();
}

std::u16string GetWindowTitle(int window) {
    if (kept::WhereIsWindow(window) != kept::Where::Here) return kept::WindowTitle(window);
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w ? w->layout.title : u"";
}

void ActivateWindow(int window) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    if (WindowModel* w = FindWindow(m, window)) {
        w->layout.flags &= ~kWindowInvisible;
        Activate(m, window);
    }
}

void ShowWindowAt(int window, bool visible) {
    LateGuiTurn();
    kept::RunQueuedChanges();
    Model& m = M();
    Lock lock(m.lock);
    if (WindowModel* w = FindWindow(m, window)) {
        if (visible) {
            w->layout.flags &= ~kWindowInvisible;
        } else {
            w->layout.flags |= kWindowInvisible;
        }
    }
}

bool IsWindowShown(int window) {
    Model& m = M();
    Lock lock(m.lock);
    WindowModel* w = FindWindow(m, window);
    return w && !(w->layout.flags & kWindowInvisible);
}

void SetWindowCallback(std::function<void(const WindowMessage&)> callback) {
    LateGuiTurn();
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
    LateGuiTurn();
    Model& m = M();
    kept::RunQueuedChanges();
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
    LateGuiTurn();
    Model& m = M();
    DeliverPosted(m);
    auto take = [&](Event& out) {
        // Each look at the queue is a turn of the loop: the changes that
        // other threads made reach the model first.
        kept::RunQueuedChanges();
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
        m.journal.clear();
    }
    kept::ForgetAll();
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

std::uint64_t GuiJournalMark() {
    Model& m = M();
    Lock lock(m.lock);
    return m.journalMark;
}

std::vector<std::u16string> GuiJournalSince(std::uint64_t mark) {
    Model& m = M();
    Lock lock(m.lock);
    const std::uint64_t first = m.journalMark - m.journal.size();
    std::vector<std::u16string> entries;
    if (mark < first) entries.push_back(u"(earlier entries are no longer kept)");
    for (std::uint64_t i = std::max(mark, first); i < m.journalMark; ++i) entries.push_back(m.journal[i - first]);
    return entries;
}

void SetIdleHandler(std::function<void()> handler) {
    Model& m = M();
    Lock lock(m.lock);
    m.idle = std::move(handler);
}

}  // namespace host
}  // namespace platform
