// Every control a screen reader reaches in the program's windows has a name:
// the program runs with all its subsystems, every menu item and shortcut of
// the main window is chosen, and in each window that opens the keys that open
// its own windows are pressed. A focusable control is named by its caption
// (buttons, check boxes), by the label created just before it (which on
// Windows precedes it in the tab order, where screen readers look), or by a
// name set for it.
#include "shell_fixture.h"

#ifndef _WIN32

#include <chrono>
#include <condition_variable>
#include <functional>
#include <iostream>
#include <map>
#include <mutex>
#include <set>

#include "audioconfig/choosers.h"
#include "audioconfig/editor.h"
#include "audioconfig/services.h"
#include "broadcast/broadcast_chooser.h"
#include "broadcast/broadcast_editor.h"
#include "broadcast/broadcast_list.h"
#include "broadcast/browser_info_editor.h"
#include "broadcast/database_cleaner.h"
#include "content/controller_editor.h"
#include "content/custom_pad_editor.h"
#include "content/pad_manager.h"
#include "core/settings_file.h"
#include "embedded/Data.h"
#include "platform/host/path_probe_host.h"
#include "platform/local_time.h"
#include "sampler/bank_editor.h"
#include "sampler/bank_manager.h"
#include "sampler/sample_header_editor.h"
#include "screenreading/services.h"
#include "shell/about_window.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/menu_events.h"
#include "support/sample_files.h"
#include "vdjlink/midi_port_chooser.h"
#include "vdjlink/speech_command_editor.h"
#include "vdjsettings/options_window.h"
#include "vdjsettings/services.h"
#include "vdjsettings/value_chooser.h"

namespace {

namespace host = platform::host;
using platform::ControlKind;

std::string Utf8(std::u16string_view text) { return core::ToUtf8(text); }

class AccessibleNames : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The whole program, as its entry registers it (the shell's scripted
        // VirtualDJ gives way to the real one).
        vdjsettings::RegisterServices();
        screenreading::RegisterServices();
        audioconfig::RegisterServices();

        // A sound setup of the user's own ("config" ones are kept safe from edits).
        std::string settings(embedded::DataText("vdjsettings/DefaultVDJSettings.xml"));
        for (std::size_t at = settings.find("config 1"); at != std::string::npos; at = settings.find("config 1")) {
            settings.replace(at, 8, "Club");
        }
        settings.replace(settings.find("\t</options>"), 0,
                         "\t\t<autoGain>auto</autoGain>\r\n\t\t<samplerRootFolder>Sampler</samplerRootFolder>\r\n");
        folders->Write(Docs() + u"\\settings.xml", settings);
        // The database cleaner's window stays only as long as its worker runs:
        // the worker's look at the one song waits until the run has seen the
        // window, however the threads are scheduled.
        folders->Write(Docs() + u"\\database.xml",
                       "<?xml version=\"1.0\"?>\r\n<VirtualDJ_Database>\r\n"
                       " <Song FilePath=\"C:\\here.mp3\"/>\r\n</VirtualDJ_Database>\r\n");
        host::ResetPathProbes();
        host::SetPathProbeAnswer([this](std::u16string_view) {
            std::unique_lock<std::mutex> lock(cleanerLock);
            // The bound only ends a run whose cleaner window never came.
            cleanerChanged.wait_for(lock, std::chrono::seconds(120), [this] { return cleanerSeen; });
            return platform::PathProbe::Found;
        });
        folders->Write(Docs() + u"\\CustomMappers\\pulsar.xml",
                       "<mapper device=\"Pulsar\" author=\"Test\" version=\"800\">\r\n"
                       "<map value=\"PLAY\" action=\"play_pause\" />\r\n</mapper>\r\n");
        folders->Write(Docs() + u"\\Pads\\custom.xml", "");
        // Audio devices VirtualDJ has reported, for the sound setup editor.
        const std::string stamp = " : <LS:" + std::to_string(platform::LocalSecondsNow()) + ":>\r\n";
        folders->Write(Docs() + u"\\DetectedAudioDevices.log",
                       "Audio device found: name=\"Speakers (USB Audio)\" hardwareID:\"{A1}\"" + stamp);
        folders->Write(Docs() + u"\\Sampler\\Drums\\kick.vdjsample", testsupport::VdjSampleFile(851, 3));
        folders->Write(Docs() + u"\\Sampler\\Drums.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank>\r\n"
                       "\t<sample path=\"Drums\\kick.vdjsample\" slot=\"0\" col=\"0\" />\r\n</samplerbank>\r\n");
        // The About window with a contact line and the donate button.
        shell::ProgramLinks links;
        links.donationPage = u"https://example.org/donate";
        links.contacts[1] = {u"Email:", u"dj@example.org", u"mailto:dj@example.org", u"dj@example.org"};
        shell::SetProgramLinksForTests(links);
        // Two MIDI ports, so that the port chooser opens.
        host::ScriptMidiWorld([](host::MidiWorld& w) {
            w.inputs = {std::u16string(vdjlink::kLoopMidiPort), u"Other Port"};
            w.outputs = w.inputs;
        });
        // The user goes on where the program asks: the speech command editor's
        // warning, and the database cleaner is let to run.
        host::SetStandingAnswer([](const shelltest::ShownDialog& box) -> std::optional<int> {
            if (IsPortQuestion(box) || box.text == localization::LangAskDatabaseUtil() ||
                box.text == localization::LangWarningSpeechCommandEditor() ||
                core::Contains(box.text, localization::LangVDJDatabases())) {
                return platform::kAnswerYes;
            }
            return std::nullopt;
        });
    }

