#include <gtest/gtest.h>

#include "localization/command_templates.h"
#include "localization/language_data.h"
#include "localization/override_file.h"
#include "localization/test_language.h"
#include "localization_fixture.h"

namespace {

using localization::LoadLanguageCommandData;

// The last field is true only when the English text is the bare "@@", as for @Bpm@, so no language
// or override changes that template.
loctest::StandInCommand BuiltIn(std::u16string name, std::u16string english) {
    return {std::move(name), english, english, english == u"@@"};
}

// User commands have an empty second field and the last field set, so "@MyCommand@" stays "mine
// @@" whatever a language or override holds.
loctest::StandInCommand UserCommand(std::u16string name, std::u16string text) {
    return {std::move(name), u"", std::move(text), true};
}

class CommandTemplatesTest : public loctest::LocalizationTest {
protected:
    // Templates() returns the texts in this order, which the expected vectors below follow.
    loctest::StandInCommandTable table{{BuiltIn(u"@SelectedDeck@", u"Deck @@ selected"),
                                        BuiltIn(u"@Volume@", u"Volume @@"),
                                        BuiltIn(u"@Bpm@", u"@@"),
                                        UserCommand(u"@MyCommand@", u"mine @@")}};

    // A test language with the given entry lines after its header.
    void WriteLanguage(std::string_view entries) {
        // The header is a Language ID comment and the [LangVDJData] section line; the entry lines
        // are appended after it.
        folders.Write(localization::TestLanguagePath(),
                      "; Language ID: \"test\"\r\n[LangVDJData]\r\n" + std::string(entries));
    }
    std::vector<std::u16string> Templates() const { return table.Templates(); }
};

TEST_F(CommandTemplatesTest, EnglishAppliesOnlyTheOverrideFile) {
    EXPECT_TRUE(LoadLanguageCommandData(u"en"));
    EXPECT_EQ(Templates(), (std::vector<std::u16string>{u"Deck @@ selected", u"Volume @@", u"@@", u"mine @@"}));

    WriteOverride("@SelectedDeck@ = \"Now on deck @@\"\r\n@Bpm@ = \"Tempo @@\"\r\n@MyCommand@ = \"theirs\"\r\n");
    localization::OpenExternalOverideFile();
    EXPECT_TRUE(LoadLanguageCommandData(u"EN"));  // the id is taken in lower case
    // Only @SelectedDeck@ takes its override; @Bpm@ and @MyCommand@ are flagged and keep their
    // texts.
    EXPECT_EQ(Templates(), (std::vector<std::u16string>{u"Now on deck @@", u"Volume @@", u"@@", u"mine @@"}));
    EXPECT_TRUE(localization::Languagefiledata.Empty());
}

TEST_F(CommandTemplatesTest, TranslationsStartFromEnglishEveryTime) {
    WriteLanguage("@SelectedDeck@ = \"Platine @@ choisie\"\r\n@Volume@ = \"Volume^\"@@\"\"\r\n"
                  "@Bpm@ = \"Tempo @@\"\r\n@MyCommand@ = \"la mienne\"\r\n");
    // The second entry holds four quotes: the reader drops it.
    EXPECT_TRUE(LoadLanguageCommandData(u"test"));
    EXPECT_EQ(Templates(), (std::vector<std::u16string>{u"Platine @@ choisie", u"Volume @@", u"@@", u"mine @@"}));

    // The caret in an entry becomes CR LF, so "Lautstärke^@@" is spoken as "Lautstärke", a line
    // break, then "@@".
    WriteLanguage("@Volume@ = \"Lautst\xC3\xA4rke^@@\"\r\n");
    EXPECT_TRUE(LoadLanguageCommandData(u"test"));
    // The command the new language lacks is English again, not the last language's.
    EXPECT_EQ(Templates(), (std::vector<std::u16string>{u"Deck @@ selected", u"Lautst\u00E4rke\r\n@@", u"@@", u"mine @@"}));

    EXPECT_TRUE(LoadLanguageCommandData(u"en"));
    EXPECT_EQ(Templates()[1], u"Volume @@");
}

TEST_F(CommandTemplatesTest, ABuiltInLanguageAndBackToEnglish) {
    EXPECT_TRUE(LoadLanguageCommandData(u"es"));
    EXPECT_EQ(Templates()[0], u"Plato seleccionado @@");
    EXPECT_EQ(Templates()[3], u"mine @@");
    EXPECT_TRUE(LoadLanguageCommandData(u"en"));
    EXPECT_EQ(Templates()[0], u"Deck @@ selected");
}

TEST_F(CommandTemplatesTest, AnUnknownLanguageLeavesEnglishWithTheOverrides) {
    WriteOverride("@Volume@ = \"Level @@ now\"\r\n");
    localization::OpenExternalOverideFile();
    // The unknown id returns false, yet the templates are still reset to English with the override
    // applied.
    EXPECT_FALSE(LoadLanguageCommandData(u"xx"));
    EXPECT_EQ(Templates(), (std::vector<std::u16string>{u"Deck @@ selected", u"Level @@ now", u"@@", u"mine @@"}));
    // A language without any command keys still loads.
    WriteLanguage("LangError = \"Fehler beim Laden\"\r\n");
    EXPECT_TRUE(LoadLanguageCommandData(u"test"));
    EXPECT_EQ(Templates()[0], u"Deck @@ selected");
}

}  // namespace
