#include "sampler/quick_select.h"

#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"

namespace sampler {

void LoadQuickSelectSamplerBankTable() {
    const auto bytes = embedded::Data("sampler/quick_select_sampler_banks.txt");
    std::vector<core::QuickSelectEntry> entries = core::ParseQuickSelectTable(
        core::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    core::WithSettings([&](core::Settings& s) { s.QuickSelectSamplerBankList = std::move(entries); });
}

}  // namespace sampler
