// The sound setup editor driven through the headless windows: keys, the two
// choosers, answers to its questions, and what it leaves in settings.xml.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "audio_test_support.h"
#include "core/text_extraction.h"
#include "audioconfig/choosers.h"
#include "audioconfig/editor.h"
#include "audioconfig/services.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech.h"
#include "localization/named_texts.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/speech_host.h"
#include "platform/local_time.h"
#include "shell/main_window.h"
#include "shell/main_menu.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "shell/shell_seams.h"
#include "support/test_env.h"
#include "support/window_test.h"
#include "vdjsettings/settings_backup.h"
#include "vdjsettings/settings_text.h"

namespace {

using namespace audioconfig;
using platform::host::DialogKind;
using platform::host::ShownDialog;

// Fixture for the sound setup editor. Every test starts from the same ground: a session opened by
// StartWithNvda, reset audio state, a fixed local time, a documents folder holding a language file
// and a device log, source_order.xml as settings.xml, and the main window open. TearDown ends the
// session, restores the clock and resets the audio state, so no test sees another's leftovers.
class AudioEditor : public testsupport::WindowTest {
protected:
    void SetUp() override {
        // Wrapped in ASSERT_NO_FATAL_FAILURE because a fatal failure inside a helper only returns
        // from that helper; this makes SetUp stop as well instead of going on without a session.
        ASSERT_NO_FATAL_FAILURE(StartWithNvda());
        audiotest::ResetAudioState();
        // The local time is fixed before the device log below is stamped with LocalSecondsNow, so
        // the stamps come from this fixed time rather than the wall clock.
        platform::SetLocalTimeForTests(platform::LocalDateTime{2023, 11, 14, 22, 13, 20});
        docs = folders.Documents() + u"\\VirtualDJ";
        core::Identity().VDJDocsPath = docs;
        folders.Write(docs + u"\\Languages\\english.xml", "<language/>");
        // Every log line ends in this same stamp. The log reports one output device by name, one
        // input device and one ASIO device, each with its own hardware ID; the tests below expect
        // these in the device chooser and the rows.
        const std::string stamp = " : <LS:" + std::to_string(platform::LocalSecondsNow()) + ":>\r\n";
        folders.Write(docs + u"\\DetectedAudioDevices.log",
                      "Audio device found: name=\"Speakers (USB Audio)\" hardwareID:\"{A1}\"" + stamp +
                          "Audio device found: input name=\"Microphone (USB Audio)\" hardwareID:\"{C3}\"" + stamp +
                          "Audio device found: asio=\"Focusrite USB ASIO\" hardwareID:\"{B2}\"" + stamp);
        // Keeps the fixture bytes in original, the baseline that tests compare settings.xml
        // against.
        UseSettings("source_order.xml");
        vdjsettings::MarkGuiThread();
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    }
    // Undoes SetUp: the session ends, the real clock returns, and AudioState is replaced by a
    // default-constructed AudioConfigState, so flags such as AllowDefaultAudioConfigEdit start
    // afresh in the next test.
    void TearDown() override {
        EndWithNvda();
        platform::SetLocalTimeForTests(std::nullopt);
        AudioState() = AudioConfigState();
    }

    // Overwrites settings.xml with a named fixture and remembers its exact bytes. Tests that load
    // another fixture call it again so that original matches what the editor opens.
    void UseSettings(const char* fixture) {
        original = audiotest::FixtureBytes(fixture);
        folders.Write(Settings(), original);
    }
    std::u16string Settings() const { return docs + u"\\settings.xml"; }
    // Read from disk on every call, so a check sees what the editor has written so far.
    std::string SettingsBytes() const { return folders.Read(Settings()); }

