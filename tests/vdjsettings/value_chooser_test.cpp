#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "vdjsettings/value_chooser.h"

#ifndef _WIN32
#include "options_window_fixture.h"
#endif

namespace {

using vdjsettings::ConvertChooserAnswer;
using vdjsettings::FindSettingEntry;

struct Case {
    const char16_t* answer;
    const char16_t* current;
    const char16_t* result;
};

void ExpectResults(const char16_t* name, const std::vector<Case>& cases, bool clearConfirmed = false) {
    const vdjsettings::SettingEntry* entry = FindSettingEntry(name);
    ASSERT_NE(entry, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertChooserAnswer(*entry, c.answer, c.current, clearConfirmed).value, c.result)
            << core::ToUtf8(name) << " answer '" << core::ToUtf8(c.answer) << "' current '" << core::ToUtf8(c.current)
            << "'";
    }
}

TEST(ChooserConversion, Percent) {
    ExpectResults(u"headphonesGain", {
                                         {u"50", u"0.25", u"0.50"},
                                         {u"100", u"0.25", u"1.00"},
                                         {u"0", u"0.25", u"0.00"},
                                         {u"7", u"0.25", u"0.07"},
                                         {u"150", u"0.25", u"0.25"},
                                         {u"-1", u"0.25", u"0.25"},
                                         {u"25", u"0.25", u"0.25"},
                                         {u"", u"0.25", u"0.25"},
                                         {u"0", u"Not Set", u"Not Set"},
                                         {u"abc", u"0.5", u"0.00"},
                                     });
    const auto* entry = FindSettingEntry(u"headphonesGain");
    EXPECT_EQ(vdjsettings::InputPromptFor(*entry, u"0.25").defaultText, u"25");
    EXPECT_EQ(vdjsettings::InputPromptFor(*entry, u"Not Set").defaultText, u"0");
    EXPECT_EQ(vdjsettings::InputPromptFor(*entry, u"0.25").message, localization::LangInput0to100());
}

TEST(ChooserConversion, NumericAndFloat) {
    ExpectResults(u"equalizerLowFrequency", {
                                                {u"1000000", u"200", u"200"},
                                                {u"999999", u"200", u"999999"},
                                                {u"-999999", u"200", u"-999999"},
                                                {u"abc", u"200", u"0"},
                                                {u"", u"200", u"200"},
                                                {u" 300Hz", u"200", u"300"},
                                                {u"$FF", u"200", u"255"},
                                                {u"%101", u"200", u"5"},
                                                // Beyond 64 bits never wraps into the range.
                                                {u"18446744073709551617", u"200", u"200"},
                                                {u"$FFFFFFFFFFFFFFFF", u"200", u"200"},
                                            });
    EXPECT_EQ(vdjsettings::InputPromptFor(*FindSettingEntry(u"equalizerLowFrequency"), u"150").message,
              u"Enter new value for equalizerLowFrequency, default value is 200");
    ExpectResults(u"pitchRange", {
                                     {u"8", u"12.0", u"8.00"},
                                     {u"", u"12.0", u"12.0"},
                                     {u"2.555", u"12.0", u"2.56"},
                                     {u"-3", u"12.0", u"-3.00"},
                                     {u"1000000", u"12.0", u"12.0"},
                                     {u"NaN", u"12.0", u"12.0"},
                                     {u"x", u"12.0", u"0.00"},
                                 });
}

TEST(ChooserConversion, StringPathAndFile) {
    ExpectResults(u"broadcastDirectName", {{u"it's", u"old", u"it's"}, {u"", u"old", u"old"}, {u"a&b<c", u"", u"a&b<c"}});
    EXPECT_EQ(vdjsettings::EscapeApostrophes(u"it's Don't"), u"it&apos;s Don&apos;t");

    ExpectResults(u"stemsSavedFolder", {
                                           {u"C:\\Music\\", u"", u"C:\\Music"},
                                           {u"D:/Stems/", u"x", u"D:/Stems"},
                                           {u"", u"", u""},
                                           {u"", u"D:\\Stems", u"D:\\Stems"},
                                       });
    ExpectResults(u"stemsSavedFolder", {{u"", u"D:\\Stems", u""}}, true);
    const auto* path = FindSettingEntry(u"seratoFolder");
    EXPECT_TRUE(vdjsettings::AsksToClear(*path, u"", u"D:\\x"));
    EXPECT_FALSE(vdjsettings::AsksToClear(*path, u"", u""));
    EXPECT_FALSE(vdjsettings::AsksToClear(*path, u"E:\\", u"D:\\x"));

    ExpectResults(u"iTunesDatabaseFile", {
                                             {u"C:\\lib.xml", u"", u"C:\\lib.xml"},
                                             {u"", u"D:\\old.xml", u"D:\\old.xml"},
                                             {u"", u"", u""},
                                         });
}

