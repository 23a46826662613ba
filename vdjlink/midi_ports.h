// Choosing and opening the MIDI ports: the program's end of the virtual MIDI
// cable (a loopMIDI or LoopBe1 port) and the output of the same name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vdjlink {

// The input ports of the two virtual MIDI cable drivers.
inline constexpr std::u16string_view kLoopMidiPort = u"loopMIDI Port";
inline constexpr std::u16string_view kLoopBe1Port = u"LoopBe Internal MIDI";

// Chooses the input and opens both ports (GUI thread).
// reselect 0, at start-up: the saved port when it exists, else a loopback
// port the user confirms, else the user's choice in the port chooser. Returns
// only with the input open; every failure to get there ends the program (with
// no input device at all, after offering to install a virtual MIDI driver).
// reselect 1, from the menu: the user chooses again; a new choice is saved,
// the open ports are closed and the program restarts. Returns when nothing
// changed.
void MIDIinit(std::uint8_t reselect);

// The number of MIDI input devices.
std::int64_t CountMidiInDevices();

// The names of the input devices, or of the output devices, by device number.
std::vector<std::u16string> MidiInputNames();
std::vector<std::u16string> MidiOutputNames();

}  // namespace vdjlink
