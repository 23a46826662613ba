#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/code_signature.h"
#include "platform/files.h"
#include "vdjsettings/named_edits.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings_fixture.h"

namespace {

using vdjsettings::ChangeVDJSettings;
using vdjsettings::GetValueFromTags;
using vdjtest::SettingsFile;

class NamedEdits : public vdjtest::VDJSettingsTest {
protected:
    std::u16string Value(std::u16string_view option) const {
        const std::string text = ReadSettings();
        return GetValueFromTags(std::u16string(text.begin(), text.end()), option);
    }
    // From now on every replacement of settings.xml fails and says so in the
    // diagnostics log, so a test sees whether a write was tried.
    void BlockWrites() const {
        DiagnosticsRun();
        folders.Write(SettingsPath() + u".tmp\\block", "");
    }
    static bool WriteTried() { return LogHas(u"Could not replace"); }
};

const std::string kOptions =
    "\t\t<loadSecurity>on</loadSecurity>\r\n"
    "\t\t<createMidiLog>no</createMidiLog>\r\n"
    "\t\t<midiLogLevel>Default</midiLogLevel>\r\n"
    "\t\t<checkUpdates>yes</checkUpdates>\r\n"
    "\t\t<samplerRootFolder />\r\n"
    "\t\t<browserSearchByFirstLetter>yes</browserSearchByFirstLetter>\r\n"
    "\t\t<exclusiveAudioAccess>yes</exclusiveAudioAccess>\r\n"
    "\t\t<skin>Sapphire</skin>\r\n"
    "\t\t<showTipOfTheDay>yes</showTipOfTheDay>\r\n"
    "\t\t<showTutorials>yes</showTutorials>\r\n"
    "\t\t<dontLogin>no</dontLogin>\r\n"
    "\t\t<coverFlow>smart</coverFlow>\r\n"
    "\t\t<recordFile>C:\\mix.mp3</recordFile>\r\n"
    "\t\t<dontShowAgain />\r\n"
    "\t\t<controllersNotification>DDJ-400</controllersNotification>\r\n"
    "\t\t<sideView />\r\n"
    "\t\t<hideSongInfo>yes</hideSongInfo>\r\n";

// Each action changes its option, and only it.
TEST_F(NamedEdits, EachActionChangesItsOption) {
    const struct {
        std::u16string action;
        std::u16string option;
        std::u16string value;
    } cases[] = {
        {u"loadSecurity", u"loadSecurity", u"silent"},
        {u"createMidiLogON", u"createMidiLog", u"yes"},
        {u"createMidiLogOFF", u"createMidiLog", u"no"},
        {u"midiLogLevelALL", u"midiLogLevel", u"all"},
        {u"CheckUpdatesOff", u"checkUpdates", u"no"},
        {u"samplerRootFolder", u"samplerRootFolder", u"Sampler"},
        {u"BrowseFirstLetterOff", u"browserSearchByFirstLetter", u"no"},
        {u"CheckUpdatesOn", u"checkUpdates", u"yes"},
        {u"exclusiveAudioAccess", u"exclusiveAudioAccess", u"no"},
        {u"FixSkin", u"skin", u"Default:Pro"},
        {u"showTipOfTheDay", u"showTipOfTheDay", u"no"},
        {u"showTutorials", u"showTutorials", u"no"},
        {u"dontLoginYes", u"dontLogin", u"yes"},
        {u"CoverFlowOff", u"coverFlow", u"no"},
        {u"ClearRecordSettings", u"recordFile", u"Not Set"},
        {u"controllersNotification", u"controllersNotification", u"DDJ-400, CorvalenVellisto"},
        {u"DontShowAgain", u"dontShowAgain",
         u"backLoop, CorvalenVellisto-detected, videoskin, eqMode3, AutoSmartKey, eqMode5, eqMode1, stems2023, "
         u"cdjExportStems"},
        {u"SideView", u"sideView", u"automix"},
        {u"HideSongInfo", u"hideSongInfo", u"no"},
    };
    for (const auto& c : cases) {
        const std::string before = SettingsFile(kOptions);
        WriteSettings(before);
        ChangeVDJSettings(c.action);
        EXPECT_EQ(Value(c.option), c.value) << std::string(c.action.begin(), c.action.end());
        // Everything but that option's line is as it was.
        std::string after = ReadSettings();
        const std::size_t at = before.find("<" + std::string(c.option.begin(), c.option.end()));
        const std::size_t lineEnd = before.find("\r\n", at);
        const std::size_t afterEnd = after.find("\r\n", at);
        EXPECT_EQ(before.substr(0, at), after.substr(0, at));
        EXPECT_EQ(before.substr(lineEnd), after.substr(afterEnd));
    }
    EXPECT_TRUE(boxes.empty());
}

// Names are compared exactly; an edit of an option the file lacks, a second
// request of the same edit and an emptied option already empty write nothing.
TEST_F(NamedEdits, NothingToChangeWritesNothing) {
    WriteSettings(SettingsFile(kOptions));
    ChangeVDJSettings(u"CoverFlowOff");
    const std::string once = ReadSettings();
    BlockWrites();
    for (std::u16string_view action : {u"CoverFlowOff", u"coverflowoff", u"controller", u"Unknown", u"", u"FixSkin "}) {
        ChangeVDJSettings(action);
    }
    EXPECT_FALSE(WriteTried());
    EXPECT_EQ(ReadSettings(), once);
    EXPECT_TRUE(boxes.empty());

    WriteSettings(SettingsFile("\t\t<recordFile />\r\n\t\t<dontShowAgain>backLoop, CorvalenVellisto-detected, videoskin, "
                               "eqMode3, AutoSmartKey, eqMode5, eqMode1, stems2023, cdjExportStems</dontShowAgain>\r\n"));
    for (std::u16string_view action : {u"ClearRecordSettings", u"DontShowAgain", u"dontLoginYes", u"SideView"}) {
        ChangeVDJSettings(action);
    }
    EXPECT_FALSE(WriteTried());
}

// A change of form alone (the modified marker) is a change, and is written.
TEST_F(NamedEdits, FormOnlyChangeIsWritten) {
    WriteSettings(SettingsFile("\t\t<coverFlow>no</coverFlow>\r\n"));
    ChangeVDJSettings(u"CoverFlowOff");
    EXPECT_NE(ReadSettings().find("\t\t<coverFlow modified=\"yes\">no</coverFlow>\r\n"), std::string::npos);
}

// An unreadable or missing text asks nothing and writes nothing.
TEST_F(NamedEdits, EmptyReadDoesNothing) {
    WriteSettings(SettingsFile(kOptions));
    const platform::HeldFile vdj = platform::HoldFile(SettingsPath());
    for (std::u16string_view action : {u"CoverFlowOff", u"Controller", u"DontShowAgain"}) ChangeVDJSettings(action);
    EXPECT_TRUE(boxes.empty());
}

struct ControllerCase {
    const char* name;
    std::string controllers;     // the text around the controller list
    std::u16string action;
    int answer;
    std::u16string question;     // "" when nothing is asked
    std::string expected;        // "" when the file must stay as it was
};

// The keyboard-controller edit: the question by case, and the file after it.
TEST_F(NamedEdits, KeyboardController) {
    const std::string keyboardOn = "\t\t\t<controller name=\"KEYBOARD\" mapper=\"";
    const std::u16string askDefault = u"Would you like to change to the default speech keyboard layout? (recommended)";
    const std::u16string askCustom =
        u"Would you like to change the default keyboard layout to Custom Accesskeys keyboard layout?";
    const ControllerCase cases[] = {
        {"default map already", keyboardOn + "KEYBOARD - AccessKeys\" />\r\n", u"Controller", 6, u"", ""},
        {"custom map to default", keyboardOn + "KEYBOARD - CustomAccessKeys\" />\r\n", u"Controller", 6,
         u"Your current keyboard mapping is 'KEYBOARD - CustomAccessKeys'\r\n" + askDefault,
         keyboardOn + "KEYBOARD - AccessKeys\" />\r\n"},
        {"answered no", keyboardOn + "KEYBOARD - CustomAccessKeys\" />\r\n", u"Controller", 7,
         u"Your current keyboard mapping is 'KEYBOARD - CustomAccessKeys'\r\n" + askDefault, ""},
        {"custom map already", keyboardOn + "KEYBOARD - CustomAccessKeys v2\" />\r\n", u"CustomController", 6, u"", ""},
        {"default map to custom", keyboardOn + "KEYBOARD - AccessKeys\" />\r\n", u"CustomController", 6,
         u"Your current keyboard mapping is 'KEYBOARD - AccessKeys'\r\n" + askCustom,
         keyboardOn + "KEYBOARD - CustomAccessKeys\" />\r\n"},
        // Only the controller on exactly the current map changes.
        {"longer name left alone",
         keyboardOn + "Mine\" />\r\n" + keyboardOn + "Mine Extended\" />\r\n", u"Controller", 6,
         u"Your current keyboard mapping is 'Mine'\r\n" + askDefault,
         keyboardOn + "KEYBOARD - AccessKeys\" />\r\n" + keyboardOn + "Mine Extended\" />\r\n"},
    };
    for (const auto& c : cases) {
        const std::string before =
            SettingsFile("\t\t<controllersCustomization>\r\n" + c.controllers + "\t\t</controllersCustomization>\r\n");
        WriteSettings(before);
        boxes.clear();
        answers = {c.answer};
        ChangeVDJSettings(c.action);
        if (c.question.empty()) {
            EXPECT_TRUE(boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(boxes.size(), 1u) << c.name;
            EXPECT_EQ(boxes[0].title, u"") << c.name;
            EXPECT_EQ(boxes[0].text, c.question) << c.name;
            EXPECT_EQ(boxes[0].type, platform::kBoxYesNo) << c.name;
        }
        const std::string expected =
            c.expected.empty()
                ? before
                : SettingsFile("\t\t<controllersCustomization>\r\n" + c.expected + "\t\t</controllersCustomization>\r\n");
        EXPECT_EQ(ReadSettings(), expected) << c.name;
    }
}

// No keyboard controller yet: the program's own entry goes first (unless it
// is there), the keyboard controller below it; an empty list becomes a block.
TEST_F(NamedEdits, KeyboardControllerAdded) {
    const std::string k = "<controller name=\"KEYBOARD\" mapper=\"KEYBOARD - AccessKeys\" />";
    const std::string s = "<controller name=\"CorvalenSBox\" mapper=\"Corvalen\" />";
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"\t\t<controllersCustomization>\r\n\t\t</controllersCustomization>\r\n",
         "\t\t<controllersCustomization>\r\n\t\t\t" + s + "\r\n\t\t\t" + k + "\r\n\t\t</controllersCustomization>\r\n"},
        {"\t\t<controllersCustomization>\r\n\t\t\t" + s + "\r\n\t\t</controllersCustomization>\r\n",
         "\t\t<controllersCustomization>\r\n\t\t\t" + k + "\r\n\t\t\t" + s + "\r\n\t\t</controllersCustomization>\r\n"},
        {"\t\t<controllersCustomization />\r\n",
         "\t\t<controllersCustomization>\r\n         " + k + "\r\n            " + s +
             "\r\n        </controllersCustomization>\r\n"},
    };
    for (const auto& c : cases) {
        WriteSettings(SettingsFile(c.before));
        boxes.clear();
        answers = {platform::kAnswerYes};
        ChangeVDJSettings(u"Controller");
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(ReadSettings(), SettingsFile(c.after));
        // Asked again and answered No: nothing changes.
        WriteSettings(SettingsFile(c.before));
        ChangeVDJSettings(u"Controller");
        EXPECT_EQ(ReadSettings(), SettingsFile(c.before));
    }
}

