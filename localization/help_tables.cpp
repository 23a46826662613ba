/*
 * Reads the three built-in English help tables from embedded resources into ordered key and text
 * rows. The enum picks a resource name and a section name, and ParseHelpTableText turns the
 * resource text into rows.
 */
#include "localization/help_tables.h"

#include "core/text.h"
#include "embedded/Data.h"
#include "localization/language_file.h"

namespace localization {

namespace {

constexpr std::u16string_view kEndKey = u"****end****";

}  // namespace

std::string_view HelpTableResource(HelpTable table) {
    switch (table) {
        case HelpTable::AccessKeys: return "lang/en_accesskeys.txt";
        case HelpTable::DeviceMapper: return "lang/en_devicemapper.txt";
        case HelpTable::OptionsHelp: return "lang/en_optionshelp.txt";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

std::u16string_view HelpTableSection(HelpTable table) {
    switch (table) {
        case HelpTable::AccessKeys: return u"AccessKeys";
        case HelpTable::DeviceMapper: return u"LangDeviceMapper";
        case HelpTable::OptionsHelp: return u"LangOptionsHelp";
    }
    return u"";
}

std::vector<HelpTableRow> ParseHelpTableText(std::string_view utf8) {
    std::vector<HelpTableRow> rows;
    // The byte-order mark is dropped first; otherwise the first line would begin with it rather
    // than ";".
    const std::u16string text = core::FromUtf8(core::StripUtf8Bom(utf8));
    for (const std::u16string& line : core::SplitLines(text)) {
        // ParseEntryLine alone would accept ";Key = "x"", since a key may begin with ";".
        if (line.starts_with(u';')) continue;  // a comment, even one shaped like an entry
        std::optional<LanguageEntry> entry = ParseEntryLine(line);
        if (!entry) continue;
        // Rows after the end key are dropped, as is the end key itself.
        if (entry->key == kEndKey) break;
        rows.push_back(HelpTableRow{std::move(entry->key), std::move(entry->text)});
    }
    return rows;
}

std::vector<HelpTableRow> ReadHelpTable(HelpTable table) {
    return ParseHelpTableText(embedded::DataText(HelpTableResource(table)));
}

}  // namespace localization
