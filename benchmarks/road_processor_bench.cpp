// The processor time that the message road's threads take at VirtualDJ's own
// pace, not pressed: a DJ's laptop runs the program all night, on battery.
// Three paces, each held for a while (20 seconds; VDJ_ROAD_SECONDS sets
// another): VirtualDJ connected and silent ("idle"), the DJ scrolling the
// songs list ("browsing"), and the DJ turning an effect's knobs, two or three
// values in each of VirtualDJ's 10 ms cycles ("knobs"). The counters give
// the road's threads' processor time per second of the run, in milliseconds
// (the speech thread, the MIDI engine thread, and the MIDI buffer thread with
// the stand-in driver's thread that runs the program's callback), and the
// latency of the spoken messages, driver to speech channel, at that pace.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "road_harness.h"

namespace {

enum class Activity { Idle, Browsing, Knobs };

const char* ActivityName(Activity activity) {
    switch (activity) {
    case Activity::Idle: return "idle";
    case Activity::Browsing: return "browsing";
    default: return "knobs";
    }
}

// VirtualDJ's traffic of one kind at its own pace, cut after `seconds`.
std::vector<roadbench::Message> TrafficFor(roadbench::Scenes scenes, double seconds) {
    roadbench::Traffic traffic(20240601, roadbench::Pace{1.0, 10'000}, scenes);
    std::vector<roadbench::Message> messages;
    std::int64_t us = 0;
    const auto limitUs = static_cast<std::int64_t>(seconds * 1e6);
    while (us < limitUs) {
        const std::size_t from = messages.size();
        traffic.Append(messages, 1000);
        for (std::size_t i = from; i < messages.size(); ++i) {
            us += messages[i].gapUs;
            if (us >= limitUs) {
                messages.resize(i);
                break;
            }
        }
    }
    return messages;
}

void BM_RoadProcessorTime(benchmark::State& state, Activity activity) {
    double seconds = 20;
    if (const char* wanted = std::getenv("VDJ_ROAD_SECONDS")) seconds = std::strtod(wanted, nullptr);
    for (auto _ : state) {
        roadbench::Road road(std::filesystem::temp_directory_path() / "vdjvlt-bench-road-time");
        std::vector<roadbench::Message> messages;
        if (activity == Activity::Browsing) messages = TrafficFor(roadbench::Scenes::Browsing, seconds);
        if (activity == Activity::Knobs) messages = TrafficFor(roadbench::Scenes::Knobs, seconds);
        // The engine thread makes itself known with the first message.
        if (!messages.empty()) road.Play({messages.front()});

        const roadbench::Road::ProcessorTime before = road.ThreadsProcessorTime();
        double run = seconds;
        std::size_t spoken = 0;
        roadbench::Spread latency;
        if (activity == Activity::Idle) {
            // The road connected and silent: the measured time is spent here.
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        } else {
            const roadbench::Measurement m = road.Play(messages);
            run = m.seconds;
            spoken = m.spoken;
            latency = m.total;
            if (m.lost > 0 || m.outOfOrder > 0) state.SkipWithError("messages were lost or spoken out of order");
        }
        const roadbench::Road::ProcessorTime after = road.ThreadsProcessorTime();

        const auto perSecond = [run](std::int64_t ns) { return static_cast<double>(ns) / 1e6 / run; };
        const double total = perSecond(after.TotalNs() - before.TotalNs());
        const double speech = perSecond(after.speechNs - before.speechNs);
        const double engine = perSecond(after.engineNs - before.engineNs);
        const double others = perSecond(after.othersNs - before.othersNs);
        std::printf("\nroad processor time, %s: %zu messages (%zu spoken) in %.1f s\n", ActivityName(activity),
                    messages.size(), spoken, run);
        std::printf("  ms of processor per second: road %.3f (speech %.3f, engine %.3f, buffer and driver %.3f)\n",
                    total, speech, engine, others);
        if (spoken > 0) std::printf("  driver to speech channel: %s\n", roadbench::Describe(latency).c_str());
        std::fflush(stdout);
        state.counters["road_ms_per_s"] = total;
        state.counters["speech_ms_per_s"] = speech;
        state.counters["engine_ms_per_s"] = engine;
        state.counters["others_ms_per_s"] = others;
        state.counters["messages_per_s"] = static_cast<double>(messages.size()) / run;
        state.counters["p99_us"] = latency.p99;
    }
}
BENCHMARK_CAPTURE(BM_RoadProcessorTime, idle, Activity::Idle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RoadProcessorTime, browsing, Activity::Browsing)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RoadProcessorTime, knobs, Activity::Knobs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
