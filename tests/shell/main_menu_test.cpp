#include "shell_fixture.h"

#ifndef _WIN32

#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <tuple>

#include "core/settings_file.h"
#include "embedded/Data.h"
#include "localization/test_language.h"
#include "platform/host/process_start_host.h"
#include "platform/host/shell_open_host.h"
#include "platform/local_time.h"
#include "shell/about_window.h"
#include "shell/information.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/menu_events.h"
#include "shell/startup.h"
#include "support/vdj_script.h"
#include "vdjsettings/list_options.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"

namespace {

using platform::host::MenuEntry;
using shelltest::EndedProgram;

class MainMenu : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        platform::host::ResetShellOpen();
        platform::host::ResetProcessStarts();
        shell::SetProgramLinksForTests(std::nullopt);
        shell::seams::CheckCustomKeyMapFile.Fill([this] { Note(u"CheckCustomKeyMapFile"); });
        shell::seams::GetInfoTagDataFromCustomKeymap.Fill([] { return std::u16string(u"My Keys"); });
    }
    void TearDown() override {
        shell::SetProgramLinksForTests(std::nullopt);
        ShellTest::TearDown();
    }

    void Prepare() {
        platform::host::ScriptSpeechWorld([&](platform::host::SpeechWorld& w) {
            w.voices = {{u"Anna", u"409"}, {u"Bert", u"407"}};
        });
        shell::SetupProgram();
        core::LoadSettings();
        shell::seams::SetVDJexePaths(vdj.exe, vdj.exe32);
        core::Identity().VDJDocsPath = Docs();  // as start-up leaves it
        folders->Write(Docs() + u"\\settings.xml", "<settings>\r\n</settings>\r\n");
    }

    // Builds the main window and runs `look` inside its loop; windows that
    // the handlers open on top are closed with Escape (Return for core's).
    void Run(std::function<void()> look) {
        OnMainWindowIdle = std::move(look);
        platform::host::SetIdleHandler([this] {
            const int active = platform::host::ActiveWindow();
            if (active != 0 && active != core::kMainWindow) {
                ++windowsOnTop;
                platform::host::PressKey(platform::kKeyEscape);
            } else if (platform::IsWindowOpen(core::kMainWindow) && !looked) {
                looked = true;
                OnMainWindowIdle();
                platform::host::RequestClose(core::kMainWindow);
            } else if (platform::IsWindowOpen(core::kMainWindow)) {
                platform::host::RequestClose(core::kMainWindow);
            }
        });
        shell::MainWindowAndEvent();
    }

    static std::vector<std::u16string> MenuTexts() {
        std::vector<std::u16string> texts;
        for (const MenuEntry& e : platform::host::MenuEntries(core::kMainMenu)) texts.push_back(e.text);
        return texts;
    }
    static std::vector<int> MenuEvents() {
        std::vector<int> events;
        for (const MenuEntry& e : platform::host::MenuEntries(core::kMainMenu)) {
            if (e.kind == MenuEntry::Kind::Item) events.push_back(e.event);
        }
        return events;
    }
    static bool NotInThisBuildShown() {
        for (const auto& box : Boxes()) {
            if (box.text == localization::LangNotInThisBuild()) return true;
        }
        return false;
    }
    std::u16string Settings() const { return core::FromUtf8(folders->Read(Docs() + u"\\settings.xml")); }

    int windowsOnTop = 0;
    bool looked = false;
};

// Everything a handler can be seen to do.
struct Witness {
    std::size_t dialogs, spoken, journal, started, opened;
    std::u16string clipboard;
    std::vector<std::u16string> menu;
    core::Settings settings;
    bool dontSave;
    int windows;
    friend bool operator==(const Witness&, const Witness&) = default;
};

TEST_F(MainMenu, EveryEventRunsItsHandlerOrSaysItIsNotInThisBuild) {
    Prepare();
    shell::Program().AdminMode = 1;  // the MIDI log switch
    core::WithSettings([](core::Settings& s) {
        s.LanguageID = u"fr";
        s.TM = platform::LocalSecondsNow() + 86400;  // the translators' test mode
        s.MidiInPort = std::u16string(vdjlink::kLoopBe1Port);
    });
    folders->Write(folders->ProgramFilesX86() + u"\\Nerds\\LoopBe1\\loopBeMon.exe", "MZ");
    platform::CreateFolder(Docs() + u"\\Sampler");  // the sample bank editor's folder
    platform::CreateFolder(Docs() + u"\\Pads");  // the pad page items' folder
    std::set<int> notInThisBuild;
    Run([&] {
        for (int event : shell::MenuEventNumbers()) {
            SCOPED_TRACE(event);
            if (event == shell::kEnterShortcut) platform::SetFocusedControl(core::kStartVDJButton);
            const auto observe = [&] {
                return Witness{platform::host::ShownDialogs().size(), Spoken().size(), Journal().size(),
                               platform::host::StartedProcesses().size(), platform::host::ShellOpened().size(),
                               platform::host::ClipboardText(), MenuTexts(), core::SettingsSnapshot(),
                               shell::Program().DontSaveSettingsAtExit, windowsOnTop};
            };
            const Witness before = observe();
            platform::host::ClearShownDialogs();
            bool quit = false;
            bool ended = false;
            try {
                EXPECT_TRUE(shell::RunMenuEvent(event, quit));
            } catch (const EndedProgram&) {
                ended = true;
            }
            Witness after = observe();
            after.dialogs += before.dialogs;
            if (NotInThisBuildShown()) {
                notInThisBuild.insert(event);
                EXPECT_EQ(Boxes().size(), 1u) << "the box alone";
            }
            EXPECT_TRUE(quit || ended || !(after == before)) << "nothing happened";
            if (quit) {
                EXPECT_TRUE(event == shell::ExitItem || event == shell::RestoreBackupAndExitItem ||
                            event == shell::kQuitShortcut);
            }
        }
        bool quit = false;
        EXPECT_FALSE(shell::RunMenuEvent(999, quit));
    });
    // What this test world leaves to parts of the program it does not have.
    for (int event : notInThisBuild) std::cout << "not in this build: menu " << event << "\n";
    EXPECT_TRUE(notInThisBuild.count(shell::VDJAudioConfigItem));
    EXPECT_FALSE(notInThisBuild.count(shell::DownloadVDJItem));
}

