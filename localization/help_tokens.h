// The keyboard-help tokens that the keyboard maps show for the program to
// speak: "%%" + a key of the keyboard-help list + "%%", optionally followed
// directly by values separated by "|" ("%%KBHCASqsrow_h%%loop|FAMOUS"). A
// value is a name that only the generated map knows (a quick-select pad page
// or sampler bank); the key's text, in the language in force, names it where
// it holds a value marker ("@1@" for the first value, "@2@" for the second,
// up to "@9@").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace localization {

struct KeyboardHelpToken {
    std::u16string_view Key;
    std::vector<std::u16string_view> Values;  // empty for a token without values
};

// The key and the values of a token; nothing when the text does not begin
// with "%%", a key of at least one character and "%%". Everything after the
// closing "%%" is values: a "|" separates two of them (a "|" cannot stand in
// a pad page's or sampler bank's name, both being file names).
std::optional<KeyboardHelpToken> ReadKeyboardHelpToken(std::u16string_view token);

// The text with each value marker "@1@" to "@9@" replaced by the value of
// that number, in one pass (a value is not searched again); a marker whose
// value is missing is dropped.
std::u16string WithHelpValues(std::u16string_view text, const std::vector<std::u16string_view>& values);

// What a token speaks, given its key's text: the text with the token's values
// in place. A token without values (its name empty, or no name that the map
// could carry) speaks each marker as nothing, as it does a missing value.
std::u16string SpokenHelp(std::u16string_view text, const KeyboardHelpToken& token);

}  // namespace localization