    void TearDown() override {
        shell::SetProgramLinksForTests(std::nullopt);
        host::SetPathProbeAnswer(nullptr);
        ShellTest::TearDown();
    }

    // The keys that open a window's own windows, pressed one after another
    // whenever the window waits for the user, once for each opening.
    static const std::map<int, std::vector<std::function<void()>>>& Probes() {
        static const std::map<int, std::vector<std::function<void()>>> probes = {
            {vdjsettings::kOptionsWindow,
             {[] {
                 for (int i = 0; i < platform::CountItems(vdjsettings::kOptionsList); ++i) {
                     if (platform::GetItemText(vdjsettings::kOptionsList, i, 0) == u"autoGain") {
                         host::SelectItem(vdjsettings::kOptionsList, i);
                     }
                 }
                 host::PressKey(platform::kKeyReturn);
             }}},
            {audioconfig::kAudioConfigWindow, {[] { host::PressKey('A'); }, [] { host::PressKey('C'); }}},
            {broadcast::kBroadcastWindow,
             {[] { host::SelectItem(broadcast::kBroadcastModeList, 2); },
              [] {
                  host::Click(broadcast::kBroadcastSettingsList);
                  host::SelectItem(broadcast::kBroadcastSettingsList, 0);
                  host::PressKey(platform::kKeyReturn);
              }}},
            {broadcast::kBrowserInfoWindow, {[] { host::PressKey('A'); }}},
            {vdjlink::kSpeechEditorWindow, {[] { host::PressKey('A'); }}},
            {content::kControllerChooserWindow,
             {[] {
                 host::SelectItem(content::kControllerChooserList, 0);
                 host::PressKey(platform::kKeyReturn);
             }}},
            {content::kPadEditorWindow, {[] { host::PressKey('A'); }}},
            {content::kPadSlotWindow,
             {[] {
                 host::SelectItem(content::kPadSlotList, 0);
                 host::PressKey(platform::kKeyReturn);
             }}},
            {sampler::kSamplerEditorWindow,
             {[] { host::PressKey('O'); },
              [] {
                  host::SelectItem(sampler::kSampleList, 0);
                  host::PressKey(platform::kKeyReturn);
              }}},
            {sampler::kBankManagerWindow,
             {[] {
                 for (int i = 0; i < platform::CountItems(sampler::kBankManagerList); ++i) {
                     if (core::Contains(platform::GetItemText(sampler::kBankManagerList, i), u"Drums")) {
                         host::SelectItem(sampler::kBankManagerList, i);
                     }
                 }
                 host::PressKey(platform::kKeyReturn);
             }}},
        };
        return probes;
    }

    // Every focusable control of the open windows without a name.
    void Inspect() {
        for (int window : host::OpenWindows()) {
            visited.insert(window);
            if (window == broadcast::kDatabaseCleanerWindow) {
                const std::lock_guard<std::mutex> lock(cleanerLock);
                cleanerSeen = true;
                cleanerChanged.notify_all();
            }
            int before = 0;
            for (int control : host::ControlsOf(window)) {
                const auto info = host::ControlInfo(control);
                if (!info) continue;
                const ControlKind kind = info->layout.kind;
                const bool focusable = kind != ControlKind::Label && kind != ControlKind::ProgressBar;
                if (focusable && platform::IsControlVisible(control)) {
                    std::u16string name = info->layout.name;
                    if (name.empty() && (kind == ControlKind::Button || kind == ControlKind::CheckBox)) {
                        name = platform::GetControlText(control);
                    }
                    if (name.empty() && before != 0 && host::ControlInfo(before)->layout.kind == ControlKind::Label) {
                        name = platform::GetControlText(before);
                    }
                    if (core::Trim(name, u" :").empty()) {
                        unnamed.insert(Utf8(platform::GetWindowTitle(window)) + " (window " + std::to_string(window) +
                                       "): control " + std::to_string(control));
                    }
                }
                before = control;
            }
        }
    }

