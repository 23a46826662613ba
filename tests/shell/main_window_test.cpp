/*
 * Tests the main window against a scripted host. Each test sets up the host's speech world and
 * start-up state through Prepare, then runs the real window loop through Run. Checks happen at the
 * first idle turn, before the window is asked to close, or after the loop returns. Tests that walk
 * a table of cases call TearDown and SetUp before each case, so every case starts from a fresh
 * fixture. The whole file builds only when _WIN32 is not defined.
 */
#include "shell_fixture.h"

#ifndef _WIN32

#include "core/sapi_engine.h"
#include "core/settings_file.h"
#include "localization/named_texts.h"
#include "shell/main_window.h"
#include "shell/startup.h"

namespace {

using platform::host::ControlInfo;

// Fixture helpers shared by every test below. Tests that change fixture state, such as vdj.exe32,
// must do so before Prepare, because Prepare hands those paths to the shell.
class MainWindow : public shelltest::ShellTest {
protected:
    // The body's start state and the settings, as start-up leaves them.
    void Prepare(std::vector<platform::host::HostAudioOutput> outputs = {}, std::u16string audioDevice = u"") {
        // Three voices are scripted in this order, so index 0 is Anna and index 1 is Bert in the
        // voice-list tests.
        platform::host::ScriptSpeechWorld([&](platform::host::SpeechWorld& w) {
            w.voices = {{u"Anna", u"409"}, {u"Bert", u"407"}, {u"Carla", u"410"}};
            w.audioOutputs = std::move(outputs);
        });
        shell::SetupProgram();
        core::LoadSettings();
        platform::LoadFont(core::kProgramFont, shell::kProgramFontFace, shell::kProgramFontPoints);
        // Runs after LoadSettings so that a non-empty audioDevice replaces whatever was loaded; an
        // empty argument leaves the loaded value untouched.
        if (!audioDevice.empty()) core::WithSettings([&](core::Settings& s) { s.AudioDevice = audioDevice; });
        shell::seams::SetVDJexePaths(vdj.exe, vdj.exe32);
    }

    // Builds the window and runs its loop: `look` runs at the first idle turn,
    // then the window is asked to close.
    void Run(std::function<void()> look) {
        // The idle hook is stored before the loop starts; actions inside it run while the window
        // is live, and their effects can be checked after Run returns.
        OnMainWindowIdle = std::move(look);
        CloseWhenReady();
        // A normal close must make the loop return 0; the failed-open test expects 1 instead.
        EXPECT_EQ(shell::MainWindowAndEvent(), 0);
    }

