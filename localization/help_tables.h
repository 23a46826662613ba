// The three built-in tables of keyed help texts, in English: the keyboard-help
// texts that the keyboard map inside VirtualDJ asks the program to speak, the
// device-mapper words written into the mapper that VirtualDJ loads, and the
// help of each option of the options editor.
//
// Each table lives as an English language text under resources/lang/: the
// two header comments, one section line, then one "Key = "Text"" line per row
// in table order. The end of the file ends the table. The loader turns
// the rows into the AccessKeys, LangDeviceMapper and LangOptionsHelp lists,
// looking each English text up in the chosen language first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace localization {

enum class HelpTable {
    AccessKeys,    // keyboard help, keys such as "KBHCASf1_1"
    DeviceMapper,  // device-mapper words, keys such as "DevRecordTime"
    OptionsHelp,   // option help, keys such as "!autoBPMMatch!"
};

// One row of a table: its key and its English text. A key that the table holds
// twice gives two rows.
struct HelpTableRow {
    std::u16string Key;
    std::u16string Text;
};

// The name of the embedded file that holds the table ("lang/en_accesskeys.txt").
std::string_view HelpTableResource(HelpTable table);

// The section under which language texts carry the table's translations
// ("AccessKeys", "LangDeviceMapper", "LangOptionsHelp").
std::u16string_view HelpTableSection(HelpTable table);

// Every row of the table, in table order. The table ends at the end of its
// file, or earlier at a row whose key is "****end****" (the end key of the
// older pair tables; it is not itself a row).
std::vector<HelpTableRow> ReadHelpTable(HelpTable table);

// The rows of a table held as a language text (UTF-8, with or without a
// byte-order mark): one row per entry line (ParseEntryLine), in order. Comment
// lines (";"), section lines, blank lines and lines that are not a whole entry
// are passed over.
std::vector<HelpTableRow> ParseHelpTableText(std::string_view utf8);

}  // namespace localization