TEST(ChooserConversion, TalkoverAnswersAreStoredAsNumbers) {
    struct TalkoverCase {
        const char16_t* name;
        const char16_t* answer;
        const char16_t* result;
        bool accepted;
    };
    const std::vector<TalkoverCase> cases = {
        {u"talkoverLevel", u"45", u"45", true},     {u"talkoverLevel", u"101", u"30", false},
        {u"talkoverLevel", u"", u"30", false},      {u"talkoverLevel", u"0", u"0", true},
        {u"talkoverLevel", u" 45% ", u"45", true},  {u"talkoverLevel", u"-1", u"30", false},
        {u"talkoverLevel", u"abc", u"0", true},     {u"talkoverTime", u"10000", u"10000", true},
        {u"talkoverTime", u"10001", u"30", false},  {u"talkoverTime", u"250ms\" & x", u"250", true},
    };
    for (const TalkoverCase& c : cases) {
        const auto result = ConvertChooserAnswer(*FindSettingEntry(c.name), c.answer, u"30");
        EXPECT_EQ(result.value, c.result) << core::ToUtf8(c.answer);
        EXPECT_EQ(result.accepted, c.accepted) << core::ToUtf8(c.answer);
    }
}

TEST(ChooserConversion, ShownValuesDecodeThePredefinedEntities) {
    EXPECT_EQ(vdjsettings::ShownOptionValue(u"R&amp;B &lt;x&gt; &quot;q&quot; it&apos;s &amp;amp; &foo; &"),
              u"R&B <x> \"q\" it's &amp; &foo; &");
}

#ifndef _WIN32
namespace host = platform::host;
using vdjsettings::kValueDone;
using vdjsettings::kValueList;
using vdjsettings::kValueWindow;
using vdjsettings::OpenSettingsValueSelectionPanel;

class ValueChooser : public vdjtest::OptionsWindowTest {};

TEST_F(ValueChooser, AValueListSettlesByWhatTheUserDoes) {
    struct ListCase {
        const char* what;
        std::vector<std::function<void()>> steps;
        std::u16string result;
    };
    const std::vector<ListCase> cases = {
        {"Escape keeps the current value", {[] { host::PressKey(platform::kKeyEscape); }}, u"Lower priority"},
        {"Return with nothing selected keeps it", {[] { host::PressKey(platform::kKeyReturn); }}, u"Lower priority"},
        {"Down and Return choose the first value", {[] {
             host::PressKey(platform::kKeyDown);
             host::PressKey(platform::kKeyReturn);
         }},
         u"Don&apos;t use GPU"},
        {"Space on Done takes the selection", {[] {
             host::SelectItem(kValueList, 2);
             host::PressKey(platform::kKeyTab);
             host::PressKey(platform::kKeySpace);
         }},
         u"Prepare with reduced quality"},
        {"a click on Done", {[] {
             host::SelectItem(kValueList, 1);
             host::Click(kValueDone);
         }},
         u"Lower priority"},
        {"a double click on the list", {[] {
             host::SelectItem(kValueList, 2);
             host::PostEvent({platform::EventKind::Control, kValueWindow, kValueList, platform::kEventLeftDoubleClick});
         }},
         u"Prepare with reduced quality"},
        {"closing the window keeps it", {[] { host::RequestClose(kValueWindow); }}, u"Lower priority"},
    };
    for (const ListCase& c : cases) {
        std::u16string result;
        Run(c.steps, [&] { result = OpenSettingsValueSelectionPanel(u"stemsFix", u"Lower priority", 0); });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_FALSE(platform::IsWindowOpen(kValueWindow)) << c.what;
    }
}

