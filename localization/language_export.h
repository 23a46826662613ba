// The export of every text of the current language into one language file
// that a translator edits and imports again as the test language.
#pragma once

#include <string>
#include <string_view>

namespace platform {
struct KeyValueFile;
}

namespace localization {

// Writes "VDJ Language File (" + LanguageID + ").txt" into the program data
// folder (or the user's Documents folder while that is not known): the named
// texts in their sections, the three help lists, the translatable speech
// templates of the command table and the notes for the translator. The file
// is written whole and replaces an earlier export only when the write
// succeeded; a message box then names the file, or says that it failed.
void SaveCurrentLanguageFile();

// The path that the export of the current language writes.
std::u16string LanguageExportPath();

// One entry of the export in the section being written: the text with every
// CR LF turned into "^", between double quotes.
void WriteLanguageKey(platform::KeyValueFile& file, std::u16string_view key, std::u16string_view text);

}  // namespace localization
