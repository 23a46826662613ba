// Taking values out of tagged text by plain text search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// The text after the `occurrence`-th start marker (counting from 1, matches
// taken left to right without overlap) up to the next end marker, compared
// exactly and case-sensitively. Gives "" when a marker is empty or missing,
// when the occurrence is out of range (0 or less included) or when the end
// marker follows the start marker at once.
std::u16string GetStringBetweenTwoStrings(std::u16string_view text, std::u16string_view startMarker,
                                          std::u16string_view endMarker, std::int32_t occurrence);

// The same with its trace switch given. The program uses the fixed switch
// above (off); with it on, a diagnostics run logs the markers and the outcome.
std::u16string GetStringBetweenTwoStrings(std::u16string_view text, std::u16string_view startMarker,
                                          std::u16string_view endMarker, std::int32_t occurrence,
                                          bool traceSwitch);

// True when the text is not empty and holds only 0-9, A-Z and a-z.
bool IsAlphaNumeric(std::u16string_view text);

}  // namespace core
