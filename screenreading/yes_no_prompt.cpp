// The spoken yes/no question.
#include "screenreading/yes_no_prompt.h"

#include "announce/engine_state.h"
#include "core/diagnostics.h"
#include "core/main_window_controls.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/gui.h"
#include "platform/hotkeys.h"
#include "platform/processes.h"
#include "platform/window_automation.h"
#include "screenreading/hotkeys.h"
#include "shell/main_window.h"

namespace screenreading {
namespace {

constexpr bool kTraceVirtualMessage = true;

// How long one turn of the question waits for window messages.
constexpr std::int64_t kTurnWaitMs = 10;

// The question's keys go again to the focused program however the question
// ends. While they are the program's, the engine types no keys (they would
// reach the question), and a key the program types all the same is told from
// the user's and not taken as an answer.
class PromptKeys {
public:
    PromptKeys() {
        announce::QuestionWaiting.store(1);
        SetHotKeyFromFriendlyName(core::kMainWindow, u"TAB", kPromptHotKeyGroup);
        SetHotKeyFromFriendlyName(core::kMainWindow, u"RETURN", kPromptHotKeyGroup);
    }
    ~PromptKeys() {
        RemoveHotkey(kPromptHotKeyGroup);
        announce::QuestionWaiting.store(0);
    }
    PromptKeys(const PromptKeys&) = delete;
    PromptKeys& operator=(const PromptKeys&) = delete;

private:
    platform::OwnKeyWatch ownKeys_;
};

// "^" marks a line break in the program's texts; a screen reader would say
// "caret".
std::u16string Spoken(std::u16string_view text) { return core::ReplaceAll(text, u"^", u" "); }

void Say(std::u16string_view text) { core::Speak(text, 1, u""); }

std::u16string HandleText(std::intptr_t window) { return core::NumberToText(static_cast<std::int64_t>(window)); }

}  // namespace

bool IsWindowChildOf(std::intptr_t window, std::intptr_t ancestor) {
    std::intptr_t parent = platform::ParentOrOwnerWindow(window);
    for (int walked = 1; parent != ancestor; ++walked) {
        if (parent == 0 || walked >= kMaxParentWalk) return false;
        parent = platform::ParentOrOwnerWindow(parent);
    }
    return true;
}

std::u16string VirtualMessage(std::intptr_t window, std::u16string_view message) {
    constexpr bool kTrace = kTraceVirtualMessage;
    const core::ProcedureTrace trace(kTrace, u"VirtualMessage");
    core::DebugLog(kTrace, [&] { return u"    Received Message: " + std::u16string(message); });
    core::DebugLog(kTrace, [&] { return u"    Received Hwnd: " + HandleText(window); });
    core::DebugLog(kTrace, [&] { return u"    Current VDJ Handle: " + HandleText(announce::VDJWindowHandle.load()); });
    core::DebugLog(kTrace, [&] { return u"    Current Corvalen Handle: " + shell::MainWindowHandleText(); });

    // The choice so far: none yet (the question stands), yes or no.
    enum class Choice { None, Yes, No };
    Choice choice = Choice::None;
    {
        const PromptKeys keys;
        Say(Spoken(message));
        platform::WindowActivateBySpec(HandleText(window));
        for (;;) {
            platform::DispatchWindowMessages(kTurnWaitMs);
            const std::u16string key = GetKeys();
            const std::intptr_t foreground = platform::ForegroundWindow();
            // VirtualDJ no longer connected counts as the focus leaving it;
            // otherwise every window would lie inside "no window".
            const std::intptr_t vdjWindow = announce::VDJWindowHandle.load();
            if (!platform::WindowExists(window) || vdjWindow == 0 || !IsWindowChildOf(foreground, vdjWindow)) {
                core::DebugLog(kTrace, [&] {
                    return u"    CurrentForegroundWindow: " + HandleText(foreground) + u" Should be: " + HandleText(window);
                });
                core::DebugLog(kTrace, u"    window has no longer got focus. exiting.");
                choice = Choice::No;
                break;
            }
            if (key.empty()) continue;
            core::DebugLog(kTrace, [&] { return u"    Key: " + key; });
            if (key == u"TAB") {
                choice = choice == Choice::None ? Choice::Yes : choice == Choice::Yes ? Choice::No : Choice::None;
                Say(choice == Choice::Yes  ? localization::LangPromptYes()
                    : choice == Choice::No ? localization::LangPromptNo()
                                           : Spoken(message));
            } else if (key == u"RETURN") {
                core::DebugLog(kTrace, u"    Return Pressed.");
                if (choice != Choice::None) break;
            }
        }
    }
    const std::u16string answer = choice == Choice::Yes ? u"yes" : u"no";
    core::DebugLog(kTrace, [&] { return u"    Return Result: " + answer; });
    return answer;
}

}  // namespace screenreading