    // Runs `open` (the editor or the menu); each step runs when a window
    // waits for the user. The editor must be closed by the last step.
    std::u16string Run(std::vector<Step> steps, std::function<std::u16string()> open = OpenVDJAudioConfig) {
        std::u16string result;
        // The lambda captures result by reference. WindowTest::Run calls open and feeds the steps
        // in order whenever a window waits for input, so result is set once open returns.
        WindowTest::Run(std::move(steps), [&] { result = open(); });
        // Checked after every script, so a step list that forgets to close the editor fails here
        // instead of leaving the window open for the next test.
        EXPECT_FALSE(platform::IsWindowOpen(kAudioConfigWindow));
        return result;
    }
    // Yes is queued before the text because the key first raises a question and then an input box.
    // In the new configuration test, each Type leaves a question box followed by an outcome box.
    static Step Type(std::u16string text, int key, unsigned modifiers) {
        return [=] {
            platform::host::QueueAnswer(platform::kAnswerYes);
            platform::host::QueueAnswer(text);
            platform::host::PressKey(key, modifiers);
        };
    }
    // Chooses the entry of the open chooser's list and presses Return.
    static Step Choose(int position) {
        return [=] {
            // The device chooser is checked first; when it is not open, the step assumes the
            // configuration chooser is.
            const int list = platform::IsWindowOpen(kDeviceChooserWindow) ? kDeviceChooserList : kConfigChooserList;
            // A negative position leaves the chooser's own preselection in place, so Choose(-1)
            // accepts the entry the editor preselected, such as the row's current device or
            // channels.
            if (position >= 0) platform::host::SelectItem(list, position);
            platform::host::PressKey(platform::kKeyReturn);
        };
    }
    // Ctrl+Shift+Alt+E switches the edit protection of the default configuration. In the
    // protection test the first press speaks "disabled" and the second speaks "enabled".
    static Step Protect() { return Key('E', platform::kShift | platform::kControl | platform::kAlt); }

    // Speech drops single quotes.
    static std::u16string Refusal() { return core::ReplaceAll(localization::LangNoProcessThisConfig(), u"'", u""); }
    // Reads the current configuration name from settings.xml as it stands on disk, decoded from
    // UTF-8.
    std::u16string Current() const { return GetCurrentAudioConfigNumber(core::FromUtf8(SettingsBytes())); }

    testsupport::ManualClock clock;
    std::u16string docs;
    std::string original;
};

// The master row as source_order.xml holds it: output device {A1} on channels 1 and 2. Tests find
// it in original and replace or erase it to build the expected file, so any change elsewhere in
// the bytes fails the comparison.
const std::string kMaster =
    "<audio soundcard=\"wasapi://{A1} (Speakers (USB Audio))\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />";

// Opening alone must change nothing. The first check covers the window, the three columns, the
// rows of Gig, no selection with focus on the list, and the eleven shortcut events in order. F1
// then opens Help; the first Escape closes Help and the second closes the editor.
TEST_F(AudioEditor, ShowsTheRowsOfTheCurrentConfigurationAndItsKeys) {
    Run({Check([] {
             const auto window = platform::host::WindowInfo(kAudioConfigWindow);
             ASSERT_TRUE(window);
             EXPECT_EQ(window->layout.title, u"VDJ Audio Configuration: Current Configuration  Gig");
             EXPECT_EQ(window->layout.width, 1000);
             EXPECT_EQ(window->layout.height, 400);
             EXPECT_EQ(window->layout.ownerWindow, core::kMainWindow);
             const auto list = platform::host::ControlInfo(kAudioConfigList);
             EXPECT_EQ(list->columnTitles, (std::vector<std::u16string>{u"VDJ Device", u"Audio Device", u"Channel"}));
             EXPECT_EQ(list->columnWidths, (std::vector<int>{150, 446, 200}));
             // Each item holds its three columns joined by a newline. A pair of channels shows as
             // "chan L & R", and the microphone's single channel shows as "chan 1 (mono)".
             EXPECT_EQ(Items(kAudioConfigList),
                       (std::vector<std::u16string>{u"master\nSpeakers (USB Audio)\nchan 1 & 2",
                                                    u"headphones\nSpeakers (USB Audio)\nchan 3 & 4",
                                                    u"mic\nMicrophone (USB Audio)\nchan 1 (mono)"}));
             EXPECT_EQ(platform::GetControlState(kAudioConfigList), -1);
             EXPECT_EQ(platform::FocusedControl(), kAudioConfigList);
             std::vector<int> events;
             for (const auto& s : platform::host::ShortcutsOf(kAudioConfigWindow)) events.push_back(s.event);
             EXPECT_EQ(events, (std::vector<int>{3230, 3231, 3232, 3233, 3234, 3235, 3236, 3237, 3238, 3239, 3240}));
         }),
         Key(platform::kKeyF1),
         Check([] {
             const auto help = platform::host::WindowInfo(core::kModalWindow);
             ASSERT_TRUE(help);
             EXPECT_EQ(help->layout.title, u"Help");
         }),
         Key(platform::kKeyEscape), Key(platform::kKeyEscape)});
    EXPECT_TRUE(Boxes().empty());
    // Leaving without a change writes nothing and asks nothing: the file matches byte for byte,
    // and no box or speech appeared.
    EXPECT_EQ(SettingsBytes(), original);
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(AudioEditor, ChangedChannelsOfOneRowChangeOnlyThatRow) {
    // Return on the master row opens the device chooser. It offers only the speakers and the ASIO
    // device, not the microphone logged as input, and preselects item 0, the row's own device.
    // Choose(-1) keeps that device and leads to the channel chooser. There item 0 ("chan 1 & 2")
    // is preselected, and Choose(1) takes "chan 3 & 4". Escape then asks to save, and Yes writes.
    Run({Key(platform::kKeyReturn),
         Check([] {
             EXPECT_EQ(Items(kDeviceChooserList),
                       (std::vector<std::u16string>{u"Speakers (USB Audio)", u"Focusrite USB ASIO"}));
             EXPECT_EQ(platform::GetControlState(kDeviceChooserList), 0);
         }),
         Choose(-1),
         Check([] { EXPECT_EQ(platform::GetControlState(kDeviceChooserList), 0); }),  // "chan 1 & 2"
         Choose(1),                                                                   // "chan 3 & 4"
         Answer(platform::kAnswerYes, platform::kKeyEscape)});
    std::string expected = original;
    const std::string changed =
        "<audio soundcard=\"wasapi://{A1} (Speakers (USB Audio))\" leftChannel=\"3\" rightChannel=\"4\" source=\"master\" />";
    // Only the master element differs: its channels go from 1 and 2 to 3 and 4, and every other
    // byte of the fixture stays.
    expected.replace(expected.find(kMaster), kMaster.size(), changed);
    EXPECT_EQ(SettingsBytes(), expected);
    // The save question is the only box, so keeping the device asked nothing extra.
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{localization::LangSaveAudioConfiguration()}));
}

