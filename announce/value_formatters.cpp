#include "announce/value_formatters.h"

#include "announce/saturating.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/named_texts.h"

namespace announce {

namespace {

// Every formatter traces its received value and its result in a diagnostics
// run.
constexpr bool kTraceReformatNumeric = true;
constexpr bool kTraceReformatLeftRight = true;
constexpr bool kTraceReformatSwitch = true;
constexpr bool kTraceReformatTime = true;
constexpr bool kTraceReformatKey = true;
constexpr bool kTraceReformatMinusPlusCenter = true;
constexpr bool kTraceReformatPercent = true;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsWhiteSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

std::u16string AsciiToText(const char* begin, const char* end) { return std::u16string(begin, end); }

// The digits of a whole number after blanks, tabs and an optional sign, read
// into a value that stops at `limit` instead of wrapping.
template <class Int>
Int ReadWholeNumber(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Gathered as a negative number, whose range reaches one further.
    constexpr Int lowest = std::numeric_limits<Int>::min();
    Int value = 0;
    bool saturated = false;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const Int digit = static_cast<Int>(text[i] - u'0');
        if (saturated || value < (lowest + digit) / 10) {
            saturated = true;
            continue;
        }
        value = static_cast<Int>(value * 10 - digit);
    }
    if (negative) return saturated ? lowest : value;
    if (saturated || value == lowest) return std::numeric_limits<Int>::max();
    return static_cast<Int>(-value);
}

// A whole number of a double that holds an integral value; an exact half is
// rounded to the even neighbour. The caller passes a product that is exact,
// so this does not depend on the floating-point rounding mode.
double RoundHalfToEven(double value) {
    const double lower = std::floor(value);
    const double rest = value - lower;
    if (rest > 0.5) return lower + 1.0;
    if (rest < 0.5) return lower;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

// The distance of a percentage from the centre, on the scale of half the
// range: 50 to 100 gives 0 to 100 above, 0 to 50 gives 100 to 0 below.
std::u16string CentredWords(std::int32_t percent, std::u16string_view fullLow, std::u16string_view fullHigh,
                            std::u16string_view centre, std::u16string_view above, std::u16string_view below) {
    if (percent == 0) return std::u16string(fullLow);
    if (percent == 100) return std::u16string(fullHigh);
    if (percent == 50) return std::u16string(centre);
    if (percent > 50) return core::NumberToText((std::int64_t{percent} - 50) * 2) + u" " + std::u16string(above);
    return core::NumberToText(100 - 2 * std::int64_t{percent}) + u" " + std::u16string(below);
}

std::u16string Trimmed(std::u16string_view value) { return std::u16string(core::Trim(value, u" \t")); }

}  // namespace

float ReadDecimalValue(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    const std::u16string_view rest = text.substr(i);
    if (core::EqualsNoCase(rest, u"+Infinity")) return std::numeric_limits<float>::infinity();
    if (core::EqualsNoCase(rest, u"-Infinity")) return -std::numeric_limits<float>::infinity();
    if (core::EqualsNoCase(rest, u"NaN")) return std::numeric_limits<float>::quiet_NaN();

    // The longest prefix that is a decimal number, copied as ASCII for
    // std::from_chars (which takes no "+" and knows no locale).
    std::string number;
    bool negative = false;
    std::size_t p = 0;
    if (p < rest.size() && (rest[p] == u'+' || rest[p] == u'-')) {
        negative = rest[p] == u'-';
        ++p;
    }
    if (negative) number += '-';
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    // Decimal order of the first non-zero digit: 1 for "1", 0 for "0.1",
    // -1 for "0.01"; it tells an overflow from an underflow below.
    std::int64_t order = 0;
    bool nonZeroSeen = false;
    for (; p < rest.size() && IsDigit(rest[p]); ++p) {
        number += static_cast<char>(rest[p]);
        ++integerDigits;
        if (nonZeroSeen) {
            ++order;
        } else if (rest[p] != u'0') {
            nonZeroSeen = true;
            order = 1;
        }
    }
    if (p < rest.size() && rest[p] == u'.') {
        std::size_t q = p + 1;
        std::string fraction;
        for (; q < rest.size() && IsDigit(rest[q]); ++q) {
            fraction += static_cast<char>(rest[q]);
            ++fractionDigits;
            if (!nonZeroSeen) {
                if (rest[q] != u'0') nonZeroSeen = true;
                else --order;
            }
        }
        if (integerDigits + fractionDigits > 0) {
            number += '.';
            number += fraction;
            p = q;
        }
    }
    if (integerDigits + fractionDigits == 0) return 0.0f;
    if (p < rest.size() && (rest[p] == u'e' || rest[p] == u'E')) {
        std::size_t q = p + 1;
        if (q < rest.size() && (rest[q] == u'+' || rest[q] == u'-')) ++q;
        if (q < rest.size() && IsDigit(rest[q])) {
            const std::size_t digitsStart = q;
            while (q < rest.size() && IsDigit(rest[q])) ++q;
            number += 'e';
            if (rest[p + 1] == u'-') number += '-';
            for (std::size_t d = digitsStart; d < q; ++d) number += static_cast<char>(rest[d]);
            order = SaturatingAdd(order, ReadWholeNumber<std::int64_t>(rest.substr(p + 1, q - p - 1)));
        }
    }

    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                              std::chars_format::general);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double: an infinity when the number is large,
        // 0 when it is below the smallest step.
        value = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        if (negative) value = -value;
    } else if (error != std::errc{}) {
        value = 0.0;
    }
    return static_cast<float>(value);
}

