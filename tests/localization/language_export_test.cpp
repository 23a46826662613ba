#include <gtest/gtest.h>

#include <fstream>

#include "core/text.h"
#include "embedded/Fixtures_localization.h"
#include "localization/language_export.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "localization/test_language.h"
#include "localization_fixture.h"

namespace {

using localization::SaveCurrentLanguageFile;

// skip empties the second field; the third keeps the speech text either way.
loctest::StandInCommand Command(std::u16string name, std::u16string speech, bool skip) {
    return {std::move(name), skip ? u"" : speech, speech, skip};
}

class LanguageExportTest : public loctest::LocalizationTest {
protected:
    LanguageExportTest() { SetLanguageId(u"en"); }
    ~LanguageExportTest() override { SetLanguageId(u"en"); }

    loctest::StandInCommandTable table{{Command(u"@SelectedDeck@", u"Deck @@ selected", false),
                                        Command(u"@Bpm@", u"@@", true),
                                        Command(u"@LoopLength@", u"Loop^@@ beats", false),
                                        Command(u"@Short@", u"ab", false),
                                        Command(u"@MyCommand@", u"my own @@", true)}};

    // Clears the recorded messages first, so each export's single message can be counted on its
    // own, then returns the file's bytes.
    std::string Export() {
        ForgetMessages();
        SaveCurrentLanguageFile();
        return folders.Read(localization::LanguageExportPath());
    }
};

TEST_F(LanguageExportTest, EnglishComesOutByteForByte) {
    ASSERT_TRUE(localization::LoadLanguage(u"en"));
    const std::string exported = Export();
    const auto golden = embedded::Fixtures_localization("export_en.txt");
    const std::string expected(golden.begin(), golden.end());
    // On a mismatch, the actual bytes are saved in the temporary folder and the failure names that
    // path.
    if (exported != expected) {
        // On a deliberate change of the English texts, this file replaces the golden one.
        const auto actual = std::filesystem::temp_directory_path() / "export_en.actual.txt";
        std::ofstream(actual, std::ios::binary) << exported;
        ADD_FAILURE() << "the export differs from tests/localization/data/export_en.txt; it is in " << actual;
    }
    // A successful save shows one message that names the file in the program folder.
    ASSERT_EQ(MessagesShown().size(), 1u);
    EXPECT_EQ(MessagesShown()[0].title, u"Language File Saved.");
    EXPECT_EQ(MessagesShown()[0].text, u"The Language file has been saved to " + AppFolder() + u"VDJ Language File (en).txt");
}

TEST_F(LanguageExportTest, ExportingAgainGivesTheSameFile) {
    WriteOverride("LangError = \"Trouble^ahead\"\r\n@LoopLength@ = \"Schleife @@\"\r\n");
    ASSERT_TRUE(localization::LoadLanguage(u"en"));
    const std::string first = Export();
    EXPECT_EQ(Export(), first);
    // The override's line break is written back as a caret, which keeps the entry on one line.
    EXPECT_NE(first.find("LangError = \"Trouble^ahead\"\r\n"), std::string::npos);
    // Skipped commands are not exported, and neither is @Short@, whose text is two characters.
    EXPECT_EQ(first.find("@Bpm@"), std::string::npos);
    EXPECT_EQ(first.find("@Short@"), std::string::npos);
    EXPECT_EQ(first.find("@MyCommand@"), std::string::npos);
}

#ifndef _WIN32
// The import asks for its file with a chooser, which the Linux stand-in answers.
TEST_F(LanguageExportTest, TheEnglishExportReimportsAsTheTestLanguageUnchanged) {
    StartTestMode();
    ASSERT_TRUE(localization::LoadLanguage(u"en"));
    const std::vector<std::u16string> english = localization::EnglishNamedTexts();
    const std::string exported = Export();

    ChooseFile(localization::LanguageExportPath());
    // The chooser is answered with the export file. ExtractLanguageFiles then copies it to the
    // test language path with one more CR LF at its end, and nothing is logged.
    ASSERT_TRUE(localization::ExtractLanguageFiles(1, 1));
    EXPECT_EQ(folders.Read(localization::TestLanguagePath()), exported + "\r\n");
    EXPECT_EQ(ReadErrorLog(), "");

    SetLanguageId(u"test");
    ASSERT_TRUE(localization::LoadLanguage(u"test"));
    for (std::size_t slot = 0; slot < english.size(); ++slot)
        EXPECT_EQ(localization::NamedText(static_cast<localization::NamedTextId>(slot)), english[slot]) << slot;
    std::string again = Export();
    const std::string idLine = "; Language ID: \"test\"";
    const std::size_t at = again.find(idLine);
    ASSERT_NE(at, std::string::npos);
    // The id line is the only difference in the re-export, and it is swapped back before the
    // comparison.
    again.replace(at, idLine.size(), "; Language ID: \"en\"");
    EXPECT_EQ(again, exported);
}
#endif

TEST_F(LanguageExportTest, WithoutTheProgramFolderTheExportGoesToDocuments) {
    // After NoDocumentsFolder, the export path is Documents joined to the file name with a
    // backslash, and the file is written there.
    NoDocumentsFolder();
    ASSERT_TRUE(localization::LoadLanguage(u"en"));
    Export();
    EXPECT_EQ(localization::LanguageExportPath(), folders.Documents() + u"\\VDJ Language File (en).txt");
    EXPECT_TRUE(std::filesystem::exists(folders.Native(localization::LanguageExportPath())));
}

#ifndef _WIN32
// The stand-in writes the new file beside the old one as "<name>.tmp" first.
TEST_F(LanguageExportTest, AFailedWriteKeepsTheEarlierExportAndSaysSo) {
    ASSERT_TRUE(localization::LoadLanguage(u"en"));
    const std::string first = Export();
    // A folder where the temporary file would go makes the write fail.
    std::filesystem::create_directories(folders.Native(localization::LanguageExportPath()) += ".tmp");
    WriteOverride("LangError = \"Could not\"\r\n");
    ASSERT_TRUE(localization::LoadLanguage(u"en"));
    ForgetMessages();
    SaveCurrentLanguageFile();
    // The earlier export is left unchanged.
    EXPECT_EQ(folders.Read(localization::LanguageExportPath()), first);
    ASSERT_EQ(MessagesShown().size(), 1u);
    // The error box's title is the LangError text, taken here from the override.
    EXPECT_EQ(MessagesShown()[0].title, u"Could not");
    EXPECT_TRUE(MessagesShown()[0].text.starts_with(u"The Language file could not be saved to "));
}

#endif

}  // namespace
