// The keyboard-help tokens with values: how a token is read, and how its
// values go into its key's text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "localization/help_tokens.h"

namespace {

using localization::KeyboardHelpToken;

TEST(HelpTokens, ReadsTheKeyAndTheValuesAfterIt) {
    struct Case {
        std::u16string token;
        std::optional<std::u16string> key;  // nothing: not a keyboard-help token
        std::vector<std::u16string> values;
    };
    const Case cases[] = {
        {u"%%KBHSv_2%%", u"KBHSv_2", {}},
        {u"%%KBHCASqsrow_h%%loop|FAMOUS", u"KBHCASqsrow_h", {u"loop", u"FAMOUS"}},
        {u"%%KBHCASqsrow_1%%VIDEO & SCRATCH", u"KBHCASqsrow_1", {u"VIDEO & SCRATCH"}},
        // Empty values keep their places.
        {u"%%K%%|b", u"K", {u"", u"b"}},
        {u"%%K%%a|", u"K", {u"a", u""}},
        // Only the first "%%" after the key ends it; the rest is values.
        {u"%%K%%%%PadPageQS1%%|%%SamplerBankQS1%%", u"K", {u"%%PadPageQS1%%", u"%%SamplerBankQS1%%"}},
        {u"%%%%", std::nullopt, {}},
        {u"%%K", std::nullopt, {}},
        {u"#text", std::nullopt, {}},
        {u"@AllPadPages@", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.token));
        const std::optional<KeyboardHelpToken> read = localization::ReadKeyboardHelpToken(c.token);
        ASSERT_EQ(read.has_value(), c.key.has_value());
        if (!read) continue;
        EXPECT_EQ(read->Key, *c.key);
        EXPECT_EQ(std::vector<std::u16string>(read->Values.begin(), read->Values.end()), c.values);
    }
}

TEST(HelpTokens, PutsEachValueInItsMarkersOnce) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string_view> values;
        std::u16string spoken;
    };
    const Case cases[] = {
        {u"Pad page @1@, bank @2@.", {u"loop", u"FAMOUS"}, u"Pad page loop, bank FAMOUS."},
        {u"Bank @2@ after page @1@, page @1@ again.", {u"loop", u"FAMOUS"},
         u"Bank FAMOUS after page loop, page loop again."},
        // A value that looks like a marker is not read again.
        {u"@1@ and @2@", {u"@2@", u"x"}, u"@2@ and x"},
        // A marker without its value is dropped; a value without a marker is not said.
        {u"Page @1@, bank @2@.", {u"loop"}, u"Page loop, bank ."},
        {u"No markers.", {u"loop"}, u"No markers."},
        // Not markers: "@@" of the speech templates, "@0@", a lone "@".
        {u"@@ @0@ @1 a@b", {u"x"}, u"@@ @0@ @1 a@b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(localization::WithHelpValues(c.text, c.values), c.spoken) << core::ToUtf8(c.text);
    }
}

// What a token speaks: its key's text with the token's values in place. A
// marker without a value is spoken as nothing, also where the token carries
// no value at all (a quick-select name that was empty, or made only of
// characters that the map cannot carry).
TEST(HelpTokens, ATokenSpeaksItsTextWithItsValuesAndNothingForAMarkerWithout) {
    struct Case {
        std::u16string token;
        std::u16string text;
        std::u16string spoken;
    };
    const Case cases[] = {
        {u"%%K%%loop", u"Page @1@.", u"Page loop."},
        {u"%%K%%", u"Sampler bank @1@ selected.", u"Sampler bank  selected."},
        {u"%%K%%", u"Page @1@, bank @2@.", u"Page , bank ."},
        {u"%%K%%|FAMOUS", u"Page @1@, bank @2@.", u"Page , bank FAMOUS."},
        {u"%%K%%", u"No markers.", u"No markers."},
        {u"%%K%%", u"@@ @0@ @1 a@b", u"@@ @0@ @1 a@b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.token + u" " + c.text));
        const std::optional<KeyboardHelpToken> read = localization::ReadKeyboardHelpToken(c.token);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(localization::SpokenHelp(c.text, *read), c.spoken);
    }
}

}  // namespace
