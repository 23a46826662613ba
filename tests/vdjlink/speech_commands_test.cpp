// The user speech commands' decisions, called directly: the two drop-down
// tables, the stored and shown forms of the texts, the name checks and what
// closing the editor does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/text.h"
#include "link_fixture.h"
#include "vdjlink/command_table.h"
#include "vdjlink/speech_commands.h"

namespace {

using namespace vdjlink;

std::string U8(std::u16string_view text) { return core::ToUtf8(text); }

TEST(SpeechCommandChoices, StoredKindsAndTypesFindTheirPositionAndOthersTheFirst) {
    const std::vector<std::pair<std::u16string, int>> kinds = {
        {u"", 0}, {u"AutoChange", 1}, {u"AutoVolume", 2}, {u"AutoEq", 3}, {u"AutoCrossfade", 4},
        {u"AutoBPM", 5}, {u"AutoParam", 6},
        // Kinds the dialog does not offer, and a kind in other case.
        {u"AutoLoops", 0}, {u"AutoFilterParam", 0}, {u"WarningNotifications", 0}, {u"autochange", 0}};
    for (const auto& [stored, index] : kinds) EXPECT_EQ(AnnounceKindIndex(stored), index) << U8(stored);

    const std::vector<std::pair<std::u16string, int>> types = {
        {u"", 0}, {u"DataType_Switch", 1}, {u"DataType_Level", 2}, {u"DataType_LeftRight", 3},
        {u"DataType_Time", 4}, {u"DataType_Key", 5}, {u"DataType_MinusPlusCenter", 6},
        {u"DataType_VDJScriptVarible", 0}, {u"DataType_DebugOutput", 0}, {u"datatype_level", 0}};
    for (const auto& [stored, index] : types) EXPECT_EQ(ReturnTypeIndex(stored), index) << U8(stored);

    // Every choice maps back to its own position, and the lengths go with the types.
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(AnnounceKindIndex(AnnounceKindAt(i).autoAnnounce), i);
        EXPECT_EQ(ReturnTypeIndex(ReturnTypeAt(i).dataType), i);
    }
    const std::vector<std::u16string> lengths = {u"100", u"5", u"10", u"10", u"20", u"10", u"10"};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(std::u16string(ReturnTypeAt(i).totalChars), lengths[i]);
    EXPECT_EQ(std::u16string(ReturnTypeAt(1).shown), u"Switch State ");

    // No selection, or a position past the list, is the first choice.
    for (const int index : {-1, 7, 1000}) {
        EXPECT_EQ(AnnounceKindAt(index).autoAnnounce, u"") << index;
        EXPECT_EQ(std::u16string(ReturnTypeAt(index).totalChars), u"100") << index;
    }
}

TEST(SpeechCommandForms, ScriptsAndTemplatesAreStoredAndShownAsTheMapperNeeds) {
    struct Case {
        std::u16string typed, script, shownAgain, storedTemplate;
    };
    const std::vector<Case> cases = {
        {u"get_text \"`automix`\"", u"get_text &quot;`automix`&quot;", u"get_text \"`automix`\"", u"get_text `automix`"},
        {u"it's", u"it's", u"it's", u"it's"},
        {u"a < b & c", u"a < b & c", u"a < b & c", u"a < b & c"},
        {u"line\r\none\ntwo\rthree", u"line one two three", u"line one two three", u"line one two three"},
        {u"\"\"", u"&quot;&quot;", u"\"\"", u""},
        {u"Größe \"ü\" @@", u"Größe &quot;ü&quot; @@", u"Größe \"ü\" @@", u"Größe ü @@"},
        {u"", u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptForStorage(c.typed), c.script) << U8(c.typed);
        EXPECT_EQ(ScriptForDisplay(ScriptForStorage(c.typed)), c.shownAgain) << U8(c.typed);
        EXPECT_EQ(TemplateForStorage(c.typed), c.storedTemplate) << U8(c.typed);
    }
    // A stored apostrophe entity is shown, and so stored again, as the character.
    EXPECT_EQ(ScriptForDisplay(u"set &apos;x&apos; &quot;y&quot;"), u"set 'x' \"y\"");
    EXPECT_EQ(ScriptForStorage(ScriptForDisplay(u"set &apos;x&apos;")), u"set 'x'");

    // 64 KB of quotes keeps every character.
    const std::u16string quotes(32 * 1024, u'"');
    EXPECT_EQ(ScriptForStorage(quotes).size(), quotes.size() * 6);
    EXPECT_EQ(ScriptForDisplay(ScriptForStorage(quotes)), quotes);
    EXPECT_TRUE(TemplateForStorage(quotes).empty());
}

TEST(SpeechCommandForms, TheTemplateMustHoldTheValueMarker) {
    for (const std::u16string_view text : {u"@@", u"automix @@", u"@@ and @@", u"x@@@y"}) {
        EXPECT_TRUE(TemplateHasValueMarker(text)) << U8(text);
    }
    for (const std::u16string_view text : {u"", u"@", u"@ @", u"value", u"＠＠"}) {
        EXPECT_FALSE(TemplateHasValueMarker(text)) << U8(text);
    }
}