TEST_F(MainMenu, ConditionsAreTestedWhenTheMenuIsBuilt) {
    struct Case {
        const char* name;
        bool pads;
        int midiInputs;
        const char16_t* language;
        const char* testLang;  // nullptr: no file
        bool testMode;
        bool nvda = false;
    };
    const Case cases[] = {
        {"plain", false, 1, u"en", nullptr, false},
        {"pads folder", true, 1, u"en", nullptr, false},
        {"two MIDI inputs", false, 2, u"en", nullptr, false},
        {"Spanish", false, 1, u"es", nullptr, false},
        {"test.lang of 0 bytes", false, 1, u"en", "", true},
        {"test.lang, test mode past", false, 1, u"en", "x", false},
        {"test.lang, test mode on", false, 1, u"en", "x", true},
        {"NVDA only", false, 1, u"en", nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        looked = false;
        if (c.nvda) {
            platform::host::SetScriptedWindows(
                {{.handle = 0x5000, .title = u"NVDA", .processId = 4242}, shelltest::kLoopMidiWindow});
            folders->Write(folders->Program() + u"\\nvdaControllerClient.dll", "library");
        }
        Prepare();
        if (c.pads) platform::CreateFolder(Docs() + u"\\Pads");
        platform::host::ScriptMidiWorld([&](platform::host::MidiWorld& w) {
            w.inputs.resize(static_cast<std::size_t>(c.midiInputs), std::u16string(vdjlink::kLoopMidiPort));
        });
        if (c.testLang) folders->Write(localization::TestLanguagePath(), c.testLang);
        core::WithSettings([&](core::Settings& s) {
            s.LanguageID = c.language;
            s.TM = c.testMode ? platform::LocalSecondsNow() + 86400 : 0;
        });
        Run([&] {
            const std::vector<int> events = MenuEvents();
            const auto has = [&](int e) { return std::count(events.begin(), events.end(), e); };
            EXPECT_EQ(has(shell::PadManagerItem) + has(shell::EditCustomPadPageItem) +
                          has(shell::QuickSelectPadPagesItem),
                      c.pads ? 3 : 0);
            EXPECT_EQ(has(shell::ChangeMidiPortItem), c.midiInputs > 1 ? 1 : 0);
            EXPECT_EQ(has(shell::SupportPageSpanishItem), std::u16string(c.language) == u"es" ? 1 : 0);
            EXPECT_EQ(has(shell::TestLanguageItem), c.testLang && *c.testLang && c.testMode ? 1 : 0);
            EXPECT_EQ(has(shell::ViewCustomKeymapHelpItem), 2) << "in the user maps and in Help";
            EXPECT_EQ(has(shell::SpeechNVDAItem) + has(shell::SpeechNVDABrailleItem), c.nvda ? 2 : 0);
            EXPECT_EQ(has(shell::SpeechJAWSItem), 0);

            // The speech-handler sub-menu is closed before the language one:
            // both hang under Settings at the same depth.
            int speechDepth = -1, languageDepth = -1, padDepth = -1, customDepth = -1;
            for (const MenuEntry& e : platform::host::MenuEntries(core::kMainMenu)) {
                if (e.kind != MenuEntry::Kind::SubMenu) continue;
                if (e.text == localization::LangMenuSpeechHandler()) speechDepth = e.depth;
                if (e.text == localization::LangMenuLanguageOptions()) languageDepth = e.depth;
                if (e.text == localization::LangMenuPadPages()) padDepth = e.depth;
                if (e.text == localization::LangMenuCustomKeys()) customDepth = e.depth;
            }
            EXPECT_EQ(speechDepth, 1);
            EXPECT_EQ(languageDepth, 1);
            EXPECT_EQ(customDepth, 1) << "a left-out pad sub-menu opens and closes nothing";
            EXPECT_EQ(padDepth, c.pads ? 1 : -1);
        });
    }
}

TEST_F(MainMenu, ShortcutsFollowTheTableAndTheirConditionsAtTheKeyPress) {
    Prepare();
    Run([&] {
        const auto shortcuts = platform::host::ShortcutsOf(core::kMainWindow);
        ASSERT_EQ(shortcuts.size(), 18u);
        const std::vector<int> order = {81, 76, 73, 67, 48, 79, 77, 68, 70, shell::kDiagnosticsShortcut,
                                        113, 13, 83, 86, 57, 49, 50, 72};
        for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(shortcuts[i].event, order[i]) << i;
        // No shortcut shares a number with a menu item.
        for (const auto& s : shortcuts) EXPECT_TRUE(s.event < 117 || s.event > 181) << s.event;

        // While VirtualDJ runs, the keys that need it closed do nothing.
        vdj.runningWindow = 0x500;
        core::WithSettings([](core::Settings& s) { s.TM = platform::LocalSecondsNow() + 86400; });
        shell::Program().AdminMode = 1;
        platform::SetFocusedControl(core::kStartVDJButton);
        for (int event : {76, 67, 48, 68, 70, shell::kDiagnosticsShortcut, 13, 49, 50}) {
            SCOPED_TRACE(event);
            platform::host::ClearShownDialogs();
            const auto journal = Journal().size();
            bool quit = false;
            EXPECT_NO_THROW(shell::RunMenuEvent(event, quit));
            EXPECT_TRUE(platform::host::ShownDialogs().empty());
            EXPECT_EQ(Journal().size(), journal);
        }
        vdj.runningWindow = 0;
        // Without the test mode, the language import asks nothing; without
        // admin mode and test mode, the export does nothing either.
        core::WithSettings([](core::Settings& s) { s.TM = 0; });
        shell::Program().AdminMode = 0;
        platform::host::ClearShownDialogs();
        bool quit = false;
        shell::RunMenuEvent(76, quit);
        shell::RunMenuEvent(67, quit);
        shell::RunMenuEvent(113, quit);
        EXPECT_TRUE(platform::host::ShownDialogs().empty());
        EXPECT_FALSE(core::WithSettings([](core::Settings& s) { return s.MidiLog; }));
    });
}

TEST_F(MainMenu, SpokenSwitchesToggleAndSayWhatTheyDid) {
    Prepare();
    Run([&] {
        bool quit = false;
        core::SetLessVerbosity(0);
        for (int event : {86, 86, 79, 79, 83}) shell::RunMenuEvent(event, quit);
        shell::Program().AdminMode = 1;
        shell::RunMenuEvent(113, quit);
        const auto spoken = Spoken();
        for (std::u16string_view text :
             {localization::LangMoreVerbosity(), localization::LangLessVerbosity(), std::u16string(u"OCR is now Disabled."),
              std::u16string(u"OCR is Now Enabled."), localization::LangExampleSpeech(),
              std::u16string(u"Midi Log Output Enabled.")}) {
            EXPECT_NE(std::find(spoken.begin(), spoken.end(), text), spoken.end()) << core::ToUtf8(text);
        }
        EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.MidiLog; }), 1);
        // A stored number that does not log counts as off: the switch turns
        // the log on.
        core::WithSettings([](core::Settings& s) { s.MidiLog = 2; });
        shell::RunMenuEvent(113, quit);
        EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.MidiLog; }), 1);
        EXPECT_EQ(Spoken().back(), u"Midi Log Output Enabled.");
    });
}

