#include "localization/help_tables.h"

#include "core/text.h"
#include "embedded/Data.h"

namespace localization {

namespace {

constexpr std::u16string_view kEndKey = u"****end****";

// Splits one entry line into key and text; false for any other line.
bool SplitEntryLine(std::u16string_view line, HelpTableRow& row) {
    constexpr std::u16string_view marker = u" = \"";
    const std::size_t at = line.find(marker);
    if (at == std::u16string_view::npos || at == 0) return false;
    if (core::CountOf(line, u"\"") != 2 || line.back() != u'"') return false;
    const std::u16string_view key = line.substr(0, at);
    if (key.find(u' ') != std::u16string_view::npos) return false;
    const std::size_t textStart = at + marker.size();
    row.Key.assign(key);
    row.Text.assign(line.substr(textStart, line.size() - 1 - textStart));
    return true;
}

}  // namespace

std::string_view HelpTableResource(HelpTable table) {
    switch (table) {
        case HelpTable::AccessKeys: return "lang/en_accesskeys.txt";
        case HelpTable::DeviceMapper: return "lang/en_devicemapper.txt";
        case HelpTable::OptionsHelp: return "lang/en_optionshelp.txt";
    }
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
    const std::u16string text = core::FromUtf8(core::StripUtf8Bom(utf8));
    for (const std::u16string& line : core::SplitLines(text)) {
        if (line.empty() || line[0] == u';' || line[0] == u'[') continue;
        HelpTableRow row;
        if (!SplitEntryLine(line, row)) continue;
        if (row.Key == kEndKey) break;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<HelpTableRow> ReadHelpTable(HelpTable table) {
    const auto bytes = embedded::Data(HelpTableResource(table));
    return ParseHelpTableText(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace localization
