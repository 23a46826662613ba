// Looking texts up by key in the language data of the current load.
//
// Two texts answer lookups: the accepted lines of the user's override file
// (`LanguageOverrideData`, kept between loads) and the data of the language
// being loaded (`Languagefiledata`, held only while a load runs).
#pragma once

#include <string>
#include <string_view>

#include "localization/language_text.h"

namespace localization {

// The data of the language being loaded; empty outside a load.
extern LanguageData Languagefiledata;
// The accepted lines of the override file, each followed by CR LF.
extern LanguageData LanguageOverrideData;

// The text of `key` for the current load: the override entry, else the
// language's entry, else `defaultText`; double quotes removed and every "^"
// turned into CR LF. Where a language is loaded, a text of fewer than two
// characters counts as missing. A key of one character is not looked up. An
// empty key is a fault of the program: it is reported and the program ends.
std::u16string ReadLanguageData(std::u16string_view key, std::u16string_view defaultText);

// Fills `Languagefiledata` with the data of a built-in language ("bz", "pl",
// "es", "fr", "de") or of the translator's test language ("test"); the id is
// compared exactly. True when it now holds a language.
bool OpenLanguageData(std::u16string_view languageId);

// The five built-in language ids.
inline constexpr std::u16string_view kBuiltInLanguages[] = {u"es", u"de", u"bz", u"fr", u"pl"};

}  // namespace localization