TEST_F(MainMenu, RestoringTheBackupReplacesSettingsOnlyFromABackupOfTwoBytesOrMore) {
    for (const std::string& backup : {std::string(), std::string("x"), std::string("<b>")}) {
        SCOPED_TRACE(backup.size());
        TearDown();
        SetUp();
        looked = false;
        Prepare();
        folders->Write(Docs() + u"\\settings.bak", backup);
        folders->Write(Docs() + u"\\Mappers\\Corvalen.xml", "m");
        bool quit = false;
        Run([&] {
            platform::host::QueueAnswer(platform::kAnswerYes);
            shell::RunMenuEvent(shell::RestoreBackupAndExitItem, quit);
        });
        EXPECT_TRUE(quit);
        EXPECT_TRUE(shell::Program().DontSaveSettingsAtExit);
        EXPECT_EQ(platform::FileSize(Docs() + u"\\Mappers\\Corvalen.xml"), -1);
        if (backup.size() > 1) {
            EXPECT_EQ(folders->Read(Docs() + u"\\settings.xml"), backup);
            EXPECT_EQ(platform::FileSize(Docs() + u"\\settings.bak"), -1);
        } else {
            EXPECT_EQ(folders->Read(Docs() + u"\\settings.xml"), "<settings>\r\n</settings>\r\n");
        }
    }
}

TEST_F(MainMenu, TheStartUpScriptIsStoredEscapedShownPlainAndKeptOnCancel) {
    Prepare();
    Run([&] {
        bool quit = false;
        const std::u16string script = u"set \"a\" 'b' & <c> ";
        platform::host::QueueAnswer(script);
        shell::RunMenuEvent(shell::OnInitScriptItem, quit);
        const auto stored = [] { return core::WithSettings([](core::Settings& s) { return s.OnInitScript; }); };
        EXPECT_EQ(stored(), u"set &quot;a&quot; &apos;b&apos; &amp; &lt;c&gt; ");
        EXPECT_TRUE(Journaled(u"CheckCustomKeyMapFile"));

        platform::host::ClearShownDialogs();
        platform::host::QueueAnswer(platform::kAnswerCancel);
        shell::RunMenuEvent(shell::OnInitScriptItem, quit);
        ASSERT_EQ(platform::host::ShownDialogs().size(), 1u);
        EXPECT_EQ(platform::host::ShownDialogs()[0].defaultText, script);
        EXPECT_EQ(stored(), u"set &quot;a&quot; &apos;b&apos; &amp; &lt;c&gt; ") << "Cancel keeps it";

        // A script stored with only "&quot;" reads back the same.
        core::WithSettings([](core::Settings& s) { s.OnInitScript = u"say &quot;hi&quot;"; });
        platform::host::ClearShownDialogs();
        platform::host::QueueAnswer(u"");
        shell::RunMenuEvent(shell::OnInitScriptItem, quit);
        EXPECT_EQ(platform::host::ShownDialogs()[0].defaultText, u"say \"hi\"");
        EXPECT_EQ(stored(), u"") << "OK on an empty answer empties it";
    });
}

TEST_F(MainMenu, OptionShortcutsEditSettingsThroughTheEscapingOperations) {
    Prepare();
    shell::seams::AddItemToVDJSettingsList.Fill(&vdjsettings::AddItemToVDJSettingsList);
    shell::seams::GetValueFromTags.Fill(&vdjsettings::GetValueFromTags);
    shell::seams::SetValueInTags.Fill(&vdjsettings::SetValueInTags);
    shell::seams::EditVDJSettings.Fill(&vdjsettings::EditVDJSettings);
    std::string xml = "<settings>\r\n<dontShowAgain>7</dontShowAgain>\r\n<skin>Old</skin>\r\n<empty></empty>\r\n";
    xml += "<padding>" + std::string(1200, 'p') + "</padding>\r\n</settings>\r\n";
    folders->Write(Docs() + u"\\settings.xml", xml);
    vdj.settingsXml = core::FromUtf8(xml);
    Run([&] {
        bool quit = false;
        // An empty answer and a code already listed leave the file as it was.
        shell::RunMenuEvent(68, quit);
        platform::host::QueueAnswer(u"7");
        shell::RunMenuEvent(68, quit);
        EXPECT_EQ(folders->Read(Docs() + u"\\settings.xml"), xml);
        platform::host::QueueAnswer(u"12");
        shell::RunMenuEvent(68, quit);
        EXPECT_TRUE(core::Contains(Settings(), u">7, 12</dontShowAgain>"));

        // An unknown option: the error, nothing written.
        const std::string before = folders->Read(Docs() + u"\\settings.xml");
        platform::host::ClearShownDialogs();
        platform::host::QueueAnswer(u"nosuch");
        shell::RunMenuEvent(70, quit);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, localization::LangNoVDJSettingFound());
        EXPECT_EQ(folders->Read(Docs() + u"\\settings.xml"), before);

        // An empty option shows "Not Set"; an empty answer ends there.
        platform::host::ClearShownDialogs();
        platform::host::QueueAnswer(u"empty");
        shell::RunMenuEvent(70, quit);
        ASSERT_EQ(platform::host::ShownDialogs().size(), 2u);
        EXPECT_EQ(platform::host::ShownDialogs()[1].defaultText, u"Not Set");
        EXPECT_TRUE(core::Contains(platform::host::ShownDialogs()[1].text, u"empty"));
        EXPECT_EQ(folders->Read(Docs() + u"\\settings.xml"), before);
        // What the user types is escaped.
        platform::host::QueueAnswer(u"skin");
        platform::host::QueueAnswer(u"a<b & c");
        shell::RunMenuEvent(70, quit);
        EXPECT_TRUE(core::Contains(Settings(), u">a&lt;b &amp; c</skin>")) << core::ToUtf8(Settings());
    });
}