// Two detected devices of one name (a device reported under two drivers):
// editing only a row's channels keeps the row on its own device, whichever
// of the two it is.
TEST_F(AudioEditor, ARowKeepsItsOwnDeviceAmongDevicesOfOneName) {
    const std::string stamp = " : <LS:" + std::to_string(platform::LocalSecondsNow()) + ":>\r\n";
    // In the rewritten log the speakers appear twice under one name: once plainly with ID {A1} and
    // once as ASIO with ID {A2}. The chooser therefore holds two identical names, and only their
    // positions tell them apart.
    folders.Write(docs + u"\\DetectedAudioDevices.log",
                  "Audio device found: name=\"Speakers (USB Audio)\" hardwareID:\"{A1}\"" + stamp +
                      "Audio device found: asio=\"Speakers (USB Audio)\" hardwareID:\"{A2}\"" + stamp +
                      "Audio device found: input name=\"Microphone (USB Audio)\" hardwareID:\"{C3}\"" + stamp);
    const std::string second =
        "<audio soundcard=\"asio://{A2} (Speakers (USB Audio))\" leftChannel=\"3\" rightChannel=\"4\" source=\"headphones\" />";
    std::string settings = original;
    const std::string headphones =
        "<audio soundcard=\"wasapi://{A1} (Speakers (USB Audio))\" leftChannel=\"3\" rightChannel=\"4\" source=\"headphones\" />";
    // Moves the headphones row onto the ASIO device {A2} and leaves master on {A1}, so both rows
    // now show the same device name.
    settings.replace(settings.find(headphones), headphones.size(), second);
    folders.Write(Settings(), settings);
    // Each row's own device is preselected; only the channels change.
    Run({Select(kAudioConfigList, 0), Key(platform::kKeyReturn),
         Check([] {
             EXPECT_EQ(Items(kDeviceChooserList),
                       (std::vector<std::u16string>{u"Speakers (USB Audio)", u"Speakers (USB Audio)"}));
             EXPECT_EQ(platform::GetControlState(kDeviceChooserList), 0);
         }),
         Choose(-1), Choose(2),  // "chan 5 & 6"
         Select(kAudioConfigList, 1), Key(platform::kKeyReturn),
         Check([] { EXPECT_EQ(platform::GetControlState(kDeviceChooserList), 1); }),
         Choose(-1), Choose(0),  // "chan 1 & 2"
         Answer(platform::kAnswerYes, platform::kKeyEscape)});
    std::string expected = settings;
    expected.replace(expected.find(kMaster), kMaster.size(),
                     "<audio soundcard=\"wasapi://{A1} (Speakers (USB Audio))\" leftChannel=\"5\" rightChannel=\"6\" "
                     "source=\"master\" />");
    expected.replace(expected.find(second), second.size(),
                     "<audio soundcard=\"asio://{A2} (Speakers (USB Audio))\" leftChannel=\"1\" rightChannel=\"2\" "
                     "source=\"headphones\" />");
    EXPECT_EQ(SettingsBytes(), expected);
}

