// Loading the interface language: every named text, the three help lists and
// the note that the generated maps carry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/published.h"

namespace localization {

// One keyed text of the help lists: the table's key and its current text.
struct LanguageTextEntry {
    std::u16string Key;
    std::u16string Text;
};

using LanguageTextList = std::vector<LanguageTextEntry>;

// The keyboard-help texts (read on the MIDI thread by the announcement
// engine), the device-mapper texts and the option help, in the order of their
// tables. Every load builds each list anew and publishes it whole, so a
// reader on another thread holds either the old list or the new one:
// `AccessKeys.Get()` gives the list as it stands.
extern core::Published<LanguageTextList> AccessKeys;
extern core::Published<LanguageTextList> LangDeviceMapper;
extern core::Published<LanguageTextList> LangOptionsHelp;

// The comment placed before the first line of every generated map; never
// translated, set by every load.
extern core::Published<std::u16string> GeneratedFileNote;
inline constexpr std::u16string_view kGeneratedFileNote =
    u"<!-- NOTE!. This file is dynamically modified by the Corvalen Software, and should not be "
    u"edited, as any changes  made, will not  be preserved. You can edit this file from the "
    u"source, which you will find in the 'CustomMappers' Folder. -->";

// Gives every named text and help list its text in the language (the id is
// taken in lower case): the override entry, else the language's text, else
// the English default. True for "en" and when the language's data opened;
// the texts are set either way.
bool LoadLanguage(std::u16string_view languageId);

}  // namespace localization