// The two option shortcuts change settings.xml as it stands when they write,
// under its lock: a change that another thread makes meanwhile (here while
// the shortcut's own change is being made) stays. An answer that leaves the
// option as it was, the "Not Set" of an empty one included, writes nothing.
TEST_F(MainMenu, OptionShortcutsChangeTheFileAsItStandsUnderItsLock) {
    Prepare();
    shell::seams::ReadVDJSettings.Fill(&vdjsettings::ReadVDJSettings);
    shell::seams::GetValueFromTags.Fill(&vdjsettings::GetValueFromTags);
    shell::seams::EditVDJSettings.Fill(&vdjsettings::EditVDJSettings);
    // LF line ends: any write of the file turns them into CR LF.
    std::string xml = "<settings>\n<dontShowAgain>7</dontShowAgain>\n<skin>Old</skin>\n<empty></empty>\n"
                      "<other>before</other>\n";
    xml += "<padding>" + std::string(1200, 'p') + "</padding>\n</settings>\n";
    const auto value = [this](std::u16string_view name) {
        return vdjsettings::GetValueFromTags(vdjsettings::StoreFromFileBytes(folders->Read(Docs() + u"\\settings.xml")),
                                             name);
    };
    // Another thread's change, started while the shortcut makes its own. It
    // finds settings.xml locked and waits for the lock, or finds it free and
    // has changed the file before the shortcut goes on.
    std::recursive_mutex* const file = vdjsettings::LockVDJSettingsFile().mutex();
    std::thread other;
    const auto changeMeanwhile = [&other, file] {
        std::promise<bool> tried;
        std::future<bool> foundFree = tried.get_future();
        std::promise<void> done;
        std::future<void> finished = done.get_future();
        other = std::thread([file, tried = std::move(tried), done = std::move(done)]() mutable {
            std::unique_lock<std::recursive_mutex> lock(*file, std::try_to_lock);
            const bool free = lock.owns_lock();
            tried.set_value(free);
            if (!free) lock.lock();
            const vdjsettings::VDJSettingsStore fresh = vdjsettings::ReadVDJSettings();
            vdjsettings::WriteVDJSettings(vdjsettings::SetValueInTags(fresh, u"other", u"after"));
            done.set_value();
        });
        if (foundFree.get()) finished.wait();
    };
    shell::seams::AddItemToVDJSettingsList.Fill(
        [&](std::u16string_view store, std::u16string_view option, std::u16string_view item) {
            std::u16string changed = vdjsettings::AddItemToVDJSettingsList(store, option, item);
            changeMeanwhile();
            return changed;
        });
    shell::seams::SetValueInTags.Fill([&](std::u16string_view store, std::u16string_view name, std::u16string_view v) {
        std::u16string changed = vdjsettings::SetValueInTags(store, name, v);
        changeMeanwhile();
        return changed;
    });
    Run([&] {
        bool quit = false;
        const struct {
            const char* what;
            int event;
            std::vector<std::u16string> answers;
            std::u16string option, result;
        } cases[] = {
            {"a code added", 68, {u"12"}, u"dontShowAgain", u"7, 12"},
            {"an option changed", 70, {u"skin", u"New"}, u"skin", u"New"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            folders->Write(Docs() + u"\\settings.xml", xml);
            for (const std::u16string& answer : c.answers) platform::host::QueueAnswer(answer);
            shell::RunMenuEvent(c.event, quit);
            if (other.joinable()) other.join();
            EXPECT_EQ(value(c.option), c.result);
            EXPECT_EQ(value(u"other"), u"after");
        }

        // OK on what the box offers: the option's value, or "Not Set".
        shell::seams::SetValueInTags.Fill(&vdjsettings::SetValueInTags);
        for (const auto& [option, offered] : {std::pair{u"skin", u"Old"}, std::pair{u"empty", u"Not Set"}}) {
            SCOPED_TRACE(core::ToUtf8(option));
            folders->Write(Docs() + u"\\settings.xml", xml);
            platform::host::ClearShownDialogs();
            platform::host::QueueAnswer(option);
            platform::host::QueueAnswer(offered);
            shell::RunMenuEvent(70, quit);
            ASSERT_EQ(platform::host::ShownDialogs().size(), 2u);
            EXPECT_EQ(platform::host::ShownDialogs()[1].defaultText, offered);
            EXPECT_EQ(folders->Read(Docs() + u"\\settings.xml"), xml);
        }
    });
}

TEST_F(MainMenu, HandlersThatRewriteVirtualDJsFilesFollowTheEditorsAnswer) {
    Prepare();
    shell::seams::OpenBrowserInfoEditor.Fill([this](std::u16string_view tags) {
        Note(u"editor " + std::u16string(tags));
        return Journal().size() > 1 ? std::u16string(u"<TY>") : std::u16string(u"<TY");
    });
    int audioOpens = 0;
    shell::seams::OpenVDJAudioConfig.Fill([&] {
        ++audioOpens;
        return std::u16string(u"REOPEN");
    });
    Run([&] {
        bool quit = false;
        shell::RunMenuEvent(shell::BrowserTrackAnnounceItem, quit);  // "<TY": 3 characters
        EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.BrowserTags; }), u"<TY><TI><AR><BP><LE><YR>");
        EXPECT_FALSE(Journaled(u"CheckCustomKeyMapFile"));
        shell::RunMenuEvent(shell::BrowserTrackAnnounceItem, quit);  // "<TY>": stored and deployed
        EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.BrowserTags; }), u"<TY>");
        EXPECT_TRUE(Journaled(u"CheckCustomKeyMapFile"));
        EXPECT_TRUE(VDJFilesWritten());

        shell::RunMenuEvent(shell::VDJAudioConfigItem, quit);
        EXPECT_EQ(audioOpens, 2) << "opened once more, never a third time";
    });
}