// An empty configuration element, as VirtualDJ and this editor leave one:
// the choosers list its name, and choosing and deleting touch nothing else.
TEST_F(AudioEditor, EmptyConfigurationElementsAreChosenAndDeletedWhole) {
    // Four setups. Mine and Spare are self-closing, one with a space before "/>" and one without;
    // the current Gig and Club hold one row each.
    const std::u16string store = audiotest::StoreWith(
        u"\t<audioConfig current=\"Gig\">\r\n"
        u"\t\t<setup name=\"Mine\" />\r\n"
        u"\t\t<setup name=\"Gig\">\r\n"
        u"\t\t\t<audio soundcard=\"wasapi://{A1} (Speakers (USB Audio))\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
        u"\t\t</setup>\r\n"
        u"\t\t<setup name=\"Spare\"/>\r\n"
        u"\t\t<setup name=\"Club\">\r\n"
        u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
        u"\t\t</setup>\r\n"
        u"\t</audioConfig>\r\n");
    folders.Write(Settings(), core::ToUtf8(store));
    // Read back after writing, so original holds the bytes exactly as the store was converted to
    // UTF-8.
    original = SettingsBytes();
    // 'C' lists all four setups, the empty ones included, and position 2 shows Spare with no rows.
    // Shift+Delete then offers the other setups but not the shown Spare. Position 0 deletes Mine,
    // and Escape leaves.
    Run({Key('C'),
         Check([] {
             EXPECT_EQ(Items(kConfigChooserList), (std::vector<std::u16string>{u"Mine", u"Gig", u"Spare", u"Club"}));
         }),
         Choose(2),  // "Spare"
         Check([] { EXPECT_TRUE(Items(kAudioConfigList).empty()); }),
         Key(platform::kKeyDelete, platform::kShift),
         Check([] { EXPECT_EQ(Items(kConfigChooserList), (std::vector<std::u16string>{u"Mine", u"Gig", u"Club"})); }),
         Choose(0),  // "Mine"
         Key(platform::kKeyEscape)});
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"Mine has been removed successfully."}));
    std::string expected = original;
    const std::string tag = "<audioConfig current=\"Gig\">";
    // Choosing Spare made it current. Mine's line goes whole, with its indentation and line break,
    // and Spare's own tag keeps its spelling.
    expected.replace(expected.find(tag), tag.size(), "<audioConfig current=\"Spare\">");
    const std::string mine = "\t\t<setup name=\"Mine\" />\r\n";
    expected.erase(expected.find(mine), mine.size());
    EXPECT_EQ(SettingsBytes(), expected);
}

