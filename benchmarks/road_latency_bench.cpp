// End to end through the real road, as a DJ hears it: from the moment the
// MIDI driver hands a buffer to the program's callback to the moment the
// speech thread calls NVDA, for every message that is spoken, with
// VirtualDJ's traffic of a night (road_harness.h) pressed to ten times its
// pace between the DJ's actions, VirtualDJ's own cycle of 10 ms kept. Two
// runs: the machine as it is, and every processor this process may use kept
// busy by threads of normal priority. Goal: p99 under 200 us and p99.9 under
// 1 ms on the loaded machine, none lost, none out of order.
//
// The figures come as counters and as a table on the standard output; the
// rows below the first say where the time goes. VDJ_ROAD_MESSAGES sets another
// number of messages than 20,000 (shorter runs while working on the road).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "road_harness.h"

namespace {

void Print(const char* run, const roadbench::Measurement& m, std::size_t competing) {
    std::printf("\nroad latency, %s (%zu competing threads, %zu usable processors), %.1f s:\n", run, competing,
                roadbench::UsableProcessors(), m.seconds);
    std::printf("  sent %zu, handled %zu, spoken %zu, lost %zu (%zu for want of a buffer), out of order %zu; songs' "
                "titles sent %zu, heard %zu\n",
                m.sent, m.handled, m.spoken, m.lost, m.noBuffer, m.outOfOrder, m.titlesSent, m.titlesSpoken);
    std::printf("  driver to speech channel: %s\n", roadbench::Describe(m.total).c_str());
    std::printf("    driver to engine:       %s\n", roadbench::Describe(m.toEngine).c_str());
    std::printf("    in the engine:          %s\n", roadbench::Describe(m.inEngine).c_str());
    std::printf("    engine to speech:       %s\n", roadbench::Describe(m.toSpeech).c_str());
    std::fflush(stdout);
}

void BM_EndToEndLatency(benchmark::State& state, bool loaded) {
    auto count = static_cast<std::size_t>(state.range(0));
    if (const char* wanted = std::getenv("VDJ_ROAD_MESSAGES")) count = std::strtoull(wanted, nullptr, 10);
    for (auto _ : state) {
        roadbench::Road road(std::filesystem::temp_directory_path() / "vdjvlt-bench-road");
        roadbench::Traffic traffic(20240601, roadbench::Pace{0.1, 10'000});
        std::vector<roadbench::Message> messages;
        traffic.Append(messages, count);
        std::optional<roadbench::CompetingLoad> load;
        if (loaded) load.emplace();
        const roadbench::Measurement m = road.Play(messages);
        const std::size_t competing = load ? load->Threads() : 0;
        load.reset();
        Print(loaded ? "loaded" : "idle", m, competing);
        state.counters["p50_us"] = m.total.p50;
        state.counters["p99_us"] = m.total.p99;
        state.counters["p999_us"] = m.total.p999;
        state.counters["max_us"] = m.total.max;
        state.counters["spoken"] = static_cast<double>(m.spoken);
        state.counters["lost"] = static_cast<double>(m.lost);
        state.counters["out_of_order"] = static_cast<double>(m.outOfOrder);
        if (m.lost > 0 || m.outOfOrder > 0) state.SkipWithError("messages were lost or spoken out of order");
    }
}
BENCHMARK_CAPTURE(BM_EndToEndLatency, idle, false)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EndToEndLatency, loaded, true)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
