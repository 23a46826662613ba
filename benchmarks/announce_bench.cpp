// The announcement engine's share of a value message, bytes in, decoded and
// handed to ProcessMidiData, against the bare decoding of the same bytes
// (budget: within 20 times the decoding): a level command of the built-in
// table, and an effect slider (flood guard, repeat memory, linked name).
// A stored-value query of a record with a linked record, and a toggle token,
// bytes in (budget: within 20 times the decoding of the same bytes).
// The tag cleaner on the browser text of a song (budget: 20 microseconds)
// and on 4,096 characters of tag heads without an end (budget: 10 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "announce/tag_cleaner.h"
#include "core/diagnostics.h"
#include "core/settings.h"
#include "core/speech.h"
#include "vdjlink/command_table.h"
#include "vdjlink/sysex.h"

namespace {

// A value message of a command, as VirtualDJ sends it: its header, the value
// padded with blanks to the output's size, and F7.
std::vector<unsigned char> ValueMessage(const vdjlink::VDJDataEntry& command, const std::string& value) {
    std::vector<unsigned char> bytes;
    const std::u16string& header = command.SysEx;
    for (std::size_t i = 0; i + 1 < header.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoi(std::string(header.begin() + i, header.begin() + i + 2),
                                                            nullptr, 16)));
    }
    std::string text = value;
    text.resize(5, ' ');
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0xF7);
    return bytes;
}

// The first command of the built-in table that `matches`.
template <class Matches>
const vdjlink::VDJDataEntry& FirstCommand(Matches matches) {
    for (const vdjlink::VDJDataEntry& command : vdjlink::CommandData()->VDJData) {
        if (matches(command)) return command;
    }
    std::abort();
}

// A token of the display output as VirtualDJ sends it.
std::vector<unsigned char> TokenMessage(const std::string& token) {
    static constexpr unsigned char kHead[] = {0xF0, 0x21, 0x3F, 0x11, 0x03, 0x00};
    std::vector<unsigned char> bytes;
    bytes.reserve(sizeof kHead + token.size() + 1);
    bytes.assign(std::begin(kHead), std::end(kHead));
    for (const char c : token) bytes.push_back(static_cast<unsigned char>(c));
    bytes.push_back(0xF7);
    return bytes;
}

struct Engine {
    std::vector<unsigned char> messages[2];
    std::vector<unsigned char> sliders[2];
    std::vector<unsigned char> queries[2];
    std::vector<unsigned char> toggles[2];
    Engine() {
        core::SetDebugMode(0);
        core::InitSpeech();
        core::ResetSettings();
        vdjlink::SetupCommandData();
        announce::ResetEngineState();
        announce::VDJConnected = 1;
        const vdjlink::VDJDataEntry& level =
            FirstCommand([](const auto& c) { return c.DataType == vdjlink::DataType_Level; });
        messages[0] = ValueMessage(level, "0.5");
        messages[1] = ValueMessage(level, "0.75");
        const vdjlink::VDJDataEntry& slider =
            FirstCommand([](const auto& c) { return c.ShowTextCommand.ends_with(u"SliderValue@"); });
        vdjlink::FindCommandByName(*vdjlink::CommandData(), slider.LinkedData)->Value.Set(u"Echo");
        slider.Value.Set(u"10");
        sliders[0] = ValueMessage(slider, "0.5");
        sliders[1] = ValueMessage(slider, "0.75");
        // The deck's tempo after its key, both known.
        const vdjlink::VDJDataEntry* bpm = vdjlink::FindCommandByName(*vdjlink::CommandData(), u"@DeckOneBpm@");
        if (bpm == nullptr || !bpm->LinkedData.starts_with(u'@')) std::abort();
        bpm->Value.Set(u"128");
        vdjlink::FindCommandByName(*vdjlink::CommandData(), bpm->LinkedData)->Value.Set(u"A Minor");
        queries[0] = TokenMessage("@DeckOneBpm@");
        queries[1] = TokenMessage("@DeckOneBpm@");
        toggles[0] = TokenMessage("@AutoVolume@");
        toggles[1] = TokenMessage("@AutoVolume@");
    }
    ~Engine() {
        announce::ResetEngineState();
        core::ShutdownSpeech();
    }
};

