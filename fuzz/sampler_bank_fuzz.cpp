// libFuzzer target for the sampler bank file reader and writer.
//
// Input: the bytes of a bank file. Checks: read, write and read again gives
// the same bank (samples with every attribute, a sample without a place on
// the pads with the place the write gave it, and both flags), the second
// write gives the bytes of the first, a sample that had a place keeps every
// attribute it had, and every pass ends (libFuzzer's time-out catches one
// that does not).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "sampler/bank_file.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const sampler::SamplerBankFile bank = sampler::ParseSamplerBankFile(core::FromUtf8KeepBytes(core::StripUtf8Bom(bytes)));
    const std::string once = sampler::SamplerBankFileBytes(bank);
    const sampler::SamplerBankFile again = sampler::ParseSamplerBankFile(core::FromUtf8KeepBytes(once));
    std::vector<sampler::SampleEntry> placed = bank.Samples;
    sampler::PlaceNewSamples(placed);
    Check(again.Samples == placed);
    for (std::size_t i = 0; i < bank.Samples.size(); ++i) {
        // Placing only adds attributes before the sample's own.
        const auto& own = bank.Samples[i].OtherAttributes;
        const auto& now = placed[i].OtherAttributes;
        Check(now.size() >= own.size() && std::equal(own.begin(), own.end(), now.end() - static_cast<std::ptrdiff_t>(own.size())));
    }
    Check(again.Locked == bank.Locked && again.StemSwap == bank.StemSwap);
    Check(again.BankAttributes == bank.BankAttributes);
    Check(sampler::SamplerBankFileBytes(again) == once);
    return 0;
}
