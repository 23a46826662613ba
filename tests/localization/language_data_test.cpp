/*
 * Exercises the lookup behind the language texts at three levels: LanguageData::Find on raw text,
 * ReadLanguageData's choice between override, loaded language and the caller's default, and
 * OpenLanguageData reading the test language file into Languagefiledata. ReadLanguageData tries
 * LanguageOverrideData first, then Languagefiledata, then the default, and decodes whatever it
 * returns: carets become CR LF and quotes are dropped. Test mode adds a log of missing keys, and
 * an empty key ends the program through the end handler.
 */
#include <gtest/gtest.h>

#include "core/program_end.h"
#include "core/text.h"
#include "localization/language_data.h"
#include "localization/test_language.h"
#include "localization_fixture.h"

namespace {

using localization::Languagefiledata;
using localization::LanguageOverrideData;
using localization::ReadLanguageData;

TEST(LanguageDataIndex, FindsAnEntryOnlyWhereItStartsALine) {
    localization::LanguageData data;
    // The line ends here mix CR LF, lone LF and lone CR; each one starts a new line for Find.
    data.Set(u"\uFEFF; Language ID: \"xx\"\r\n"
             u"CustomAccessKeysMapperSelected = \"custom map\"\r\n"
             u"AccessKeysMapperSelected = \"main map\"\r\n"
             u"LangRemoved = \"first\"\r\n"
             u"LangRemoved = \"second\"\n"
             u"LangEmpty = \"\"\r"
             u"LangUnclosed = \"runs on\r\nnext\" line\r\n"
             u"; LangInComment = \"never\"\r\n"
             u"LangLast = \"no line end\"");
    const struct {
        std::u16string_view key, text;
    } cases[] = {
        {u"AccessKeysMapperSelected", u"main map"},
        {u"CustomAccessKeysMapperSelected", u"custom map"},
        {u"LangRemoved", u"first"},
        {u"LangEmpty", u""},
        {u"LangUnclosed", u"runs on\r\nnext"},
        {u"LangInComment", u""},
        {u"LangLast", u"no line end"},
        {u"LangMissing", u""},
        {u"langremoved", u""},
    };
    // Matches are whole keys at a line start and are case-sensitive: "AccessKeysMapperSelected" is
    // not found inside the Custom line, "langremoved" finds nothing, and the first of two
    // "LangRemoved" entries wins. An unclosed quote runs on to the next quote, even across a line
    // end; a missing key gives an empty text.
    for (const auto& c : cases) EXPECT_EQ(data.Find(c.key), c.text) << std::string(c.key.begin(), c.key.end());

    // A byte-order mark does not hide the entry of the first line.
    data.Set(u"\uFEFFLangFirst = \"found\"\r\n");
    EXPECT_EQ(data.Find(u"LangFirst"), u"found");
    data.Clear();
    EXPECT_EQ(data.Find(u"LangFirst"), u"");
}

class ReadLanguageDataTest : public loctest::LocalizationTest {};

TEST_F(ReadLanguageDataTest, OverrideFirstThenLanguageThenDefault) {
    LanguageOverrideData.Set(u"LangA = \"from override\"\r\nLangShort = \"x\"\r\n");
    Languagefiledata.Set(u"LangA = \"from language\"\r\nLangB = \"from language\"\r\n"
                         u"LangShort = \"y\"\r\nLangEmpty = \"\"\r\n");
    // LangA is in both sets, and the override wins.
    EXPECT_EQ(ReadLanguageData(u"LangA", u"default"), u"from override");
    EXPECT_EQ(ReadLanguageData(u"LangB", u"default"), u"from language");
    // With a language loaded, texts under two characters count as missing.
    EXPECT_EQ(ReadLanguageData(u"LangShort", u"default"), u"default");
    EXPECT_EQ(ReadLanguageData(u"LangEmpty", u"default"), u"default");
    // A missing key falls back to the default, which is decoded the same way: "^" becomes CR LF
    // and both quotes are dropped.
    EXPECT_EQ(ReadLanguageData(u"LangC", u"Line one^line two \"quoted\""), u"Line one\r\nline two quoted");
    // A key of one character is never looked up.
    Languagefiledata.Set(u"A = \"never\"\r\n");
    EXPECT_EQ(ReadLanguageData(u"A", u"kept"), u"kept");
}

// Languagefiledata stays empty here, so the two-character minimum does not apply and the override
// "x" is returned; an empty text still falls back.
TEST_F(ReadLanguageDataTest, WithoutLanguageAOneCharacterOverrideCounts) {
    LanguageOverrideData.Set(u"LangShort = \"x\"\r\nLangEmpty = \"\"\r\nLangBreak = \"a^^b\"\r\n");
    EXPECT_EQ(ReadLanguageData(u"LangShort", u"default"), u"x");
    EXPECT_EQ(ReadLanguageData(u"LangEmpty", u"default"), u"default");
    EXPECT_EQ(ReadLanguageData(u"LangBreak", u"default"), u"a\r\n\r\nb");
    LanguageOverrideData.Clear();
    // With both sets empty, the default is returned, still decoded.
    EXPECT_EQ(ReadLanguageData(u"LangShort", u"de^fault"), u"de\r\nfault");
}

// A miss is logged as an entry line holding the raw default, carets kept. This happens only in
// test mode and only when that line has at least 16 characters; "LangValue = "@@"" also has 16 but
// is left out because its default is only "@@".
TEST_F(ReadLanguageDataTest, TestModeLogsMissingKeysWorthTranslating) {
    Languagefiledata.Set(u"LangHave = \"present\"\r\n");
    ReadLanguageData(u"LangMissing", u"Missing^text");  // not in test mode: nothing
    EXPECT_EQ(ReadErrorLog(), "");

    StartTestMode();
    EXPECT_EQ(ReadLanguageData(u"LangHave", u"x"), u"present");
    EXPECT_EQ(ReadLanguageData(u"LangMissing", u"Missing^text"), u"Missing\r\ntext");
    ReadLanguageData(u"LangValue", u"@@");      // only the value: not worth a line
    ReadLanguageData(u"LangNone", u"");         // nothing to translate
    ReadLanguageData(u"LangKy", u"abcd");       // 'LangKy = "abcd"' has 15 characters
    ReadLanguageData(u"LangKey", u"abcd");      // 16 characters: logged
    EXPECT_EQ(ReadErrorLog(), "LangMissing = \"Missing^text\"\r\nLangKey = \"abcd\"\r\n");
}

TEST_F(ReadLanguageDataTest, AnEmptyKeyIsReportedAndEndsTheProgram) {
    struct Ended {};
    // The end handler throws so the test sees the end of the program as an exception; it is reset
    // to nullptr afterwards so the throwing handler does not outlive this test.
    core::SetEndProgramHandler([] { throw Ended{}; });
    EXPECT_THROW(ReadLanguageData(u"", u"x"), Ended);
    core::SetEndProgramHandler(nullptr);
    // Before ending, the empty key is reported in exactly one message box.
    ASSERT_EQ(MessagesShown().size(), 1u);
    EXPECT_EQ(MessagesShown()[0].title, u"Internal Error.");
    EXPECT_EQ(MessagesShown()[0].text, u"Error. Supplyed key for Language is empty.");
}

TEST_F(ReadLanguageDataTest, TestLanguageKeepsOnlyLinesThatPassTheCheck) {
    // Without the file nothing is read, and the languages folder is not even created.
    EXPECT_FALSE(localization::OpenLanguageData(u"test"));  // no file: nothing created
    EXPECT_FALSE(std::filesystem::exists(folders.Native(localization::LanguagesFolder())));

    // The header ends in a lone LF and the last line in a lone CR. LangBad has four quotes and
    // LangNoQuotes has none, so both fail the line check.
    folders.Write(localization::TestLanguagePath(),
                  "\xEF\xBB\xBF; Language ID: \"test\"\n"
                  "[Browser]\r\n"
                  "LangGood = \"Bien\"\r\n"
                  "LangBad = \"one \"quote\" too many\"\r\n"
                  "LangNoQuotes = plain\r\n"
                  "AccessKeysMapperSelected = \"mapa\"\r");
    EXPECT_TRUE(localization::OpenLanguageData(u"test"));
    EXPECT_EQ(ReadLanguageData(u"LangGood", u"Good"), u"Bien");
    // The dropped entry leaves the default in use.
    EXPECT_EQ(ReadLanguageData(u"LangBad", u"Bad"), u"Bad");
    EXPECT_FALSE(core::Contains(Languagefiledata.Text(), u"LangNoQuotes"));
    // Accepted lines, section lines included, are stored with CR LF ends.
    EXPECT_TRUE(core::Contains(Languagefiledata.Text(), u"[Browser]\r\n"));

    // Fewer than 20 characters of accepted lines is no language, though they
    // still answer lookups.
    Languagefiledata.Clear();
    // The accepted text is "LangX = "ab"" plus CR LF, 14 characters, under 20. So the open reports
    // false but leaves the text loaded.
    folders.Write(localization::TestLanguagePath(), "LangX = \"ab\"\r\n");
    EXPECT_FALSE(localization::OpenLanguageData(u"test"));
    EXPECT_EQ(ReadLanguageData(u"LangX", u"d"), u"ab");

    Languagefiledata.Clear();
    // None of these ids opens a language here.
    for (const char16_t* id : {u"TEST", u"ES", u"en", u"xx", u""}) EXPECT_FALSE(localization::OpenLanguageData(id));
}

}  // namespace
