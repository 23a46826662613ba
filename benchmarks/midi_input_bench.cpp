// The MIDI input's hot path: decoding the largest message, the driver
// callback's copy and post (which must not allocate), and messages through
// the whole road to a handler that returns at once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "platform/host/midi_host.h"
#include "platform/midi.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"
#include "vdjlink/sysex.h"

// Allocations made by the measuring thread while it counts: the callback's
// work must make none. The replacement pairs malloc with free throughout;
// GCC cannot see that across the replaced operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
thread_local bool g_counting = false;
thread_local std::int64_t g_allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<unsigned char> SpeechOut() {
    std::vector<unsigned char> bytes{0xF0, 0x21, 0x3F, 0x11, 0x03, 0x00};
    const std::string text = "#Deck 2 loaded: A Very Long Song Title (Extended Club Mix) by Some Artist";
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.resize(406, ' ');
    bytes.push_back(0xF7);
    return bytes;  // 407 bytes
}

void BM_DecodeSpeechOut(benchmark::State& state) {
    const std::vector<unsigned char> message = SpeechOut();
    for (auto _ : state) {
        vdjlink::SysExMessage decoded = vdjlink::DecodeSysEx(message);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_DecodeSpeechOut);

// The road open on the stand-in's cable, with a handler that counts.
struct OpenRoad {
    std::atomic<std::int64_t> handled{0};
    OpenRoad() {
        platform::host::ResetMidi();
        platform::host::ScriptMidiWorld([](platform::host::MidiWorld& w) { w.inputs = {u"loopMIDI Port"}; });
        vdjlink::SetMidiMessageHandler([this](std::u16string_view, std::u16string_view, std::int64_t) { ++handled; });
        vdjlink::OpenMidiInput(0);
    }
    ~OpenRoad() {
        vdjlink::CloseMidiPorts();
        vdjlink::SetMidiMessageHandler(nullptr);
        platform::host::ResetMidi();
    }
};

void BM_CallbackCopiesAndPosts(benchmark::State& state) {
    OpenRoad road;
    const platform::MidiHandle input = vdjlink::MidiPortState().MidiInHandle;
    const std::vector<unsigned char> message = SpeechOut();
    std::int64_t allocations = 0;
    std::int64_t calls = 0;
    std::vector<double> times;
    for (auto _ : state) {
        // VirtualDJ never sends faster than the engine handles for long:
        // let it catch up now and then, so the queue's pool does not run dry.
        if (++calls % 32 == 0) vdjlink::WaitMidiInputIdle();
        // Filling the buffer is the driver's part, left out of the time.
        platform::MidiBuffer* buffer = nullptr;
        while ((buffer = platform::host::TakeQueuedMidiBuffer()) == nullptr) std::this_thread::yield();
        std::copy(message.begin(), message.end(), buffer->data);
        buffer->bytesRecorded = static_cast<std::uint32_t>(message.size());

        g_allocations = 0;
        g_counting = true;
        const auto start = std::chrono::steady_clock::now();
        vdjlink::MIDIIn(input, platform::kMimLongData, 0, reinterpret_cast<std::uintptr_t>(buffer), 0);
        const auto end = std::chrono::steady_clock::now();
        g_counting = false;
        allocations += g_allocations;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    vdjlink::WaitMidiInputIdle();
    state.counters["allocations"] = static_cast<double>(allocations);
    // Posting wakes the engine and the buffer thread when they sleep; the
    // median shows that cost, the mean adds the times the measuring thread
    // was kept off the processor.
    if (!times.empty()) {
        std::sort(times.begin(), times.end());
        state.counters["median_us"] = times[times.size() / 2];
        state.counters["p99_us"] = times[times.size() * 99 / 100];
    }
}
BENCHMARK(BM_CallbackCopiesAndPosts)->UseManualTime();

// 1,000 messages injected at once reach the handler; messages per second.
void BM_ThousandMessagesThroughTheRoad(benchmark::State& state) {
    OpenRoad road;
    std::vector<std::vector<unsigned char>> messages;
    for (int i = 0; i < 1000; ++i) {
        messages.push_back({0xF0, 0x21, 0x3F, 0x11, 0x05, 0x00, '8', '.', '5', 0xF7});
    }
    for (auto _ : state) {
        const std::int64_t before = road.handled.load();
        for (const auto& message : messages) platform::host::InjectSysEx(message);
        platform::host::WaitMidiDriverIdle();
        vdjlink::WaitMidiInputIdle();
        if (road.handled.load() - before != 1000) state.SkipWithError("a message did not arrive");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["lost"] = static_cast<double>(platform::host::LostMidiMessages());
}
BENCHMARK(BM_ThousandMessagesThroughTheRoad)->Unit(benchmark::kMillisecond);

}  // namespace
