// Linux stand-in for the window automation: every call recorded, activations
// acted out on the scripted windows and the headless toolkit.
#include <mutex>

#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/hotkeys_host.h"
#include "platform/host/window_automation_host.h"
#include "platform/hotkeys.h"
#include "platform/processes.h"
#include "platform/window_automation.h"

namespace platform {

int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type,
                     std::intptr_t owner);

namespace {

struct Record {
    std::mutex lock;
    std::vector<host::AutomationCall> calls;
    std::function<void(const host::AutomationCall&)> observer;
};

Record& R() {
    static Record record;
    return record;
}

void Add(host::AutomationCall call) {
    std::function<void(const host::AutomationCall&)> observer;
    {
        std::lock_guard<std::mutex> lock(R().lock);
        R().calls.push_back(call);
        observer = R().observer;
    }
    if (observer) observer(call);
}

host::AutomationCall Begin(host::AutomationKind kind, std::u16string_view text) {
    host::AutomationCall call;
    call.kind = kind;
    call.timeMs = NowMs();
    call.foreground = ForegroundWindow();
    call.text = std::u16string(text);
    return call;
}

// The toolkit window with this handle, or 0.
int OwnWindowNumber(std::intptr_t handle) {
    for (int number : host::OpenWindows()) {
        if (WindowHandle(number) == handle) return number;
    }
    return 0;
}

}  // namespace

bool KeyboardSendKeys(std::u16string_view keys) {
    host::AutomationCall call = Begin(host::AutomationKind::SendKeys, keys);
    if (auto strokes = ParseSendKeys(keys)) {
        call.strokes = std::move(*strokes);
        call.done = !call.strokes.empty();
    }
    const bool done = call.done;
    const std::vector<KeyStroke> strokes = call.strokes;
    Add(std::move(call));
    // As on Windows, a typed key that is a registered hot key goes to the hot
    // key, not to the focused window.
    for (const KeyStroke& stroke : strokes) {
        if (stroke.virtualKey == 0) continue;
        std::int64_t modifiers = 0;
        if (stroke.modifiers & kAlt) modifiers |= kHotKeyAlt;
        if (stroke.modifiers & kControl) modifiers |= kHotKeyControl;
        if (stroke.modifiers & kShift) modifiers |= kHotKeyShift;
        host::PressHotKeyAsProgram(stroke.virtualKey, modifiers);
    }
    return done;
}

bool WindowActivateBySpec(std::u16string_view handleText) {
    host::AutomationCall call = Begin(host::AutomationKind::Activate, handleText);
    const std::optional<std::intptr_t> window = WindowFromHandleText(handleText);
    if (window && WindowExists(*window)) {
        call.window = *window;
        call.done = true;
        if (const int own = OwnWindowNumber(*window)) {
            ActivateWindow(own);
            host::SetForegroundWindow(0);
        } else {
            host::SetForegroundWindow(*window);
        }
    }
    const bool done = call.done;
    Add(std::move(call));
    return done;
}

int SystemMessageBoxTimeout(std::u16string_view title, std::u16string_view text, unsigned type,
                            std::intptr_t owner, std::int64_t timeoutMs) {
    host::AutomationCall call = Begin(host::AutomationKind::TimedBox, text);
    call.window = owner;
    call.flags = type;
    call.timeoutMs = timeoutMs;
    const bool answered = host::AnswerQueued() || timeoutMs <= 0;
    call.done = answered;
    Add(call);
    const int button = SystemMessageBox(title, text, type, owner);
    if (answered) return button;
    SleepMs(timeoutMs);
    return kAnswerTimedOut;
}

void Beep(int frequencyHz, int durationMs) {
    host::AutomationCall call = Begin(host::AutomationKind::Beep, u"");
    call.frequencyHz = frequencyHz;
    call.timeoutMs = durationMs;
    call.done = true;
    Add(call);
    if (durationMs > 0) SleepMs(durationMs);
}

namespace host {

std::vector<AutomationCall> AutomationCalls() {
    std::lock_guard<std::mutex> lock(R().lock);
    return R().calls;
}

void ResetAutomation() {
    std::lock_guard<std::mutex> lock(R().lock);
    R().calls.clear();
    R().observer = nullptr;
}

void SetAutomationObserver(std::function<void(const AutomationCall&)> observer) {
    std::lock_guard<std::mutex> lock(R().lock);
    R().observer = std::move(observer);
}

}  // namespace host
}  // namespace platform