// The current configuration stays current when the editor is left unchanged:
// also one whose name is not the first attribute of its start tag, and one
// the program cannot read at all.
TEST_F(AudioEditor, LeavingUnchangedKeepsTheCurrentConfiguration) {
    const std::u16string config1 =
        u"\t\t<setup name=\"config 1\">\r\n"
        u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
        u"\t\t</setup>\r\n";
    // Each case holds a current setup named Other and the rows expected for it. In the first case
    // the name follows an id attribute; in the second the value is unquoted, so no rows are shown.
    const struct {
        const char* what;
        std::u16string block;
        std::vector<std::u16string> rows;
    } cases[] = {
        {"the name after another attribute",
         u"\t<audioConfig current=\"Other\">\r\n" + config1 +
             u"\t\t<setup id=\"7\" name=\"Other\">\r\n"
             u"\t\t\t<audio soundcard=\"wasapi://{A1} (Speakers (USB Audio))\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
             u"\t\t</setup>\r\n\t</audioConfig>\r\n",
         {u"master\nSpeakers (USB Audio)\nchan 1 & 2"}},
        {"no name the program can read",
         u"\t<audioConfig current=\"Other\">\r\n" + config1 +
             u"\t\t<setup id=\"7\" name=Other>\r\n"
             u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
             u"\t\t</setup>\r\n\t</audioConfig>\r\n",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes its own store and resets original, so no fixture reload is needed
        // between cases.
        folders.Write(Settings(), core::ToUtf8(audiotest::StoreWith(c.block)));
        original = SettingsBytes();
        const std::vector<std::u16string> rows = c.rows;
        // rows is copied into the step, which is stored and runs later while the editor waits, so
        // the step carries its own expected rows.
        Run({Check([rows] { EXPECT_EQ(Items(kAudioConfigList), rows); }), Key(platform::kKeyEscape)});
        EXPECT_EQ(SettingsBytes(), original);
        // Even the unreadable setup stays current: leaving without a change leaves the current
        // attribute untouched.
        EXPECT_EQ(Current(), u"Other");
    }
}

TEST_F(AudioEditor, CloseAndWriteCases) {
    // Each case holds a step script and whether settings.xml must differ from the fixture
    // afterwards.
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool written;
    } cases[] = {
        // Same device and channels: nothing changes, nothing is asked.
        {"same choices", {Key(platform::kKeyReturn), Choose(-1), Choose(-1), Key(platform::kKeyEscape)}, false},
        // A removal answered No at close is lost.
        {"removal not saved", {Answer(platform::kAnswerYes, platform::kKeyDelete), Answer(platform::kAnswerNo, platform::kKeyEscape)}, false},
        // A cancelled device choice after a removal keeps the removal.
        {"removal kept",
         {Answer(platform::kAnswerYes, platform::kKeyDelete), Key(platform::kKeyReturn), Key(platform::kKeyEscape),
          Answer(platform::kAnswerYes, platform::kKeyEscape)},
         true},
        {"close box", {Answer(platform::kAnswerYes, platform::kKeyDelete), [] {
              // A close request on the editor window, with Yes queued, goes through the same save
              // question as Escape and writes the removal.
              platform::host::QueueAnswer(platform::kAnswerYes);
              platform::host::RequestClose(kAudioConfigWindow);
          }},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh fixture and an empty dialog record, so Boxes()[0] below is
        // this case's first box.
        UseSettings("source_order.xml");
        platform::host::ClearShownDialogs();
        Run(c.steps);
        // "Written" means only that the bytes on disk differ from the fixture.
        EXPECT_EQ(SettingsBytes() != original, c.written);
        if (c.written) {
            // Every written case begins with Delete answered Yes, so the master element is gone
            // and the first box is the removal question naming master.
            EXPECT_EQ(SettingsBytes().find(kMaster), std::string::npos);
            EXPECT_EQ(Boxes()[0].text, u"Are you sure you want to remove master from your configuration?");
        }
    }
}

TEST_F(AudioEditor, ProtectionSwitchAndItsEnd) {
    // In several_configs.xml, Club & Bar is current; 'C' followed by position 0 switches to config
    // 1.
    UseSettings("several_configs.xml");
    platform::host::QueueAnswer(u"");
    // While protection is on, adding, deleting and Return on config 1 are each refused with the
    // spoken refusal, three times in all. The first Protect lifts protection. 'A' then adds a row:
    // deck 1 on the Focusrite device at channels 1 and 2. The second Protect restores protection,
    // and Delete is refused again before Escape is answered Yes.
    Run({Key('C'), Choose(0),  // "config 1"
         Check([] {
             EXPECT_EQ(platform::GetWindowTitle(kAudioConfigWindow),
                       u"VDJ Audio Configuration: Current Configuration  config 1");
         }),
         Key('A'), Key(platform::kKeyDelete), Key(platform::kKeyReturn),
         Check([] {
             // The speech record is cleared, so the final check sees only the two switch messages
             // and the last refusal.
             EXPECT_EQ(Spoken(), std::vector<std::u16string>(3, Refusal()));
             platform::host::ClearSpeechEvents();
         }),
         Protect(),
         Key('A'), Choose(3), Choose(1), Choose(0),  // deck 1, Focusrite, chan 1 & 2
         Check([] {
             EXPECT_EQ(Items(kAudioConfigList),
                       (std::vector<std::u16string>{u"master\ndefault\nchan 1 & 2", u"deck 1\nFocusrite USB ASIO\nchan 1 & 2"}));
         }),
         Protect(), Key(platform::kKeyDelete), Answer(platform::kAnswerYes, platform::kKeyEscape)});
    EXPECT_EQ(Spoken(), (std::vector<std::u16string>{u"default audio configuration edit protect mode disabled.",
                                                     u"default audio configuration edit protect mode enabled.",
                                                     Refusal()}));
    // Saving into the protected configuration was refused; it became current.
    const std::string after = SettingsBytes();
    // The added deck 1 row never reaches the file even though Yes was answered. Still, config 1 is
    // current on disk, and protection ends on.
    EXPECT_EQ(after.find("Focusrite USB ASIO)\" leftChannel=\"1\" rightChannel=\"2\" source=\"deck 1\""), std::string::npos);
    EXPECT_EQ(Current(), u"config 1");
    EXPECT_FALSE(AudioState().AllowDefaultAudioConfigEdit);
}

TEST_F(AudioEditor, ChoosingAnotherConfigurationWithoutSavingDropsItsChanges) {
    UseSettings("several_configs.xml");
    // Delete answered Yes removes a row. 'C' then asks whether to save, and No discards the
    // removal before the chooser opens with all four names. Position 2 makes Corvalen 2 current.
    // Escape asks nothing, because the discarded change left nothing unsaved.
    Run({Answer(platform::kAnswerYes, platform::kKeyDelete),
         Answer(platform::kAnswerNo, 'C'),
         Check([] {
             EXPECT_EQ(Items(kConfigChooserList),
                       (std::vector<std::u16string>{u"config 1", u"Club & Bar", u"Corvalen 2", u"config 10"}));
         }),
         Choose(2), Key(platform::kKeyEscape)});
    EXPECT_EQ(BoxTexts().size(), 2u);  // the removal and the save question; none at close
    std::string expected = original;
    const std::string tag = "<audioConfig current=\"Club &amp; Bar\">";
    // The file differs only in the current attribute, which changes from Club &amp; Bar to
    // Corvalen 2; the removed row is not written.
    expected.replace(expected.find(tag), tag.size(), "<audioConfig current=\"Corvalen 2\">");
    EXPECT_EQ(SettingsBytes(), expected);
}

TEST_F(AudioEditor, NewConfigurationFromTheRowsShown) {
    UseSettings("several_configs.xml");
    // Three Shift+N attempts. A name with double quotes is refused with an "Abort" box, "config 1"
    // already exists, and "Corvalen 3" is accepted, becomes current and shows in the title.
    Run({Type(u"Bad \"name\"", 'N', platform::kShift), Type(u"config 1", 'N', platform::kShift),
         Check([] {
             const auto inputs = platform::host::ShownDialogs();
             // In ShownDialogs, the first Shift+N's question comes first and its input box second;
             // that input box offers Corvalen 3 as its default text.
             EXPECT_EQ(inputs[1].kind, DialogKind::InputBox);
             EXPECT_EQ(inputs[1].defaultText, u"Corvalen 3");
         }),
         Type(u"Corvalen 3", 'N', platform::kShift),
         Check([] {
             EXPECT_EQ(platform::GetWindowTitle(kAudioConfigWindow),
                       u"VDJ Audio Configuration: Current Configuration  Corvalen 3");
         }),
         Key(platform::kKeyEscape)});
    const std::vector<ShownDialog> boxes = Boxes();
    // Six boxes: each attempt's question followed by its outcome, so the outcomes sit at the odd
    // positions.
    ASSERT_EQ(boxes.size(), 6u);
    EXPECT_EQ(boxes[1].title, u"Abort");
    EXPECT_EQ(boxes[1].text, localization::LangNoAudioConfigCreated());
    EXPECT_EQ(boxes[3].text, localization::LangAudioconfigAlreadyExists());
    EXPECT_EQ(boxes[5].text, u"You are now adding a new audio configuration called Corvalen 3.");
    const std::u16string after = core::FromUtf8(SettingsBytes());
    EXPECT_EQ(GetCurrentAudioConfigNumber(after), u"Corvalen 3");
    // Loads the new setup into AudioState, whose list then holds six entries.
    GetVDJAudioConfig(after, u"Corvalen 3");
    EXPECT_EQ(AudioState().AudioConfigList.size(), 6u);
    // The configuration shown before keeps its block.
    EXPECT_TRUE(core::Contains(after, core::FromUtf8(original.substr(original.find("<setup name=\"Club"),
                                                                     original.find("<setup name=\"Corvalen 2") -
                                                                         original.find("<setup name=\"Club")))));
}

TEST_F(AudioEditor, DeleteChooserWithholdsTheShownAndProtectedConfigurations) {
    UseSettings("several_configs.xml");
    // Of the four configurations, the delete chooser offers only Corvalen 2. Deleting it keeps
    // Club & Bar shown, and the only box is the success message.
    Run({Key(platform::kKeyDelete, platform::kShift),
         Check([] { EXPECT_EQ(Items(kConfigChooserList), (std::vector<std::u16string>{u"Corvalen 2"})); }),
         Choose(0),
         Check([] {
             EXPECT_EQ(platform::GetWindowTitle(kAudioConfigWindow),
                       u"VDJ Audio Configuration: Current Configuration  Club & Bar");
         }),
         Key(platform::kKeyEscape)});
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"Corvalen 2 has been removed successfully."}));
    EXPECT_EQ(SettingsBytes().find("Corvalen 2"), std::string::npos);
    // Corvalen 2 is gone from the file, and config 10 remains.
    EXPECT_NE(SettingsBytes().find("config 10"), std::string::npos);
}

