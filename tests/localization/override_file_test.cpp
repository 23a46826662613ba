/*
 * Tests OpenExternalOverideFile, which reads the override file in the program folder into
 * LanguageOverrideData and writes rejected lines to the error log. The cases cover mixed line
 * endings; short, empty or unreadable files; a missing file or documents folder; creation of the
 * program folder and the log's fallback path; and bytes that are not text. Each test writes the
 * file through the fixture, calls the loader, and reads the results back through
 * LanguageOverrideData, ReadLanguageData or the log.
 */
#include <gtest/gtest.h>

#include "localization/language_data.h"
#include "localization/override_file.h"
#include "localization_fixture.h"

namespace {

using localization::LanguageOverrideData;
using localization::OpenExternalOverideFile;

class OverrideFileTest : public loctest::LocalizationTest {};

TEST_F(OverrideFileTest, AcceptsEntriesAndLogsMalformedLinesInOrder) {
    // Lines end with LF, CR LF, a lone CR, or nothing at the end of the file. Comment and section
    // lines are dropped, and the accepted entries come back in file order, each ending with CR LF.
    WriteOverride("\xEF\xBB\xBF; my changes\n"
                  "[Browser]\n"
                  "LangNoTitleSet = \"Untitled\"\n"
                  "LangBroken = \"no end\n"
                  "@SelectedDeck@ = \"Deck @@ is active\"\r\n"
                  "LangPlain = text\r"
                  "LangTracks = \"songs\"");
    EXPECT_TRUE(OpenExternalOverideFile());
    EXPECT_EQ(LanguageOverrideData.Text(),
              u"LangNoTitleSet = \"Untitled\"\r\n@SelectedDeck@ = \"Deck @@ is active\"\r\n"
              u"LangTracks = \"songs\"\r\n");
    EXPECT_EQ(localization::ReadLanguageData(u"LangTracks", u"Tracks"), u"songs");
    // Each load writes a header, one line per rejected line in file order, and then two empty
    // lines.
    EXPECT_EQ(ReadErrorLog(),
              "** Language File Load Errors **\r\n"
              "Error in Language File. Line: LangBroken = \"no end\r\n"
              "Error in Language File. Line: LangPlain = text\r\n"
              "\r\n\r\n");
    // A second load appends its own block.
    EXPECT_TRUE(OpenExternalOverideFile());
    // The second call appends an identical block, so the log is exactly twice as long.
    EXPECT_EQ(ReadErrorLog().size(), 2 * std::string("** Language File Load Errors **\r\n"
                                                     "Error in Language File. Line: LangBroken = \"no end\r\n"
                                                     "Error in Language File. Line: LangPlain = text\r\n"
                                                     "\r\n\r\n").size());
}

TEST_F(OverrideFileTest, ShortEmptyOrUnreadableFiles) {
    WriteOverride("LangA = \"ab\"\r\n");  // applies, but under 20 characters
    // Returns false although the entry still applies.
    EXPECT_FALSE(OpenExternalOverideFile());
    EXPECT_EQ(localization::ReadLanguageData(u"LangA", u"d"), u"ab");

    WriteOverride("");
    EXPECT_FALSE(OpenExternalOverideFile());
    EXPECT_EQ(LanguageOverrideData.Text(), u"");
    EXPECT_EQ(ReadErrorLog(), "");

    // A folder in the file's place: the earlier entries are gone all the same.
    LanguageOverrideData.Set(u"LangA = \"earlier text\"\r\n");
    std::filesystem::remove(folders.Native(OverridePath()));
    std::filesystem::create_directories(folders.Native(OverridePath()));
    EXPECT_FALSE(OpenExternalOverideFile());
    EXPECT_EQ(LanguageOverrideData.Text(), u"");
}

TEST_F(OverrideFileTest, AMissingFileOrDocumentsFolderKeepsTheEarlierEntries) {
    WriteOverride("LangTracks = \"songs from the file\"\r\n");
    EXPECT_TRUE(OpenExternalOverideFile());
    std::filesystem::remove(folders.Native(OverridePath()));
    // A missing file returns false but keeps the earlier entries, unlike the unreadable case.
    EXPECT_FALSE(OpenExternalOverideFile());
    EXPECT_EQ(localization::ReadLanguageData(u"LangTracks", u"Tracks"), u"songs from the file");
    NoDocumentsFolder();
    EXPECT_FALSE(OpenExternalOverideFile());
    EXPECT_EQ(localization::ReadLanguageData(u"LangTracks", u"Tracks"), u"songs from the file");
}

TEST_F(OverrideFileTest, TheProgramFolderIsMadeAndTheLogFallsBackToDocuments) {
    // Removes the whole program folder, which the call then creates again.
    std::filesystem::remove_all(folders.Native(AppFolder()));
    EXPECT_FALSE(OpenExternalOverideFile());
    EXPECT_TRUE(std::filesystem::is_directory(folders.Native(AppFolder())));
    EXPECT_EQ(localization::ErrorLogPath(), ErrorLog());

    NoDocumentsFolder();
    // Without a documents folder, the log goes to the root of Documents.
    EXPECT_EQ(localization::ErrorLogPath(), folders.Documents() + u"\\VDJ Speech Errors.log");
    EXPECT_TRUE(localization::AppendToErrorLog(u"one\r\n"));
    EXPECT_TRUE(localization::AppendToErrorLog(u"two\r\n"));
    // Each call appends, so both lines remain in order.
    EXPECT_EQ(folders.Read(localization::ErrorLogPath()), "one\r\ntwo\r\n");
}

TEST_F(OverrideFileTest, BadBytesNeverStopTheRestFromLoading) {
    std::string bytes = "LangA = \"caf\xE9 in Latin-1\"\r\n";  // not UTF-8
    // The length 12 is given because the string holds a NUL, and construction from a bare pointer
    // would stop there.
    bytes += std::string("\0\x01\xFF\xFE binary", 12) + "\n";
    bytes += "LangLong = \"" + std::string(200000, 'x') + "\"\n";
    bytes += "LangB = \"still read\"\n";
    WriteOverride(bytes);
    EXPECT_TRUE(OpenExternalOverideFile());
    // The byte that is invalid in UTF-8 becomes U+FFFD, and the rest of the line is kept.
    EXPECT_EQ(localization::ReadLanguageData(u"LangA", u"d"), u"caf\uFFFD in Latin-1");
    // All 200000 characters of the long text are read.
    EXPECT_EQ(localization::ReadLanguageData(u"LangLong", u"d").size(), 200000u);
    // The last line shows that loading continues after the bad lines.
    EXPECT_EQ(localization::ReadLanguageData(u"LangB", u"d"), u"still read");
}

}  // namespace
