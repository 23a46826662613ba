// Speak only queues: what it costs the MIDI thread, on each channel, and how
// fast queued announcements reach the channel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "core/speech.h"
#include "core/text.h"
#include "platform/host/gui_host.h"
#include "platform/host/speech_host.h"

namespace {

enum Channel { Nvda, Jaws, Engine };

// NVDA's library cannot be placed here without a folder tree of the tests', so
// NVDA is made the channel by name; its calls then stop at the unbound
// library, which costs Speak nothing either way.
void Choose(Channel channel) {
    platform::host::ResetSpeechWorld();
    platform::host::ScriptSpeechWorld([channel](platform::host::SpeechWorld& w) {
        w.jawsRegistered = channel == Jaws;
    });
    std::vector<platform::host::ScriptedWindow> windows;
    if (channel == Jaws) windows.push_back({1, u"JAWS", 4242});
    platform::host::SetScriptedWindows(windows);
    core::InitSpeech();
    switch (channel) {
        case Nvda: core::SetActiveSpeechHandler(u"NVDA"); break;
        case Jaws: core::SetSpeechHandler(u"jaws"); break;
        case Engine: core::SetSpeechHandler(u"internal"); break;
    }
}

void BM_SpeakReturnsAtOnce(benchmark::State& state) {
    Choose(static_cast<Channel>(state.range(0)));
    const std::u16string text = u"Deck 2 loaded: A Very Long Song Title (Extended Club Mix) by Some Artist";
    double slowestUs = 0;
    std::int64_t calls = 0;
    std::int64_t over50us = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        core::Speak(text, 1, u"");
        const auto end = std::chrono::steady_clock::now();
        const double us = std::chrono::duration<double, std::micro>(end - start).count();
        slowestUs = std::max(slowestUs, us);
        if (us > 50) ++over50us;
        if (++calls % 4096 == 0) {
            state.PauseTiming();
            core::WaitForSpeechIdle();
            platform::host::ClearSpeechEvents();
            state.ResumeTiming();
        }
    }
    core::ShutdownSpeech();
    // The slowest call shows how long the thread was kept off the processor,
    // which no queue can prevent; the share of calls above 50 microseconds
    // is what a busy MIDI thread meets.
    state.counters["slowest_us"] = slowestUs;
    state.counters["share_over_50us"] = calls > 0 ? static_cast<double>(over50us) / static_cast<double>(calls) : 0;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpeakReturnsAtOnce)->ArgName("channel")->Arg(Nvda)->Arg(Jaws)->Arg(Engine);

void BM_ThousandAnnouncementsReachTheChannel(benchmark::State& state) {
    Choose(Jaws);
    std::vector<std::u16string> texts;
    for (int i = 0; i < 1000; ++i) texts.push_back(u"announcement " + core::NumberToText(i));
    for (auto _ : state) {
        platform::host::ClearSpeechEvents();
        for (const std::u16string& t : texts) core::Speak(t, 1, u"");
        core::WaitForSpeechIdle();
        state.PauseTiming();
        if (platform::host::SpokenTexts(platform::host::SpeechCall::JawsSay) != texts) {
            state.SkipWithError("announcements arrived out of order or went missing");
        }
        state.ResumeTiming();
    }
    core::ShutdownSpeech();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandAnnouncementsReachTheChannel);

}  // namespace
