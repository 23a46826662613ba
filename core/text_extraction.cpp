#include "core/text_extraction.h"

#include "core/text.h"

namespace core {

std::u16string GetStringBetweenTwoStrings(std::u16string_view text, std::u16string_view startMarker,
                                          std::u16string_view endMarker, std::int32_t occurrence) {
    if (occurrence < 1 || text.empty() || startMarker.empty()) return {};

    // Walk to the occurrence-th start marker; each search resumes after the
    // previous match, so overlapping matches are not counted.
    std::size_t opening = 0;
    for (std::int32_t found = 0; found < occurrence; ++found) {
        const std::size_t pos = Find(text, startMarker, opening);
        if (pos == npos) return {};
        opening = pos + startMarker.size();
    }

    const std::size_t close = Find(text, endMarker, opening);
    if (close == npos || close == opening) return {};
    return std::u16string(text.substr(opening, close - opening));
}

bool IsAlphaNumeric(std::u16string_view text) {
    if (text.empty()) return false;
    for (char16_t c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool upper = c >= u'A' && c <= u'Z';
        const bool lower = c >= u'a' && c <= u'z';
        if (!digit && !upper && !lower) return false;
    }
    return true;
}

}  // namespace core