// While the question waits, settings.xml is free for the engine thread, and
// the agreed edit goes onto the text as it is after the answer. When that
// text no longer calls for the agreed edit, nothing is written.
TEST_F(NamedEdits, QuestionWaitsWithoutTheLock) {
    const std::string custom = "\t\t\t<controller name=\"KEYBOARD\" mapper=\"KEYBOARD - CustomAccessKeys\" />\r\n";
    WriteSettings(SettingsFile("\t\t<coverFlow>smart</coverFlow>\r\n\t\t<controllersCustomization>\r\n" + custom +
                               "\t\t</controllersCustomization>\r\n"));
    // The engine thread's change while the question waits: it finds the file
    // free at once (a question asked under the lock would leave it waiting
    // for the answer, so it only tries, and changes nothing if it cannot).
    std::recursive_mutex* const file = vdjsettings::LockVDJSettingsFile().mutex();
    platform::SetMessageBoxStandIn([&](std::u16string_view, std::u16string_view, unsigned) {
        auto engine = std::async(std::launch::async, [file] {
            std::unique_lock<std::recursive_mutex> lock(*file, std::try_to_lock);
            if (!lock.owns_lock()) return false;
            vdjsettings::WriteVDJSettings(vdjsettings::SetValueInTags(vdjsettings::ReadVDJSettings(), u"coverFlow", u"no"));
            return true;
        });
        EXPECT_TRUE(engine.get()) << "the question waits with settings.xml locked";
        return platform::kAnswerYes;
    });
    ChangeVDJSettings(u"Controller");
    EXPECT_EQ(Value(u"coverFlow"), u"no");
    EXPECT_NE(ReadSettings().find("mapper=\"KEYBOARD - AccessKeys\""), std::string::npos);

    // The user (or VirtualDJ) switched the map meanwhile: the agreed edit no
    // longer applies.
    WriteSettings(SettingsFile("\t\t<controllersCustomization>\r\n" + custom + "\t\t</controllersCustomization>\r\n"));
    const std::string switched = SettingsFile(
        "\t\t<controllersCustomization>\r\n\t\t\t<controller name=\"KEYBOARD\" mapper=\"Other\" />\r\n"
        "\t\t</controllersCustomization>\r\n");
    platform::SetMessageBoxStandIn([&](std::u16string_view, std::u16string_view, unsigned) {
        WriteSettings(switched);
        return platform::kAnswerYes;
    });
    ChangeVDJSettings(u"Controller");
    EXPECT_EQ(ReadSettings(), switched);
}

}  // namespace