std::int32_t ReadWholeNumber32(std::u16string_view text) { return ReadWholeNumber<std::int32_t>(text); }

std::int64_t ReadWholeNumber64(std::u16string_view text) { return ReadWholeNumber<std::int64_t>(text); }

std::u16string ReformatNumeric(std::u16string_view value) {
    constexpr bool kTrace = kTraceReformatNumeric;
    core::ProcedureTrace trace(kTrace, u"ReformatNumeric");
    core::DebugLog(kTrace, [&] { return u"    Received Value: " + std::u16string(value); });
    const float number = ReadDecimalValue(value);
    core::DebugLog(kTrace, [&] {
        char buffer[400];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::nearbyint(double{number}),
                                           std::chars_format::fixed, 0);
        return u"    Tempvar Initial Value: " + AsciiToText(buffer, written.ptr);
    });
    if (std::isnan(number) || number > 1.0f || number < 0.0f) {
        core::DebugLog(kTrace, u"    Wrong Format Returning -1");
        return u"-1";
    }
    // A 32-bit float times 100 is exact in a double.
    const double percent = RoundHalfToEven(double{number} * 100.0);
    std::u16string result = core::NumberToText(static_cast<std::int64_t>(percent));
    core::DebugLog(kTrace, [&] { return u"    Trmpvar Return Value: " + result; });
    return result;
}

std::u16string ReformatLeftRight(std::u16string_view value) {
    constexpr bool kTrace = kTraceReformatLeftRight;
    core::ProcedureTrace trace(kTrace, u"ReformatLeftRight");
    core::DebugLog(kTrace, [&] { return u"    Received Value: " + std::u16string(value); });
    const std::u16string numeric = ReformatNumeric(value);
    std::u16string result = numeric == u"-1"
                                ? Trimmed(value)
                                : CentredWords(ReadWholeNumber32(numeric), localization::LangFullToLeft(),
                                               localization::LangFullToRight(), localization::LangCenter(),
                                               localization::LangPercentToRight(),
                                               localization::LangPercentToLeft());
    core::DebugLog(kTrace, [&] { return u"    Return Value: " + result; });
    return result;
}

std::u16string ReformatSwitch(std::u16string_view value) {
    constexpr bool kTrace = kTraceReformatSwitch;
    core::ProcedureTrace trace(kTrace, u"ReformatSwitch");
    core::DebugLog(kTrace, [&] { return u"    Received Value: " + std::u16string(value); });
    std::u16string result = core::Trim(value) == u"on" ? localization::LangOn() : localization::LangOff();
    core::DebugLog(kTrace, [&] { return u"    Return Value: " + result; });
    return result;
}

