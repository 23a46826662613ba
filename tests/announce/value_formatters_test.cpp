#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "announce/value_formatters.h"
#include "core/text.h"
#include "localization/named_texts.h"

namespace {

using core::ToUtf8;

struct Case {
    std::u16string (*formatter)(std::u16string_view);
    const char* name;
    std::u16string input;
    std::u16string expected;
};

#define F(fn) announce::fn, #fn

// The formatters' table with the English texts, plus the cases that lie
// between its rows (where a 32-bit float decides a rounding) and the values
// that must never break a formatter.
std::vector<Case> FormatterCases() {
    const std::u16string long4000(4000, u'7');
    return {
        // Levels: a fraction as a whole percentage.
        {F(ReformatNumeric), u"0", u"0"},
        {F(ReformatNumeric), u"1", u"100"},
        {F(ReformatNumeric), u"0.5", u"50"},
        {F(ReformatNumeric), u"", u"0"},
        {F(ReformatNumeric), u"abc", u"0"},
        {F(ReformatNumeric), u" 0.25", u"25"},
        {F(ReformatNumeric), u"\t\r\n0.25", u"25"},
        {F(ReformatNumeric), u"5e-1", u"50"},
        {F(ReformatNumeric), u"+0.5", u"50"},
        {F(ReformatNumeric), u".5", u"50"},
        {F(ReformatNumeric), u"0.5abc", u"50"},
        {F(ReformatNumeric), u"0.5e", u"50"},
        {F(ReformatNumeric), u"0,5", u"0"},
        {F(ReformatNumeric), u"1.5", u"-1"},
        {F(ReformatNumeric), u"-0.2", u"-1"},
        {F(ReformatNumeric), u"NaN", u"-1"},
        {F(ReformatNumeric), u"nan", u"-1"},
        {F(ReformatNumeric), u"+Infinity", u"-1"},
        {F(ReformatNumeric), u"-INFINITY", u"-1"},
        // Exact halves go to the even neighbour; what looks like a half in
        // decimal is usually read a little above or below it.
        {F(ReformatNumeric), u"0.125", u"12"},
        {F(ReformatNumeric), u"0.375", u"38"},
        {F(ReformatNumeric), u"0.135", u"14"},
        {F(ReformatNumeric), u"0.145", u"14"},
        {F(ReformatNumeric), u"0.005", u"0"},
        {F(ReformatNumeric), u"0.995", u"100"},
        {F(ReformatNumeric), u"0.994", u"99"},
        // The range test is made on the 32-bit float.
        {F(ReformatNumeric), u"1.00000001", u"100"},
        {F(ReformatNumeric), u"1.0000002", u"-1"},
        // Values no control sends, read without failing.
        {F(ReformatNumeric), u"1e400", u"-1"},
        {F(ReformatNumeric), u"-1e400", u"-1"},
        {F(ReformatNumeric), u"1e-400", u"0"},
        {F(ReformatNumeric), u"0.5e99999999999999999999", u"-1"},
        {F(ReformatNumeric), u"5e-99999999999999999999", u"0"},
        {F(ReformatNumeric), u"-0", u"0"},
        {F(ReformatNumeric), u"0x1", u"0"},
        {F(ReformatNumeric), u"   ", u"0"},
        {F(ReformatNumeric), u"inf", u"0"},
        {F(ReformatNumeric), u"\x01\x02" u"0.5", u"0"},
        {F(ReformatNumeric), long4000, u"-1"},
        {F(ReformatNumeric), u"0." + long4000, u"78"},

        // Balance controls: distance from the centre.
        {F(ReformatLeftRight), u"0", u"full to left"},
        {F(ReformatLeftRight), u"", u"full to left"},
        {F(ReformatLeftRight), u"1", u"full to right"},
        {F(ReformatLeftRight), u"0.5", u"center"},
        {F(ReformatLeftRight), u"0.505", u"center"},
        {F(ReformatLeftRight), u"0.75", u"50 percent to right"},
        {F(ReformatLeftRight), u"0.25", u"50 percent to left"},
        {F(ReformatLeftRight), u"0.6", u"20 percent to right"},
        {F(ReformatLeftRight), u"0.51", u"2 percent to right"},
        {F(ReformatLeftRight), u"0.01", u"98 percent to left"},
        // Outside 0 to 1 the value is given back, not spoken as a distance
        // from the centre.
        {F(ReformatLeftRight), u" 1.5 ", u"1.5"},
        {F(ReformatLeftRight), u"-0.2", u"-0.2"},
        {F(ReformatLeftRight), u"NaN", u"NaN"},

        // Switches.
        {F(ReformatSwitch), u"on", u"on"},
        {F(ReformatSwitch), u"  on  ", u"on"},
        {F(ReformatSwitch), u"off", u"off"},
        {F(ReformatSwitch), u"", u"off"},
        {F(ReformatSwitch), u"On", u"off"},
        {F(ReformatSwitch), u"ON", u"off"},
        {F(ReformatSwitch), u"\ton", u"off"},
        {F(ReformatSwitch), u"1", u"off"},

        // Times.
        {F(ReformatTime), u"3:25", u"3 minutes 25 seconds"},
        {F(ReformatTime), u"1:02:03", u"1 hours 2 minutes 3 seconds"},
        {F(ReformatTime), u"0:45", u"45 seconds"},
        {F(ReformatTime), u"2:00", u"2 minutes"},
        {F(ReformatTime), u"1:00:05", u"1 hours 5 seconds"},
        {F(ReformatTime), u"0:00", u"Nothing"},
        {F(ReformatTime), u"45", u"Nothing"},
        {F(ReformatTime), u"1:2:3:4", u"Nothing"},
        {F(ReformatTime), u"", u"Nothing"},
        {F(ReformatTime), u"-1:30", u"30 seconds"},
        {F(ReformatTime), u"1:30.5", u"1 minutes 30 seconds"},
        {F(ReformatTime), u" 3 : 25", u"3 minutes 25 seconds"},
        {F(ReformatTime), u"a:b", u"Nothing"},
        {F(ReformatTime), u"99999999999:1", u"2147483647 minutes 1 seconds"},
        {F(ReformatTime), u":", u"Nothing"},

        // Keys.
        {F(ReformatKey), u"C#m", u"C Sharp Minor"},
        {F(ReformatKey), u"Bbm", u"B Flat Minor"},
        {F(ReformatKey), u"Ebm", u"E Flat Minor"},
        {F(ReformatKey), u"F#", u"F Sharp"},
        {F(ReformatKey), u"Am", u"A Minor"},
        {F(ReformatKey), u"8A", u"8A"},
        {F(ReformatKey), u"", u""},
        {F(ReformatKey), u"BM", u"BM"},
        {F(ReformatKey), u" Bb ", u" B Flat "},

        // Controls whose neutral position is the middle.
        {F(ReformatMinusPlusCenter), u"0.5", u"center"},
        {F(ReformatMinusPlusCenter), u"0", u"lowest setting"},
        {F(ReformatMinusPlusCenter), u"1", u"highest setting"},
        {F(ReformatMinusPlusCenter), u"0.75", u"50 percent higher"},
        {F(ReformatMinusPlusCenter), u"0.25", u"50 percent lower"},
        {F(ReformatMinusPlusCenter), u"0.51", u"2 percent higher"},
        {F(ReformatMinusPlusCenter), u"0.49", u"2 percent lower"},
        {F(ReformatMinusPlusCenter), u"", u"lowest setting"},
        // Outside 0 to 1: the value as received, not "102 percent lower".
        {F(ReformatMinusPlusCenter), u"1.5", u"1.5"},
        {F(ReformatMinusPlusCenter), u" -0.2", u"-0.2"},
        {F(ReformatMinusPlusCenter), u"+Infinity", u"+Infinity"},

        // Percent options: a whole percentage as VirtualDJ's fraction.
        {F(ReformatPercent), u"100", u"1.0"},
        {F(ReformatPercent), u"0", u"0.0"},
        {F(ReformatPercent), u"50", u"0.50"},
        {F(ReformatPercent), u"5", u"0.05"},
        {F(ReformatPercent), u"7", u"0.07"},
        {F(ReformatPercent), u"99", u"0.99"},
        {F(ReformatPercent), u"1", u"0.01"},
        {F(ReformatPercent), u"101", u"-1"},
        {F(ReformatPercent), u"-3", u"-1"},
        {F(ReformatPercent), u"12.9", u"0.12"},
        {F(ReformatPercent), u"", u"0.0"},
        {F(ReformatPercent), u" \t+33", u"0.33"},
        {F(ReformatPercent), u"18446744073709551616", u"-1"},
        {F(ReformatPercent), u"-99999999999999999999", u"-1"},
    };
}

#undef F

void ExpectAllCases() {
    for (const Case& c : FormatterCases()) {
        EXPECT_EQ(ToUtf8(c.formatter(c.input)), ToUtf8(c.expected))
            << c.name << "(\"" << ToUtf8(c.input.substr(0, 40)) << "\")";
    }
}

TEST(ValueFormatters, EnglishTable) { ExpectAllCases(); }

// A C++ locale whose decimal point is "," and which groups thousands.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// The user's regional settings must not change how a value is read or
// written: the whole table again with "," as the decimal point in the C
// locale (what strtod and printf read) and in the global C++ locale.
TEST(ValueFormatters, SameUnderCommaDecimalLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const char* const candidates[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252", "de-DE",
                                      "German"};
    bool commaLocale = false;
    for (const char* name : candidates) {
        if (std::setlocale(LC_ALL, name) != nullptr && *std::localeconv()->decimal_point == ',') {
            commaLocale = true;
            break;
        }
    }
    const std::locale savedGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    ASSERT_TRUE(commaLocale) << "no locale with \",\" as decimal point is installed "
                                "(scripts/install-deps.sh generates de_DE.UTF-8)";

    ExpectAllCases();

    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, saved.c_str());
}