    // Looks up a control's layout and records a failure if the control is missing. It then returns
    // an empty layout so the remaining expectations in the case still run.
    static platform::ControlLayout Place(int control) {
        const auto info = ControlInfo(control);
        EXPECT_TRUE(info.has_value()) << control;
        return info ? info->layout : platform::ControlLayout{};
    }
};

// Lets a control's position and size be compared in one expectation, with all four values shown
// when it fails.
struct Rect {
    int x, y, w, h;
    friend bool operator==(const Rect&, const Rect&) = default;
};
Rect RectOf(const platform::ControlLayout& l) { return {l.x, l.y, l.width, l.height}; }

// Layout B appears only when at least one audio output exists. It adds an output row, which makes
// the window 80 taller (380 to 460), moves the rate row down 70 (85 to 155) and moves the buttons
// down 75 (245 to 320).
TEST_F(MainWindow, LayoutsFollowTheOutputChoiceAndTheVirtualDJBuilds) {
    struct Case {
        const char* name;
        bool outputs;
        bool both;
        int height;
        int rateY;
        int buttonY;
    };
    for (const Case c : {Case{"A, one build", false, false, 380, 85, 245}, Case{"A, both builds", false, true, 380, 85, 245},
                         Case{"B, one build", true, false, 460, 155, 320}, Case{"B, both builds", true, true, 460, 155, 320}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A 32-bit executable path makes both builds available, which brings a second start
        // button.
        if (c.both) vdj.exe32 = u"C:\\Program Files (x86)\\VirtualDJ\\VirtualDJ.exe";
        Prepare(c.outputs ? std::vector<platform::host::HostAudioOutput>{{u"Speakers", u"id1"}}
                          : std::vector<platform::host::HostAudioOutput>{});
        Run([&] {
            const auto window = platform::host::WindowInfo(core::kMainWindow);
            ASSERT_TRUE(window.has_value());
            EXPECT_EQ(window->layout.title, u"Corvalen VDJ Vellisto (x64) " + shell::Program().CurrentAppVersion);
            EXPECT_EQ(window->layout.width, 630);
            EXPECT_EQ(window->layout.height, c.height);
            EXPECT_EQ(window->layout.flags, platform::kWindowSystemMenu | platform::kWindowCentred);
            EXPECT_EQ(shell::CurrentLayout(), c.outputs ? shell::MainWindowLayout::B : shell::MainWindowLayout::A);

            EXPECT_EQ(RectOf(Place(core::kInformationText)), (Rect{20, 25, 600, 300}));
            EXPECT_EQ(RectOf(Place(core::kVoiceList)), (Rect{220, 25, 390, 40}));
            EXPECT_EQ(platform::ControlExists(core::kOutputList), c.outputs);
            EXPECT_EQ(platform::ControlExists(core::kOutputLabel), c.outputs);
            EXPECT_EQ(RectOf(Place(core::kRateLabel)), (Rect{20, c.rateY, 200, 40}));
            EXPECT_EQ(RectOf(Place(core::kRateTrackBar)), (Rect{220, c.rateY, 390, 40}));
            // Track bars sit 50 apart. In layout A the rate bar is at y 85, pitch at 135 and
            // volume at 185.
            EXPECT_EQ(RectOf(Place(core::kPitchTrackBar)), (Rect{220, c.rateY + 50, 390, 40}));
            EXPECT_EQ(RectOf(Place(core::kVolumeTrackBar)), (Rect{220, c.rateY + 100, 390, 40}));
            EXPECT_EQ(Place(core::kVolumeTrackBar).maximum, 100);
            EXPECT_EQ(Place(core::kRateTrackBar).maximum, 20);
            // With both builds, the 32-bit button takes x 20 to 320 and the 64-bit button x 350 to
            // 605. With one build, a single button spans 590 from x 20.
            if (c.both) {
                EXPECT_EQ(RectOf(Place(core::kStartVDJ32Button)), (Rect{20, c.buttonY, 300, 40}));
                EXPECT_EQ(Place(core::kStartVDJ32Button).text, localization::LangStartVDJ32());
                EXPECT_EQ(RectOf(Place(core::kStartVDJButton)), (Rect{350, c.buttonY, 255, 40}));
                EXPECT_EQ(Place(core::kStartVDJButton).text, localization::LangStartVDJ64());
            } else {
                EXPECT_FALSE(platform::ControlExists(core::kStartVDJ32Button));
                EXPECT_EQ(RectOf(Place(core::kStartVDJButton)), (Rect{20, c.buttonY, 590, 40}));
                EXPECT_EQ(Place(core::kStartVDJButton).text, localization::LangStartVDJ());
            }
            // Labels, lists and buttons carry the program's font; track bars no text.
            for (int control : {core::kInformationText, core::kVoiceLabel, core::kVoiceList, core::kRateLabel,
                                core::kStartVDJButton}) {
                EXPECT_EQ(ControlInfo(control)->font, core::kProgramFont) << control;
            }
            // The status bar has exactly one field, 300 wide.
            EXPECT_EQ(platform::host::StatusFieldWidths(core::kMainStatusBar), (std::vector<int>{300}));
            const auto shortcuts = platform::host::ShortcutsOf(core::kMainWindow);
            ASSERT_FALSE(shortcuts.empty());
            // The first shortcut registered on the main window is Ctrl+Alt+Q.
            EXPECT_EQ(shortcuts[0].virtualKey, 'Q');
            EXPECT_EQ(shortcuts[0].modifiers, platform::kControl | platform::kAlt);
            EXPECT_EQ(shortcuts[0].event, 81);
            // The shell must publish the window handle as decimal text of the same number the
            // platform reports.
            EXPECT_EQ(shell::MainWindowHandleText(),
                      core::NumberToText(static_cast<std::int64_t>(platform::WindowHandle(core::kMainWindow))));
        });
    }
}

// The saved output is matched by name, not by id. Two outputs named Headset resolve to the later
// one, index 2. A name not in the list selects the default entry, which is appended last at index
// 3, and the setting is rewritten as "-Default-" by the time the loop ends.
TEST_F(MainWindow, TheOutputListRestoresTheSavedOutputByName) {
    const std::vector<platform::host::HostAudioOutput> outputs = {
        {u"Speakers", u"id1"}, {u"Headset", u"id2"}, {u"Headset", u"id3"}};
    struct Case {
        const char* name;
        std::u16string audioDevice;
        int selected;
        std::u16string afterwards;
    };
    for (const Case& c : {Case{"two outputs of that name: the later", u"Headset", 2, u"Headset"},
                          Case{"never chosen", u"--Nothing--", 3, u"-Default-"},
                          Case{"no longer there", u"USB Box", 3, u"-Default-"}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Prepare(outputs, c.audioDevice);
        Run([&] {
            EXPECT_EQ(platform::host::ControlInfo(core::kOutputList)->items,
                      (std::vector<std::u16string>{u"Speakers", u"Headset", u"Headset",
                                                   localization::LangUseDefaultAudioDevice()}));
            EXPECT_EQ(platform::GetControlState(core::kOutputList), c.selected);
        });
        EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.AudioDevice; }), c.afterwards);
    }
}

