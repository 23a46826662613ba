/*
 * Tests LoadLanguage, which fills the named texts and the published help lists (AccessKeys,
 * LangDeviceMapper, LangOptionsHelp) from English, from a language built into the program, or from
 * the test language file, with the override file applied over them. Each test writes the files it
 * needs through the fixture, calls LoadLanguage, and reads the results back through the text
 * accessors and Entry. One test loads languages on this thread while another thread takes
 * snapshots of the lists, and counts any snapshot that mixes two loads. The fixture's destructor
 * restores the English named texts, so no test leaks a language.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "core/text.h"
#include "localization/help_tables.h"
#include "localization/language_data.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "localization/test_language.h"
#include "localization_fixture.h"
#include "support/vdj_script.h"

namespace {

using localization::LoadLanguage;

// The entry of a list as it stands now (a copy), or none.
std::optional<localization::LanguageTextEntry> Entry(const core::Published<localization::LanguageTextList>& list,
                                                     std::u16string_view key) {
    // The loop walks the snapshot that Get returns and copies the first matching entry, so for a
    // repeated key such as DevTotalLength only the first row is returned.
    for (const auto& e : *list.Get())
        if (e.Key == key) return e;
    return std::nullopt;
}

class LoadLanguageTest : public loctest::LocalizationTest {
protected:
    // Puts the header lines in front of the entries: a version line and a Language ID of "test".
    // The loader then sees a complete language file, and entries are passed with CR LF line ends.
    void WriteTestLanguage(std::string_view entries) {
        folders.Write(localization::TestLanguagePath(),
                      "\xEF\xBB\xBF; Language File Version: 2601281\r\n; Language ID: \"test\"\r\n" +
                          std::string(entries));
    }
};

TEST_F(LoadLanguageTest, EnglishInAnyCaseGivesTheDefaultsWithTheOverrides) {
    // One override sets a named text and the other sets a help-list key, and the loop checks that
    // both take effect whatever the case of the id.
    WriteOverride("LangError = \"Problem\"\r\n!overclock! = \"Run the processor faster\"\r\n");
    for (const char16_t* id : {u"en", u"EN", u"En"}) {
        EXPECT_TRUE(LoadLanguage(id));
        EXPECT_EQ(localization::LangError(), u"Problem");
        // The override does not set LangRemoved, so it keeps the English default.
        EXPECT_EQ(localization::LangRemoved(), u"removed");
        ASSERT_TRUE(Entry(localization::LangOptionsHelp, u"!overclock!"));
        EXPECT_EQ(Entry(localization::LangOptionsHelp, u"!overclock!")->Text, u"Run the processor faster");
        // No load may change the generated-file note.
        EXPECT_EQ(*localization::GeneratedFileNote.Get(), localization::kGeneratedFileNote);
    }
    // The lists keep their tables' order and repeated keys.
    ASSERT_GE(localization::LangDeviceMapper.Get()->size(), 2u);
    std::vector<std::u16string> totals;
    for (const auto& e : *localization::LangDeviceMapper.Get())
        if (e.Key == u"DevTotalLength") totals.push_back(e.Text);
    // The English device-mapper table holds DevTotalLength twice, with two different texts, in
    // this order.
    EXPECT_EQ(totals, (std::vector<std::u16string>{u"Total Length", u"Total Time"}));
}

TEST_F(LoadLanguageTest, AnUnknownLanguageFailsButEveryTextIsSet) {
    // Every named text is blanked first, so the checks below show that a failed load still writes
    // English into every slot and does not leave the blanks.
    localization::SetNamedTexts(std::vector<std::u16string>(localization::kNamedTextCount));
    EXPECT_FALSE(LoadLanguage(u"xx"));
    EXPECT_EQ(localization::LangError(), u"Error");
    EXPECT_TRUE(localization::Languagefiledata.Empty());
    // A load that fails still fills AccessKeys with its English text.
    EXPECT_EQ(Entry(localization::AccessKeys, u"KBHescape")->Text,
              u"Stops speech at once. Press twice quickly to mute or unmute the announcements. While muted, only key "
              u"help and key confirmations, changes to the program's settings, the Virtual DJ version and the "
              u"program's own messages are heard; Virtual DJ's values and texts, also those a key asks for, pad "
              u"messages and the keymap version are not spoken.");
}

TEST_F(LoadLanguageTest, ALanguageFillsWhatItHasAndEnglishTheRest) {
    // The language has entries in three sections. DevElapsed has an empty text, and the key
    // LangSavingPreparedStems ends with the shorter key SavingPreparedStems.
    WriteTestLanguage("[MessageBoxes]\r\nLangError = \"Fehler\"\r\n[LangDeviceMapper]\r\n"
                      "DevTotalLength = \"Gesamtl\xC3\xA4nge\"\r\nDevElapsed = \"\"\r\n"
                      "[AccessKeys]\r\nLangSavingPreparedStems = \"Stems werden gespeichert\"\r\n");
    WriteOverride("LangRemoved = \"x\"\r\n");  // one character: ignored once a language is loaded
    EXPECT_TRUE(LoadLanguage(u"TEST"));
    EXPECT_EQ(localization::LangError(), u"Fehler");
    // Neither the language nor the one-character override sets LangRemoved, so it stays English.
    EXPECT_EQ(localization::LangRemoved(), u"removed");
    // Both device-mapper rows of one key take the language's one entry.
    for (const auto& e : *localization::LangDeviceMapper.Get()) {
        if (e.Key == u"DevTotalLength") {
            EXPECT_EQ(e.Text, u"Gesamtl\u00E4nge");
        }
    }
    // An empty text in the language counts as missing, and the English text is used.
    EXPECT_EQ(Entry(localization::LangDeviceMapper, u"DevElapsed")->Text, u"Played");
    // A key that ends a longer key does not take the longer key's text.
    std::u16string english;
    // Reads the English text straight from the built-in table to compare against.
    for (const auto& row : localization::ReadHelpTable(localization::HelpTable::AccessKeys))
        if (row.Key == u"SavingPreparedStems") english = row.Text;
    ASSERT_FALSE(english.empty());
    EXPECT_EQ(Entry(localization::AccessKeys, u"SavingPreparedStems")->Text, english);
    EXPECT_TRUE(localization::Languagefiledata.Empty());
    // No message box appears because the fixture sets LastVersion to the current build.
    EXPECT_TRUE(MessagesShown().empty());
}

// A translator's language text that carries the keyboard-help texts which only
// maps other than the built-in ones send has every one of them taken.
TEST_F(LoadLanguageTest, ATranslatorsHelpTextsForKeysThatOnlyOtherMapsSendAreTaken) {
    // One [AccessKeys] entry per key, each with "Test " plus its own key as text, so a key that is
    // missed or given another key's text shows as a mismatch.
    std::string entries = "[AccessKeys]\r\n";
    for (const std::string& key : testsupport::vdjscript::kHelpKeysForOtherMaps) {
        entries += key + " = \"Test " + key + "\"\r\n";
    }
    WriteTestLanguage(entries);
    ASSERT_TRUE(LoadLanguage(u"TEST"));
    for (const std::string& key : testsupport::vdjscript::kHelpKeysForOtherMaps) {
        const auto entry = Entry(localization::AccessKeys, core::FromUtf8(key));
        ASSERT_TRUE(entry.has_value()) << key;
        EXPECT_EQ(entry->Text, core::FromUtf8("Test " + key));
    }
}

TEST_F(LoadLanguageTest, ABuiltInLanguageLoadsFromTheProgramItself) {
    // Both cases of the id select the built-in Spanish without any file being written.
    for (const char16_t* id : {u"es", u"ES"}) {
        EXPECT_TRUE(LoadLanguage(id));
        EXPECT_EQ(localization::LangRemoved(), u"quitado");
        for (const auto& e : *localization::LangDeviceMapper.Get()) {
            if (e.Key == u"DevTotalLength") {
                EXPECT_EQ(e.Text, u"Duraci\u00F3n total");
            }
        }
        EXPECT_TRUE(localization::Languagefiledata.Empty());
    }
    // The override file still comes first.
    WriteOverride("LangRemoved = \"borrado\"\r\n");
    // A reload after writing the override shows that the override beats the built-in language's
    // LangRemoved.
    EXPECT_TRUE(LoadLanguage(u"es"));
    EXPECT_EQ(localization::LangRemoved(), u"borrado");
}

// The MIDI thread reads the help lists while the GUI thread loads another
// language: every list it holds is one language's whole list.
TEST_F(LoadLanguageTest, ReadersOnAnotherThreadHoldWholeListsWhileLanguagesLoad) {
    // Sizes of the three English tables. A load replaces only texts, so every English or Spanish
    // snapshot must have exactly these sizes.
    const std::size_t sizes[] = {localization::ReadHelpTable(localization::HelpTable::AccessKeys).size(),
                                 localization::ReadHelpTable(localization::HelpTable::DeviceMapper).size(),
                                 localization::ReadHelpTable(localization::HelpTable::OptionsHelp).size()};
    ASSERT_TRUE(LoadLanguage(u"en"));
    // loading ends the reader's loop, and reads counts finished passes so this thread can wait for
    // them.
    std::atomic<bool> loading{true};
    std::atomic<int> reads{0};
    // Only the reader thread writes torn, and this thread reads it after join, so it needs no
    // atomic.
    int torn = 0;
    std::thread reader([&] {
        while (loading) {
            // Each Get returns a snapshot that the reader keeps for the whole pass, so the checks
            // see one list even if a load publishes a new one in between.
            const auto keys = localization::AccessKeys.Get();
            const auto mapper = localization::LangDeviceMapper.Get();
            const auto options = localization::LangOptionsHelp.Get();
            if (keys->size() != sizes[0] || mapper->size() != sizes[1] || options->size() != sizes[2]) ++torn;
            // Both rows of one key come from one load.
            std::vector<std::u16string> totals;
            for (const auto& e : *mapper)
                if (e.Key == u"DevTotalLength") totals.push_back(e.Text);
            // A whole English list holds two different DevTotalLength texts, while a whole Spanish
            // list holds one text twice; any other pair means the rows came from two loads.
            const bool english = totals == std::vector<std::u16string>{u"Total Length", u"Total Time"};
            const bool spanish = totals == std::vector<std::u16string>(2, u"Duraci\u00F3n total");
            if (!english && !spanish) ++torn;
            if (*localization::GeneratedFileNote.Get() != localization::kGeneratedFileNote) ++torn;
            reads.fetch_add(1);
        }
    });
    // The reader reads once before the first load and at least twice more
    // over each load and the wait after it, however the two threads are
    // scheduled.
    const auto readAgain = [&reads](int before) {
        while (reads.load() <= before) std::this_thread::yield();
    };
    // Waits until at least one pass has finished before the first load.
    readAgain(0);
    for (int i = 0; i < 40; ++i) {
        const int before = reads.load();
        // Even i loads Spanish and odd i loads English, so the loop ends on English at i = 39.
        ASSERT_TRUE(LoadLanguage(i % 2 ? u"en" : u"es"));
        // For example, with before = 5 this waits until reads reaches 7: two more passes, at least
        // one of which starts after the load returned.
        readAgain(before + 1);
    }
    loading = false;
    reader.join();
    // With 1 + 2 × 40 passes guaranteed, at least 81 reads happen, so more than 40 always holds.
    EXPECT_GT(reads.load(), 40);
    EXPECT_EQ(torn, 0);
}

TEST_F(LoadLanguageTest, BuiltInLanguagesFillInTheBuildSettings) {
    // The built-in texts name the maker's addresses through build-setting
    // markers; what the program shows or speaks never holds a marker.
    for (const std::u16string_view id : localization::kBuiltInLanguages) {
        ASSERT_TRUE(LoadLanguage(id));
        // Walks every named-text slot by index, converting each index to a NamedTextId.
        for (std::size_t slot = 0; slot < localization::kNamedTextCount; ++slot) {
            const std::u16string text = localization::NamedText(static_cast<localization::NamedTextId>(slot));
            // "{{" opens a build-setting marker, so any left over means expansion missed it for
            // that language.
            EXPECT_FALSE(core::Contains(text, u"{{")) << core::ToUtf8(id) << ": " << core::ToUtf8(text);
        }
    }
}

TEST_F(LoadLanguageTest, TheTestLanguageWarnsOnTheFirstRunAfterAnUpdate) {
    WriteTestLanguage("LangError = \"Fehler beim Test\"\r\n");
    // A LastVersion earlier than the current build makes this the first run after an update.
    SetLastVersion(core::Identity().CurrentBuild - 10);
    EXPECT_TRUE(LoadLanguage(u"test"));
    ASSERT_EQ(MessagesShown().size(), 1u);
    EXPECT_EQ(MessagesShown()[0].title, u"New Language Versions");
    EXPECT_TRUE(MessagesShown()[0].text.starts_with(u"You are currently using a test Language.\r\rPlease be aware"));
    EXPECT_FALSE(core::Contains(MessagesShown()[0].text, u"^"));

    ForgetMessages();
    // With LastVersion equal to the current build, the same load shows nothing.
    SetLastVersion(core::Identity().CurrentBuild);
    EXPECT_TRUE(LoadLanguage(u"test"));
    EXPECT_TRUE(MessagesShown().empty());
}

}  // namespace