// The formatters read the current language's words at every call.
TEST(ValueFormatters, WordsOfTheCurrentLanguage) {
    std::vector<std::u16string> texts = localization::EnglishNamedTexts();
    const auto set = [&texts](std::u16string_view key, std::u16string text) {
        for (const auto& row : localization::LangKeyTable()) {
            if (row.key == key) texts[static_cast<std::size_t>(row.slot)] = text;
        }
    };
    set(u"LangPercentToRight", u"Prozent nach rechts");
    set(u"LangOn", u"ein");
    set(u"LangMinutes", u"Minuten");
    set(u"LangPercentLower", u"Prozent tiefer");
    ASSERT_TRUE(localization::SetNamedTexts(texts));

    EXPECT_EQ(announce::ReformatLeftRight(u"0.75"), u"50 Prozent nach rechts");
    EXPECT_EQ(announce::ReformatSwitch(u"on"), u"ein");
    EXPECT_EQ(announce::ReformatTime(u"2:00"), u"2 Minuten");
    EXPECT_EQ(announce::ReformatMinusPlusCenter(u"0.25"), u"50 Prozent tiefer");

    localization::SetNamedTexts(localization::EnglishNamedTexts());
    EXPECT_EQ(announce::ReformatSwitch(u"on"), u"on");
}