TEST_F(MainMenu, AVirtualDJDownloadThatFailsIsSaid) {
    Prepare();
    std::vector<std::u16string> asked;
    std::int32_t result = 0;
    shell::seams::DownloadVDJ.Fill([&](std::u16string_view version) {
        asked.emplace_back(version);
        return result;
    });
    const struct {
        int event;
        std::int32_t result;
        bool told;
    } cases[] = {{shell::DownloadVDJItem, 0, true}, {shell::DownloadVDJ81Item, 0, true}, {shell::DownloadVDJItem, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        platform::host::ClearShownDialogs();
        result = c.result;
        bool quit = false;
        EXPECT_TRUE(shell::RunMenuEvent(c.event, quit));
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_EQ(boxes[0].title, localization::LangError());
            EXPECT_EQ(boxes[0].text, localization::LangErrorDownloadingVDJ());
        }
    }
    EXPECT_EQ(asked, (std::vector<std::u16string>{u"latest", u"81", u"latest"}));
}

TEST_F(MainMenu, TheCustomKeymapHelpOpensOnlyWithAPageToShow) {
    const char* const pages[] = {nullptr, "", "abc", "<html>"};
    for (const char* page : pages) {
        SCOPED_TRACE(page ? page : "missing");
        TearDown();
        SetUp();
        looked = false;
        Prepare();
        if (page) folders->Write(Docs() + u"\\CustomMappers\\ckmhelp.html", page);
        Run([&] {
            bool quit = false;
            shell::RunMenuEvent(shell::ViewCustomKeymapHelpItem, quit);
        });
        const bool shows = page && std::string(page).size() > 3;
        EXPECT_EQ(platform::host::ShellOpened(), shows ? std::vector<std::u16string>{shell::HelpFilePath()}
                                                       : std::vector<std::u16string>{});
        // No page, or one of 0 bytes: the box; 1 to 3 bytes: copied, not opened.
        EXPECT_EQ(Boxes().size(), !page || !*page ? 1u : 0u);
    }
}

TEST_F(MainMenu, HelpPagesGoThroughOneTemporaryFileAndWebPagesNeedTheirAddress) {
    Prepare();
    shell::ProgramLinks links;
    links.supportForum = u"https://forum.example/vdj";
    links.fileRepository = u"javascript:alert(1)";  // never handed on
    shell::SetProgramLinksForTests(links);
    Run([&] {
        shell::VDJHelpHTML(u"KeyboardCommands");
        const std::string keys = folders->Read(shell::HelpFilePath());
        shell::VDJHelpHTML(u"FirstUse");
        const std::string first = folders->Read(shell::HelpFilePath());
        EXPECT_NE(keys.find("Virtual DJ AccessKeys Keyboard Shortcuts for Windows."), std::string::npos);
        EXPECT_NE(first.find("Things you need to know before you use Virtual DJ."), std::string::npos);
        EXPECT_EQ(first.find("AccessKeys Keyboard Shortcuts"), std::string::npos) << "overwritten";
        shell::VDJHelpHTML(u"firstuse");  // topics are compared exactly
        shell::VDJHelpHTML(u"SupportPage");
        EXPECT_EQ(platform::host::ShellOpened(),
                  (std::vector<std::u16string>{shell::HelpFilePath(), shell::HelpFilePath(), u"https://forum.example/vdj"}));
        EXPECT_TRUE(Boxes().empty());
        for (std::u16string_view topic : {u"OneDriveRepository", u"SupportPageSpanish"}) {
            platform::host::ClearShownDialogs();
            shell::VDJHelpHTML(topic);
            EXPECT_TRUE(NotInThisBuildShown());
        }
        EXPECT_EQ(platform::host::ShellOpened().size(), 3u);
    });
}

