// The menu entry search: the text work from one table, and the whole search
// on the scripted screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/text.h"
#include "screenreading/menu_search.h"
#ifndef _WIN32
#include "screen_fixture.h"
#endif

namespace {

using screenreading::FindMenuEntryLine;
using screenreading::MenuEntryAlternatives;

// Ends every line with CR LF, the break the search splits on, so {u"Play", u"Hide"} becomes
// "Play\r\nHide\r\n", 12 characters long.
std::u16string Lines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const auto& line : lines) text += line + u"\r\n";
    return text;
}

// Each case runs StringEN through MenuEntryAlternatives and searches the text with the result;
// line is the 1-based number of the first whole line equal to an alternative, with letter case
// ignored on both sides, and 0 when no line is.
TEST(MenuEntrySearch, LinesAreFoundFromTheAlternatives) {
    struct Case {
        const char* what;
        std::u16string StringEN;
        std::u16string text;
        std::int32_t line;
    };
    const std::u16string menu = Lines({u"Play", u"Ausblenden", u"Edit"});
    const std::vector<Case> cases = {
        {"any language's name", u"Hide||Ocultar||Ausblenden||Cacher", menu, 2},
        {"letter case on both sides", u"hide", Lines({u"Play", u"HIDE"}), 2},
        {"accented capitals", u"Éditer les Étiquettes", Lines({u"Lecture", u"ÉDITER LES ÉTIQUETTES"}), 2},
        {"Cyrillic capitals", u"Скрыть", Lines({u"Играть", u"СКРЫТЬ"}), 2},
        {"only whole lines", u"Hide", Lines({u"Hide folder", u"Play"}), 0},
        {"the lines are not trimmed", u"Hide", Lines({u" Hide", u"Play"}), 0},
        {"the alternatives are", u"  Hide  ||  Show ", Lines({u"Play", u"Show"}), 2},
        {"tabs are kept", u"\tHide", Lines({u"Hide", u"\tHide"}), 2},
        {"the first matching line wins", u"Edit||Hide", Lines({u"Play", u"Hide", u"Cue", u"Edit"}), 2},
        {"10 characters or fewer hold nothing", u"Hide", Lines({u"Hide"}), 0},
        {"11 characters are read", u"Hide", Lines({u"Hide", u"Cues"}), 1},
        {"no line break holds no line", u"Hide folder", u"Hide folder", 0},
        {"an empty name", u"", menu, 0},
        {"blanks only", u"   ", menu, 0},
        {"an empty name after the last", u"Hide||", menu, 0},
        {"an empty name before the first", u"||Hide", Lines({u"Play", u"Hide"}), 2},
        {"blanks between separators", u"Hide||  ||Edit", menu, 3},
        {"three bars", u"|||", Lines({u"Playlist", u"|"}), 2},
        {"a line holding the separator", u"Hide", Lines({u"Hide||Show", u"Edit"}), 0},
        {"a lone CR inside a line", u"Hide", Lines({u"Hi\rde", u"Edit", u"Hide"}), 3},
        {"a lone LF inside a line", u"Hide", u"Play\nHide\r\nEdit\r\n", 0},
        {"characters outside the BMP", u"\U0001F3B5 Hide", Lines({u"Play", u"\U0001F3B5 HIDE"}), 2},
        {"no text", u"Hide", u"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindMenuEntryLine(MenuEntryAlternatives(c.StringEN), c.text), c.line) << c.what;
    }
}

TEST(MenuEntrySearch, LargeTextsAreReadToTheirEnd) {
    std::vector<std::u16string> many;
    for (int i = 1; i <= 5000; ++i) many.push_back(u"Entry " + core::NumberToText(i));
    EXPECT_EQ(FindMenuEntryLine(MenuEntryAlternatives(u"entry 4999"), Lines(many)), 4999);

    const std::u16string longLine(200000, u'x');
    EXPECT_EQ(FindMenuEntryLine(MenuEntryAlternatives(u"x"), Lines({longLine, u"x"})), 2);
    EXPECT_EQ(FindMenuEntryLine(MenuEntryAlternatives(longLine), Lines({longLine})), 1);
}

// Alternatives come back in their order, lower-cased, with spaces trimmed off but a leading tab
// kept; the blank alternative between separators is dropped, and "||" alone gives no alternatives
// at all.
TEST(MenuEntrySearch, AlternativesAreLowerCasedTrimmedAndNeverEmpty) {
    EXPECT_EQ(MenuEntryAlternatives(u" Hide ||OCULTAR|| ||\tCacher"),
              (std::vector<std::u16string>{u"hide", u"ocultar", u"\tcacher"}));
    EXPECT_TRUE(MenuEntryAlternatives(u"||").empty());
}

#ifndef _WIN32
using namespace screenreading_test;
namespace host = platform::host;
using screenreading::GetPositionOfTextInOCRList;
using screenreading::MenuSearchesRunning;

// The hook runs at the moment of recognition and records the manual clock, the OCR setting and the
// count of running menu searches, so each is checked as it stood during the search.
TEST_F(ScreenReading, TheSearchWaitsForTheMenuOnlyWhileOcrIsOnAndLeavesTheSettingAlone) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Play", u"Ausblenden", u"Edit"});
    struct Seen {
        std::int64_t now = 0;
        bool ocr = false;
        int searches = 0;
    } seen;
    host::SetRecognitionHook([&](std::intptr_t) {
        seen.now = clock_.Now();
        core::WithSettings([&](core::Settings& s) { seen.ocr = s.OCR; });
        seen.searches = MenuSearchesRunning();
    });

    const std::int64_t start = clock_.Now();
    EXPECT_EQ(GetPositionOfTextInOCRList(u"Hide||Ocultar||Ausblenden||Cacher", u"", u"", u"", u""), 2);
    EXPECT_EQ(seen.now - start, 100) << "the menu is given 100 ms to open";
    EXPECT_TRUE(seen.ocr) << "the setting is never written";
    EXPECT_EQ(seen.searches, 1) << "the dialog watch is kept away meanwhile";
    EXPECT_EQ(MenuSearchesRunning(), 0);

    core::WithSettings([](core::Settings& s) { s.OCR = false; });
    // Taken just before the second search: the hook's time equal to it means no wait came before
    // recognition, while the running-search count is still raised with OCR off.
    const std::int64_t second = clock_.Now();
    EXPECT_EQ(GetPositionOfTextInOCRList(u"Edit"), 3);
    EXPECT_EQ(seen.now, second) << "no wait with OCR off";
    EXPECT_FALSE(seen.ocr);
    EXPECT_EQ(seen.searches, 1);
}

