// The dialog match texts and their built-in table.
#include "screenreading/dialog_match_texts.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/text.h"
#include "embedded/Data.h"

namespace screenreading {
namespace {

OCRMatchTextSet g_texts;

// One language's column: the fields it sets, in the table's order.
struct Column {
    std::u16string language;
    std::vector<std::pair<std::u16string, std::u16string>> fields;
};

std::u16string* Field(OCRMatchTextSet& set, std::u16string_view name) {
    if (name == u"Welcome") return &set.Welcome;
    if (name == u"Connect") return &set.Connect;
    if (name == u"Updated") return &set.Updated;
    if (name == u"Security") return &set.Security;
    if (name == u"Tutorials") return &set.Tutorials;
    if (name == u"Extensions") return &set.Extensions;
    if (name == u"DontShowAgain") return &set.DontShowAgain;
    if (name == u"TagEditor") return &set.TagEditor;
    if (name == u"PlaylistName") return &set.PlaylistName;
    if (name == u"Singer") return &set.Singer;
    return nullptr;
}

// Sections "[language]" and lines `Field = "text"`; comments start with ";".
std::vector<Column> ReadTable(std::u16string_view text) {
    std::vector<Column> columns;
    OCRMatchTextSet probe;
    for (const std::u16string& raw : core::SplitLines(text)) {
        const std::u16string_view line = core::Trim(raw, u" \t\xFEFF");
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[' && line.back() == u']') {
            columns.push_back({std::u16string(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const std::size_t equals = line.find(u'=');
        if (columns.empty() || equals == std::u16string_view::npos) continue;
        const std::u16string_view name = core::Trim(line.substr(0, equals), u" ");
        const std::u16string_view value = core::Trim(line.substr(equals + 1), u" ");
        if (!Field(probe, name) || value.size() < 2 || value.front() != u'"' || value.back() != u'"') continue;
        columns.back().fields.emplace_back(std::u16string(name), std::u16string(value.substr(1, value.size() - 2)));
    }
    return columns;
}

const std::vector<Column>& Table() {
    static const std::vector<Column> table =
        ReadTable(core::FromUtf8(embedded::DataText("screenreading/dialog_match_texts.txt")));
    return table;
}

}  // namespace

const OCRMatchTextSet& OCRMatchTexts() { return g_texts; }

bool SelectOCRMatchTexts(std::u16string_view language) {
    const std::u16string wanted = core::ToLower(core::Trim(language, u" "));
    for (const Column& column : Table()) {
        if (column.language != wanted) continue;
        for (const auto& [name, text] : column.fields) *Field(g_texts, name) = text;
        return true;
    }
    return false;
}

void ResetOCRMatchTexts() { g_texts = OCRMatchTextSet{}; }

}  // namespace screenreading
