#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/text.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "localization/language_file.h"

namespace {

using localization::HelpTable;
using localization::HelpTableRow;

std::string RawTable(HelpTable table) {
    const auto bytes = embedded::Data(localization::HelpTableResource(table));
    return std::string(bytes.begin(), bytes.end());
}

struct TableFacts {
    HelpTable table;
    const char* name;
    std::size_t rows;
    std::size_t distinctKeys;
    std::set<std::u16string> keysStandingTwice;
    std::size_t emptyTexts;
};

const TableFacts kTables[] = {
    {HelpTable::AccessKeys, "keyboard help", 1285, 1285, {}, 0},
    {HelpTable::DeviceMapper, "device mapper", 63, 62, {u"DevTotalLength"}, 0},
    {HelpTable::OptionsHelp, "option help", 430, 428, {u"!skinWaveformType!", u"!coloredWaveforms!"}, 14},
};

TEST(HelpTables, RowAndKeyCountsAndRepeatedKeys) {
    for (const TableFacts& facts : kTables) {
        SCOPED_TRACE(facts.name);
        const std::vector<HelpTableRow> rows = localization::ReadHelpTable(facts.table);
        EXPECT_EQ(rows.size(), facts.rows);

        std::map<std::u16string, int> seen;
        std::size_t empty = 0;
        for (const HelpTableRow& row : rows) {
            ++seen[row.Key];
            if (row.Text.empty()) ++empty;
        }
        EXPECT_EQ(seen.size(), facts.distinctKeys);
        std::set<std::u16string> twice;
        for (const auto& [key, count] : seen) {
            EXPECT_LE(count, 2) << core::ToUtf8(key);
            if (count == 2) twice.insert(key);
        }
        EXPECT_EQ(twice, facts.keysStandingTwice);
        EXPECT_EQ(empty, facts.emptyTexts);
    }
}

TEST(HelpTables, FilesAreLanguageTextsWhoseEveryLineIsAnEntry) {
    for (const TableFacts& facts : kTables) {
        SCOPED_TRACE(facts.name);
        const std::string raw = RawTable(facts.table);
        ASSERT_TRUE(core::HasUtf8Bom(raw));
        const std::u16string text = core::FromUtf8(core::StripUtf8Bom(raw));
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
        // Line ends are CR LF throughout: no lone CR or LF.
        EXPECT_EQ(core::CountOf(text, u"\r"), core::CountOf(text, u"\r\n"));
        EXPECT_EQ(core::CountOf(text, u"\n"), core::CountOf(text, u"\r\n"));

        // The header comments of a language text, the table's section line,
        // then nothing but entries that the readers accept, so that no row
        // can be lost to a reader that checks lines.
        const std::vector<std::u16string> lines = core::SplitLines(text);
        std::size_t first = 0;
        while (first < lines.size() && !lines[first].empty() && lines[first][0] == u';') ++first;
        ASSERT_LT(first, lines.size());
        EXPECT_EQ(lines[first], u"[" + std::u16string(localization::HelpTableSection(facts.table)) + u"]");
        EXPECT_EQ(lines.size() - first - 1, facts.rows);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(localization::PassesLineCheck(lines[i])) << "line " << i + 1;
        }
        for (std::size_t i = first + 1; i < lines.size(); ++i) {
            const std::u16string& line = lines[i];
            EXPECT_TRUE(localization::ParseEntryLine(line).has_value()) << "line " << i + 1;
        }
    }
}

TEST(HelpTables, TextsHoldNoLineBreakMarkValuePlaceOrQuote) {
    for (const TableFacts& facts : kTables) {
        SCOPED_TRACE(facts.name);
        for (const HelpTableRow& row : localization::ReadHelpTable(facts.table)) {
            EXPECT_FALSE(core::Contains(row.Text, u"^")) << core::ToUtf8(row.Key);
            EXPECT_FALSE(core::Contains(row.Text, u"@@")) << core::ToUtf8(row.Key);
            EXPECT_FALSE(core::Contains(row.Text, u"\"")) << core::ToUtf8(row.Key);
            EXPECT_EQ(core::Trim(row.Text), row.Text) << core::ToUtf8(row.Key);
            EXPECT_FALSE(row.Key.empty());
            EXPECT_NE(row.Key, u"****end****");
        }
    }
}

