#include <gtest/gtest.h>

#include "localization/test_language.h"
#include "localization_fixture.h"

namespace {

using localization::ExtractLanguageFiles;

class TestLanguageTest : public loctest::LocalizationTest {
protected:
    std::u16string Languages(std::u16string_view name) const {
        return localization::LanguagesFolder() + u"\\" + std::u16string(name);
    }
    bool Exists(std::u16string_view path) const { return std::filesystem::exists(folders.Native(path)); }
#ifndef _WIN32
    std::u16string Chosen(std::string_view bytes) {
        const std::u16string path = folders.Documents() + u"\\my language.txt";
        folders.Write(path, bytes);
        ChooseFile(path);
        return path;
    }
#endif
};

TEST_F(TestLanguageTest, LanguagesLiveInTheProgramFolder) {
    EXPECT_EQ(localization::TestLanguagePath(), folders.Program() + u"\\Languages\\test.lang");
}

TEST_F(TestLanguageTest, CleanUpAfterTheTestModeRemovesOnlyTheProgramsLanguageFiles) {
    for (const char16_t* name : {u"test.lang", u"es.lang", u"de.lang", u"bz.lang", u"fr.lang", u"pl.lang"})
        folders.Write(Languages(name), "x");
    folders.Write(Languages(u"notes.txt"), "the translator's own notes");
    EndTestMode();
    EXPECT_FALSE(ExtractLanguageFiles(1, 1));  // an import flag after the mode has ended cleans up
    for (const char16_t* name : {u"test.lang", u"es.lang", u"de.lang", u"bz.lang", u"fr.lang", u"pl.lang"})
        EXPECT_FALSE(Exists(Languages(name))) << std::string(name, name + 2);
    EXPECT_TRUE(Exists(Languages(u"notes.txt")));

    // With only its own files in it, the folder goes as well.
    std::filesystem::remove(folders.Native(Languages(u"notes.txt")));
    folders.Write(Languages(u"test.lang"), "x");
    EXPECT_FALSE(ExtractLanguageFiles(1, 0));
    EXPECT_FALSE(Exists(localization::LanguagesFolder()));
    // A start without the folder does not make it.
    EXPECT_FALSE(ExtractLanguageFiles(1, 0));
    EXPECT_FALSE(Exists(localization::LanguagesFolder()));
}

TEST_F(TestLanguageTest, DuringTheTestModeOnlyRetiredLanguagesGo) {
    for (const char16_t* name : {u"test.lang", u"es.lang", u"de.lang", u"bz.lang", u"fr.lang"})
        folders.Write(Languages(name), "x");
    StartTestMode();
    EXPECT_FALSE(ExtractLanguageFiles(1, 0));
    EXPECT_TRUE(Exists(Languages(u"test.lang")));
    EXPECT_TRUE(Exists(Languages(u"fr.lang")));
    for (const char16_t* name : {u"es.lang", u"de.lang", u"bz.lang"}) EXPECT_FALSE(Exists(Languages(name)));

    // At the very second the mode ends nothing is removed either; an empty
    // test language is never removed.
    SetTestModeEnd(Now());
    EXPECT_FALSE(ExtractLanguageFiles(1, 0));
    EXPECT_TRUE(Exists(Languages(u"test.lang")));
    folders.Write(Languages(u"test.lang"), "");
    EndTestMode();
    EXPECT_FALSE(ExtractLanguageFiles(1, 0));
    EXPECT_TRUE(Exists(Languages(u"test.lang")));
}

// The import asks for its file with a chooser, which only the Linux stand-in
// lets a test answer.
#ifndef _WIN32
TEST_F(TestLanguageTest, ImportRenamesOldSectionsAndKeepsEveryLine) {
    StartTestMode();
    Chosen("\xEF\xBB\xBF; Language File Version: 2511021\n"
           "[Programe display strings]\n"
           "LangRate = \"Tempo\"\n"
           "\"Messages]\n"
           "[AccessKeys]\n"
           "KBHescape = \"Stop\"");
    EXPECT_TRUE(ExtractLanguageFiles(1, 1));
    EXPECT_EQ(folders.Read(localization::TestLanguagePath()),
              "\xEF\xBB\xBF; Language File Version: 2511021\r\n"
              "[Gui]\r\n"
              "LangRate = \"Tempo\"\r\n"
              "\"[MessageBoxes]\r\n"
              "[AccessKeys]\r\n"
              "KBHescape = \"Stop\"\r\n"
              "\r\n");
    EXPECT_TRUE(MessagesShown().empty());
    EXPECT_EQ(ReadErrorLog(), "");
    // The chosen file itself is left as it was.
    EXPECT_EQ(folders.Read(folders.Documents() + u"\\my language.txt").substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(TestLanguageTest, ForeignBytesAndLineEndsStillImport) {
    StartTestMode();
    std::string bytes = "[AccessKeys]\nKBHescape = \"\xE9t\xE9\"\r";  // Latin-1, mixed line ends
    bytes += std::string("\0\x01\xFF binary\n", 11);
    bytes += "LangRate = \"" + std::string(100000, 'r') + "\"";
    Chosen(bytes);
    EXPECT_TRUE(ExtractLanguageFiles(1, 1));
    // Bytes that are not UTF-8 come back as replacement characters.
    EXPECT_EQ(folders.Read(localization::TestLanguagePath()),
              "[AccessKeys]\r\nKBHescape = \"\xEF\xBF\xBDt\xEF\xBF\xBD\"\r\n" +
                  std::string("\0\x01\xEF\xBF\xBD binary\r\n", 14) + "LangRate = \"" + std::string(100000, 'r') +
                  "\"\r\n\r\n");
    EXPECT_TRUE(MessagesShown().empty());
}

TEST_F(TestLanguageTest, FailedImportsKeepTheEarlierTestLanguage) {
    StartTestMode();
    folders.Write(localization::TestLanguagePath(), "earlier");

    ChooseFile(u"");  // cancelled
    EXPECT_FALSE(ExtractLanguageFiles(1, 1));
    ChooseFile(folders.Documents() + u"\\missing.txt");
    EXPECT_FALSE(ExtractLanguageFiles(1, 1));
    Chosen("LangRate = \"Tempo\"\r\n");  // no [AccessKeys]
    EXPECT_FALSE(ExtractLanguageFiles(1, 1));
    ASSERT_EQ(MessagesShown().size(), 2u);
    EXPECT_EQ(MessagesShown()[0].text, u"Cannot open language file.");
    EXPECT_EQ(MessagesShown()[1].text, u"This does not appear to be a language file.");
    EXPECT_EQ(ReadErrorLog(), "");

    ForgetMessages();
    Chosen("[AccessKeys]\r\nKBHescape = \"Stop \"now\"\"\r\nLangRate = \"Tempo\"\r\nLangBad = x\r\n");
    EXPECT_FALSE(ExtractLanguageFiles(1, 1));
    EXPECT_EQ(folders.Read(localization::TestLanguagePath()), "earlier");
    EXPECT_EQ(ReadErrorLog(),
              "** Language File Import Errors **\r\n"
              "Error in Language File. Line: KBHescape = \"Stop \"now\"\"\r\n"
              "Error in Language File. Line: LangBad = x\r\n"
              "\r\n\r\n\r\n");
    ASSERT_EQ(MessagesShown().size(), 2u);
    EXPECT_EQ(MessagesShown()[0].title, u"error Importing Language File");
    EXPECT_EQ(MessagesShown()[0].text,
              u"Cannot Create test Language File. Or Language File Contains Errors.\"Find the error log at " + ErrorLog());
    EXPECT_EQ(MessagesShown()[1].title, u"Language File Read Error");
    EXPECT_EQ(MessagesShown()[1].text,
              u"There were errors importing the Language File \r\nPlease find the log file at " + ErrorLog());
}
#endif

}  // namespace
