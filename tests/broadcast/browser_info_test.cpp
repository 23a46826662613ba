// The announced browser fields: the built-in table, the script for a
// BrowserTags text, and that script in the device mapper.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "broadcast/browser_info.h"
#include "broadcast/services.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/message_box.h"
#include "support/test_env.h"
#include "vdjlink/vdj_files.h"

namespace {

using broadcast::BrowserInfoTable;
using broadcast::BuildBrowserInfoScript;

// Rows are 1-based. Row 1 reads table entry 0, and at() throws for row 0 or for any row past the
// table's end.
std::u16string ScriptOfRow(std::size_t row) { return BrowserInfoTable().at(row - 1).Script; }

TEST(BrowserInfoTable, HoldsTheThirteenFieldsInOrder) {
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"<TY>", u"Type"},   {u"<TI>", u"Title"},        {u"<AR>", u"Artist"},       {u"<BP>", u"Tempo / BPM"},
        {u"<LE>", u"Length"}, {u"<YR>", u"Year"},         {u"<AL>", u"Album"},        {u"<KY>", u"Key"},
        {u"<HM>", u"Harmonic Key"}, {u"<CM>", u"Comment"}, {u"<TR>", u"Track Number"}, {u"<FN>", u"File Name"},
        {u"<GN>", u"Genre"}};
    // The song property each row queries, given in the same order as `expected`.
    const std::vector<std::u16string> fields = {u"type",    u"title",   u"artist", u"bpm",      u"length",
                                                u"year",    u"album",   u"key",    u"harmonic", u"comment",
                                                u"track",   u"filename", u"genre"};
    const auto& table = BrowserInfoTable();
    ASSERT_EQ(table.size(), expected.size());
    std::set<std::u16string> tags, labels;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].Tag, expected[i].first);
        EXPECT_EQ(table[i].Label, expected[i].second);
        // Worked example for row 4: the tag "<BP>" gives substr(1, 2) = "BP", so the script must
        // be "<BP:`get_browsed_song 'bpm'`:>".
        EXPECT_EQ(table[i].Script, u"<" + table[i].Tag.substr(1, 2) + u":`get_browsed_song '" + fields[i] + u"'`:>");
        tags.insert(table[i].Tag);
        labels.insert(table[i].Label);
        // A double quote would end the mapper attribute that holds the script.
        EXPECT_FALSE(core::Contains(table[i].Script, u"\""));
    }
    // Putting the tags and labels into sets collapses duplicates, so these counts prove that all
    // 13 tags and all 13 labels are distinct.
    EXPECT_EQ(tags.size(), 13u);
    EXPECT_EQ(labels.size(), 13u);
    // No script holds a tag, so the order of the replacements cannot matter.
    for (const auto& row : table)
        for (const auto& tag : tags) EXPECT_FALSE(core::Contains(row.Script, tag));
}

TEST(BrowserInfoTable, ReadingStopsAtTheEndMarkerOrTheLastWholeRow) {
    // A row is three lines: tag, label and script. Reading stops at "***end***", so the row after
    // the marker is ignored. Both CRLF and LF line ends are accepted.
    EXPECT_EQ(broadcast::ReadBrowserInfoTable("<TY>\r\nType\r\nscript\r\n***end***\r\n<TI>\r\nTitle\r\nx\r\n").size(), 1u);
    // The second row has no script line, so it is dropped as incomplete.
    EXPECT_EQ(broadcast::ReadBrowserInfoTable("<TY>\nType\nscript\n<TI>\nTitle\n").size(), 1u);
    // A marker as the very first line yields an empty table.
    EXPECT_TRUE(broadcast::ReadBrowserInfoTable("***end***\r\n").empty());
}