    // What the user does whenever the program waits.
    void OnIdle() {
        Inspect();
        const int active = host::ActiveWindow();
        if (active == 0 || active == core::kMainWindow) {
            if (!platform::IsWindowOpen(core::kMainWindow)) return;
            if (!started) {
                started = true;
                RunEveryMenuEvent();
                host::RequestClose(core::kMainWindow);
            } else if (++mainTurns > 50) {
                // A handler that waits on the main window alone: end the run.
                host::RequestClose(core::kMainWindow);
            }
            return;
        }
        mainTurns = 0;
        // The database cleaner's progress window ends with its work.
        if (active == broadcast::kDatabaseCleanerWindow) return;
        const std::intptr_t handle = platform::WindowHandle(active);
        Visit& visit = visits[active];
        if (visit.handle != handle) visit = Visit{handle};
        const auto probes = Probes().find(active);
        if (probes != Probes().end() && visit.probed < probes->second.size()) {
            probes->second[visit.probed++]();
            return;
        }
        // Escape first, then the close box; a window that stays is reported.
        if (visit.closing++ == 0) {
            host::PressKey(platform::kKeyEscape);
        } else if (visit.closing < 20) {
            host::RequestClose(active);
        } else if (visit.closing == 20) {
            ADD_FAILURE() << "window " << active << " does not close";
        }
    }

    // The menu items and shortcuts, but those that end the program or
    // change the language or the speech output the windows are read in.
    void RunEveryMenuEvent() {
        const std::set<int> left = {shell::ExitItem,
                                    shell::RestoreBackupAndExitItem,
                                    shell::kQuitShortcut,
                                    shell::kDiagnosticsShortcut,
                                    shell::kTestLanguageShortcut,
                                    shell::LanguageSpanishItem,
                                    shell::LanguagePolishItem,
                                    shell::LanguageGermanItem,
                                    shell::LanguageBrazilianItem,
                                    shell::LanguageFrenchItem,
                                    shell::TestLanguageItem,
                                    shell::SpeechAutoDetectItem,
                                    shell::SpeechNVDAItem,
                                    shell::SpeechNVDABrailleItem,
                                    shell::SpeechJAWSItem};
        for (int event : shell::MenuEventNumbers()) {
            if (left.count(event)) continue;
            SCOPED_TRACE(event);
            bool quit = false;
            try {
                shell::RunMenuEvent(event, quit);
            } catch (const shelltest::EndedProgram&) {
            }
        }
    }

    struct Visit {
        std::intptr_t handle = 0;
        std::size_t probed = 0;
        int closing = 0;
    };
    std::map<int, Visit> visits;
    std::set<int> visited;
    // Whether the run has seen the database cleaner's window, for its worker.
    std::mutex cleanerLock;
    std::condition_variable cleanerChanged;
    bool cleanerSeen = false;
    std::set<std::string> unnamed;
    bool started = false;
    int mainTurns = 0;
};

TEST_F(AccessibleNames, EveryFocusableControlOfEveryWindowHasAName) {
    core::LoadSettings();
    core::Identity().VDJDocsPath = Docs();
    shell::seams::SetVDJexePaths(vdj.exe, vdj.exe32);
    host::SetIdleHandler([this] { OnIdle(); });
    try {
        shell::MainWindowAndEvent();
    } catch (const shelltest::EndedProgram&) {
    }
    host::SetIdleHandler(nullptr);

    for (const std::string& control : unnamed) std::cout << "no name: " << control << "\n";
    EXPECT_TRUE(unnamed.empty()) << unnamed.size() << " controls without a name";

    // The run reached every window of the program.
    const int windows[] = {core::kMainWindow,
                           shell::kAboutWindow,
                           vdjsettings::kOptionsWindow,
                           vdjsettings::kValueWindow,
                           audioconfig::kAudioConfigWindow,
                           audioconfig::kDeviceChooserWindow,
                           audioconfig::kConfigChooserWindow,
                           vdjlink::kMidiPortWindow,
                           vdjlink::kSpeechEditorWindow,
                           vdjlink::kCommandDialogWindow,
                           content::kControllerChooserWindow,
                           content::kControllerEditorWindow,
                           content::kPadManagerWindow,
                           content::kQuickSelectWindow,
                           content::kPadEditorWindow,
                           content::kPadSlotWindow,
                           content::kPadDialogWindow,
                           sampler::kSamplerEditorWindow,
                           sampler::kBankManagerWindow,
                           sampler::kSampleHeaderWindow,
                           broadcast::kBroadcastWindow,
                           broadcast::kBroadcastValueWindow,
                           broadcast::kBrowserInfoWindow,
                           broadcast::kBrowserInfoChooserWindow,
                           broadcast::kDatabaseCleanerWindow};
    for (int window : windows) EXPECT_TRUE(visited.count(window)) << "window " << window << " never opened";
    EXPECT_GT(host::PathProbeCount(), 0u) << "the cleaner's worker looked at no song: nothing held its window open";
}

}  // namespace

#endif
