// The user's override file "Speech.Corvalen" and the error log
// "VDJ Speech Errors.log".
//
// The override file lets a user replace single texts of the program without a
// language of their own: entries in the language text form, in the program's
// folder "Corvalen" under VirtualDJ's documents folder. It is read at every
// load of a language; its accepted lines answer lookups before the language's
// own texts. Lines that look like entries but are malformed go to the error
// log, which also collects the findings of a test language import and, in the
// translator's test mode, the keys that the loaded language lacks.
#pragma once

#include <string>
#include <string_view>

#include "localization/language_text.h"

namespace localization {

inline constexpr std::u16string_view kErrorLogName = u"VDJ Speech Errors.log";
inline constexpr std::u16string_view kOverrideFileName = u"Speech.Corvalen";

// Where the error log goes now: the program data folder, or the user's
// Documents folder while that is not known. Working it out creates the
// program data folder when it is missing.
std::u16string ErrorLogPath();

// Appends the text to the error log, creating the log when it is missing.
// False when it cannot be written (the text is then lost).
bool AppendToErrorLog(std::u16string_view text);

// Reads the override file into `LanguageOverrideData` and reports malformed
// lines to the error log. When there is no documents folder or no override
// file, the text of the previous load stays. True when the file was read and
// the accepted lines hold at least 20 characters.
bool OpenExternalOverideFile();

}  // namespace localization
