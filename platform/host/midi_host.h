// Linux stand-in for the MIDI ports: a scripted cable that tests drive.
//
// The world names the input and output devices and the failures of the
// calls; every call of platform/midi.h is recorded. What a test injects
// travels as it would on the cable: a driver thread of the open input
// delivers it through the program's callback, one callback at a time, in the
// order injected. A System Exclusive message goes into the buffers the
// program has queued, first queued first, split over as many buffers as it
// needs (a buffer that fills up comes back without the end byte F7 and the
// rest goes into the next one). A message reaches the driver when it is
// injected or when the driver has finished with the one before it (delivered
// it or given it up), whichever is later; one that then finds no buffer
// queued, or the input not started, within 100 ms on the program's clock is
// lost and counted.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/midi.h"

namespace platform::host {

struct MidiWorld {
    std::vector<std::u16string> inputs;   // device names, by device number
    std::vector<std::u16string> outputs;
    std::uint32_t inOpenResult = kMidiNoError;
    std::uint32_t inStartResult = kMidiNoError;
    std::uint32_t inPrepareResult = kMidiNoError;
    std::uint32_t outOpenResult = kMidiNoError;
    // Result of each midiInAddBuffer, asked at every call; empty: success.
    std::function<std::uint32_t()> addBufferResult;
};

// Closes every port without callbacks, ends the driver thread, and puts a
// fresh world in place: no devices, every call succeeds. Clears the record
// and the count of lost messages.
void ResetMidi();
// Changes the world in place.
void ScriptMidiWorld(const std::function<void(MidiWorld&)>& change);

enum class MidiCall {
    InGetNumDevs, InGetDevCaps, OutGetNumDevs, OutGetDevCaps,
    InOpen, InPrepareHeader, InAddBuffer, InStart, InStop, InReset, InUnprepareHeader, InClose,
    OutOpen, OutShortMsg, OutClose,
};

struct MidiCallRecord {
    MidiCall call;
    std::uint32_t device = 0;  // the device number of opens and capability reads
    std::uint32_t value = 0;   // the message of OutShortMsg
    std::uint32_t result = kMidiNoError;
};

std::vector<MidiCallRecord> MidiCalls();
// Only the calls of one kind, in order.
std::vector<MidiCallRecord> MidiCallsOf(MidiCall call);
void ClearMidiCalls();

// ---- The cable -------------------------------------------------------------

// One System Exclusive message as the sender put it on the cable (normally F0
// ... F7; anything else travels the same way).
void InjectSysEx(std::span<const unsigned char> bytes);
// A short message, packed low byte first (status, data 1, data 2).
void InjectShortMessage(std::uint32_t message);
// What the driver reports as invalid input: a short message (kMimError) or a
// System Exclusive message (kMimLongError, in a queued buffer).
void InjectInvalidShortMessage(std::uint32_t message);
void InjectInvalidSysEx(std::span<const unsigned char> bytes);

// Waits until everything injected has been delivered or lost. False when
// that has not happened within 120 seconds of real time (the driver is then
// stuck waiting for a buffer on a manual clock); a bound that only a stuck
// test reaches.
bool WaitMidiDriverIdle();

// For measurements of the callback alone: takes the first buffer queued
// with the open input off the driver's queue, as the driver does when it
// begins to fill one, and gives it to the caller to fill and hand to the
// callback itself. Null when none is queued now.
MidiBuffer* TakeQueuedMidiBuffer();

// Measurements: runs on the driver thread right before the callback that
// hands over a message (for a System Exclusive message, its last buffer),
// with the message's number in the order injected since ResetMidi, from 0.
// Null for none.
void SetDeliveryObserver(std::function<void(std::uint64_t message)> observer);

// Messages lost for want of a queued buffer or a started input.
std::size_t LostMidiMessages();
// Messages injected into the open input that the driver has not taken up
// yet. The driver takes a message and first looks for its buffer (or gives
// it up) in one step, so a message that is no longer counted here has been
// weighed against the clock as it stood then.
std::size_t UntakenMidiMessages();
// Buffers queued with the driver of the open input now.
std::size_t QueuedMidiBuffers();
// Whether an input is open now.
bool IsMidiInputOpen();

}  // namespace platform::host
