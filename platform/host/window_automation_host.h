// Linux stand-in: what the window automation was asked to do.
//
// Keystrokes, activations and self-closing boxes are recorded in call order,
// each with the program's clock and the foreground window of the moment; a
// typed key that is a registered hot key reaches the hot key, as on Windows
// (platform/host/hotkeys_host.h). An
// activation of an existing window makes it the foreground (a toolkit window
// also becomes the toolkit's active window). A self-closing box is also a
// dialog of platform/host/gui_host.h: with an answer queued there it returns
// that answer at once; without one it stays for its whole time-out on the
// program's clock and then reports that it closed itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window_automation.h"

namespace platform::host {

enum class AutomationKind { SendKeys, Activate, TimedBox, Beep };

struct AutomationCall {
    AutomationKind kind = AutomationKind::SendKeys;
    std::int64_t timeMs = 0;         // the program's clock at the call
    std::intptr_t foreground = 0;    // ForegroundWindow() before the call acted
    std::u16string text;             // the keys, the window's handle text, or the box's text
    std::vector<KeyStroke> strokes;  // SendKeys: the keys typed (none when refused)
    std::intptr_t window = 0;        // Activate: the window named; TimedBox: the owner
    bool done = false;               // keys typed; window activated; box answered in time
    unsigned flags = 0;              // TimedBox
    std::int64_t timeoutMs = 0;      // TimedBox; Beep: its length
    int frequencyHz = 0;             // Beep
};

std::vector<AutomationCall> AutomationCalls();
// Forgets the record and the observer.
void ResetAutomation();
// Runs after each call is recorded (on the calling thread), e.g. to let a
// scripted dialog close on the keys it received.
void SetAutomationObserver(std::function<void(const AutomationCall&)> observer);

}  // namespace platform::host
