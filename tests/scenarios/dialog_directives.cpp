// Directives for VirtualDJ's pop-up dialogs: VirtualDJ's windows on the
// screen with the screen reading registered, and dialogs that show between
// messages, read by the main loop's idle watch, with what the user answers
// to the spoken question.
#ifndef _WIN32
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "announce/engine_state.h"
#include "announce/services.h"
#include "core/text.h"
#include "embedded/Fixtures_scenarios.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/hotkeys_host.h"
#include "platform/host/screen_reading_host.h"
#include "platform/host/window_automation_host.h"
#include "scenario_runner.h"
#include "screenreading/dialog_match_texts.h"
#include "screenreading/dialog_watch.h"
#include "screenreading/hotkeys.h"
#include "screenreading/services.h"
#include "shell/main_window.h"
#include "shell/seams.h"
#include "vdjsettings/launch.h"

namespace {

namespace host = platform::host;

constexpr std::intptr_t kVdjMain = 0x6801;
constexpr std::intptr_t kVdjDialog = 0x6802;
constexpr std::uint32_t kVdjProcess = 6868;
constexpr int kMainWindow = 100;

// What the user does while the question of the dialog on screen waits.
std::deque<std::function<void()>> g_answers;

void ShowVirtualDJ(bool withDialog) {
    std::vector<host::ScriptedWindow> windows;
    if (withDialog) {
        windows.push_back({.handle = kVdjDialog, .title = u"", .processId = kVdjProcess, .rect = {100, 100, 700, 500},
                           .parentOrOwner = kVdjMain});
    }
    windows.push_back({.handle = kVdjMain, .title = u"VirtualDJ", .processId = kVdjProcess, .rect = {0, 0, 1920, 1080}});
    windows.push_back({.handle = 0x6900, .title = u"NVDA", .processId = 4242});
    host::SetScriptedWindows(windows);
    host::SetForegroundWindow(withDialog ? kVdjDialog : kVdjMain);
}

// "virtualdj <language>": VirtualDJ runs; the engine finds its main window
// when it connects; the program's main window is open with the hot key
// callback, the screen reading is registered, and the dialog watch knows the
// words of VirtualDJ's language (spanish, english, german, french,
// portuguese). VirtualDJ's dialogs close on Enter.
const bool kVirtualDJ = scenarios::RegisterDirective(
    "virtualdj", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.size() != 1) return "virtualdj takes VirtualDJ's language";
        const std::u16string language = core::FromUtf8(words[0]);
        scenario.setUp.push_back([language] {
            ShowVirtualDJ(false);
            announce::SetIsVDJRunning([] { return kVdjMain; });
            screenreading::RegisterServices();
            screenreading::ResetDialogWatch();
            screenreading::ResetHotKeyRegistry();
            screenreading::ResetOCRMatchTexts();
            screenreading::SelectOCRMatchTexts(language);
            host::ResetHotKeys();
            host::ResetAutomation();
            host::ResetScreenReading();
            platform::OpenWindow({.number = kMainWindow, .title = u"Corvalen", .width = 400, .height = 300});
            platform::SetWindowCallback(screenreading::HotKeyCallBack);
            host::SetAutomationObserver([](const host::AutomationCall& call) {
                if (call.kind == host::AutomationKind::SendKeys) scenarios::RecordAction("keys " + core::ToUtf8(call.text));
                if (call.kind == host::AutomationKind::SendKeys && call.done && call.text == u"{ENTER}") {
                    ShowVirtualDJ(false);
                }
            });
            // The user's answers go only to an open question.
            host::SetIdleHandler([] {
                if (screenreading::HotKeys().empty() || g_answers.empty()) return;
                const auto answer = std::move(g_answers.front());
                g_answers.pop_front();
                answer();
            });
        });
        scenario.tearDown.push_back([] {
            g_answers.clear();
            shell::EmptyAllSeams();
            vdjsettings::SetLoadOCRMatchTexts(nullptr);
            host::SetIdleHandler(nullptr);
            host::SetAutomationObserver(nullptr);
            platform::SetWindowCallback(nullptr);
            screenreading::ResetDialogWatch();
            screenreading::ResetHotKeyRegistry();
            screenreading::ResetOCRMatchTexts();
            host::ResetHotKeys();
            host::ResetAutomation();
            host::ResetScreenReading();
        });
        return "";
    });

// "dialog <n> <file> <answer>...": after the n-th message VirtualDJ shows a
// dialog whose recognised text is the file (in data/), and the main loop's
// idle watch looks at it. While its question waits, each turn of the GUI
// thread takes the next answer: TAB or RETURN (the user presses the key),
// message (VirtualDJ sends its next message meanwhile), or wait.
const bool kDialog = scenarios::RegisterDirective(
    "dialog", [](scenarios::Scenario& scenario, const std::vector<std::string>& words) -> std::string {
        if (words.size() < 2) return "dialog takes a message number, a file and the answers";
        if (words[0].empty() || words[0].find_first_not_of("0123456789") != std::string::npos || words[0].size() > 6) {
            return "not a message number: " + words[0];
        }
        const std::size_t after = std::stoul(words[0]);
        bool found = false;
        for (std::string_view name : embedded::Fixtures_scenariosNames()) found |= name == words[1];
        if (!found) return "no file data/" + words[1];
        const std::u16string text = core::FromUtf8(embedded::Fixtures_scenariosText(words[1]));
        std::vector<std::function<void()>> answers;
        scenarios::Scenario* const played = &scenario;
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (words[i] == "TAB") {
                answers.push_back([] { host::PressHotKey(0x09); });
            } else if (words[i] == "RETURN") {
                answers.push_back([] { host::PressHotKey(0x0D); });
            } else if (words[i] == "message") {
                answers.push_back([played] { played->playNext(); });
            } else if (words[i] == "wait") {
                answers.push_back([] {});
            } else {
                return "not an answer: " + words[i] + " (TAB, RETURN, message or wait)";
            }
        }
        scenario.after[after].push_back([text, answers] {
            ShowVirtualDJ(true);
            host::SetRecognizedLines(kVdjDialog, core::SplitLines(text));
            g_answers.assign(answers.begin(), answers.end());
            shell::IdleWatch();
        });
        return "";
    });

}  // namespace
#endif