TEST_F(MainMenu, TheAboutWindowOpensAndCopiesItsLinks) {
    Prepare();
    shell::ProgramLinks links;
    links.copyrightNotice = u"Copyright \u00a9 Corvalen";
    links.contacts[2] = {u"Mastodon:", u"@dj@example.social", u"https://example.social/@dj", u"@dj@example.social"};
    links.contacts[7] = {u"Telegram:", u"https://t.example/vdj", u"https://t.example/+join", u"https://t.example/+join"};
    links.contacts[1] = {u"Email:", u"dj@example.org", u"mailto:dj@example.org", u"dj@example.org"};
    shell::SetProgramLinksForTests(links);
    Run([&] {
        platform::host::SetIdleHandler(nullptr);
        std::vector<std::function<void()>> steps = {
            [] {
                // Both fonts are the program's face.
                for (int control : {shell::kAboutTitle, shell::kAboutClose}) {
                    const auto font = platform::host::GetFont(platform::host::ControlInfo(control)->font);
                    ASSERT_TRUE(font.has_value());
                    EXPECT_EQ(font->face, shell::kProgramFontFace);
                }
                platform::host::Click(shell::AboutContactCopy(2));
            },
            [] {
                platform::SetFocusedControl(shell::AboutContactField(7));
                platform::host::PressKey(platform::kKeyReturn);  // a field does nothing
            },
            [] {
                platform::SetFocusedControl(shell::AboutContactCopy(7));
                platform::host::PressKey(platform::kKeySpace);
            },
            [] { platform::host::Click(shell::AboutContactOpen(1)); },
            [] { platform::host::PressKey(platform::kKeyEscape); },
        };
        std::size_t next = 0;
        std::vector<std::u16string> clipboards;
        platform::host::SetIdleHandler([&] {
            if (!platform::IsWindowOpen(shell::kAboutWindow) || next >= steps.size()) return;
            if (next > 0) clipboards.push_back(platform::host::ClipboardText());
            steps[next++]();
        });
        shell::OpenAboutWindow(platform::WindowHandle(core::kMainWindow));
        EXPECT_FALSE(platform::IsWindowOpen(shell::kAboutWindow));
        ASSERT_GE(clipboards.size(), 3u);
        EXPECT_EQ(clipboards[0], u"@dj@example.social") << "the handle, not the profile link";
        EXPECT_EQ(clipboards[1], u"@dj@example.social") << "Return on a field does nothing";
        EXPECT_EQ(clipboards[2], u"https://t.example/+join");
        EXPECT_EQ(platform::host::ShellOpened(), std::vector<std::u16string>{u"mailto:dj@example.org"});
        EXPECT_TRUE(WasSpoken(localization::LangCopiedToClipboard()));
        // Lines without an address are left out, the donate button too.
        EXPECT_FALSE(platform::ControlExists(shell::kAboutDonate));
    });
}

TEST_F(MainMenu, TheInformationTextNamesTheLayoutTheSpeechAndTheMidiDevice) {
    Prepare();
    core::WithSettings([](core::Settings& s) { s.MidiInPort = u"loopMIDI Port"; });
    Run([&] {
        for (const auto& [settings, expected] :
             std::vector<std::pair<std::u16string, std::u16string>>{
                 {u"KEYBOARD - AccessKeys KEYBOARD - CustomAccessKeys", localization::LangInformation2()},
                 {u"KEYBOARD - CustomAccessKeys", core::ReplaceAll(localization::LangInformation3(), u"@@", u"My Keys")},
                 {u"", localization::LangInformation4()}}) {
            vdj.settingsXml = settings;
            const std::vector<std::u16string> lines = core::SplitLines(shell::GetInformationText(false));
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[0], localization::LangInformation1());
            EXPECT_EQ(lines[1], expected);
            EXPECT_EQ(lines.back().empty() ? lines[lines.size() - 2] : lines.back(),
                      localization::LangInformation8() + u"loopMIDI Port");
        }
        EXPECT_FALSE(WasSpoken(localization::LangInformation1() + u"\r\n"));
        const std::u16string text = shell::GetInformationText(true);
        EXPECT_TRUE(WasSpoken(text));
    });
}

TEST_F(MainMenu, TheInstallationReportListsFoldersFilesAndCounters) {
    Prepare();
    folders->Write(Docs() + u"\\settings.xml", "");
    platform::CreateFolder(Docs() + u"\\Devices");
    Run([&] {
        const std::u16string report = shell::GetInstallationInformation();
        EXPECT_TRUE(report.starts_with(u"Installation Information.\r\n\r\nPrograme Install folder: "));
        EXPECT_TRUE(core::Contains(report, u"\r\nVDJ Install folder: " + vdj.exe + u"\r\n"));
        EXPECT_FALSE(core::Contains(report, u"32 and 64 bit"));
        EXPECT_TRUE(core::Contains(report, u"\r\nNo 'settings.xml' file foumd.\r\n")) << "0 bytes";
        EXPECT_TRUE(core::Contains(report, u"\r\nDevices folder found: " + Docs() + u"\\Devices\r\n"));
        EXPECT_TRUE(core::Contains(report, u"\r\nMappers Folder Not Found at " + Docs() + u"\\Mappers\r\n"));
        EXPECT_TRUE(core::Contains(report, u"\r\nCurrent Language ID: en\r\n"));
        EXPECT_TRUE(core::Contains(report, u"\r\nBraille Enabled: No\r\n"));
        EXPECT_FALSE(core::Contains(report, u"Total Audio Devices")) << "no output choice";
        EXPECT_TRUE(report.ends_with(u"\r\n\r\n"));
    });
}

TEST_F(MainMenu, ALanguageSwitchRelabelsTheMenuAndGreetsOnce) {
    Prepare();
    Run([&] {
        bool quit = false;
        const auto title = [] { return platform::host::MenuEntries(core::kMainMenu)[0].text; };
        const std::u16string english = title();
        shell::RunMenuEvent(shell::LanguageGermanItem, quit);
        EXPECT_NE(title(), english);
        EXPECT_EQ(title(), localization::LangMenuFile());
        shell::RunMenuEvent(shell::LanguageFrenchItem, quit);
        shell::RunMenuEvent(shell::LanguageEnglishItem, quit);
        EXPECT_EQ(title(), english);
        EXPECT_EQ(Boxes().size(), 1u) << "the greeting once, on the first switch away from English";
        EXPECT_FALSE(core::WithSettings([](core::Settings& s) { return s.SWFirstLanguageText; }));
        // The fixed names keep their labels.
        const auto texts = MenuTexts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), u"Deutsch"), texts.end());
    });
}

TEST_F(MainMenu, ALanguageThatFailsToLoadFallsBackToEnglishAndKeepsItsErrorLog) {
    Prepare();
    Run([&] {
        bool quit = false;
        shell::RunMenuEvent(shell::TestLanguageItem, quit);  // no test.lang
        EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.LanguageID; }), u"en");
        EXPECT_EQ(platform::host::MenuEntries(core::kMainMenu)[0].text, localization::LangMenuFile());
    });
}

