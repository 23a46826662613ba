/*
 * Tests the line-level pieces of the language file format: the line check and the override
 * classification of raw lines, parsing of exact entry lines, writing entries back, decoding their
 * texts, header and section lines, and the expansion of build-setting markers. An entry line is a
 * key, " = ", and the text in quotes, with a caret for each line break. EntryLine and
 * ParseEntryLine undo each other for texts without quotes, and DecodeLanguageText restores the
 * line breaks.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/text.h"
#include "localization/build_settings.h"
#include "localization/language_file.h"

namespace {

using localization::OverrideLineKind;

// passes is the expected PassesLineCheck result; override is the expected class from
// ClassifyOverrideLine.
struct LineCase {
    const char16_t* line;
    bool passes;
    OverrideLineKind override;
};

// One table for both readers: the test language keeps every line that
// passes; the override reader reports the malformed ones and keeps only the
// accepted ones.
TEST(LanguageFileTest, LineCheckAndOverrideClasses) {
    // In these cases, a " = " after the first character passes the line check only with exactly
    // two quotes; four, three or none fail. Lines that pass are Accepted when they hold two quotes
    // outside a comment, and Skipped otherwise. Every line that fails is Malformed.
    const std::array<LineCase, 16> cases{{
        {u"LangError = \"Error\"", true, OverrideLineKind::Accepted},
        {u"LangError = \"\"", true, OverrideLineKind::Accepted},
        {u"LangError = \"Say \"hello\"\"", false, OverrideLineKind::Malformed},
        {u"LangError = \"Err\"or\"", false, OverrideLineKind::Malformed},
        {u"LangError = Error", false, OverrideLineKind::Malformed},
        {u"K = text", false, OverrideLineKind::Malformed},
        {u"; a comment = with an equals sign", false, OverrideLineKind::Malformed},
        {u"; LangError = \"Error\"", true, OverrideLineKind::Skipped},
        {u"; a plain comment", true, OverrideLineKind::Skipped},
        {u"[Browser]", true, OverrideLineKind::Skipped},
        {u"", true, OverrideLineKind::Skipped},
        {u"LangError=\"x\" without the blanks", true, OverrideLineKind::Accepted},
        {u"two \"quotes\" and no equals", true, OverrideLineKind::Accepted},
        // " = " at the very start does not count as an entry's separator.
        {u" = text", true, OverrideLineKind::Skipped},
        {u" = text = more", true, OverrideLineKind::Skipped},
        {u"\xFEFFLangError = \"Error\"", true, OverrideLineKind::Accepted},
    }};
    for (const LineCase& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.line));
        EXPECT_EQ(localization::PassesLineCheck(c.line), c.passes);
        EXPECT_EQ(localization::ClassifyOverrideLine(c.line), c.override);
    }
}

TEST(LanguageFileTest, ParsesOnlyExactEntryLines) {
    // The text comes back raw: the caret and "@@" stay until DecodeLanguageText is applied.
    const auto entry = localization::ParseEntryLine(u"LangInformation3 = \"Layout is @@.^Next line\"");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->key, u"LangInformation3");
    EXPECT_EQ(entry->text, u"Layout is @@.^Next line");

    const auto empty = localization::ParseEntryLine(u"LangRemaining = \"\"");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->text, u"");

    // Any departure from the exact form fails: a blank in the key, a trailing blank, a missing or
    // extra quote, an empty key, two blanks after "=", a section line or a comment line.
    for (const char16_t* line : {u"Lang Error = \"Error\"", u"LangError = \"Error\" ",
                                 u"LangError = \"Error", u"LangError = Error\"", u" = \"Error\"",
                                 u"LangError = \"Err\"or\"", u"LangError =  \"Error\"",
                                 u"[Browser]", u"; LangError = \"Error\"x", u""}) {
        EXPECT_FALSE(localization::ParseEntryLine(line).has_value()) << core::ToUtf8(line);
    }
}

TEST(LanguageFileTest, EntryLineWritesLineBreaksAsCaretsAndReadsBack) {
    // Each CR LF becomes one caret, so the blank line gives "^^".
    EXPECT_EQ(localization::EntryLine(u"LangA", u"one\r\ntwo\r\n\r\nthree @@"),
              u"LangA = \"one^two^^three @@\"");
    EXPECT_EQ(localization::EntryLine(u"LangB", u""), u"LangB = \"\"");
    // A quote would break the line; it is left out.
    const std::u16string line = localization::EntryLine(u"LangC", u"say \"hi\"");
    EXPECT_EQ(line, u"LangC = \"say hi\"");
    EXPECT_TRUE(localization::PassesLineCheck(line));

    const std::u16string text = u"first\r\nsecond @@ \x00E9";
    // Round trip: the written line parses, and decoding its text gives back the CR LF and the "é"
    // unchanged.
    const auto back = localization::ParseEntryLine(localization::EntryLine(u"LangD", text));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(localization::DecodeLanguageText(back->text), text);
}

TEST(LanguageFileTest, DecodeTurnsCaretsIntoLineBreaksAndDropsQuotes) {
    // Each caret becomes CR LF; the blanks around it are kept.
    EXPECT_EQ(localization::DecodeLanguageText(u"Found ^ Use it?"), u"Found \r\n Use it?");
    EXPECT_EQ(localization::DecodeLanguageText(u"a^^b"), u"a\r\n\r\nb");
    EXPECT_EQ(localization::DecodeLanguageText(u"\"quoted\" @@"), u"quoted @@");
}

TEST(LanguageFileTest, HeaderAndSectionLines) {
    EXPECT_EQ(localization::VersionLine(2511021), u"; Language File Version: 2511021");
    EXPECT_EQ(localization::LanguageIdLine(u"pl"), u"; Language ID: \"pl\"");
    EXPECT_EQ(localization::SectionLine(u"VDJ Options"), u"[VDJ Options]");
    EXPECT_EQ(localization::ParseSectionLine(u"[Control Positions]"), u"Control Positions");
    // A section name must be non-empty and its closing bracket must end the line, so a trailing
    // blank or surrounding text fails.
    EXPECT_FALSE(localization::ParseSectionLine(u"[]").has_value());
    EXPECT_FALSE(localization::ParseSectionLine(u"[Browser] ").has_value());
    EXPECT_FALSE(localization::ParseSectionLine(u"LangA = \"[x]\"").has_value());
}

TEST(BuildSettingsTest, MarkersTakeTheValueOrVanish) {
    // SITE has a value and MAIL an empty one, which gives the two expanded forms.
    const std::array<localization::BuildSetting, 2> settings{{
        {u"SITE", u"example.invalid/help"},
        {u"MAIL", u""},
    }};
    struct Case {
        const char16_t* text;
        const char16_t* expanded;
    };
    // A marker "{{NAME|before|after}}" becomes before, value, after when NAME has a value, and
    // vanishes when the value is empty. Unknown names, markers without both bars and unclosed
    // markers stay as written, and carets are not decoded. "{{SITE||}}" gives the bare value.
    const std::array<Case, 8> cases{{
        {u"See{{SITE| at |.}} Done", u"See at example.invalid/help. Done"},
        {u"Write{{MAIL| to '|'}}.", u"Write."},
        {u"{{SITE|^^See |^More.}}{{SITE|[|]}}", u"^^See example.invalid/help^More.[example.invalid/help]"},
        {u"No marker here", u"No marker here"},
        {u"{{OTHER|a|b}} stays", u"{{OTHER|a|b}} stays"},
        {u"{{SITE|only two}} stays", u"{{SITE|only two}} stays"},
        {u"open {{SITE|a|b", u"open {{SITE|a|b"},
        {u"{{x}} then {{SITE||}}", u"{{x}} then example.invalid/help"},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(localization::ExpandSettingMarkers(c.text, settings), c.expanded)
            << core::ToUtf8(c.text);
    }
    const std::array<localization::BuildSetting, 1> quoted{{{u"SITE", u"a\"b"}}};
    // A quote in a setting's value is dropped when the value is put in, so "a"b" gives "<ab>".
    EXPECT_EQ(localization::ExpandSettingMarkers(u"{{SITE|<|>}}", quoted), u"<ab>");
}

}  // namespace
