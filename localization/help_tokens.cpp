/*
 * Splits a keyboard-help token into its key and its "|"-separated values, and puts those values
 * into a text in place of its "@1@" to "@9@" markers.
 */
#include "localization/help_tokens.h"

namespace localization {

std::optional<KeyboardHelpToken> ReadKeyboardHelpToken(std::u16string_view token) {
    constexpr std::u16string_view kMark = u"%%";
    if (!token.starts_with(kMark)) return std::nullopt;
    // The search starts one character past the opening mark, so the key has at least one
    // character: for "%%%%" it finds nothing. For "%%K%%a|b", close is 3, the key is "K" and the
    // rest is "a|b".
    const std::size_t close = token.find(kMark, kMark.size() + 1);
    if (close == std::u16string_view::npos) return std::nullopt;
    KeyboardHelpToken read{token.substr(kMark.size(), close - kMark.size()), {}};
    std::u16string_view rest = token.substr(close + kMark.size());
    // Nothing after the closing mark means no values, not one empty value.
    if (rest.empty()) return read;
    for (std::size_t bar; (bar = rest.find(u'|')) != std::u16string_view::npos; rest.remove_prefix(bar + 1)) {
        read.Values.push_back(rest.substr(0, bar));
    }
    // The text after the last "|" is the final value, and it may be empty: "a|" gives "a" and "".
    read.Values.push_back(rest);
    return read;
}

std::u16string WithHelpValues(std::u16string_view text, const std::vector<std::u16string_view>& values) {
    std::u16string out;
    out.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'@' && i + 2 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9' &&
            text[i + 2] == u'@') {
            // Marker "@1@" maps to index 0. With one value, "@2@" has index 1 and is dropped.
            const std::size_t n = static_cast<std::size_t>(text[i + 1] - u'1');
            if (n < values.size()) out += values[n];
            // Skips the rest of the marker, so inserted values are never scanned for markers.
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::u16string SpokenHelp(std::u16string_view text, const KeyboardHelpToken& token) {
    return WithHelpValues(text, token.Values);
}

}  // namespace localization
