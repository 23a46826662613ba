#include <gtest/gtest.h>

#include "core/text_extraction.h"

namespace {

struct Case {
    const char* what;
    std::u16string text, start, end;
    int occurrence;
    std::u16string expected;
};

TEST(GetStringBetweenTwoStrings, Cases) {
    const Case cases[] = {
        {"attribute value", u"<a name=\"x\" id=\"y\"/>", u"name=\"", u"\"", 1, u"x"},
        {"element body", u"<b><c>1</c></b>", u"<b>", u"</b>", 1, u"<c>1</c>"},
        {"tagged field", u"<TV:260201:><TM:1767225600:>", u"<TM:", u":>", 1, u"1767225600"},
        {"empty text", u"", u"<a>", u"</a>", 1, u""},
        {"empty start marker", u"abc", u"", u"c", 1, u""},
        {"empty end marker", u"<a>x</a>", u"<a>", u"", 1, u""},
        {"occurrence 0", u"<a>x</a>", u"<a>", u"</a>", 0, u""},
        {"negative occurrence", u"<a>x</a>", u"<a>", u"</a>", -3, u""},
        {"occurrence beyond count", u"<a>x</a>", u"<a>", u"</a>", 2, u""},
        {"second occurrence", u"[1] [2] [3]", u"[", u"]", 2, u"2"},
        {"no overlap: run of three", u"xaaay", u"aa", u"y", 1, u"a"},
        {"no overlap: second is absent", u"xaaay", u"aa", u"y", 2, u""},
        {"end right after start", u"<a></a>", u"<a>", u"</a>", 1, u""},
        {"end only before start", u"</a> <a>x", u"<a>", u"</a>", 1, u""},
        {"same marker both sides", u"say \"hi\" and \"bye\"", u"\"", u"\"", 1, u"hi"},
        {"case differs in start", u"<A>x</A>", u"<a>", u"</A>", 1, u""},
        {"case differs in end", u"<a>x</A>", u"<a>", u"</a>", 1, u""},
        {"nested start ends at first end", u"<a>1<a>2</a>3</a>", u"<a>", u"</a>", 1, u"1<a>2"},
        {"blanks, breaks, entities kept", u"<v> a &quot;\r\nb </v>", u"<v>", u"</v>", 1,
         u" a &quot;\r\nb "},
        {"missing end marker", u"<a>x", u"<a>", u"</a>", 1, u""},
        {"first word only", u"<CT:Deck 1 loaded:>", u"<CT:", u" ", 1, u"Deck"},
        {"non-ASCII text", u"<n>Café ñ 日本</n>", u"<n>", u"</n>", 1, u"Café ñ 日本"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::GetStringBetweenTwoStrings(c.text, c.start, c.end, c.occurrence), c.expected)
            << c.what;
    }
}

TEST(IsAlphaNumeric, Cases) {
    const struct {
        std::u16string text;
        bool expected;
    } cases[] = {
        {u"", false},       {u"abc", true},     {u"XYZ", true},  {u"0123456789", true},
        {u"Cue1", true},    {u"a b", false},    {u"a_b", false}, {u"a-b", false},
        {u"é", false},      {u"caf\u00e9", false}, {u"@x", false}, {u"x:", false},
        {u"[", false},      {u"`", false},      {u"{", false},   {u"/", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::IsAlphaNumeric(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
    }
}

}  // namespace