TEST_F(ValueChooser, ShowsTheValuesAndSpeaksItsHelpOnce) {
    std::vector<std::u16string> listed;
    std::u16string title;
    std::u16string result;
    Run({[&] {
             title = platform::GetWindowTitle(kValueWindow);
             for (int i = 0; i < platform::CountItems(kValueList); ++i) listed.push_back(platform::GetItemText(kValueList, i));
             EXPECT_EQ(platform::GetControlState(kValueList), -1);
             EXPECT_EQ(platform::FocusedControl(), kValueList);
             host::PressKey(platform::kKeyF1);
         },
         [] { host::PressKey(platform::kKeyEscape); }},
        [&] { result = OpenSettingsValueSelectionPanel(u"CreateSampleBankAs", u"legacy (V1)", 0); });
    EXPECT_EQ(result, u"legacy (V1)");
    EXPECT_EQ(title, u"Select new setting value for CreateSampleBankAs");
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"legacy (V1)", u"SampleBank V2"}));
    EXPECT_EQ(Spoken(), (std::vector<std::u16string>{
                            AsSpoken(localization::LangOptionsWindowValueF1p1() + u" CreateSampleBankAs, " +
                                     localization::LangOptionsWindowValueF1p2()),
                            AsSpoken(localization::LangOptionsWindowValueHelpp2() + u" CreateSampleBankAs. " +
                                     localization::LangOptionsWindowValueHelpp1())}));
    // The chooser changes no setting for its own options.
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.CorvalenCreateSampleBankAs; }), u"legacy (V1)");

    Run({[] { host::PressKey(platform::kKeyEscape); }}, [] { OpenSettingsValueSelectionPanel(u"autoBPMMatch", u"smart", 0); });
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(ValueChooser, TypedKindsAskWithTheirDialogs) {
    host::QueueAnswer(u"45");
    EXPECT_EQ(OpenSettingsValueSelectionPanel(u"talkoverLevel", u"30", 0), u"45");
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.TalkoverLevel; }), u"45");
    host::QueueAnswer(u"101");
    EXPECT_EQ(OpenSettingsValueSelectionPanel(u"talkoverLevel", u"45", 0), u"45");
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.TalkoverLevel; }), u"45");

    host::ClearShownDialogs();
    host::QueueAnswer(u"it's");
    EXPECT_EQ(OpenSettingsValueSelectionPanel(u"broadcastDirectName", u"old", 0), u"it&apos;s");
    auto shown = host::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, host::DialogKind::InputBox);
    EXPECT_EQ(shown[0].text, localization::LangEnterNewValueFor() + u" broadcastDirectName");
    EXPECT_EQ(shown[0].defaultText, u"old");
    EXPECT_EQ(shown[0].activeWindow, kValueWindow);

    // A cancelled folder chooser with a value asks whether to clear it.
    host::ClearShownDialogs();
    answers = {platform::kAnswerYes};
    EXPECT_EQ(OpenSettingsValueSelectionPanel(u"stemsSavedFolder", u"D:\\Stems", 0), u"");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, localization::LangFYI());
    shown = host::ShownDialogs();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].kind, host::DialogKind::Folder);
    EXPECT_EQ(shown[0].title, u"Select path for stemsSavedFolder");
    EXPECT_EQ(shown[0].defaultText, u"D:\\Stems");

    host::ClearShownDialogs();
    host::QueueAnswer(u"C:\\Videos\\logo.png");
    EXPECT_EQ(OpenSettingsValueSelectionPanel(u"videoLogoImage", u"", 0), u"C:\\Videos\\logo.png");
    shown = host::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, host::DialogKind::OpenFile);
    EXPECT_EQ(shown[0].patterns,
              u"Image and /video (*.jpg;*.png;*.bmp;*.gif;*.mp4;*.mov;*.avi;*.mpg)|*.jpg;*.png;*.bmp;*.gif;*.mp4;*.mov;*.avi;*.mpg");

    // No entry: nothing asked, "".
    host::ClearShownDialogs();
    EXPECT_EQ(OpenSettingsValueSelectionPanel(u"", u"x", 0), u"");
    EXPECT_TRUE(host::ShownDialogs().empty());
    EXPECT_FALSE(platform::IsWindowOpen(kValueWindow));
}
#endif

}  // namespace