// NVDA is detected from a window titled NVDA together with its controller library in the program
// folder. Other handlers are forced after the settings load. Any handler other than the internal
// one shows the information text in place of the voice list and rate bar.
TEST_F(MainWindow, SaysItIsReadyAndWhichOutputSpeaks) {
    struct Case {
        const char* name;
        bool nvda;
        const char16_t* handler;  // set after the settings, "" to keep theirs
        std::u16string said;
        bool informationText;
    };
    const std::u16string ready = localization::LangSpeechSystemready();
    for (const Case& c : {Case{"internal", false, u"", ready + u" " + localization::LangYouRUsingInternal(), false},
                          Case{"NVDA", true, u"", ready + u" " + localization::LangYouRUsingNVDA(), true},
                          Case{"JAWS", false, u"JAWS", ready + u" " + localization::LangYouRUsingJAWS(), true},
                          Case{"another name", false, u"espeak", ready, true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.nvda) {
            platform::host::SetScriptedWindows(
                {{.handle = 0x5000, .title = u"NVDA", .processId = 4242}, shelltest::kLoopMidiWindow});
            folders->Write(folders->Program() + u"\\nvdaControllerClient.dll", "library");
        }
        Prepare();
        if (*c.handler) core::SetActiveSpeechHandler(c.handler);
        const std::int64_t before = clock.Now();
        Run([&] {
            // At least 1000 clock units must pass between start-up and the first idle turn.
            EXPECT_GE(clock.Now() - before, 1000);
            EXPECT_EQ(platform::IsControlVisible(core::kInformationText), c.informationText);
            EXPECT_EQ(platform::IsControlVisible(core::kVoiceList), !c.informationText);
            EXPECT_EQ(platform::IsControlVisible(core::kRateTrackBar), !c.informationText);
        });
        // Only the internal and NVDA cases have an announcement the test can observe.
        if (!c.nvda && *c.handler) continue;  // JAWS and other names reach no channel here
        EXPECT_TRUE(WasSpoken(c.said));
    }
}

// Each slider or list change applies to the speech engine and updates its label before the loop
// ends; no separate apply step is needed.
TEST_F(MainWindow, TheSpeechControlsChangeTheSpeechAtOnce) {
    Prepare();
    Run([] {
        platform::host::MoveSlider(core::kVolumeTrackBar, 0);
        platform::host::MoveSlider(core::kRateTrackBar, 14);
        // Pitch tops out at 20, so a move to 25 is stored and shown as 20.
        platform::host::MoveSlider(core::kPitchTrackBar, 25);  // past the end: kept at 20
        platform::host::SelectItem(core::kVoiceList, 1);
    });
    EXPECT_EQ(core::GetSpeechVolume(), 0);
    EXPECT_EQ(platform::GetControlText(core::kVolumeLabel), localization::LangVolume() + u": 0");
    EXPECT_EQ(core::GetSpeechRate(), 14);
    EXPECT_EQ(platform::GetControlText(core::kRateLabel), localization::LangRate() + u": 14");
    EXPECT_EQ(core::GetSpeechPitch(), 20);
    EXPECT_EQ(platform::GetControlText(core::kPitchLabel), localization::LangPitch() + u": 20");
    EXPECT_EQ(core::GetSapiVoiceName(), u"Bert");
    EXPECT_TRUE(WasSpoken(localization::LangVoiceChangedTo() + u"Bert"));
}

TEST_F(MainWindow, TheVoiceListSpeaksItsHelpWhenItGetsTheFocus) {
    Prepare();
    Run([] {
        platform::host::Click(core::kRateTrackBar);
        // Focus moves away to the rate bar first, so the voice list gains focus on the second
        // click. Its help text ends with the current voice, Anna, the first scripted voice.
        platform::host::Click(core::kVoiceList);
    });
    EXPECT_TRUE(WasSpoken(localization::LangVoiceListHelp() + u"Anna"));
}

// Outputs change while the window runs, so the choice is made against a stale list. The shell must
// refill the list and show one message box, but it must not apply the stale index 1, which was the
// default entry in the old list.
TEST_F(MainWindow, AnOutputPluggedInMeanwhileRefillsTheListBeforeTheChoice) {
    Prepare({{u"Speakers", u"id1"}}, u"Speakers");
    Run([] {
        platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) {
            w.audioOutputs = {{u"Speakers", u"id1"}, {u"USB Box", u"id2"}};
        });
        platform::host::SelectItem(core::kOutputList, 1);  // the default entry of the old list
    });
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, localization::LangRefreshingOutputs());
    EXPECT_EQ(platform::host::ControlInfo(core::kOutputList)->items,
              (std::vector<std::u16string>{u"Speakers", u"USB Box", localization::LangUseDefaultAudioDevice()}));
    // The saved output stays chosen until the user chooses again.
    EXPECT_EQ(platform::GetControlState(core::kOutputList), 0);
    EXPECT_EQ(core::GetSapiAudioOutputIndex(), 0);
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.AudioDevice; }), u"Speakers");
}

