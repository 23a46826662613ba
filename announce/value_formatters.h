// The value formatters: VirtualDJ's raw control values turned into words.
//
// VirtualDJ reports a control as the text its script produces: a fraction
// "0" to "1" for a level or a balance, "on" or "off" for a switch, a key such
// as "C#m", a time such as "3:25". Before a command's value is stored and
// announced it goes through the formatter that the command's data type names.
// Each formatter is a pure function of its argument and the current named
// texts (read at the call, so a change of language applies to the next
// value), keeps no state and never fails: an unusable value gives a defined
// text.
//
// Numbers are read with "." as the decimal point whatever the user's regional
// settings, and written without group separators; nothing here depends on
// the C or C++ locale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace announce {

// ---- Number readings shared by the formatters --------------------------

// The decimal reading of a control value: leading white space skipped, "."
// as the decimal point, an optional sign and exponent ("5e-1" is 0.5), read
// up to the first character that cannot continue the number; no number
// reads as 0. The whole texts "+Infinity", "-Infinity" and "NaN" (any case)
// read as those values; a number beyond the range of a double reads as an
// infinity, one below its smallest step as 0. Read as a double, then held as
// a 32-bit float.
float ReadDecimalValue(std::u16string_view text);

// The whole-number reading: blanks and tabs skipped, an optional sign, then
// decimal digits up to the first other character; no digits give 0. The
// result saturates at the limits of 32 bits and never wraps.
std::int32_t ReadWholeNumber32(std::u16string_view text);

// The same, saturating at the limits of 64 bits.
std::int64_t ReadWholeNumber64(std::u16string_view text);

// ---- Formatters by data type --------------------------------------------

// DataType_Level: a fraction 0 to 1 as a whole percentage "0" to "100"
// (times 100, an exact half to the even neighbour); "-1" for a value above
// 1, below 0, not a number or infinite.
std::u16string ReformatNumeric(std::u16string_view value);

// DataType_LeftRight: LangFullToLeft, LangCenter, LangFullToRight, or the
// distance from the centre (2 to 98, even) with LangPercentToLeft or
// LangPercentToRight. A value outside 0 to 1 is given back as received,
// without surrounding blanks.
std::u16string ReformatLeftRight(std::u16string_view value);

// DataType_Switch: LangOn when the value without surrounding blanks is
// exactly "on", otherwise LangOff.
std::u16string ReformatSwitch(std::u16string_view value);

// DataType_Time: "m:s" or "h:m:s" in words, each part above 0 as its number,
// a blank and LangHours, LangMinutes or LangSeconds, the parts joined by one
// blank; LangNothing when no part is above 0 or the value has neither one
// nor two ":".
std::u16string ReformatTime(std::u16string_view value);

// DataType_Key: "#" spelled " Sharp", then "m" " Minor", then "b" " Flat"
// (case-sensitive), so "C#m" gives "C Sharp Minor".
std::u16string ReformatKey(std::u16string_view value);

// DataType_MinusPlusCenter: LangLowestSetting, LangCenter,
// LangHighestSetting, or how many percent (2 to 98, even) the control stands
// above or below its centre with LangPercentHigher or LangPercentLower. A
// value outside 0 to 1 is given back as received, without surrounding blanks.
std::u16string ReformatMinusPlusCenter(std::u16string_view value);

// The opposite direction, for percent options of VirtualDJ: a whole
// percentage as the user types it (0 to 100, digits after a decimal point
// ignored) as the fraction text VirtualDJ keeps: "0.0", "1.0", or "0.01" to
// "0.99" with exactly two decimals; "-1" outside 0 to 100.
std::u16string ReformatPercent(std::u16string_view value);

}  // namespace announce
