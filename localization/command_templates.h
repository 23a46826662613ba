// The speech templates of the command table in the user's language.
#pragma once

#include <string_view>

namespace localization {

// Gives every command of the table that takes part in translation its
// template in the language (the id taken in lower case): the override entry,
// else the language's text, else the built-in English template, with double
// quotes removed and "^" turned into CR LF. Always translated from English,
// so no template of an earlier language remains. Each template is replaced
// whole, while the announcement engine may read it. True for "en" and when
// the language's data opened.
bool LoadLanguageCommandData(std::u16string_view languageId);

}  // namespace localization
