// The chooser of a new value for one option of the VirtualDJ options window.
//
// By the kind of the option's entry in the built-in table it offers the
// allowed values in a small list window (566), or asks for a typed value, a
// folder or a file. The conversion of an answer is a pure function of the
// entry, the answer and the current value (ConvertChooserAnswer), so each
// kind is tested apart from the dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vdjsettings/settings_value_table.h"

namespace vdjsettings {

inline constexpr int kValueWindow = 566;
inline constexpr int kValueList = 567;
inline constexpr int kValueDone = 568;

// An option's raw value as it is shown, compared and spoken: the five
// predefined XML entities decoded ("&lt;", "&gt;", "&amp;", "&quot;", "&apos;").
std::u16string ShownOptionValue(std::u16string_view raw);

// Every apostrophe as "&apos;".
std::u16string EscapeApostrophes(std::u16string_view text);

// A value as the list shows it, in the form settings.xml stores it: every
// "&" as "&amp;", every "<" as "&lt;" and every apostrophe as "&apos;", so
// that ShownOptionValue gives back exactly the same text.
std::u16string StoredOptionValue(std::u16string_view shown);

// A whole number as the chooser reads a typed answer: blanks and tabs
// skipped, an optional sign, then "$" and hexadecimal digits, "%" and binary
// digits, or decimal digits, up to the first other character; no digits give
// 0. Saturates at the limits of 64 bits instead of wrapping.
std::int64_t ReadTypedWholeNumber(std::u16string_view text);

// A number written with two decimals ("0.50", "12.00").
std::u16string TwoDecimals(double value);

// What the chooser asks for the entry's kind.
enum class ChooserQuestion { List, Input, Folder, File, None };
ChooserQuestion QuestionFor(const SettingEntry& entry);

// The input box's message and default text for a typed kind.
struct InputPrompt {
    std::u16string message;
    std::u16string defaultText;
};
InputPrompt InputPromptFor(const SettingEntry& entry, std::u16string_view current);

// True when a cancelled folder chooser must ask whether to clear the value
// (a PATH entry whose current value is not empty).
bool AsksToClear(const SettingEntry& entry, std::u16string_view answer, std::u16string_view current);

// The result (before the apostrophes are escaped) for a typed kind, from the
// answer ("" for a cancelled box or chooser) and the current value.
// `clearConfirmed` is the answer to the clearing question of a PATH entry.
// For talkoverLevel and talkoverTime, `accepted` tells that the setting takes
// the result (the decimal text of the number read from the answer).
struct ChooserResult {
    std::u16string value;
    bool accepted = false;
};
ChooserResult ConvertChooserAnswer(const SettingEntry& entry, std::u16string_view answer, std::u16string_view current,
                                   bool clearConfirmed = false);

// Asks for a new value of the option; modal, GUI thread. `current` is the
// value as the options window shows it; `owner` the options window's handle.
// The result is the new value as chosen or typed or, when nothing was chosen,
// the current value exactly as passed; "" for a name that the table does not
// hold. Accepted talkover answers are stored in TalkoverLevel or TalkoverTime.
std::u16string ChooseOptionValue(std::u16string_view name, std::u16string_view current, std::intptr_t owner);

// ChooseOptionValue's result with each apostrophe as "&apos;". A typed
// "&apos;" looks the same in this form: the options window takes the result
// of ChooseOptionValue, which keeps the two apart.
std::u16string OpenSettingsValueSelectionPanel(std::u16string_view name, std::u16string_view current,
                                               std::intptr_t owner);

}  // namespace vdjsettings
