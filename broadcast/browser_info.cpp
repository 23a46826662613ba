#include "broadcast/browser_info.h"

#include "core/text.h"
#include "embedded/Data.h"
#include "vdjlink/vdj_files.h"

namespace broadcast {

namespace {

constexpr std::u16string_view kEndMarker = u"***end***";

}  // namespace

std::vector<BrowserInfoItem> ReadBrowserInfoTable(std::string_view text) {
    const std::vector<std::u16string> lines = core::SplitLines(core::FromUtf8(core::StripUtf8Bom(text)));
    std::vector<BrowserInfoItem> table;
    for (std::size_t i = 0; i + 2 < lines.size() && lines[i] != kEndMarker; i += 3) {
        table.push_back({lines[i], lines[i + 1], lines[i + 2]});
    }
    return table;
}

const std::vector<BrowserInfoItem>& BrowserInfoTable() {
    static const std::vector<BrowserInfoItem> table =
        ReadBrowserInfoTable(embedded::DataText("broadcast/browser_info_table.txt"));
    return table;
}

std::u16string BuildBrowserInfoScript(std::u16string_view tags) {
    std::u16string result(tags);
    for (const BrowserInfoItem& item : BrowserInfoTable()) result = core::ReplaceAll(result, item.Tag, item.Script);
    return result;
}

std::u16string BrowserInfoScriptForMapper(std::u16string_view browserTags) {
    const std::u16string withoutQuotes = core::ReplaceAll(browserTags, u"\"", u"");
    std::u16string safe;
    std::u16string other;
    const std::vector<BrowserInfoItem>& table = BrowserInfoTable();
    for (std::size_t i = 0; i < withoutQuotes.size();) {
        const BrowserInfoItem* tag = nullptr;
        for (const BrowserInfoItem& item : table) {
            if (withoutQuotes.compare(i, item.Tag.size(), item.Tag) == 0) {
                tag = &item;
                break;
            }
        }
        if (tag == nullptr) {
            other += withoutQuotes[i++];
            continue;
        }
        safe += vdjlink::QuotedScriptText(other);
        other.clear();
        safe += tag->Tag;
        i += tag->Tag.size();
    }
    safe += vdjlink::QuotedScriptText(other);
    return BuildBrowserInfoScript(safe);
}

}  // namespace broadcast