// The help texts that a key speaks as its description: shown where help mode
// holds with nothing but tests on the way. A text shown after the key acted
// (CTRL+ALT+SHIFT+F1 switching help mode, CTRL+ALT+SHIFT+F4 resetting the
// modes) confirms what it did and describes nothing.
std::set<std::string> Descriptions(const std::string& script) {
    std::set<std::string> names;
    testsupport::vdjscript::EachStep(
        testsupport::vdjscript::Parse(script),
        [&](const testsupport::vdjscript::Node& node, const testsupport::vdjscript::Way& way) {
            const auto shown = testsupport::vdjscript::Shown(node.command);
            if (node.test || !shown || !shown->starts_with("%%") || shown->size() < 4) return;
            bool help = false;
            bool acted = false;
            for (const testsupport::vdjscript::Step& step : way) {
                if (step.test) help = help || (step.command == "var $helpmode" && step.holds);
                acted = acted || !step.test;
            }
            if (help && !acted) names.insert(shown->substr(2, shown->size() - 4));
        });
    return names;
}

// Every keyboard-help text a key shows, in help mode or out of it, by name.
std::set<std::string> ShownHelp(const std::string& script) {
    std::set<std::string> names;
    testsupport::vdjscript::EachStep(
        testsupport::vdjscript::Parse(script),
        [&](const testsupport::vdjscript::Node& node, const testsupport::vdjscript::Way&) {
            const auto shown = testsupport::vdjscript::Shown(node.command);
            if (!node.test && shown && shown->starts_with("%%") && shown->size() >= 4) {
                names.insert(shown->substr(2, shown->size() - 4));
            }
        });
    return names;
}

// Whether the key's help chooses its text first of all by the group of
// samples that 9 set in sampler mode ($spadbank): the sampler keys, whose
// help names the one sample the key plays now.
bool HelpChoosesBySampleGroup(const std::string& script) {
    for (const testsupport::vdjscript::Node& node : testsupport::vdjscript::Parse(script)) {
        if (node.test && node.command == "var $helpmode") {
            return !node.then.empty() && node.then[0].test && node.then[0].command.starts_with("var $spadbank ");
        }
    }
    return false;
}

// The samples a text names: "sample 9" one, "sample 1, 9, 17 or 25" four.
std::set<int> SampleNumbers(const std::string& text) {
    static const std::regex named(R"(\bsample ((?:\d+, )*\d+(?: or \d+)?)\b)", std::regex::icase);
    static const std::regex number(R"(\d+)");
    std::set<int> numbers;
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
        const std::string list = (*it)[1];
        for (std::sregex_iterator n(list.begin(), list.end(), number); n != end; ++n) numbers.insert(std::stoi(n->str()));
    }
    return numbers;
}

