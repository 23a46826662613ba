#include "sampler/quick_select.h"

#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"

namespace sampler {

void LoadQuickSelectSamplerBankTable() {
    std::vector<core::QuickSelectEntry> entries =
        core::ParseQuickSelectTable(core::FromUtf8(embedded::DataText("sampler/quick_select_sampler_banks.txt")));
    core::WithSettings([&](core::Settings& s) { s.QuickSelectSamplerBankList = std::move(entries); });
}

}  // namespace sampler