// Keys of the keyboard map's help tokens: "KBH", the modifiers in the order
// C, A, S, the key's name in lower case and a suffix. Those that name a key
// must name one that the keyboard map can hold; the others name the action
// that they confirm.
TEST(HelpTables, KeyboardHelpKeysNameKeysOfTheKeyboard) {
    const std::set<std::u16string> keyNames = {
        u"escape", u"plus", u"minus", u"left", u"right", u"up", u"down", u"return", u"tab",
        u"space", u"delete", u"home", u"end", u"pageup", u"pagedown", u"comma", u"period",
        u"lbracket", u"rbracket", u"f1", u"f2", u"f3", u"f4", u"f5", u"f6", u"f7", u"f8",
        u"f9", u"f10", u"f11", u"f12"};
    // Help keys that are not "KBH" + modifiers + key: mode confirmations, the
    // help of Ctrl+Alt+S, whose modifiers are written in lower case, and the
    // quick-select texts that the ten digits of the number row, or of the
    // number pad, share with Ctrl+Alt+Shift (each key gives its own names as
    // the token's values), the bank's confirmation spoken as not found among them.
    const std::set<std::u16string> notKeys = {u"KBHNoBrowserCommand", u"KBHmicmode",     u"KBHtalkovermode",
                                              u"KBHmictalkoverLatch", u"KBHcas_1",       u"KBHCASqsrow_h",
                                              u"KBHCASqsrow_1",       u"KBHCASqsrow_nf", u"KBHCASqspad_h",
                                              u"KBHCASqspad_1",       u"KBHCASqspad_nf", u"KBHCASqsrow_nb", u"KBHCASqspad_nb"};
    auto isKeyName = [&](std::u16string_view name) {
        if (keyNames.count(std::u16string(name))) return true;
        if (name.size() != 1) return false;
        const char16_t c = name[0];
        return (c >= u'a' && c <= u'w') || (c >= u'0' && c <= u'9');
    };
    int kbhKeys = 0;
    for (const HelpTableRow& row : localization::ReadHelpTable(HelpTable::AccessKeys)) {
        const std::u16string& key = row.Key;
        // The pads mode help that other keyboard maps send names a mode too.
        if (key.rfind(u"KBH", 0) != 0 || notKeys.count(key) || key == u"KBHpadsenable_h") continue;
        ++kbhKeys;
        std::u16string_view rest = std::u16string_view(key).substr(3);
        for (char16_t modifier : {u'C', u'A', u'S'}) {
            if (!rest.empty() && rest[0] == modifier) rest.remove_prefix(1);
        }
        const std::size_t underscore = rest.find(u'_');
        const std::u16string_view name = rest.substr(0, underscore);
        EXPECT_TRUE(isKeyName(name)) << core::ToUtf8(key);
        if (underscore != std::u16string_view::npos) {
            const std::u16string_view suffix = rest.substr(underscore + 1);
            EXPECT_TRUE(suffix == u"h" ||
                        (!suffix.empty() && suffix.find_first_not_of(u"0123456789") == core::npos))
                << core::ToUtf8(key);
        } else {
            EXPECT_TRUE(name == u"escape" || name == u"return") << core::ToUtf8(key);
        }
    }
    EXPECT_GT(kbhKeys, 0);
}

TEST(HelpTables, ParserReadsEntriesInOrderAndPassesOverOtherLines) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<std::u16string, std::u16string>> rows;
    };
    const Case cases[] = {
        {"byte-order mark, section, comment and blank lines",
         "\xEF\xBB\xBF[AccessKeys]\r\n; a note = for translators\r\n;KBHx_1 = \"commented out\"\r\n\r\nKBHa_1 = \"Adds.\"\r\n"
         "KBHa_2 = \"\"\r\n",
         {{u"KBHa_1", u"Adds."}, {u"KBHa_2", u""}}},
        {"no byte-order mark, LF line ends, last line without its end",
         "DevMinutes = \"minutes\"\nDevSeconds = \"secondes \xC3\xA9\"",
         {{u"DevMinutes", u"minutes"}, {u"DevSeconds", u"secondes \u00e9"}}},
        {"a key standing twice gives two rows in order",
         "DevTotalLength = \"Total Length\"\r\nDevTotalLength = \"Total Time\"\r\n",
         {{u"DevTotalLength", u"Total Length"}, {u"DevTotalLength", u"Total Time"}}},
        {"lines that are no whole entry are passed over",
         "a = \"one \"quoted\" word\"\r\nb = no quotes\r\nc = \"trailing\" x\r\n"
         "d e = \"blank in key\"\r\n = \"no key\"\r\nf=\"no blanks\"\r\ng = \"kept\"\r\n",
         {{u"g", u"kept"}}},
        {"the end key ends the table",
         "!one! = \"first\"\r\n****end**** = \"\"\r\n!two! = \"after the end\"\r\n",
         {{u"!one!", u"first"}}},
        {"an empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<HelpTableRow> rows = localization::ParseHelpTableText(c.text);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Key, c.rows[i].first);
            EXPECT_EQ(rows[i].Text, c.rows[i].second);
        }
    }
}

}  // namespace
