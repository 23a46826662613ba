#include <gtest/gtest.h>

#include <limits>

#include "core/text.h"

namespace {

TEST(TextToNumber, Cases) {
    const struct {
        std::u16string text;
        std::int64_t expected;
    } cases[] = {
        {u"", 0},          {u"abc", 0},          {u"42", 42},          {u"  \t 42", 42},
        {u"+7", 7},        {u"-7", -7},          {u"12abc", 12},       {u"1.9", 1},
        {u"$FF", 255},     {u"$ff", 255},        {u"-$10", -16},       {u"$", 0},
        {u"$1G", 1},       {u"%101", 5},         {u"%102", 2},         {u"-%11", -3},
        {u"+-5", 0},       {u" -", 0},           {u"\n5", 0},          {u"007", 7},
        {u"2147483648", 2147483648LL},          {u"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {u"$FFFFFFFFFFFFFFFF", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::TextToNumber(c.text), c.expected) << core::ToUtf8(c.text);
    }
}

TEST(NumberToText, SignedDecimal) {
    EXPECT_EQ(core::NumberToText(0), u"0");
    EXPECT_EQ(core::NumberToText(-15), u"-15");
    EXPECT_EQ(core::NumberToText(2601281), u"2601281");
    EXPECT_EQ(core::NumberToText(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(core::TextToNumber(core::NumberToText(std::numeric_limits<std::int64_t>::max())),
              std::numeric_limits<std::int64_t>::max());
}

TEST(Utf8, RoundTripsAndRepairs) {
    const std::u16string text = u"Deck 1: Café – 日本 🎧";
    EXPECT_EQ(core::FromUtf8(core::ToUtf8(text)), text);
    EXPECT_EQ(core::ToUtf8(u"é"), "\xC3\xA9");
    // Malformed input: a stray continuation byte, a truncated sequence, an
    // overlong form and an encoded surrogate each become one U+FFFD.
    EXPECT_EQ(core::FromUtf8("a\x80" "b"), u"a\uFFFDb");
    EXPECT_EQ(core::FromUtf8("a\xC3"), u"a\uFFFD");
    EXPECT_EQ(core::FromUtf8("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(core::FromUtf8("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    // A lone surrogate cannot be written as UTF-8.
    EXPECT_EQ(core::ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Wtf8, KeepsEveryCodeUnitSequence) {
    std::u16string all;
    for (unsigned c = 1; c <= 0xFFFF; ++c) all.push_back(static_cast<char16_t>(c));
    EXPECT_EQ(core::FromWtf8(core::ToWtf8(all)), all);
    // Lone surrogates in every position, and a high surrogate followed by a
    // low one written apart, which must not merge into a pair on reading.
    const std::u16string lone = {0xDC00, u'a', 0xD800, 0xD83C, 0xDFA7, 0xDBFF};
    EXPECT_EQ(core::FromWtf8(core::ToWtf8(lone)), lone);
    EXPECT_EQ(core::FromWtf8("\xED\xA0\xBD\xED\xB2\xA9"), (std::u16string{0xD83D, 0xFFFD, 0xFFFD, 0xFFFD}));
}

// Bad bytes read as U+DC00 + the byte and are written back as that byte, so
// any file survives a read and a write unchanged; good text is plain UTF-8.
TEST(Utf8KeepBytes, EveryByteSequenceSurvives) {
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"Caf\xC3\xA9 \xF0\x9F\x8E\xA7", u"Caf\u00e9 \U0001F3A7"},
        {"a\x80" "b", {u'a', 0xDC80, u'b'}},
        {"\xE9t\xE9", {0xDCE9, u't', 0xDCE9}},             // Windows-1252, not UTF-8
        {"\xC3", {0xDCC3}},                                   // cut short
        {"\xC0\xAF", {0xDCC0, 0xDCAF}},                       // overlong
        {"\xED\xB2\x80", {0xDCED, 0xDCB2, 0xDC80}},          // an encoded lone surrogate
        {"\xF0\x90\x82\x80", {0xD800, 0xDC80}},             // U+10080: a real pair
        {"\xFF\xFE<", {0xDCFF, 0xDCFE, u'<'}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::FromUtf8KeepBytes(c.bytes), c.text);
        EXPECT_EQ(core::ToUtf8KeepBytes(c.text), c.bytes);
    }
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    for (int b = 255; b >= 0; --b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(core::ToUtf8KeepBytes(core::FromUtf8KeepBytes(all)), all);
    // Lone surrogates that stand for no byte are written as U+FFFD.
    EXPECT_EQ(core::ToUtf8KeepBytes(std::u16string{0xD800, u'x', 0xDC7F}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(Ansi, Windows1252) {
    EXPECT_EQ(core::FromAnsi("caf\xE9 \x80 \x96"), u"café € –");
    EXPECT_TRUE(core::HasUtf8Bom("\xEF\xBB\xBFx"));
    EXPECT_EQ(core::StripUtf8Bom("\xEF\xBB\xBFx"), "x");
    EXPECT_EQ(core::StripUtf8Bom("x"), "x");
}

TEST(Case, LettersOfTheBuiltInLanguages) {
    EXPECT_EQ(core::ToLower(u"ÀÉÎÕÜ ÇÑ ĄĆĘŁŃÓŚŹŻ ÄÖÜ ΑΩ АЯЁ"), u"àéîõü çñ ąćęłńóśźż äöü αω аяё");
    EXPECT_EQ(core::ToUpper(u"àéîõü çñ ąćęłńóśźż äöü αω аяё ÿ"), u"ÀÉÎÕÜ ÇÑ ĄĆĘŁŃÓŚŹŻ ÄÖÜ ΑΩ АЯЁ Ÿ");
    EXPECT_EQ(core::ToUpper(u"ß×÷1"), u"ß×÷1");
    EXPECT_TRUE(core::EqualsNoCase(u"VirtualDJ.EXE", u"virtualdj.exe"));
    EXPECT_FALSE(core::EqualsNoCase(u"abc", u"abcd"));
}

TEST(Search, FindCountReplace) {
    EXPECT_EQ(core::Find(u"abcabc", u"c", 3), 5u);
    EXPECT_EQ(core::Find(u"abc", u""), core::npos);
    EXPECT_EQ(core::FindNoCase(u"Hello World", u"WORLD"), 6u);
    EXPECT_EQ(core::CountOf(u"aaaa", u"aa"), 2u);
    EXPECT_EQ(core::CountOf(u"abc", u""), 0u);
    EXPECT_EQ(core::ReplaceAll(u"a\"b\"", u"\"", u"¬¬"), u"a¬¬b¬¬");
    EXPECT_EQ(core::ReplaceAll(u"aaa", u"aa", u"b"), u"ba");
    EXPECT_EQ(core::ReplaceAll(u"abc", u"", u"x"), u"abc");
}

// Long texts are searched a block at a time: a match at every place around
// the block edges is found, the first of several wins, and letter case
// (U+0130 lowering to "i" included) is ignored only where asked.
TEST(Search, LongTextsAtEveryPlace) {
    const std::u16string filler(200, u'.');
    for (std::size_t at : {0u, 1u, 30u, 31u, 32u, 33u, 63u, 64u, 65u, 150u, 193u}) {
        std::u16string text = filler;
        text.replace(at, 7, u"<tIme/>");
        EXPECT_EQ(core::Find(text, u"<tIme/>"), at) << at;
        EXPECT_EQ(core::Find(text, u"<time/>"), core::npos) << at;
        EXPECT_EQ(core::FindNoCase(text, u"<TIME/>"), at) << at;
        EXPECT_EQ(core::Find(text, u"<tIme/>", at + 1), core::npos) << at;
        EXPECT_EQ(core::FindNoCase(text, u"<time/>", at + 1), core::npos) << at;
    }
    std::u16string twice = filler + u"<a>" + filler + u"<A>";
    EXPECT_EQ(core::FindNoCase(twice, u"<a>"), 200u);
    EXPECT_EQ(core::FindNoCase(twice, u"<a>", 201), 403u);
    EXPECT_EQ(core::Find(twice, u"<A>"), 403u);
    EXPECT_EQ(core::FindNoCase(filler + u"<\u0130D>", u"<id>"), 200u);
    EXPECT_EQ(core::FindNoCase(filler + u"<\u0131d>", u"<id>"), core::npos);
    // A pair at the very end, and a pattern longer than what is left.
    EXPECT_EQ(core::Find(filler + u"<a", u"<a"), 200u);
    EXPECT_EQ(core::Find(filler + u"<a", u"<ab"), core::npos);
    EXPECT_EQ(core::FindNoCase(filler + u"<A", u"<ab"), core::npos);
}

TEST(Split, PartsAndLines) {
    EXPECT_EQ(core::Split(u"a,,b", u","), (std::vector<std::u16string>{u"a", u"", u"b"}));
    EXPECT_EQ(core::Split(u"", u","), (std::vector<std::u16string>{u""}));
    EXPECT_EQ(core::Join({u"a", u"b"}, u"\r\n"), u"a\r\nb");
    EXPECT_EQ(core::SplitLines(u"a\r\nb\rc\n\nd\r\n"), (std::vector<std::u16string>{u"a", u"b", u"c", u"", u"d"}));
    EXPECT_EQ(core::Trim(u"  x y  "), u"x y");
    EXPECT_EQ(core::Trim(u"\t x\t", u" \t"), u"x");
    EXPECT_EQ(core::Trim(u"   "), u"");
}

}  // namespace
