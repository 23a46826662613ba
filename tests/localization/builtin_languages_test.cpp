#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "localization/language_file.h"
#include "localization/named_texts.h"

namespace {

using localization::HelpTable;

// What every built-in language text must hold beyond the shared layout.
struct LanguageFacts {
    const char* id;
    const char16_t* version;      // the number of its version line
    const char16_t* thirdLine;    // the line before the first section
    std::size_t vdjDataEntries;   // [LangVDJData]
    std::size_t optionEntries;    // [LangOptionsHelp]: the first n distinct option keys
    // Keys carried under another name, so that the program keeps the English
    // text for them in that language.
    std::map<std::u16string, std::u16string> renamed;
};

const std::vector<LanguageFacts>& Languages() {
    static const std::vector<LanguageFacts> languages{
        {"es", u"2511021", u"", 167, 400, {}},
        {"de", u"2511021", u"; ", 167, 400, {}},
        {"bz", u"2511021", u"; ", 231, 400, {{u"LangRemaining", u"Langrestante"}, {u"DevRemaining", u"Devrestante"}}},
        {"fr", u"2511021", u"", 167, 400, {}},
        {"pl", u"2601011", u"; ", 169, 428, {}},
    };
    return languages;
}

constexpr std::u16string_view kHelpSections[] = {u"AccessKeys", u"LangDeviceMapper", u"LangVDJData",
                                                 u"LangOptionsHelp"};

struct Entry {
    std::u16string key;
    std::u16string text;
};

struct Section {
    std::u16string name;
    std::vector<Entry> entries;
};

struct LanguageText {
    std::string bytes;
    std::vector<std::u16string> lines;
    std::vector<Section> sections;
    std::vector<std::u16string> strayLines;  // neither blank, comment, section nor entry
};

LanguageText ReadLanguage(const std::string& id) {
    LanguageText text;
    const auto data = embedded::Data("lang/" + id + ".lang");
    text.bytes.assign(data.begin(), data.end());
    std::string_view body = text.bytes;
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    text.lines = core::Split(core::FromUtf8(body), u"\r\n");
    if (!text.lines.empty() && text.lines.back().empty()) text.lines.pop_back();
    for (const std::u16string& line : text.lines) {
        if (line.empty() || line.starts_with(u";")) continue;
        if (auto name = localization::ParseSectionLine(line)) {
            text.sections.push_back({*name, {}});
        } else if (auto entry = localization::ParseEntryLine(line); entry && !text.sections.empty()) {
            text.sections.back().entries.push_back({entry->key, entry->text});
        } else {
            text.strayLines.push_back(line);
        }
    }
    return text;
}

// The marks that a translation must carry over from the English text: line
// breaks, value places ("@@", and "@1@" to "@9@" of the keyboard-help texts
// that name a token's values), "%%...%%" tokens and build-setting markers.
std::map<std::u16string, std::size_t> Marks(std::u16string_view text) {
    std::map<std::u16string, std::size_t> marks;
    if (auto n = core::CountOf(text, u"^")) marks[u"^"] = n;
    if (auto n = core::CountOf(text, u"@@")) marks[u"@@"] = n;
    for (char16_t digit = u'1'; digit <= u'9'; ++digit) {
        const std::u16string valueMark = {u'@', digit, u'@'};
        if (auto n = core::CountOf(text, valueMark)) marks[valueMark] = n;
    }
    for (std::size_t at = text.find(u"%%"); at != std::u16string_view::npos;) {
        const std::size_t end = text.find(u"%%", at + 2);
        if (end == std::u16string_view::npos) break;
        ++marks[std::u16string(text.substr(at, end + 2 - at))];
        at = text.find(u"%%", end + 2);
    }
    for (std::size_t at = text.find(u"{{"); at != std::u16string_view::npos; at = text.find(u"{{", at + 2)) {
        const std::size_t bar = text.find(u'|', at);
        ++marks[std::u16string(text.substr(at, bar == std::u16string_view::npos ? 2 : bar + 1 - at))];
    }
    return marks;
}

std::string Utf8(std::u16string_view text) { return core::ToUtf8(text); }

std::vector<localization::HelpTableRow> EnglishRows(std::string_view resource) {
    const auto data = embedded::Data(resource);
    const std::string_view utf8(reinterpret_cast<const char*>(data.data()), data.size());
    return localization::ParseHelpTableText(utf8);
}

// The distinct keys of a table in the order of their first row, with the text
// of that row.
std::vector<Entry> DistinctRows(const std::vector<localization::HelpTableRow>& rows) {
    std::vector<Entry> distinct;
    std::set<std::u16string> seen;
    for (const auto& row : rows) {
        if (seen.insert(row.Key).second) distinct.push_back({row.Key, row.Text});
    }
    return distinct;
}

// The entries of one section must be exactly `expected` (after renaming), in
// that order, each with a text that carries the marks of its English text.
void ExpectSectionMatches(const Section& section, const std::vector<Entry>& expected,
                          const std::map<std::u16string, std::u16string>& renamed) {
    SCOPED_TRACE(Utf8(section.name));
    EXPECT_EQ(section.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size() && i < section.entries.size(); ++i) {
        const auto rename = renamed.find(expected[i].key);
        const std::u16string& key = rename == renamed.end() ? expected[i].key : rename->second;
        const Entry& entry = section.entries[i];
        if (entry.key != key) {
            ADD_FAILURE() << "entry " << i << " is " << Utf8(entry.key) << ", expected " << Utf8(key);
            return;  // one report of a shifted order is enough
        }
        // Only the rows that have no English text may stay empty.
        if (!expected[i].text.empty()) {
            EXPECT_FALSE(entry.text.empty()) << Utf8(key);
        }
        EXPECT_EQ(Marks(entry.text), Marks(expected[i].text)) << Utf8(key) << ": " << Utf8(entry.text);
        // A text that ends in a blank is followed by a value ("Genre is " + genre).
        EXPECT_EQ(entry.text.ends_with(u' '), expected[i].text.ends_with(u' '))
            << Utf8(key) << ": " << Utf8(entry.text);
    }
}

TEST(BuiltInLanguages, LayoutOfTheText) {
    for (const LanguageFacts& facts : Languages()) {
        SCOPED_TRACE(facts.id);
        const LanguageText text = ReadLanguage(facts.id);
        ASSERT_FALSE(text.bytes.empty()) << "no embedded text for this language";
        EXPECT_TRUE(text.bytes.starts_with("\xEF\xBB\xBF"));
        // CR LF only: every CR starts a line end and every LF ends one.
        for (std::size_t i = 0; i < text.bytes.size(); ++i) {
            if (text.bytes[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.bytes.size() && text.bytes[i + 1] == '\n')
                    << "lone CR at byte " << i;
            } else if (text.bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && text.bytes[i - 1] == '\r') << "lone LF at byte " << i;
            }
        }
        ASSERT_GE(text.lines.size(), 3u);
        EXPECT_EQ(text.lines[0], u"; Language File Version: " + std::u16string(facts.version));
        EXPECT_EQ(text.lines[1], localization::LanguageIdLine(core::FromUtf8(facts.id)));
        EXPECT_EQ(text.lines[2], facts.thirdLine);
        for (const std::u16string& line : text.lines) {
            EXPECT_TRUE(localization::PassesLineCheck(line)) << Utf8(line);
        }
        for (const std::u16string& line : text.strayLines) ADD_FAILURE() << "not an entry: " << Utf8(line);

        // The 24 named-text sections in table order, then the four help sections.
        std::vector<std::u16string> expected;
        for (const auto& row : localization::LangKeyTable()) {
            if (expected.empty() || expected.back() != row.section) expected.emplace_back(row.section);
        }
        expected.insert(expected.end(), std::begin(kHelpSections), std::end(kHelpSections));
        std::vector<std::u16string> actual;
        for (const Section& section : text.sections) actual.push_back(section.name);
        EXPECT_EQ(actual, expected);
    }
}

