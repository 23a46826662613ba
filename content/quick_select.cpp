#include "content/quick_select.h"

#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"

namespace content {

void LoadQuickSelectPadPageTable() {
    const auto bytes = embedded::Data("content/quick_select_pad_pages.txt");
    std::vector<core::QuickSelectEntry> entries = core::ParseQuickSelectTable(
        core::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    core::WithSettings([&](core::Settings& s) { s.QuickSelectPadPageList = std::move(entries); });
}

}  // namespace content