TEST_F(AudioEditor, EmptyConfigurationIgnoresReturnAndDelete) {
    // A current setup with no rows, followed by a comment after the store.
    folders.Write(Settings(), core::ToUtf8(audiotest::StoreWith(
                                  u"\t<audioConfig current=\"Empty\">\r\n\t\t<setup name=\"Empty\">\r\n\t\t</setup>\r\n"
                                  u"\t</audioConfig>\r\n") + u"<!-- padding padding padding padding padding padding -->\r\n"));
    original = SettingsBytes();
    // With no rows, Return and Delete do nothing: no chooser opens, no question is asked and
    // nothing is written.
    Run({Key(platform::kKeyReturn), Key(platform::kKeyDelete), Key(platform::kKeyEscape)});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(SettingsBytes(), original);
}

TEST_F(AudioEditor, BackupWritesFirstAndRestoreReopensOnceWithTheRestoredFile) {
    UseSettings("several_configs.xml");
    // The audioConfig block of source_order.xml, whose current configuration is Gig. It is put
    // into the backup field below, so a restore brings Gig back in place of several_configs.xml.
    const std::u16string gig = core::GetStringBetweenTwoStrings(core::FromUtf8(audiotest::FixtureBytes("source_order.xml")),
                                                                u"<audioConfig ", u"</audioConfig>", 1);
    int openings = 0;
    // 'C' and position 2 make Corvalen 2 current, and Shift+B is answered No. The check confirms
    // Corvalen 2 is already on disk and stores the escaped Gig block as the audio backup. Protect
    // lifts protection. The first Shift+R is declined; the second is accepted, which restores and
    // reopens the editor on Gig with protection still lifted.
    const std::u16string result = Run(
        {Key('C'), Choose(2), Answer(platform::kAnswerNo, 'B', platform::kShift),
         Check([this, &gig] {
             EXPECT_EQ(Current(), u"Corvalen 2");  // written before the backup question
             core::WithSettings([&](core::Settings& s) { s.AudiosettingsBackup = vdjsettings::EscapeSettingsBlock(gig); });
         }),
         Protect(), Answer(platform::kAnswerNo, 'R', platform::kShift), Answer(platform::kAnswerYes, 'R', platform::kShift),
         Check([&] {
             ++openings;
             EXPECT_EQ(platform::GetWindowTitle(kAudioConfigWindow), u"VDJ Audio Configuration: Current Configuration  Gig");
             EXPECT_TRUE(AudioState().AllowDefaultAudioConfigEdit);
         }),
         Key(platform::kKeyEscape)},
        [] {
            // Opens the editor through the menu item, with the seams emptied and the services
            // registered first; the returned text is unused.
            shell::EmptyAllSeams();
            audioconfig::RegisterServices();
            bool quit = false;
            shell::RunMenuEvent(shell::VDJAudioConfigItem, quit);
            return std::u16string();
        });
    // The check after the reopening ran exactly once. Protection is on again at the end, Gig is
    // current, and Club & Bar is gone from the file.
    EXPECT_EQ(openings, 1);
    EXPECT_FALSE(AudioState().AllowDefaultAudioConfigEdit);
    EXPECT_EQ(Current(), u"Gig");
    EXPECT_EQ(SettingsBytes().find("Club &amp; Bar"), std::string::npos);
}