TEST(SpeechCommandForms, TheDialogsValuesBecomeTheSixStoredFields) {
    const core::UserSpeechCommand command = CommandFromDialog(u"Rec", u"get_text \"`record`\"", u"record \"@@\"", 1, 1);
    EXPECT_EQ(command, (core::UserSpeechCommand{u"Rec", u"DataType_Switch", u"AutoChange", u"record @@", u"5",
                                                u"get_text &quot;`record`&quot;"}));
    const core::UserSpeechCommand none = CommandFromDialog(u"X", u"s", u"@@", -1, -1);
    EXPECT_EQ(none.AutoAnnounce, u"");
    EXPECT_EQ(none.DataType, u"");
    EXPECT_EQ(none.TotalChars, u"100");
}

class SpeechCommandNames : public linktest::LinkTest {};

// The table is the one the program builds, which holds the user commands
// too: the command being edited meets its own entry there.
TEST_F(SpeechCommandNames, ChecksInOrderWithoutRegardToCase) {
    std::vector<core::UserSpeechCommand> users(4);
    users[0].ShowTextCommand = u"Mine";
    users[1].ShowTextCommand = u"Odd name";
    users[2].ShowTextCommand = u"Third";
    users[3].ShowTextCommand = u"Gone";
    SetUserCommands(users);
    ASSERT_TRUE(SetupCommandData());
    const auto table = CommandData();
    ASSERT_NE(FindCommandByName(*table, u"@Automix@"), nullptr);
    ASSERT_NE(FindCommandByName(*table, u"@Mine@"), nullptr);
    // "Gone" was deleted since the list opened; the table still holds it.
    users.pop_back();
    struct Case {
        std::u16string name;
        int edited;
        NameVerdict verdict;
    };
    using enum NameVerdict;
    const std::vector<Case> cases = {
        {u"", -1, NotLettersAndDigits},
        {u"a b", -1, NotLettersAndDigits},
        {u"a_b", -1, NotLettersAndDigits},
        {u"a-b", -1, NotLettersAndDigits},
        {u"@Automix@", -1, NotLettersAndDigits},
        {u"Caf\u00e9", -1, NotLettersAndDigits},
        {u"x\"y", -1, NotLettersAndDigits},
        {u"x<y&z", -1, NotLettersAndDigits},
        {u"abcXYZ0189", -1, Accepted},
        {u"7", -1, Accepted},
        // The table's commands, in any case, also from an edited command.
        {u"Automix", -1, AlreadyUsed},
        {u"automix", -1, AlreadyUsed},
        {u"SELECTEDDECK", -1, AlreadyUsed},
        {u"Automix", 0, AlreadyUsed},
        {u"KaraokeShow", 0, AlreadyUsed},
        // A name that the table still holds (deleted or renamed since the list opened).
        {u"Gone", -1, AlreadyUsed},
        {u"gONE", 0, AlreadyUsed},
        // A bare script-variable name is no "@" command.
        {u"swdeckselect", -1, Accepted},
        // The other user commands, in add and in edit mode, in any case.
        {u"Mine", -1, AlreadyUsed},
        {u"mINE", -1, AlreadyUsed},
        {u"Mine", 2, AlreadyUsed},
        {u"MINE", 2, AlreadyUsed},
        {u"third", 0, AlreadyUsed},
        // The edited command's own name: unchanged, or in other case.
        {u"Mine", 0, Accepted},
        {u"MINE", 0, Accepted},
        {u"mine", 0, Accepted},
        {u"THIRD", 2, Accepted},
        {u"Odd name", 1, Accepted},
        {u"Odd name", 0, NotLettersAndDigits},
        {u"odd name", 1, NotLettersAndDigits},
        // An index that names no command is add mode.
        {u"Mine", 9, AlreadyUsed},
        {u"MINE", 9, AlreadyUsed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckCommandName(c.name, c.edited, *table, users), c.verdict) << U8(c.name) << " at " << c.edited;
    }
    // A long name of letters passes the checks.
    EXPECT_EQ(CheckCommandName(std::u16string(64 * 1024, u'a'), -1, *table, users), Accepted);
}

TEST(SpeechCommandEditorClose, EveryStoredChangeIsKeptAndTheRebuildWaitsForTheLink) {
    EXPECT_EQ(DecideEditorClose(false, false), EditorCloseAction::Nothing);
    EXPECT_EQ(DecideEditorClose(false, true), EditorCloseAction::Nothing);
    EXPECT_EQ(DecideEditorClose(true, false), EditorCloseAction::RebuildAndSave);
    EXPECT_EQ(DecideEditorClose(true, true), EditorCloseAction::SaveRebuildLater);
}

}  // namespace
