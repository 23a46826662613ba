#include "content/quick_select.h"

#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"

namespace content {

void LoadQuickSelectPadPageTable() {
    std::vector<core::QuickSelectEntry> entries =
        core::ParseQuickSelectTable(core::FromUtf8(embedded::DataText("content/quick_select_pad_pages.txt")));
    core::WithSettings([&](core::Settings& s) { s.QuickSelectPadPageList = std::move(entries); });
}

}  // namespace content