TEST_F(AudioEditor, AChangeMadeMeanwhileOutsideTheAudioBlockIsKept) {
    std::string changedMeanwhile;
    // While the editor is open, the check rewrites settings.xml with the language set to Deutsch,
    // as a change made elsewhere in the meantime.
    Run({Check([&] {
             changedMeanwhile = original;
             const std::string from = "<language>English</language>";
             changedMeanwhile.replace(changedMeanwhile.find(from), from.size(), "<language>Deutsch</language>");
             folders.Write(Settings(), changedMeanwhile);
         }),
         Answer(platform::kAnswerYes, platform::kKeyDelete), Answer(platform::kAnswerYes, platform::kKeyEscape)});
    std::string expected = changedMeanwhile;
    // The master line is erased with its three leading tabs and the two characters after it,
    // kMaster.size() + 5 in all; the Deutsch change stays in the saved file.
    expected.erase(expected.find("\t\t\t" + kMaster), kMaster.size() + 5);
    EXPECT_EQ(SettingsBytes(), expected);
}

TEST_F(AudioEditor, NoDetectedDeviceOpensNothing) {
    // Without the device log, the editor opens no window and returns the settings text unchanged,
    // as UTF-16.
    platform::DeleteFileAt(docs + u"\\DetectedAudioDevices.log");
    EXPECT_EQ(OpenVDJAudioConfig(), core::FromUtf8(original));
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{localization::LangNoVDJAudioDevicesFound()}));
    EXPECT_FALSE(platform::host::WindowInfo(kAudioConfigWindow));
    EXPECT_EQ(SettingsBytes(), original);
}

TEST_F(AudioEditor, TheSettingsMenuItemOpensTheEditor) {
    // Emptying the seams and then registering the services shows that registration alone fills
    // OpenVDJAudioConfig.
    shell::EmptyAllSeams();
    audioconfig::RegisterServices();
    EXPECT_TRUE(shell::seams::OpenVDJAudioConfig.Filled());
    // The menu event is posted before the loop runs. The open function below turns the main loop
    // up to three times, or until quit, and the editor opens during one of those turns.
    platform::host::PostEvent({platform::EventKind::Menu, core::kMainWindow, shell::VDJAudioConfigItem, 0});
    bool opened = false;
    Run({Check([&] { opened = platform::IsWindowOpen(kAudioConfigWindow); }), Key(platform::kKeyEscape)}, [] {
        bool quit = false;
        for (int turn = 0; turn < 3 && !quit; ++turn) shell::MainLoopTurn(quit);
        return std::u16string();
    });
    EXPECT_TRUE(opened);
    // The seams are emptied again, so the registered services do not carry into later tests.
    shell::EmptyAllSeams();
}

}  // namespace

#endif  // _WIN32