std::u16string ReformatTime(std::u16string_view value) {
    constexpr bool kTrace = kTraceReformatTime;
    core::ProcedureTrace trace(kTrace, u"ReformatTime");
    core::DebugLog(kTrace, [&] { return u"    Received Value: " + std::u16string(value); });
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    const std::size_t colons = core::CountOf(value, u":");
    if (colons == 1 || colons == 2) {
        const std::vector<std::u16string> fields = core::Split(value, u":");
        if (colons == 1) {
            minutes = ReadWholeNumber32(fields[0]);
            seconds = ReadWholeNumber32(fields[1]);
        } else {
            hours = ReadWholeNumber32(fields[0]);
            minutes = ReadWholeNumber32(fields[1]);
            seconds = ReadWholeNumber32(fields[2]);
        }
    }
    std::u16string result;
    const auto addPart = [&result](std::int32_t number, const std::u16string& unit) {
        if (number <= 0) return;
        if (!result.empty()) result += u' ';
        result += core::NumberToText(number) + u" " + unit;
    };
    addPart(hours, localization::LangHours());
    addPart(minutes, localization::LangMinutes());
    addPart(seconds, localization::LangSeconds());
    if (result.empty()) result = localization::LangNothing();
    core::DebugLog(kTrace, [&] { return u"    Return Value: " + result; });
    return result;
}

std::u16string ReformatKey(std::u16string_view value) {
    constexpr bool kTrace = kTraceReformatKey;
    core::ProcedureTrace trace(kTrace, u"ReformatKey");
    core::DebugLog(kTrace, [&] { return u"    Received Value: " + std::u16string(value); });
    // None of the inserted words holds a character that a later step
    // replaces, so the three passes cannot feed each other.
    std::u16string result = core::ReplaceAll(value, u"#", u" Sharp");
    result = core::ReplaceAll(result, u"m", u" Minor");
    result = core::ReplaceAll(result, u"b", u" Flat");
    core::DebugLog(kTrace, [&] { return u"    Return Value: " + result; });
    return result;
}

std::u16string ReformatMinusPlusCenter(std::u16string_view value) {
    constexpr bool kTrace = kTraceReformatMinusPlusCenter;
    core::ProcedureTrace trace(kTrace, u"ReformatMinusPlusCenter");
    core::DebugLog(kTrace, [&] { return u"    Received Value: " + std::u16string(value); });
    const std::u16string numeric = ReformatNumeric(value);
    std::u16string result = numeric == u"-1"
                                ? Trimmed(value)
                                : CentredWords(ReadWholeNumber32(numeric), localization::LangLowestSetting(),
                                               localization::LangHighestSetting(), localization::LangCenter(),
                                               localization::LangPercentHigher(),
                                               localization::LangPercentLower());
    core::DebugLog(kTrace, [&] { return u"    Return Value: " + result; });
    return result;
}

std::u16string ReformatPercent(std::u16string_view value) {
    constexpr bool kTrace = kTraceReformatPercent;
    core::ProcedureTrace trace(kTrace, u"ReformatPercent");
    core::DebugLog(kTrace, [&] { return u"    Received Value: " + std::u16string(value); });
    const std::int64_t percent = ReadWholeNumber64(value);
    std::u16string result;
    if (percent > 100 || percent < 0) {
        result = u"-1";
    } else if (percent == 100) {
        result = u"1.0";
    } else if (percent == 0) {
        result = u"0.0";
    } else {
        const float fraction = static_cast<float>(static_cast<double>(percent) / 100.0);
        char buffer[32];
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, double{fraction}, std::chars_format::fixed, 2);
        result = AsciiToText(buffer, written.ptr);
    }
    core::DebugLog(kTrace, [&] { return u"    Return Value: " + result; });
    return result;
}

}  // namespace announce