TEST(BuiltInLanguages, NamedTextsHoldEveryKeyWithItsMarks) {
    // The English texts as written, build-setting markers and all.
    std::map<std::u16string, std::u16string> english;
    for (const auto& row : EnglishRows("lang/en_named.txt")) english.emplace(row.Key, row.Text);

    for (const LanguageFacts& facts : Languages()) {
        SCOPED_TRACE(facts.id);
        const LanguageText text = ReadLanguage(facts.id);
        std::map<std::u16string, std::vector<Entry>> expectedBySection;
        for (const auto& row : localization::LangKeyTable()) {
            expectedBySection[std::u16string(row.section)].push_back(
                {std::u16string(row.key), english[std::u16string(row.key)]});
        }
        std::size_t checked = 0;
        for (const Section& section : text.sections) {
            const auto expected = expectedBySection.find(section.name);
            if (expected == expectedBySection.end()) continue;
            ExpectSectionMatches(section, expected->second, facts.renamed);
            ++checked;
        }
        EXPECT_EQ(checked, expectedBySection.size());
    }
}

TEST(BuiltInLanguages, HelpTablesFollowTheEnglishTables) {
    struct HelpCase {
        std::u16string_view section;
        HelpTable table;
    };
    const HelpCase cases[] = {{u"AccessKeys", HelpTable::AccessKeys},
                              {u"LangDeviceMapper", HelpTable::DeviceMapper},
                              {u"LangOptionsHelp", HelpTable::OptionsHelp}};
    for (const LanguageFacts& facts : Languages()) {
        SCOPED_TRACE(facts.id);
        const LanguageText text = ReadLanguage(facts.id);
        for (const HelpCase& help : cases) {
            std::vector<Entry> expected =
                DistinctRows(EnglishRows(localization::HelpTableResource(help.table)));
            if (help.table == HelpTable::OptionsHelp) {
                ASSERT_LE(facts.optionEntries, expected.size());
                expected.resize(facts.optionEntries);
            }
            const Section* section = nullptr;
            for (const Section& s : text.sections) {
                if (s.name == help.section) section = &s;
            }
            ASSERT_NE(section, nullptr) << Utf8(help.section);
            ExpectSectionMatches(*section, expected, facts.renamed);
        }
    }
}