// An entry's names in other languages may stand in any of the five texts;
// the first line that any of them names wins.
TEST_F(ScreenReading, EveryTextNamesTheEntry) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Abspielen", u"Stems neu berechnen", u"Eigenschaften"});
    const struct {
        const char* what;
        std::u16string texts[5];
        std::int32_t line;
    } cases[] = {
        {"the second text", {u"Save Stems", u"Stems neu berechnen", u"", u"", u""}, 2},
        {"the third text", {u"Save Stems", u"Reprocesar pistas (stems)", u"speichert vorbereitete Stems||Stems neu berechnen", u"", u""}, 2},
        {"the fifth text", {u"", u"", u"", u"", u"Eigenschaften"}, 3},
        {"the earlier line wins", {u"Eigenschaften", u"", u"", u"Abspielen", u""}, 1},
        {"no text names a line", {u"Save Stems", u"Reprocesar pistas (stems)", u"x", u"y", u"z"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetPositionOfTextInOCRList(c.texts[0], c.texts[1], c.texts[2], c.texts[3], c.texts[4]), c.line);
    }
}

TEST_F(ScreenReading, AUsersChangeOfOcrDuringTheSearchStays) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Play", u"Hide"});
    host::SetRecognitionHook([](std::intptr_t) { core::WithSettings([](core::Settings& s) { s.OCR = false; }); });
    EXPECT_EQ(GetPositionOfTextInOCRList(u"Hide"), 2);
    bool ocr = true;
    core::WithSettings([&](core::Settings& s) { ocr = s.OCR; });
    EXPECT_FALSE(ocr);
}

// An empty name still costs one recognition yet gives 0; no recognised lines give 0, and so does a
// worker that cannot start even with lines scripted.
TEST_F(ScreenReading, TheSearchStillReadsTheScreenWithoutNamesAndGivesNothingWithoutText) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Play", u"Hide"});
    EXPECT_EQ(GetPositionOfTextInOCRList(u""), 0);
    EXPECT_EQ(host::RecognitionsRun(), 1u);

    host::SetRecognizedLines(kScreenVdjMenu, {});
    EXPECT_EQ(GetPositionOfTextInOCRList(u"Hide"), 0);
    // From here no thread can start; the fixture's TearDown switches this back.
    platform::FailThreadStarts(true);
    host::SetRecognizedLines(kScreenVdjMenu, {u"Play", u"Hide"});
    EXPECT_EQ(GetPositionOfTextInOCRList(u"Hide"), 0);
}

TEST_F(ScreenReading, TheSearchLogsItsStepsInADiagnosticsRun) {
    core::ApplyStoredDebugSwitch(1);
    host::SetRecognizedLines(kScreenVdjMenu, {u"Play", u"Hide"});
    EXPECT_EQ(GetPositionOfTextInOCRList(u"Hide||Cacher"), 2);
    GetPositionOfTextInOCRList(u"Edit");
    GetPositionOfTextInOCRList(u" ");
    const std::u16string log = core::LogBuffer();
    core::InitDiagnostics();

    // For "Hide||Cacher" the log counts one separator, lists both lower-cased items, the
    // recognised text and two OCR splits; blanks only log as a single item with no list items.
    const std::vector<std::u16string> expected = {
        u"**  Procedure: GetPositionOfTextInOCRList (TIMER STARTED)",
        u"      Count Result of '||' in StringEN is 1\r\n",
        u"      Multitple search items in StringEN\r\n",
        u"      total StringEN splits: 1\r\n",
        u"      ListOfStringItem: hide\r\n",
        u"      ListOfStringItem: cacher\r\n",
        u"      Play\r\nHide\r\n\r\n",
        u"      total OCR string splits: 2\r\n",
        u"**  ExitProcedure: GetPositionOfTextInOCRList",
        u"      Count Result of '||' in StringEN is 0\r\n",
        u"      Single Item in StringEN\r\n",
        u"      ListOfStringItem: edit\r\n",
        u"      Single Item in StringEN\r\n",
        u"      No List Items.\r\n",
    };
    // Each expected line must be found after the end of the one before, so they must appear in
    // this order, with any other log lines allowed between them.
    std::size_t at = 0;
    for (const std::u16string& line : expected) {
        const std::size_t found = core::Find(log, line, at);
        ASSERT_NE(found, core::npos) << core::ToUtf8(line) << "\nin\n" << core::ToUtf8(log);
        at = found + line.size();
    }
}
#endif

}  // namespace
