#include "vdjlink/midi_ports.h"

#include "core/diagnostics.h"
#include "core/gui_thread_work.h"
#include "core/program_end.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/midi.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_driver.h"
#include "vdjlink/midi_input.h"
#include "vdjlink/midi_port_chooser.h"
#include "vdjlink/window_refusal.h"

namespace vdjlink {
namespace {

constexpr bool kTraceMIDIinit = true;

struct Choice {
    int index = -1;
    std::u16string name;
};

bool AskYesNo(std::u16string_view title, std::u16string_view text) {
    return platform::ShowMessageBox(title, text, platform::kBoxYesNo) == platform::kAnswerYes;
}

// No MIDI input at all: offer the two drivers, then give up with three clicks.
[[noreturn]] void NoInputDevice() {
    core::DebugLog(kTraceMIDIinit, u"    No MIDI input device.");
    if (AskYesNo(localization::LangNoMidiTitle(), localization::LangNoMidiWindowsInstallLoopMidi())) {
        InstallMidiDriver(u"LoopMidi");
    } else if (AskYesNo(localization::LangNoMidiTitle(), localization::LangNoMidiWindowsInstallLoopBe1())) {
        InstallMidiDriver(u"LoopBe1");
    }
    if (SoundAvailable()) {
        for (int sound : {0, 0, 1}) {
            PlayNotificationSound(sound);
            platform::SleepMs(100);
        }
    }
    core::EndProgram();
}

// The saved port, last of several with its name; on a first run a loopback
// port the user confirms (which becomes the saved port).
Choice SavedOrLoopbackPort(const std::vector<std::u16string>& inputs) {
    const std::u16string saved = core::WithSettings([](const core::Settings& s) { return s.MidiInPort; });
    Choice choice;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (inputs[i] == saved) choice = {static_cast<int>(i), inputs[i]};
    }
    if (choice.index >= 0 || !saved.empty()) return choice;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        std::u16string question;
        if (inputs[i] == kLoopBe1Port) {
            question = localization::LangLoopbeMidiPortFound();
        } else if (inputs[i] == kLoopMidiPort) {
            question = localization::LangLoopMidiPortFound();
        } else {
            continue;
        }
        if (AskYesNo(u"", question)) {
            core::WithSettings([&](core::Settings& s) { s.MidiInPort = inputs[i]; });
            return {static_cast<int>(i), inputs[i]};
        }
    }
    return choice;
}

void SavePorts(const std::u16string& input, const std::u16string& output) {
    core::WithSettings([&](core::Settings& s) {
        s.MidiInPort = input;
        s.MidiOutPort = output;
    });
    core::SaveSettings();
}

}  // namespace

std::vector<std::u16string> MidiInputNames() {
    std::vector<std::u16string> names(platform::MidiInGetNumDevs());
    for (std::uint32_t i = 0; i < names.size(); ++i) platform::MidiInGetDevCaps(i, names[i]);
    return names;
}

std::vector<std::u16string> MidiOutputNames() {
    std::vector<std::u16string> names(platform::MidiOutGetNumDevs());
    for (std::uint32_t i = 0; i < names.size(); ++i) platform::MidiOutGetDevCaps(i, names[i]);
    return names;
}

std::int64_t CountMidiInDevices() { return platform::MidiInGetNumDevs(); }

void MIDIinit(std::uint8_t reselect) {
    const core::ProcedureTrace trace(kTraceMIDIinit, u"MIDIinit");
    const std::u16string savedPort = core::WithSettings([](const core::Settings& s) { return s.MidiInPort; });
    // A loopback driver whose client program makes its ports has them in
    // place before the devices are counted.
    if (savedPort.size() > 4) CheckVirtualMidiClient(savedPort);

    if (platform::MidiInGetNumDevs() == 0) NoInputDevice();
    const std::vector<std::u16string> inputs = MidiInputNames();
    const std::vector<std::u16string> outputs = MidiOutputNames();

    Choice input = reselect == 0 ? SavedOrLoopbackPort(inputs) : Choice{};
    if (input.index < 0) {
        const std::intptr_t parent =
            platform::IsWindowOpen(kMainWindowNumber) ? platform::WindowHandle(kMainWindowNumber) : 0;
        const int index =
            GetMidiPort(localization::LangSelectMidiDevice(), localization::LangMidiInDevice(), inputs, parent);
        if (index == kMidiPortChooserRefused && reselect == 0) {
            // At start-up nothing else of the program stands yet: without
            // the chooser no port can be had, and the user must learn why.
            ReportRefusedWindow(u"the MIDI port chooser");
            core::EndProgram(core::kExitCodeNoWindow);
        }
        if (index < 0 || index >= static_cast<int>(inputs.size())) {
            if (reselect != 0) return;  // the open ports stay as they are
            core::DebugLog(kTraceMIDIinit, u"    No MIDI port chosen.");
            core::EndProgram();
        }
        input = {index, inputs[static_cast<std::size_t>(index)]};
    }

    // The output always follows the input's name; the last of that name wins.
    Choice output;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] == input.name) output = {static_cast<int>(i), outputs[i]};
    }
    core::DebugLog(kTraceMIDIinit, [&] { return u"    MIDI In: " + input.name + u"  MIDI Out: " + output.name; });

    if (reselect != 0) {
        if (input.name == core::WithSettings([](const core::Settings& s) { return s.MidiInPort; })) return;
        CloseMidiPorts();
        CheckVirtualMidiClient(input.name);
    }
    SavePorts(input.name, output.name);
    CheckVirtualMidiClient(input.name);
    SetMidiPortNames(input.name, output.name);

    if (reselect != 0) {
        platform::ShowMessageBox(u"Restart Required", localization::LangRestartRequired(), platform::kBoxOk);
        RestartApplication();  // the new port opens in the next run
    }

    if (OpenMidiInput(static_cast<std::uint32_t>(input.index)) != platform::kMidiNoError) {
        // The next start asks again rather than fail on the same port. Only
        // start-up gets here (a change from the menu restarts above), before
        // the main loop's first turn, so no handler runs: what waits for the
        // GUI thread (the box about a thread the system refused, for one) is
        // shown before the program ends (core/gui_thread_work.h).
        SavePorts(u"", u"");
        core::RunQueuedGuiThreadWork();
        platform::ShowMessageBox(localization::LangError(), localization::LangErrorStartingMIDIIn(), platform::kBoxOk);
        core::EndProgram();
    }
    // Without an output of the input's name none is opened: the system's
    // default output is an unrelated device (often a synthesizer).
    if (output.index >= 0 && OpenMidiOutput(static_cast<std::uint32_t>(output.index)) != platform::kMidiNoError) {
        platform::ShowMessageBox(localization::LangError(), localization::LangErrorStartingMIDIOut(), platform::kBoxOk);
    }
}

}  // namespace vdjlink
