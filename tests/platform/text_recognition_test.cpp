// The text work of the recognition, the same on both sides.
#include <gtest/gtest.h>

#include "platform/text_recognition.h"

namespace {

using platform::ChooseRecognitionLanguage;
using platform::JoinRecognizedLines;

TEST(RecognizedText, EveryLineIsFollowedByALineBreakAndEmptyLinesAddNothing) {
    EXPECT_EQ(JoinRecognizedLines({u"A", u"B", u"C"}), u"A\r\nB\r\nC\r\n");
    EXPECT_EQ(JoinRecognizedLines({u"", u"A", u"", u"", u"B"}), u"A\r\nB\r\n");
    EXPECT_EQ(JoinRecognizedLines({u""}), u"");
    EXPECT_EQ(JoinRecognizedLines({}), u"");
    // A line's own characters stay as they are.
    EXPECT_EQ(JoinRecognizedLines({u" x\ty ", u"a\rb", u"\U0001F3B5"}), u" x\ty \r\na\rb\r\n\U0001F3B5\r\n");
}

TEST(RecognizedText, TheLastSupportedProfileLanguageIsChosen) {
    EXPECT_EQ(ChooseRecognitionLanguage({{u"de-DE", true}, {u"en-US", true}, {u"fr-FR", true}}), u"fr-FR");
    EXPECT_EQ(ChooseRecognitionLanguage({{u"de-DE", true}, {u"en-US", true}, {u"fr-FR", false}}), u"en-US");
    EXPECT_EQ(ChooseRecognitionLanguage({{u"de-DE", true}, {u"xx", false}}), u"de-DE");
    EXPECT_EQ(ChooseRecognitionLanguage({{u"de-DE", false}, {u"en-US", false}}), u"");
    EXPECT_EQ(ChooseRecognitionLanguage({}), u"");
}

}  // namespace