TEST(BuiltInLanguages, SpeechTemplatesNameCommandsAndPlaceTheValueOnce) {
    std::vector<std::u16string> firstKeys;  // the commands of the first language, for the others
    for (const LanguageFacts& facts : Languages()) {
        SCOPED_TRACE(facts.id);
        const LanguageText text = ReadLanguage(facts.id);
        const Section* section = nullptr;
        for (const Section& s : text.sections) {
            if (s.name == u"LangVDJData") section = &s;
        }
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->entries.size(), facts.vdjDataEntries);
        std::set<std::u16string> seen;
        std::vector<std::u16string> keys;
        for (const Entry& entry : section->entries) {
            const std::string key = Utf8(entry.key);
            EXPECT_TRUE(entry.key.size() > 2 && entry.key.starts_with(u"@") && entry.key.ends_with(u"@") &&
                        core::CountOf(entry.key, u"@") == 2)
                << key;
            EXPECT_TRUE(seen.insert(entry.key).second) << "twice: " << key;
            EXPECT_EQ(core::CountOf(entry.text, u"@@"), 1u) << key << ": " << Utf8(entry.text);
            keys.push_back(entry.key);
        }
        // Every language carries the same built-in commands in the same order;
        // a few carry further entries after them.
        if (firstKeys.empty()) {
            firstKeys = keys;
        } else {
            const std::size_t common = std::min(firstKeys.size(), keys.size());
            EXPECT_TRUE(std::equal(firstKeys.begin(), firstKeys.begin() + common, keys.begin()));
        }
    }
}

}  // namespace
