// The whole log of a diagnostics run (several MB) is enciphered in one call
// at exit; the target is 20 million code units per second or more.
#include <benchmark/benchmark.h>

#include "core/line_cipher.h"

namespace {

std::u16string LogText(std::size_t units) {
    std::u16string text;
    while (text.size() < units) {
        text += u"  **  Procedure: ProcessMidiData (TIMER STARTED)  * Started At: 21:14:03\r\n";
        text += u"        SysEx: F0213F001A05 Value: Deck 2 Pitch 0.00% Über\r\n";
    }
    text.resize(units);
    return text;
}

void BM_EncodeLine(benchmark::State& state) {
    const std::u16string text = LogText(static_cast<std::size_t>(state.range(0)));
    const std::u16string password = core::LogPassword();
    for (auto _ : state) benchmark::DoNotOptimize(core::EncodeLine(text, password));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EncodeLine)->Arg(1 << 10)->Arg(4 << 20);

void BM_DecodeLine(benchmark::State& state) {
    const std::u16string password = core::LogPassword();
    const std::u16string enc = core::EncodeLine(LogText(static_cast<std::size_t>(state.range(0))), password);
    for (auto _ : state) benchmark::DoNotOptimize(core::DecodeLine(enc, password));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(enc.size()));
}
BENCHMARK(BM_DecodeLine)->Arg(1 << 10)->Arg(4 << 20);

}  // namespace