// Unknown or lowercase tags and any text between tags are copied through as they are. A repeated
// tag is replaced each time it appears.
TEST(BuildBrowserInfoScript, ReplacesEachTagOfTheTableAndKeepsTheRest) {
    const struct {
        std::u16string tags;
        std::u16string script;
    } cases[] = {
        {u"", u""},
        {u"<TY><TI><AR><BP><LE><YR>",
         ScriptOfRow(1) + ScriptOfRow(2) + ScriptOfRow(3) + ScriptOfRow(4) + ScriptOfRow(5) + ScriptOfRow(6)},
        {u"<AR><TI>", ScriptOfRow(3) + ScriptOfRow(2)},
        {u"<ti><ZZ><TI>", u"<ti><ZZ>" + ScriptOfRow(2)},
        {u"<TI>, <AR>", ScriptOfRow(2) + u", " + ScriptOfRow(3)},
        {u"<GN><GN>", ScriptOfRow(13) + ScriptOfRow(13)},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildBrowserInfoScript(c.tags), c.script) << core::ToUtf8(c.tags);

    std::u16string reversed, scripts;
    // Building the input from the tags in reverse table order shows that the output follows the
    // input's order. Row counts down from 13, and the loop stops once it reaches 0.
    for (std::size_t row = 13; row >= 1; --row) {
        reversed += BrowserInfoTable()[row - 1].Tag;
        scripts += ScriptOfRow(row);
    }
    EXPECT_EQ(BuildBrowserInfoScript(reversed), scripts);
}

TEST(BuildBrowserInfoScript, ForTheMapperOutsideTextCannotLeaveTheAttribute) {
    // The double quote between the two tags is removed outright.
    EXPECT_EQ(broadcast::BrowserInfoScriptForMapper(u"<TI>\"<AR>"), ScriptOfRow(2) + ScriptOfRow(3));
    // The ampersand and the brackets of the unknown tag become entities, while the existing
    // `&amp;` stays as written.
    EXPECT_EQ(broadcast::BrowserInfoScriptForMapper(u"<TI> & <ZZ> \"x\" &amp;<AR>"),
              ScriptOfRow(2) + u" &amp; &lt;ZZ&gt; x &amp;" + ScriptOfRow(3));
    // Quotes written as entities go too: decoded inside get_text they would
    // end its text or run a script.
    EXPECT_EQ(broadcast::BrowserInfoScriptForMapper(u"<TI>&#96;deck 1 play&#x60;&quot;&#34;<AR>"),
              ScriptOfRow(2) + u"deck 1 play" + ScriptOfRow(3));
}

// Registered, the script reaches the device mapper that the link writes.
TEST(BuildBrowserInfoScript, TheDeviceMapperCarriesTheScriptOfTheSetting) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents() + u"\\VirtualDJ";
    folders.Write(docs + u"\\settings.xml", "");
    core::Identity().VDJDocsPath = docs;
    // Every message box is answered with 1 and never shown.
    platform::SetMessageBoxStandIn([](std::u16string_view, std::u16string_view, unsigned) { return 1; });
    broadcast::RegisterServices();

    // Stores `tags` as the setting, has the link write VirtualDJ's files, and returns the mapper
    // file it wrote.
    const auto mapperFor = [&](std::u16string tags) {
        core::WithSettings([&](core::Settings& s) { s.BrowserTags = tags; });
        EXPECT_TRUE(vdjlink::WriteVDJFiles(u"", u"", false));
        return core::FromUtf8(folders.Read(docs + u"\\Mappers\\Corvalen.xml"));
    };
    const std::u16string defaults = mapperFor(u"<TY><TI><AR><BP><LE><YR>");
    // The default setting's script appears four times in the written mapper.
    EXPECT_EQ(core::CountOf(defaults, BuildBrowserInfoScript(u"<TY><TI><AR><BP><LE><YR>")), 4u);
    // With no field chosen the songs list text ends with its count.
    EXPECT_TRUE(core::Contains(mapperFor(u""), u"<CT:`file_count`:>&quot; : browser_window 'folders'"));

    // Undoes each global change made above, so later tests run without the script builder, the
    // message box answer or the documents path, and with default settings.
    vdjlink::SetBrowserInfoScriptBuilder(nullptr);
    platform::SetMessageBoxStandIn(nullptr);
    core::Identity().VDJDocsPath.clear();
    core::ResetSettings();
}

}  // namespace