TEST(ValueFormatters, WholeNumbersSaturate) {
    constexpr auto max32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto min32 = std::numeric_limits<std::int32_t>::min();
    constexpr auto max64 = std::numeric_limits<std::int64_t>::max();
    constexpr auto min64 = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ(announce::ReadWholeNumber32(u"2147483647"), max32);
    EXPECT_EQ(announce::ReadWholeNumber32(u"2147483648"), max32);
    EXPECT_EQ(announce::ReadWholeNumber32(u"-2147483648"), min32);
    EXPECT_EQ(announce::ReadWholeNumber32(u"-2147483649"), min32);
    EXPECT_EQ(announce::ReadWholeNumber32(u"12345678901234567890"), max32);
    EXPECT_EQ(announce::ReadWholeNumber32(u" \t-42x7"), -42);
    EXPECT_EQ(announce::ReadWholeNumber32(u"+-5"), 0);
    EXPECT_EQ(announce::ReadWholeNumber32(u"\n5"), 0);
    EXPECT_EQ(announce::ReadWholeNumber64(u"9223372036854775807"), max64);
    EXPECT_EQ(announce::ReadWholeNumber64(u"9223372036854775808"), max64);
    EXPECT_EQ(announce::ReadWholeNumber64(u"-9223372036854775808"), min64);
    EXPECT_EQ(announce::ReadWholeNumber64(u"-99999999999999999999999"), min64);
}

}  // namespace