// The keyboard commands page and the keyboard help agree both ways: every key
// of the AccessKeys map that the help describes has one entry, and every entry
// is such a key. The help list also holds texts that only the other keyboard
// maps speak; their keys have no entry. An entry gives the key's first text
// where the key's help speaks it as its description. A key whose help only
// confirms what it did has words of its own there, none of the texts it
// speaks; a sampler key, whose help names the sample of the group that 9 set,
// names the sample of every group, and says that its number pad form does
// the same where it does.
TEST(KeyboardCommandsPage, AgreesWithTheKeyboardHelpBothWays) {
    const std::string page(embedded::DataText("shell/keyboard_commands.html"));
    const std::u16string table = core::FromUtf8(embedded::DataText("lang/en_accesskeys.txt"));
    std::set<std::u16string> mapKeys;
    for (const auto& [key, script] : testsupport::vdjscript::BuiltInMap()) mapKeys.insert(core::FromUtf8(key));
    // A key's name in the help texts: as the page writes it, and as the map does.
    const std::map<std::u16string, std::pair<std::u16string, std::u16string>> names = {
        {u"escape", {u"Escape", u"ESCAPE"}},         {u"plus", {u"Plus", u"="}},
        {u"minus", {u"Minus", u"-"}},                {u"left", {u"Left Arrow", u"LEFT"}},
        {u"right", {u"Right Arrow", u"RIGHT"}},      {u"up", {u"Up Arrow", u"UP"}},
        {u"down", {u"Down Arrow", u"DOWN"}},         {u"return", {u"Enter", u"RETURN"}},
        {u"tab", {u"Tab", u"TAB"}},                  {u"pageup", {u"Page Up", u"PAGE.UP"}},
        {u"pagedown", {u"Page Down", u"PAGE.DOWN"}}, {u"home", {u"Home", u"HOME"}},
        {u"end", {u"End", u"END"}},                  {u"comma", {u"Comma", u","}},
        {u"period", {u"Period", u"."}},              {u"delete", {u"Delete", u"DELETE"}},
        {u"space", {u"Space", u"SPACE"}},            {u"lbracket", {u"Left Bracket", u"["}},
        {u"rbracket", {u"Right Bracket", u"]"}}};
    // The key as the page writes it and as the map names it, when the map
    // holds it.
    const auto keyText = [&](std::u16string name) -> std::optional<std::pair<std::u16string, std::string>> {
        std::u16string written, mapped;
        for (const auto& [letter, word, modifier] : {std::tuple{u'C', u"Ctrl+", u"CTRL+"},
                                                      std::tuple{u'A', u"Alt+", u"ALT+"},
                                                      std::tuple{u'S', u"Shift+", u"SHIFT+"}}) {
            if (!name.empty() && name[0] == letter) {
                written += word;
                mapped += modifier;
                name.erase(0, 1);
            }
        }
        std::optional<std::pair<std::u16string, std::u16string>> key;
        if (const auto it = names.find(name); it != names.end()) {
            key = it->second;
        } else if (name.size() == 1 &&
                   ((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'0' && name[0] <= u'9'))) {
            key = std::pair{core::ToUpper(name), core::ToUpper(name)};
        } else if (name.size() >= 2 && name[0] == u'f' && core::TextToNumber(name.substr(1)) >= 1 &&
                   core::TextToNumber(name.substr(1)) <= 12) {
            key = std::pair{core::ToUpper(name), core::ToUpper(name)};
        }
        if (!key || !mapKeys.count(mapped + key->second)) return std::nullopt;
        return std::pair{written + key->first, core::ToUtf8(mapped + key->second)};
    };
    ASSERT_TRUE(keyText(u"Cpageup").has_value());
    EXPECT_FALSE(keyText(u"CA9").has_value()) << "the map leaves Ctrl+Alt+9 free";
    std::vector<std::string> expected;
    std::set<std::u16string> seen;
    std::map<std::u16string, std::u16string> texts;
    const auto entry = [](const std::u16string& written, std::u16string text) {
        text = core::ReplaceAll(core::ReplaceAll(core::ReplaceAll(text, u"&", u"&amp;"), u"<", u"&lt;"), u">", u"&gt;");
        return core::ToUtf8(u"<b>" + written + u"</b> : " + text + u"</br>");
    };
    // The page's own text of a key, checked once the help is read: the key
    // as written and as mapped, with its script.
    struct OwnWords {
        std::string written;
        std::string mapped;
        std::string script;
    };
    std::vector<OwnWords> confirmingKeys;
    std::vector<OwnWords> sampleKeys;
    for (const std::u16string& line : core::SplitLines(table)) {
        if (!line.starts_with(u"KBH")) continue;
        const std::size_t eq = line.find(u" = \"");
        std::u16string text = line.substr(eq + 4);
        text.resize(text.size() - 1);
        const std::u16string name = line.substr(0, eq);
        texts[name] = text;
        std::u16string key = line.substr(3, eq - 3);
        if (const std::size_t under = key.find(u'_'); under != std::u16string::npos) key.resize(under);
        if (!seen.insert(key).second) continue;  // the first text of each key
        const auto written = keyText(key);
        if (!written) continue;  // a mode name, or a key only another map has
        const std::string script = testsupport::vdjscript::KeyScript(written->second);
        const OwnWords own{core::ToUtf8(written->first), written->second, script};
        if (HelpChoosesBySampleGroup(script)) {
            sampleKeys.push_back(own);
        } else if (!Descriptions(script).count(core::ToUtf8(name))) {
            confirmingKeys.push_back(own);
        } else {
            expected.push_back(entry(written->first, text));
        }
    }
    // Keys whose help text is named after another key still have an entry,
    // with the text their help speaks.
    for (const auto& [written, mapped, textKey] : {std::tuple{u"Shift+F11", u"SHIFT+F11", u"KBHf11_3"},
                                                   std::tuple{u"Ctrl+Alt+S", u"CTRL+ALT+S", u"KBHcas_1"}}) {
        const std::string script = testsupport::vdjscript::KeyScript(core::ToUtf8(mapped));
        ASSERT_FALSE(script.empty()) << core::ToUtf8(mapped);
        EXPECT_NE(script.find("var $helpmode ? show_text \"%%" + core::ToUtf8(textKey) + "%%\""), std::string::npos)
            << script;
        const auto text = texts.find(textKey);
        ASSERT_NE(text, texts.end()) << core::ToUtf8(textKey);
        expected.push_back(entry(written, text->second));
    }
    // The text of a key's one entry on the page, or nothing.
    const auto pageText = [&](const std::string& written) -> std::optional<std::string> {
        const std::string open = "<b>" + written + "</b> : ";
        const std::size_t at = page.find(open);
        if (at == std::string::npos || page.find(open, at + 1) != std::string::npos) return std::nullopt;
        const std::size_t from = at + open.size();
        return page.substr(from, page.find("</br>", from) - from);
    };
    std::set<std::string> confirming;
    for (const OwnWords& key : confirmingKeys) {
        confirming.insert(key.mapped);
        const auto text = pageText(key.written);
        ASSERT_TRUE(text.has_value()) << "one entry for " << key.written;
        for (const std::string& shown : ShownHelp(key.script)) {
            const auto said = texts.find(core::FromUtf8(shown));
            if (said == texts.end()) continue;
            EXPECT_NE(*text, core::ToUtf8(said->second))
                << key.written << ": the page gives the confirmation " << shown << " and not what the key does";
        }
    }
    EXPECT_EQ(confirming, (std::set<std::string>{"CTRL+ALT+SHIFT+F1", "CTRL+ALT+SHIFT+F4"}))
        << "the keys whose help only confirms what they did";
    for (const OwnWords& key : sampleKeys) {
        const auto text = pageText(key.written);
        ASSERT_TRUE(text.has_value()) << "one entry for " << key.written;
        std::set<int> samples;
        for (const std::string& shown : Descriptions(key.script)) {
            const auto said = texts.find(core::FromUtf8(shown));
            ASSERT_NE(said, texts.end()) << shown;
            const std::set<int> named = SampleNumbers(core::ToUtf8(said->second));
            samples.insert(named.begin(), named.end());
        }
        EXPECT_GT(samples.size(), 1u) << key.written;
        EXPECT_EQ(SampleNumbers(*text), samples) << key.written << ": " << *text;
        // "CTRL+ALT+1" and "CTRL+ALT+NUM1" run the same script.
        const std::string padForm = key.mapped.substr(0, key.mapped.size() - 1) + "NUM" + key.mapped.back();
        if (testsupport::vdjscript::KeyScript(padForm) == key.script) {
            EXPECT_NE(text->find("number pad"), std::string::npos) << key.written << ": " << *text;
        }
    }
    EXPECT_EQ(sampleKeys.size(), 8u) << "Ctrl+Alt+1 to 8";
    std::size_t entries = 0;
    for (std::size_t at = page.find("<b>"); at != std::string::npos; at = page.find("<b>", at + 1)) ++entries;
    EXPECT_EQ(entries, expected.size() + confirmingKeys.size() + sampleKeys.size()) << "every entry is a key of the help";
    for (const std::string& entry : expected) EXPECT_NE(page.find(entry), std::string::npos) << entry;
    EXPECT_NE(page.find("Version 240814"), std::string::npos);
    std::size_t sections = 0;
    for (std::size_t at = page.find("<h3>"); at != std::string::npos; at = page.find("<h3>", at + 1)) ++sections;
    EXPECT_EQ(sections, 22u);
}

}  // namespace

#endif
