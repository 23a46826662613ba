#include "core/text_extraction.h"

#include "core/diagnostics.h"
#include "core/text.h"

namespace core {

namespace {
constexpr bool kTraceGetStringBetweenTwoStrings = false;
}  // namespace

std::u16string GetStringBetweenTwoStrings(std::u16string_view text, std::u16string_view startMarker,
                                          std::u16string_view endMarker, std::int32_t occurrence) {
    return GetStringBetweenTwoStrings(text, startMarker, endMarker, occurrence, kTraceGetStringBetweenTwoStrings);
}

std::u16string GetStringBetweenTwoStrings(std::u16string_view text, std::u16string_view startMarker,
                                          std::u16string_view endMarker, std::int32_t occurrence,
                                          bool traceSwitch) {
    const ProcedureTrace trace(traceSwitch, u"GetStringBetweenTwoStrings");
    DebugLog(traceSwitch, u"    *** Passed Varibles ***");
    DebugLog(traceSwitch, [&] { return u"    First String: " + std::u16string(startMarker); });
    DebugLog(traceSwitch, [&] { return u"    end string: " + std::u16string(endMarker); });
    DebugLog(traceSwitch, u"    ");

    if (occurrence < 1) {
        DebugLog(traceSwitch, u"    Start of Start string not found.");
        return {};
    }
    // Walk to the occurrence-th start marker; each search resumes after the
    // previous match, so overlapping matches are not counted. Running out
    // means there are fewer start markers than the occurrence (an empty text
    // or marker has none).
    std::size_t opening = 0;
    for (std::int32_t found = 0; found < occurrence; ++found) {
        const std::size_t pos = startMarker.empty() ? npos : Find(text, startMarker, opening);
        if (pos == npos) {
            DebugLog(traceSwitch, u"    Count mismatch to offseet.");
            return {};
        }
        opening = pos + startMarker.size();
    }

    const std::size_t close = Find(text, endMarker, opening);
    if (close == npos || close == opening) {
        DebugLog(traceSwitch, u"    End string Not found.");
        return {};
    }
    std::u16string value(text.substr(opening, close - opening));
    DebugLog(traceSwitch, [&] { return u"    Found: " + value; });
    return value;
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
