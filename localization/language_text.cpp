#include "localization/language_text.h"

#include <utility>

#include "core/text.h"
#include "localization/language_file.h"

namespace localization {
namespace {
constexpr std::u16string_view kEntrySeparator = u" = \"";

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// Old section names of earlier language files and their names now, applied
// in this order.
constexpr std::pair<std::u16string_view, std::u16string_view> kOldSections[] = {
    {u"[Programe display strings]", u"[Gui]"},
    {u"Menu Items]", u"[GuiMenu]"},
    {u"Messages]", u"[MessageBoxes]"},
    {u"Formating\"]", u"[Formating]"},
    {u"Control Positions\"]", u"[Control Positions]"},
    {u"VDJ Speech Commands\"]", u"[VDJ Speech Commands]"},
    {u"Midi\"]", u"[Midi]"},
    {u"AutoAnnounce\"]", u"[AutoAnnounce]"},
    {u"VDJStartupChecks\"]", u"[VDJStartupChecks]"},
    {u"VDJOptionsWindow\"]", u"[VDJOptionsWindow]"},
};
}  // namespace

void LanguageData::Set(std::u16string text) {
    index_.clear();
    text_ = std::move(text);
    const std::u16string_view all(text_);
    std::size_t lineStart = 0;
    // A byte-order mark in front of the first line is not part of its key.
    if (!all.empty() && all[0] == u'\uFEFF') lineStart = 1;
    while (lineStart < all.size()) {
        std::size_t lineEnd = lineStart;
        while (lineEnd < all.size() && !IsLineEnd(all[lineEnd])) ++lineEnd;
        const std::u16string_view line = all.substr(lineStart, lineEnd - lineStart);
        // Every " = \"" of the line ends a candidate key, so the index answers
        // exactly like a search for key + " = \"" at the start of the line.
        for (std::size_t at = line.find(kEntrySeparator); at != std::u16string_view::npos;
             at = line.find(kEntrySeparator, at + 1)) {
            if (at == 0) continue;
            const std::size_t valueStart = lineStart + at + kEntrySeparator.size();
            const std::size_t close = all.find(u'"', valueStart);
            const std::u16string_view value =
                close == std::u16string_view::npos ? std::u16string_view()
                                                   : all.substr(valueStart, close - valueStart);
            index_.emplace(line.substr(0, at), value);
        }
        lineStart = lineEnd + 1;
    }
}

std::u16string_view LanguageData::Find(std::u16string_view key) const {
    const auto found = index_.find(key);
    return found == index_.end() ? std::u16string_view() : found->second;
}

std::u16string AcceptedTestLanguageLines(std::u16string_view fileText) {
    std::u16string data;
    for (const std::u16string& line : core::SplitLines(fileText)) {
        if (!PassesLineCheck(line)) continue;
        data += line;
        data += u"\r\n";
    }
    return data;
}

std::u16string AcceptedOverrideLines(std::u16string_view fileText, std::u16string& errors) {
    std::u16string accepted;
    for (const std::u16string& line : core::SplitLines(fileText)) {
        switch (ClassifyOverrideLine(line)) {
            case OverrideLineKind::Malformed:
                errors += kMalformedLinePrefix;
                errors += line;
                errors += u"\r\n";
                break;
            case OverrideLineKind::Accepted:
                accepted += line;
                accepted += u"\r\n";
                break;
            case OverrideLineKind::Skipped:
                break;
        }
    }
    return accepted;
}

std::u16string RenameOldSections(std::u16string text) {
    for (const auto& [old, now] : kOldSections) text = core::ReplaceAll(text, old, now);
    return text;
}

}  // namespace localization
