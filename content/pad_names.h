// The pad-name tokens of the keyboard maps: a show_text action such as
// "@SamplePadOneName@" or "@DeckTwoPadShiftSix@" that asks for the name of a
// sampler pad or of a deck's (shifted) pad. At deployment each becomes a
// short pulse of one of two script variables carrying a number code; the
// device mapper's "@SPN@" and deck pad commands watch those variables and
// send the pad's name back as a display text. Which deck pad command answers
// follows $padnamesoffkey, which the asking key of the program's own maps
// sets around the pulse: its words name the key that switches the names off.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace content {

struct PadNameToken {
    std::u16string Name;      // "SamplePadOneName", "DeckOnePadTen", "DeckFourPadShiftSixteen"
    std::u16string Variable;  // "CorvalenSamplePadName" or "CorvalenPadPageName"
    std::u16string Code;      // "1".."32"; deck digit + pad; "5" + deck digit + pad
};

// The 160 tokens: sampler pads 1 to 32, then for each deck 1 to 4 its pads
// 1 to 16 and its shifted pads 1 to 16.
const std::vector<PadNameToken>& PadNameTokens();

// The action text that a token stands for in a map:
// show_text &quot;@<name>@&quot; 40ms
std::u16string PadNameTokenAction(const PadNameToken& token);
// The pulse that replaces it: the variable holds the code for 100 ms.
std::u16string PadNamePulse(const PadNameToken& token);

// The text with every token action rewritten into its pulse, in one
// left-to-right scan; the pulses inserted are not searched again. Anything
// else (other display times, other letter case, plain quotes) stays.
std::u16string ReplacePadNameAnnouncements(std::u16string_view mapText);

}  // namespace content
