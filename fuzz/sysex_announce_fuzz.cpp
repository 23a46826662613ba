// Fuzz target: a stream of System Exclusive messages from VirtualDJ, each
// decoded as the MIDI input decodes it and handed to ProcessMidiData, with the
// built-in command table and the manual clock. No subsystem above the engine
// is registered, and the speech thread does not run: what the engine speaks
// is dropped at the speech service's door. A thread of its own would make the
// run depend on the scheduler (how often it wakes and waits, and when it reads
// the clock that this thread moves), and libFuzzer counts the coverage of
// every thread, so the same seed would explore differently from run to run. VirtualDJ's
// window is in front, so keys reach the stand-in's recorder; dialogs stay
// unanswered (the folder chooser cancels). The input is cut
// into messages after every F7 byte; the clock moves a quarter second before
// each, so holds and quiet deadlines come and go.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/host/gui_host.h"
#include "platform/host/speech_host.h"
#include "platform/host/window_automation_host.h"
#include "vdjlink/command_table.h"
#include "vdjlink/sysex.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Start() {
    platform::SetManualClock(true);
    core::ResetSettings();
    Check(vdjlink::SetupCommandData());
    platform::host::SetScriptedWindows({{0x7100, u"VirtualDJ", 77, {0, 0, 1280, 720}}});
    platform::host::SetScriptedProcesses({{77, u"C:\\Program Files\\VirtualDJ\\VirtualDJ.exe"}});
    platform::host::SetForegroundWindow(0x7100);
    return true;
}

void Handle(std::span<const std::uint8_t> bytes) {
    const vdjlink::SysExMessage message = vdjlink::DecodeSysEx(bytes);
    if (vdjlink::IsDroppedSysEx(message.SysExHeader, message.SysExText)) return;
    platform::AdvanceClockMs(250);
    announce::ProcessMidiData(message.SysExHeader, message.SysExText,
                              static_cast<std::int32_t>(message.SysExText.size()));
    const announce::AnnouncementState& engine = announce::Engine();
    Check(engine.LastMidiCommandTime == platform::NowMs());
    Check(engine.LastMidiText.size() <= 6 * bytes.size() + 64);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = Start();
    (void)started;
    // Every input starts from the state of a program that has just started,
    // with the table's values as built.
    announce::ResetEngineState();
    core::ResetSettings();
    for (const vdjlink::VDJDataEntry& command : vdjlink::CommandData()->VDJData) command.Value.Set(command.DefaultValue);

    const std::span<const std::uint8_t> input(data, size);
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] != 0xF7) continue;
        Handle(input.subspan(start, i + 1 - start));
        start = i + 1;
    }
    if (start < size) Handle(input.subspan(start));
    platform::host::ClearSpeechEvents();
    platform::host::ResetAutomation();
    platform::host::ClearShownDialogs();
    return 0;
}