// Choosing a real output saves its name and uses its index without any message box. Choosing the
// trailing default entry sets the engine index to -1 and saves "-Default-".
TEST_F(MainWindow, ChoosingAnOutputOrTheDefaultKeepsItsName) {
    Prepare({{u"Speakers", u"id1"}, {u"USB Box", u"id2"}}, u"Speakers");
    Run([] { platform::host::SelectItem(core::kOutputList, 1); });
    EXPECT_EQ(core::GetSapiAudioOutputIndex(), 1);
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.AudioDevice; }), u"USB Box");
    EXPECT_TRUE(Boxes().empty());

    TearDown();
    SetUp();
    Prepare({{u"Speakers", u"id1"}, {u"USB Box", u"id2"}}, u"Speakers");
    Run([] { platform::host::SelectItem(core::kOutputList, 2); });
    EXPECT_EQ(core::GetSapiAudioOutputIndex(), -1);
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.AudioDevice; }), u"-Default-");
}

TEST_F(MainWindow, TheStartButtonsLaunchTheirBuild) {
    vdj.exe32 = u"C:\\Program Files (x86)\\VirtualDJ\\VirtualDJ.exe";
    Prepare();
    Run([] {
        platform::host::Click(core::kStartVDJButton);
        platform::host::Click(core::kStartVDJ32Button);
        platform::host::Click(core::kVolumeLabel);  // labels do nothing
    });
    // Each start button launches its own build in click order, 64 then 32. The label click adds
    // nothing to the launch journal.
    EXPECT_EQ(JournalOf(u"LaunchVDJ"), (std::vector<std::u16string>{u"LaunchVDJ 64", u"LaunchVDJ 32"}));
}

TEST_F(MainWindow, EveryWindowMessagePassesTheHotKeyCallbackFirst) {
    std::vector<unsigned> seen;
    // Records every message the hot-key callback sees, so the test can prove that a posted hot-key
    // message reaches it.
    shell::seams::HotKeyCallBack.Fill([&](const platform::WindowMessage& m) { seen.push_back(m.message); });
    Prepare();
    Run([] { platform::host::PostWindowMessage({.window = 0, .message = platform::kMessageHotKey, .wParam = 7}); });
    EXPECT_NE(std::find(seen.begin(), seen.end(), platform::kMessageHotKey), seen.end());
}

// When the window cannot open, the loop returns 1 without entering its loop. Nothing is spoken, no
// shortcut is registered and the published handle text stays empty.
TEST_F(MainWindow, AWindowThatCannotOpenLeavesAtOnce) {
    Prepare();
    platform::host::FailWindowOpens(true);
    EXPECT_EQ(shell::MainWindowAndEvent(), 1);
    EXPECT_TRUE(Spoken().empty());
    EXPECT_TRUE(platform::host::ShortcutsOf(core::kMainWindow).empty());
    EXPECT_EQ(shell::MainWindowHandleText(), u"");
}

}  // namespace

#endif