// Decodes the two messages by turns.
void Decode(benchmark::State& state, const std::vector<unsigned char> (&messages)[2]) {
    std::size_t n = 0;
    for (auto _ : state) {
        const vdjlink::SysExMessage message = vdjlink::DecodeSysEx(messages[n++ & 1]);
        benchmark::DoNotOptimize(message);
    }
}

// Decodes the two messages by turns and hands each to the engine; with
// `fresh`, each one comes as after a pause, when the repeat memory is empty.
void Process(benchmark::State& state, const std::vector<unsigned char> (&messages)[2], bool fresh) {
    std::size_t n = 0;
    for (auto _ : state) {
        if (fresh) announce::Engine().LastSysexCommand.clear();
        const vdjlink::SysExMessage message = vdjlink::DecodeSysEx(messages[n++ & 1]);
        announce::ProcessMidiData(message.SysExHeader, message.SysExText,
                                  static_cast<std::int32_t>(message.SysExText.size()));
    }
}

void BM_DecodeLevelMessage(benchmark::State& state) {
    const Engine engine;
    Decode(state, engine.messages);
}
BENCHMARK(BM_DecodeLevelMessage);

// The value changes at every message, so each one is formatted, stored and
// goes through the announcement rules and the final step.
void BM_ProcessLevelMessage(benchmark::State& state) {
    const Engine engine;
    Process(state, engine.messages, false);
}
BENCHMARK(BM_ProcessLevelMessage);

void BM_DecodeSliderMessage(benchmark::State& state) {
    const Engine engine;
    Decode(state, engine.sliders);
}
BENCHMARK(BM_DecodeSliderMessage);

// Every value is announced in full with its slider's name.
void BM_ProcessSliderMessage(benchmark::State& state) {
    const Engine engine;
    Process(state, engine.sliders, true);
}
BENCHMARK(BM_ProcessSliderMessage);

// The same with the mute switch on: the engine's own work, without handing
// the announcement to the speech thread (which wakes that thread twice).
void BM_ProcessSliderMessageMuted(benchmark::State& state) {
    const Engine engine;
    announce::SpeechMute = 1;
    Process(state, engine.sliders, true);
    announce::SpeechMute = 0;
}
BENCHMARK(BM_ProcessSliderMessageMuted);

void BM_DecodeValueQuery(benchmark::State& state) {
    const Engine engine;
    Decode(state, engine.queries);
}
BENCHMARK(BM_DecodeValueQuery);

// Answered with the template of the tempo and of the linked key.
void BM_ProcessValueQuery(benchmark::State& state) {
    const Engine engine;
    Process(state, engine.queries, false);
}
BENCHMARK(BM_ProcessValueQuery);

void BM_DecodeToggleToken(benchmark::State& state) {
    const Engine engine;
    Decode(state, engine.toggles);
}
BENCHMARK(BM_DecodeToggleToken);

// Switches the volumes family on and off, confirming each time.
void BM_ProcessToggleToken(benchmark::State& state) {
    const Engine engine;
    Process(state, engine.toggles, false);
}
BENCHMARK(BM_ProcessToggleToken);

// The first text of a songs list after the program started.
void BM_CleanSongText(benchmark::State& state) {
    const std::u16string text =
        u"<SW:0:><FP:\\Music\\a.mp3:><PA:Songs List:><CT:25:><TY:audio:><TI:Song:><AR:Artist:><BP:128.0:>"
        u"<LE:3:25:><YR:2020:>";
    for (auto _ : state) {
        announce::TagCleaner() = announce::TagCleanerState{};
        benchmark::DoNotOptimize(announce::CleanStringsWithTags(text, 0));
    }
}
BENCHMARK(BM_CleanSongText);

void BM_CleanTagHeadsWithoutEnd(benchmark::State& state) {
    std::u16string text;
    while (text.size() < 4096) text += u"<TI:";
    for (auto _ : state) benchmark::DoNotOptimize(announce::CleanStringsWithTags(text, 1));
}
BENCHMARK(BM_CleanTagHeadsWithoutEnd);

}  // namespace
