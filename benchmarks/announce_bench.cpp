// The announcement engine's share of a value message: a level command of the
// built-in table, bytes in, decoded and handed to ProcessMidiData, against the
// bare decoding of the same bytes (budget: within 20 times the decoding).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "core/diagnostics.h"
#include "core/settings.h"
#include "core/speech.h"
#include "vdjlink/command_table.h"
#include "vdjlink/sysex.h"

namespace {

// A value message of the first level command, as VirtualDJ sends it: its
// header, the value padded with blanks to the output's size, and F7.
std::vector<unsigned char> LevelMessage(const std::string& value) {
    const vdjlink::VDJDataEntry* level = nullptr;
    for (const vdjlink::VDJDataEntry& command : vdjlink::CommandData()->VDJData) {
        if (command.DataType == vdjlink::DataType_Level) {
            level = &command;
            break;
        }
    }
    std::vector<unsigned char> bytes;
    const std::u16string& header = level->SysEx;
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

struct Engine {
    std::vector<unsigned char> messages[2];
    Engine() {
        core::SetDebugMode(0);
        core::InitSpeech();
        core::ResetSettings();
        vdjlink::SetupCommandData();
        announce::ResetEngineState();
        announce::VDJConnected = 1;
        messages[0] = LevelMessage("0.5");
        messages[1] = LevelMessage("0.75");
    }
    ~Engine() {
        announce::ResetEngineState();
        core::ShutdownSpeech();
    }
};

void BM_DecodeLevelMessage(benchmark::State& state) {
    const Engine engine;
    std::size_t n = 0;
    for (auto _ : state) {
        const vdjlink::SysExMessage message = vdjlink::DecodeSysEx(engine.messages[n++ & 1]);
        benchmark::DoNotOptimize(message);
    }
}
BENCHMARK(BM_DecodeLevelMessage);

// The value changes at every message, so each one is formatted, stored and
// goes through the announcement rules and the final step.
void BM_ProcessLevelMessage(benchmark::State& state) {
    const Engine engine;
    std::size_t n = 0;
    for (auto _ : state) {
        const vdjlink::SysExMessage message = vdjlink::DecodeSysEx(engine.messages[n++ & 1]);
        announce::ProcessMidiData(message.SysExHeader, message.SysExText,
                                  static_cast<std::int32_t>(message.SysExText.size()));
    }
}
BENCHMARK(BM_ProcessLevelMessage);

}  // namespace
