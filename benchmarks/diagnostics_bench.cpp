// Outside a diagnostics run a trace costs one test of a flag: a traced
// procedure whose switch is on runs about as fast as with its switch off.
#include <benchmark/benchmark.h>

#include "core/diagnostics.h"
#include "core/text.h"
#include "core/text_extraction.h"

namespace {

const std::u16string kText = u"<TV:260201:><TM:1767225600:><CV:Deck 2 loaded:><DL:/download/x.exe:>";

void BM_TracedProcedureSwitchOff(benchmark::State& state) {
    core::InitDiagnostics();
    core::SetDebugMode(0);
    for (auto _ : state) benchmark::DoNotOptimize(core::GetStringBetweenTwoStrings(kText, u"<CV:", u":>", 1, false));
}
BENCHMARK(BM_TracedProcedureSwitchOff);

void BM_TracedProcedureDiagnosticsOff(benchmark::State& state) {
    core::InitDiagnostics();
    core::SetDebugMode(0);
    for (auto _ : state) benchmark::DoNotOptimize(core::GetStringBetweenTwoStrings(kText, u"<CV:", u":>", 1, true));
}
BENCHMARK(BM_TracedProcedureDiagnosticsOff);

void BM_DebugLogDiagnosticsOff(benchmark::State& state) {
    core::InitDiagnostics();
    core::SetDebugMode(0);
    int n = 0;
    for (auto _ : state) {
        core::DebugLog(true, [&] { return u"    Value: " + core::NumberToText(++n); });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DebugLogDiagnosticsOff);

// For comparison: the cost of a line in a diagnostics run.
void BM_DebugLogDiagnosticsRun(benchmark::State& state) {
    core::InitDiagnostics();
    core::SetLogToBuffer(true);
    int n = 0;
    for (auto _ : state) core::DebugLog(true, [&] { return u"    Value: " + core::NumberToText(++n); });
    core::InitDiagnostics();
}
BENCHMARK(BM_DebugLogDiagnosticsRun);

}  // namespace
