// Windows multimedia MIDI: the input and output ports of the virtual MIDI
// cable between VirtualDJ and the program.
//
// The calls are those of winmm (midiInOpen, midiInAddBuffer, ...), with the
// same results and callback messages, so the code above reads as the
// system's documentation describes it. The Windows side calls winmm; the
// Linux stand-in (platform/host/midi_host.h) scripts the devices and their
// failures, records every call, and delivers the bytes a test injects through
// the queued buffers on a driver thread of its own, one callback at a time.
//
// The input callback runs on the driver's thread. As winmm asks, it must not
// call any of these functions and must return quickly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// An open input or output port; 0 for none.
using MidiHandle = std::intptr_t;

// Results (MMRESULT values).
constexpr std::uint32_t kMidiNoError = 0;        // MMSYSERR_NOERROR
constexpr std::uint32_t kMidiError = 1;          // MMSYSERR_ERROR
constexpr std::uint32_t kMidiBadDeviceId = 2;    // MMSYSERR_BADDEVICEID
constexpr std::uint32_t kMidiAllocated = 4;      // MMSYSERR_ALLOCATED: the port is in use
constexpr std::uint32_t kMidiInvalidHandle = 5;  // MMSYSERR_INVALHANDLE
constexpr std::uint32_t kMidiNoMemory = 7;       // MMSYSERR_NOMEM
constexpr std::uint32_t kMidiInvalidParam = 11;  // MMSYSERR_INVALPARAM
constexpr std::uint32_t kMidiUnprepared = 64;    // MIDIERR_UNPREPARED
constexpr std::uint32_t kMidiStillPlaying = 65;  // MIDIERR_STILLPLAYING: buffers are still queued

// Messages of the input callback.
constexpr unsigned kMimOpen = 0x3C1;
constexpr unsigned kMimClose = 0x3C2;
constexpr unsigned kMimData = 0x3C3;       // param1: a short message, packed low byte first
constexpr unsigned kMimLongData = 0x3C4;   // param1: the MidiBuffer* that comes back
constexpr unsigned kMimError = 0x3C5;      // param1: an invalid short message
constexpr unsigned kMimLongError = 0x3C6;  // param1: the MidiBuffer* of an invalid System Exclusive

// The output device number that opens the system's default output (MIDI_MAPPER).
constexpr std::uint32_t kMidiMapper = 0xFFFFFFFFu;

// A buffer that the input driver fills with System Exclusive bytes. The
// program owns the bytes and the record; both must stay in place from
// MidiInPrepareHeader to MidiInUnprepareHeader.
struct MidiBuffer {
    unsigned char* data = nullptr;
    std::uint32_t length = 0;
    // How many bytes the driver wrote; valid when the buffer comes back.
    std::uint32_t bytesRecorded = 0;
    // The platform's own header over the bytes (MIDIHDR on Windows), kept
    // inside the record so that preparing a buffer allocates nothing.
    alignas(16) unsigned char platformHeader[128] = {};
};

// The input callback (the winmm form with CALLBACK_FUNCTION).
using MidiInCallback = void (*)(MidiHandle input, unsigned message, std::uintptr_t instance,
                                std::uintptr_t param1, std::uintptr_t param2);

// ---- Devices --------------------------------------------------------------

std::uint32_t MidiInGetNumDevs();
std::uint32_t MidiOutGetNumDevs();
// The device's product name (at most 31 characters); "" unless the result
// is kMidiNoError.
std::uint32_t MidiInGetDevCaps(std::uint32_t device, std::u16string& name);
std::uint32_t MidiOutGetDevCaps(std::uint32_t device, std::u16string& name);

// ---- Input ----------------------------------------------------------------

// Opens input `device`; `callback` receives its events with `instance`. On
// success `*input` holds the handle, otherwise it is 0.
std::uint32_t MidiInOpen(MidiHandle* input, std::uint32_t device, MidiInCallback callback,
                         std::uintptr_t instance);
std::uint32_t MidiInPrepareHeader(MidiHandle input, MidiBuffer* buffer);
// Queues a prepared buffer for the next System Exclusive bytes.
std::uint32_t MidiInAddBuffer(MidiHandle input, MidiBuffer* buffer);
std::uint32_t MidiInStart(MidiHandle input);
std::uint32_t MidiInStop(MidiHandle input);
// Stops the input and returns every queued buffer through the callback
// (kMimLongData), marked done.
std::uint32_t MidiInReset(MidiHandle input);
// kMidiStillPlaying while the buffer is still queued.
std::uint32_t MidiInUnprepareHeader(MidiHandle input, MidiBuffer* buffer);
// kMidiStillPlaying while buffers are still queued.
std::uint32_t MidiInClose(MidiHandle input);

// ---- Output ---------------------------------------------------------------

// Opens output `device` (kMidiMapper for the default output) without callback.
std::uint32_t MidiOutOpen(MidiHandle* output, std::uint32_t device);
std::uint32_t MidiOutShortMsg(MidiHandle output, std::uint32_t message);
std::uint32_t MidiOutClose(MidiHandle output);

}  // namespace platform
