/*
 * Checks the embedded English named-text file and the table generated from it: BOM, CR LF and
 * header, the section order and row counts, unique keys apart from one known duplicate, and text
 * rules. It also checks that LangKeyTable mirrors the file row by row with one slot per key.
 * ReadEnglishFile parses the file with the library's own line parsers, so each test works from the
 * same rows. The last tests exercise SetNamedTexts, showing that it replaces all or nothing and
 * that readers on another thread see whole texts.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/text.h"
#include "embedded/Data.h"
#include "localization/build_settings.h"
#include "localization/language_file.h"
#include "localization/named_texts.h"

namespace {

// The sections of the named texts and the number of rows in each, in the
// order in which every language file holds them.
struct SectionCount {
    const char16_t* name;
    std::size_t rows;
};
// The 24 row counts add up to 517, the number of entry rows in the file.
constexpr std::array<SectionCount, 24> kSections{{
    {u"Browser", 23}, {u"AudioBroadcastBackupRestore", 15}, {u"Gui", 13}, {u"GuiMenu", 54},
    {u"VDJ Options", 2}, {u"CustomKeyMaps", 4}, {u"Controllers", 20}, {u"Broadcast", 30},
    {u"SamplerEditor", 64}, {u"AudioConfig", 23}, {u"PadEditor", 13}, {u"BrowserCommands", 5},
    {u"PadManager", 7}, {u"MessageBoxes", 84}, {u"Formating", 36}, {u"Control Positions", 11},
    {u"VDJ Speech Commands", 6}, {u"Midi", 22}, {u"AutoAnnounce", 12}, {u"VDJStartupChecks", 20},
    {u"VDJOptionsWindow", 14}, {u"VDJOCRStrings", 7}, {u"About", 5}, {u"SpeechCommandEditor", 27},
}};

struct FileRow {
    std::u16string section;
    std::u16string key;
    std::u16string text;
};

std::string EnglishFileBytes() {
    const auto data = embedded::Data("lang/en_named.txt");
    return std::string(data.begin(), data.end());
}

// The English file read line by line: every line must be a comment, a blank
// line, a section line or an entry.
std::vector<FileRow> ReadEnglishFile() {
    const std::string bytes = EnglishFileBytes();
    // The BOM is stripped before decoding so the first line carries no prefix.
    const std::u16string text = core::FromUtf8(core::StripUtf8Bom(bytes));
    std::vector<FileRow> rows;
    std::u16string section;
    for (const std::u16string& line : core::Split(text, u"\r\n")) {
        // Every line, blank and comment lines included, must pass the check before it is
        // classified.
        EXPECT_TRUE(localization::PassesLineCheck(line)) << core::ToUtf8(line);
        if (line.empty() || line.starts_with(u';')) continue;
        // A section line sets the section for the entries that follow. An entry before any section
        // gets an empty section.
        if (auto name = localization::ParseSectionLine(line)) {
            section = *name;
            continue;
        }
        const auto entry = localization::ParseEntryLine(line);
        if (!entry) {
            // Records the failure and keeps reading, so one bad line does not hide others.
            ADD_FAILURE() << "not an entry: " << core::ToUtf8(line);
            continue;
        }
        rows.push_back({section, entry->key, entry->text});
    }
    return rows;
}

TEST(EnglishNamedTextsFile, IsALanguageFileWithBomCrLfAndHeader) {
    const std::string bytes = EnglishFileBytes();
    ASSERT_TRUE(core::HasUtf8Bom(bytes));
    // The counts are equal only when every LF is preceded by a CR.
    EXPECT_EQ(core::CountOf(core::FromUtf8(bytes), u"\n"), core::CountOf(core::FromUtf8(bytes), u"\r\n"))
        << "every line ends with CR LF";
    const std::vector<std::u16string> lines =
        core::SplitLines(core::FromUtf8(core::StripUtf8Bom(bytes)));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[0].starts_with(u"; Language File Version: "));
    // 25 is the length of "; Language File Version: ", so substr leaves just the number.
    EXPECT_GT(core::TextToNumber(lines[0].substr(25)), 2500000);
    EXPECT_EQ(lines[1], localization::LanguageIdLine(u"en"));
}

TEST(EnglishNamedTextsFile, HoldsTheKeyTableSectionBySection) {
    const std::vector<FileRow> rows = ReadEnglishFile();
    EXPECT_EQ(rows.size(), 517u);

    std::vector<std::pair<std::u16string, std::size_t>> sections;
    for (const FileRow& row : rows) {
        // Consecutive rows are grouped. A section that appears again later would form a second
        // group and fail the size check.
        if (sections.empty() || sections.back().first != row.section) sections.push_back({row.section, 0});
        ++sections.back().second;
    }
    ASSERT_EQ(sections.size(), kSections.size());
    for (std::size_t i = 0; i < kSections.size(); ++i) {
        EXPECT_EQ(sections[i].first, kSections[i].name) << "section " << i + 1;
        EXPECT_EQ(sections[i].second, kSections[i].rows) << core::ToUtf8(kSections[i].name);
    }

    // Every key once, except LangRemoved: last of [PadEditor], 13th of
    // [Formating], with the same text.
    std::map<std::u16string, std::vector<std::size_t>> places;
    for (std::size_t i = 0; i < rows.size(); ++i) places[rows[i].key].push_back(i);
    // 517 rows and 516 distinct keys means exactly one key repeats.
    EXPECT_EQ(places.size(), 516u);
    for (const auto& [key, where] : places) {
        EXPECT_TRUE(key.starts_with(u"Lang")) << core::ToUtf8(key);
        if (key != u"LangRemoved") {
            EXPECT_EQ(where.size(), 1u) << core::ToUtf8(key);
        }
    }
    const std::vector<std::size_t>& removed = places[u"LangRemoved"];
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(rows[removed[0]].section, u"PadEditor");
    // The row after the first LangRemoved is in BrowserCommands, the section after PadEditor, so
    // LangRemoved is PadEditor's last row.
    EXPECT_EQ(rows[removed[0] + 1].section, u"BrowserCommands");
    EXPECT_EQ(rows[removed[1]].section, u"Formating");
    // Row −12 is in Formating and row −13 is not, so the second LangRemoved is Formating's 13th
    // row.
    EXPECT_EQ(rows[removed[1] - 12].section, u"Formating");
    EXPECT_NE(rows[removed[1] - 13].section, u"Formating");
    EXPECT_EQ(rows[removed[0]].text, rows[removed[1]].text);

    // Keys are case-sensitive: no two may differ in case alone.
    std::set<std::u16string> lowered;
    // If the lowered set is as large as the key set, no two keys differ only in case.
    for (const auto& entry : places) lowered.insert(core::ToLower(entry.first));
    EXPECT_EQ(lowered.size(), places.size());
}

TEST(EnglishNamedTextsFile, TextsAreUsableAsTheyStand) {
    for (const FileRow& row : ReadEnglishFile()) {
        SCOPED_TRACE(core::ToUtf8(row.key));
        // An empty text would count as missing in every language.
        EXPECT_FALSE(row.text.empty());
        // A quote inside the text would end the quoted text early, and CR, LF and tab would break
        // the line format.
        EXPECT_EQ(row.text.find(u'"'), std::u16string::npos);
        EXPECT_EQ(row.text.find_first_of(u"\r\n\t"), std::u16string::npos);
        // Every marker names a build setting and vanishes when it is empty.
        const std::array<localization::BuildSetting, 3> empty{{
            {u"VDJ_MAKER_WEB_SITE", u""},
            {u"VDJ_TRANSLATION_CONTACT", u""},
            {u"VDJ_BROADCAST_LISTEN_PAGE", u""},
        }};
        // Expands with every setting empty, so a leftover "{{" or "}}" shows an unknown or
        // malformed marker.
        const std::u16string expanded = localization::ExpandSettingMarkers(row.text, empty);
        EXPECT_FALSE(core::Contains(expanded, u"{{") || core::Contains(expanded, u"}}"));
    }
}

TEST(NamedTextsTable, IsGeneratedFromTheEnglishFile) {
    const std::vector<FileRow> rows = ReadEnglishFile();
    const std::vector<localization::LangKeyRow>& table = localization::LangKeyTable();
    // The table has one row per file row, in the same order.
    ASSERT_EQ(table.size(), rows.size());
    EXPECT_EQ(localization::kLangKeyRowCount, 517u);
    // 516 slots: one per distinct key, not per row.
    EXPECT_EQ(localization::kNamedTextCount, 516u);
    EXPECT_EQ(localization::kLangKeySectionCount, 24u);
    std::map<std::u16string, localization::NamedTextId> slots;
    std::set<localization::NamedTextId> distinct;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(core::ToUtf8(rows[i].key));
        EXPECT_EQ(table[i].section, rows[i].section);
        EXPECT_EQ(table[i].key, rows[i].key);
        // The table stores the English text with its build settings already expanded.
        EXPECT_EQ(table[i].english, localization::ExpandBuildSettings(rows[i].text));
        // emplace keeps the first slot seen for a key, so LangRemoved's second row must name that
        // same slot, and distinct checks that no two keys share a slot.
        const auto [it, fresh] = slots.emplace(rows[i].key, table[i].slot);
        EXPECT_EQ(it->second, table[i].slot) << "both rows of a key set one text";
        if (fresh) {
            EXPECT_TRUE(distinct.insert(table[i].slot).second) << "one slot per key";
        }
    }
}

TEST(NamedTextsTable, AccessorsGiveTheEnglishTextsBeforeAnyLanguage) {
    EXPECT_EQ(localization::LangRemoved(), u"removed");
    EXPECT_EQ(localization::LangError(), u"Error");
    EXPECT_EQ(localization::LangInformation3(), u"The Current Keyboard layout being used is @@ Keyboard Layout.");
    EXPECT_EQ(localization::LangLoopMidiPortFound(),
              u"Virtual Midi Port Found \r\n Do You Want to use Loop Midi Port?");
    const std::u16string warning = localization::LangWarningSpeechCommandEditor();
    EXPECT_TRUE(warning.starts_with(u"This is for Advanced users that are familiar with VDJScript.\r\nMis Use"));
}

TEST(NamedTextsTable, SetNamedTextsReplacesAllOrNothing) {
    const std::vector<std::u16string> english = localization::EnglishNamedTexts();
    // A vector of 3 texts does not have kNamedTextCount entries, so it is refused and no text
    // changes.
    EXPECT_FALSE(localization::SetNamedTexts(std::vector<std::u16string>(3, u"x")));
    EXPECT_EQ(localization::LangError(), u"Error");

    std::vector<std::u16string> spanish = english;
    spanish[static_cast<std::size_t>(localization::NamedTextId::LangError)] = u"Error de prueba";
    spanish[static_cast<std::size_t>(localization::NamedTextId::LangRemoved)] = u"eliminado";
    ASSERT_TRUE(localization::SetNamedTexts(spanish));
    EXPECT_EQ(localization::LangError(), u"Error de prueba");
    EXPECT_EQ(localization::LangRemoved(), u"eliminado");
    // Slots the vector left unchanged keep their English text.
    EXPECT_EQ(localization::LangOn(), u"on");

    // Restores English, since this test has no fixture to do it.
    ASSERT_TRUE(localization::SetNamedTexts(english));
    EXPECT_EQ(localization::LangError(), u"Error");
}

// The MIDI thread reads texts while the GUI thread loads languages: every
// read gives one whole text of one of the loads.
TEST(NamedTextsTable, ReadersSeeWholeTextsWhileLanguagesChange) {
    const std::vector<std::u16string> english = localization::EnglishNamedTexts();
    std::vector<std::u16string> other = english;
    // Every text gets longer, so the new strings need new storage and a read that overlaps a write
    // could show a mix.
    for (std::u16string& text : other) text = u"translated " + text + u" with a longer tail to reallocate";
    const std::size_t slot = static_cast<std::size_t>(localization::NamedTextId::LangConnectedToVirtualDJ);

    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            // Copies the text on each pass; a value that matches neither version counts as bad.
            const std::u16string text = localization::LangConnectedToVirtualDJ();
            if (text != english[slot] && text != other[slot]) ++bad;
        }
    });
    for (int i = 0; i < 200; ++i) {
        // The last pass, i = 199, is odd and sets English, which the final check relies on.
        localization::SetNamedTexts(i % 2 == 0 ? other : english);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(localization::LangConnectedToVirtualDJ(), english[slot]);
}

}  // namespace
