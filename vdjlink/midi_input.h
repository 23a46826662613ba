// The MIDI input: the road of every message from the virtual MIDI cable to
// the announcement engine.
//
// The hand-over. The driver calls MIDIIn on its own thread. MIDIIn only
// copies what came (a short message, or the bytes of a returned buffer) into
// a ring of fixed size and hands the buffer to the buffer thread through a
// second, small ring; it calls no winmm function, takes no lock and allocates
// nothing. Each ring has one writer (the callback) and one reader, and the
// callback wakes a reader only when it said it would sleep, through a signal
// that never makes the callback wait (platform/wake_signal.h). A message
// that finds the ring full is lost: it is counted and logged, and the program
// says once that MIDI input cannot work, as when no buffer is left with the
// driver. The buffer thread queues each returned buffer with the driver
// again at once, and never waits on the engine. One engine thread handles
// the ring's messages in arrival order, each to completion where it stands in
// the ring: it decodes the message, applies the drop rules, writes the
// traffic log and calls the registered handler (ProcessMidiData), which may
// take seconds; meanwhile the driver fills the other buffers and the ring
// takes what they bring, so nothing is dropped or reordered.
//
// Sixteen buffers of 4096 bytes are prepared when the input opens and taken
// back (reset, unprepared) when the ports close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/midi.h"

namespace vdjlink {

constexpr std::size_t kMidiInputBufferCount = 16;
constexpr std::uint32_t kMidiInputBufferBytes = 4096;
// The ring between the callback and the engine thread: a message takes its
// bytes and 16 to 31 more, so it holds about 1,000 full buffers or 10,000
// display texts, what VirtualDJ sends in many seconds of its busiest traffic
// while the engine is held (a connection with JAWS holds it 3.2 s).
constexpr std::size_t kMidiHandOverBytes = std::size_t{4} << 20;

// The open ports.
struct MidiPortRecord {
    platform::MidiHandle MidiInHandle = 0;
    std::u16string MidiInName;
    platform::MidiHandle MidiOutHandle = 0;
    std::u16string MidiOutName;  // empty when no output bore the input's name
    std::uint8_t LastNote = 0;   // the last note-on of MIDI channel 1
    std::uint8_t LastVelocity = 0;
};
// A copy of the record as it stands.
MidiPortRecord MidiPortState();
// The names of the chosen input and of the output opened with it.
void SetMidiPortNames(std::u16string inputName, std::u16string outputName);

// The driver's callback (registered by OpenMidiInput).
void MIDIIn(platform::MidiHandle input, unsigned message, std::uintptr_t instance, std::uintptr_t param1,
            std::uintptr_t param2);

// Starts the road and opens input `device`: midiInOpen with MIDIIn, every
// buffer prepared and queued, midiInStart. Gives the result of the open, or
// of the start when the open succeeded. A failed open leaves nothing open; a
// failed start leaves the input open.
std::uint32_t OpenMidiInput(std::uint32_t device);

// Opens output `device` and sends it one program change (C5 00). Gives the
// open's result.
std::uint32_t OpenMidiOutput(std::uint32_t device);

// Closes both ports: the input is stopped and reset, so that every buffer
// comes back (and is not queued again), the buffers are unprepared and the
// input is closed; then the output is closed. Messages not yet handled are
// dropped; a message being handled is waited for, 5 seconds at most. Failed
// calls are logged. Nothing happens for ports that are not open.
void CloseMidiPorts();

// "Corvalen Midi.log" in the user's Documents folder: the raw bytes of every
// message handed on while the setting MidiLog is 1.
std::u16string MidiTrafficLogPath();

// Test support: waits until every message posted so far has been handled
// and every returned buffer queued again. The limit, 120 seconds of real
// time, only ends a test whose engine thread is stuck: it is not a time-out
// of the program, so it does not read the program's clock, which a test may
// hold still.
bool WaitMidiInputIdle();

}  // namespace vdjlink
