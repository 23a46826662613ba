#include "vdjlink/midi_input.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

#include "core/diagnostics.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/threads.h"
#include "vdjlink/link_services.h"
#include "vdjlink/sysex.h"

namespace vdjlink {
namespace {

constexpr bool kTraceMIDIIn = true;
// Queue entries kept for reuse; more are made only while the engine is held
// for long, and given back once it catches up.
constexpr std::size_t kPooledEntries = 64;
constexpr std::int64_t kEngineStopLimitMs = 5000;
constexpr std::uint32_t kProgramChange = 0xC5;

// One message on its way from the driver's callback to the engine thread.
struct Entry {
    unsigned message = 0;            // kMimData, kMimError, kMimLongData or kMimLongError
    std::uint32_t shortMessage = 0;  // kMimData, kMimError
    std::uint32_t length = 0;        // bytes of a returned buffer
    Entry* next = nullptr;
    unsigned char bytes[kMidiInputBufferBytes];
};

struct ReturnedBuffer {
    platform::MidiHandle input = 0;
    platform::MidiBuffer* buffer = nullptr;
};

struct Road {
    // The ordered queue and the engine thread.
    std::mutex queueLock;
    std::condition_variable engineWake;    // posted, or the generation moved on: only the engine waits
    std::condition_variable queueChanged;  // handled, engine ended: for those who wait for the engine
    Entry* head = nullptr;
    Entry* tail = nullptr;
    Entry* pool = nullptr;
    std::size_t pooled = 0;
    // The running engine thread ends when the generation moves on.
    std::uint64_t generation = 0;
    bool engineBusy = false;
    std::shared_ptr<bool> engineAlive;
    std::thread engine;

    // Returned buffers on their way back to the driver, and the buffer thread.
    // Each buffer is out of the driver's hands at most once at a time, so the
    // ring never holds more than all of them.
    std::mutex returnLock;
    std::condition_variable returnWake;     // a buffer came back, or stop: only the buffer thread waits
    std::condition_variable returnChanged;  // a buffer went back
    std::array<ReturnedBuffer, kMidiInputBufferCount> ring{};
    std::size_t ringStart = 0;
    std::size_t ringCount = 0;
    bool returnBusy = false;
    bool returnStop = false;
    std::thread returner;

    std::atomic<bool> closing{false};
    std::atomic<int> withDriver{0};
    std::atomic<bool> deafSpoken{false};

    std::mutex portLock;
    MidiPortRecord ports;

    std::array<platform::MidiBuffer, kMidiInputBufferCount> buffers{};
    std::unique_ptr<unsigned char[]> bufferBytes;
};

// Never destroyed: a driver callback or an engine thread left behind may
// still reach it while the process ends.
Road& R() {
    static Road* road = [] {
        auto* r = new Road;
        r->bufferBytes = std::make_unique<unsigned char[]>(kMidiInputBufferCount * kMidiInputBufferBytes);
        return r;
    }();
    return *road;
}

std::u16string Hex(std::uint32_t value) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string text;
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

void LogFailure(std::u16string_view call, std::uint32_t result) {
    if (result == platform::kMidiNoError) return;
    core::DebugLog(kTraceMIDIIn, [&] {
        return u"    " + std::u16string(call) + u" failed: " + core::NumberToText(result);
    });
}

// ---- The queue ----------------------------------------------------------------

// With the queue locked: an entry back into the pool, or freed when the pool
// is full.
void ReleaseLocked(Entry* entry) {
    if (R().pooled >= kPooledEntries) {
        delete entry;
        return;
    }
    entry->next = R().pool;
    R().pool = entry;
    ++R().pooled;
}

void Fill(Entry* entry, unsigned message, std::uint32_t shortMessage, const unsigned char* bytes,
          std::uint32_t length) {
    entry->message = message;
    entry->shortMessage = shortMessage;
    entry->length = length < kMidiInputBufferBytes ? length : kMidiInputBufferBytes;
    if (entry->length > 0) std::memcpy(entry->bytes, bytes, entry->length);
    entry->next = nullptr;
}

// With the queue locked: the entry goes to the end of the queue.
void AppendLocked(Entry* entry) {
    if (R().tail != nullptr) {
        R().tail->next = entry;
    } else {
        R().head = entry;
    }
    R().tail = entry;
}

// The callback's part: one copy into a pooled entry under the queue's lock.
void Post(unsigned message, std::uint32_t shortMessage, const unsigned char* bytes, std::uint32_t length) {
    bool posted = false;
    {
        std::lock_guard<std::mutex> hold(R().queueLock);
        if (Entry* entry = R().pool; entry != nullptr) {
            R().pool = entry->next;
            --R().pooled;
            Fill(entry, message, shortMessage, bytes, length);
            AppendLocked(entry);
            posted = true;
        }
    }
    if (!posted) {
        // Only while the engine is held for long (a dialog, a long wait) does
        // the pool run dry; then the queue grows rather than lose a message.
        auto* entry = new Entry;
        Fill(entry, message, shortMessage, bytes, length);
        std::lock_guard<std::mutex> hold(R().queueLock);
        AppendLocked(entry);
    }
    R().engineWake.notify_one();
}

// ---- Returned buffers ---------------------------------------------------------

void SpeakDeafOnce() {
    if (!R().deafSpoken.exchange(true)) core::Speak(localization::LangErrorStartingMIDIIn(), 1, u"");
}

bool BuffersWaitingForReturn() {
    std::lock_guard<std::mutex> hold(R().returnLock);
    return R().ringCount > 0;
}

// Queues a buffer with the driver; false when the driver refused it.
bool QueueBuffer(platform::MidiHandle input, platform::MidiBuffer* buffer) {
    R().withDriver.fetch_add(1);
    const std::uint32_t result = platform::MidiInAddBuffer(input, buffer);
    if (result == platform::kMidiNoError) return true;
    R().withDriver.fetch_sub(1);
    LogFailure(u"midiInAddBuffer", result);
    return false;
}

void ReturnBuffer(platform::MidiHandle input, platform::MidiBuffer* buffer) {
    {
        std::lock_guard<std::mutex> hold(R().returnLock);
        if (R().ringCount >= R().ring.size()) return;  // cannot happen: every buffer is out at most once
        R().ring[(R().ringStart + R().ringCount) % R().ring.size()] = {input, buffer};
        ++R().ringCount;
    }
    R().returnWake.notify_one();
}

void BufferThread() {
    std::unique_lock<std::mutex> hold(R().returnLock);
    for (;;) {
        R().returnWake.wait(hold, [] { return R().returnStop || R().ringCount > 0; });
        if (R().returnStop) return;
        const ReturnedBuffer returned = R().ring[R().ringStart];
        R().ringStart = (R().ringStart + 1) % R().ring.size();
        --R().ringCount;
        R().returnBusy = true;
        hold.unlock();
        if (!R().closing.load() && !QueueBuffer(returned.input, returned.buffer) && R().withDriver.load() <= 0 &&
            !BuffersWaitingForReturn()) {
            SpeakDeafOnce();
        }
        hold.lock();
        R().returnBusy = false;
        R().returnChanged.notify_all();
    }
}

// ---- The engine ---------------------------------------------------------------

void AppendTrafficLog(std::span<const unsigned char> bytes) {
    platform::File log(MidiTrafficLogPath(), platform::File::Mode::Open);
    if (!log.IsOpen() || !log.SeekToEnd()) return;
    log.Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void HandleShortMessage(std::uint32_t message) {
    if ((message & 0xFF) != 0x90) return;  // note-on of channel 1 only
    const auto note = static_cast<std::uint8_t>((message >> 8) & 0xFF);
    const auto velocity = static_cast<std::uint8_t>((message >> 16) & 0xFF);
    {
        std::lock_guard<std::mutex> hold(R().portLock);
        R().ports.LastNote = note;
        R().ports.LastVelocity = velocity;
    }
    if (note == 0 || velocity == 0 || !IsVDJConnected()) return;
    if (note == 0x40) {
        PlayNotificationSound(0);  // the first beat of a bar
    } else if (note == 0x41) {
        PlayNotificationSound(1);  // the other beats
    }
}

void HandleSysEx(SysExAssembly& assembly, std::span<const unsigned char> chunk) {
    switch (AssembleSysEx(assembly, chunk)) {
    case SysExChunk::Message:
        break;
    case SysExChunk::NoMessage:
        core::DebugLog(kTraceMIDIIn, [&] { return u"    Ignored a buffer of " + core::NumberToText(chunk.size()) + u" bytes."; });
        return;
    case SysExChunk::NotSysEx:
        core::DebugLog(kTraceMIDIIn, [&] {
            return u"    Dropped " + core::NumberToText(chunk.size()) + u" bytes that do not start with F0.";
        });
        return;
    case SysExChunk::Unterminated:
        core::DebugLog(kTraceMIDIIn, [&] {
            return u"    Dropped a message without F7 at its end (" + core::NumberToText(chunk.size()) +
                   u" bytes): " + SysExHeaderOf(chunk);
        });
        return;
    case SysExChunk::Continuation:
        core::DebugLog(kTraceMIDIIn, [&] {
            return u"    Dropped the rest of a message longer than a buffer (" + core::NumberToText(chunk.size()) +
                   u" bytes).";
        });
        return;
    }
    const SysExMessage message = DecodeSysEx(chunk);
    if (IsDroppedSysEx(message.SysExHeader, message.SysExText)) {
        core::DebugLog(kTraceMIDIIn, [&] { return u"    Dropped: " + message.SysExHeader; });
        return;
    }
    if (core::WithSettings([](const core::Settings& s) { return core::MidiLogging(s); })) AppendTrafficLog(chunk);
    HandMidiMessage(message.SysExHeader, message.SysExText, static_cast<std::int64_t>(message.SysExText.size()));
}

void HandleEntry(SysExAssembly& assembly, const Entry& entry) {
    const core::ProcedureTrace trace(kTraceMIDIIn, u"MIDIIn");
    switch (entry.message) {
    case platform::kMimData:
        HandleShortMessage(entry.shortMessage);
        return;
    case platform::kMimError:
        core::DebugLog(kTraceMIDIIn, [&] { return u"    Dropped an invalid MIDI message: " + Hex(entry.shortMessage); });
        return;
    case platform::kMimLongError:
        // The driver gave up on the message; whatever comes next starts anew.
        assembly.inContinuation = false;
        core::DebugLog(kTraceMIDIIn, [&] {
            return u"    Dropped an invalid System Exclusive message of " + core::NumberToText(entry.length) + u" bytes.";
        });
        return;
    default:
        HandleSysEx(assembly, std::span<const unsigned char>(entry.bytes, entry.length));
        return;
    }
}

void EngineThread(std::uint64_t generation, std::shared_ptr<bool> alive) {
    SysExAssembly assembly;
    std::unique_lock<std::mutex> hold(R().queueLock);
    for (;;) {
        R().engineWake.wait(hold, [generation] { return R().generation != generation || R().head != nullptr; });
        if (R().generation != generation) break;
        Entry* entry = R().head;
        R().head = entry->next;
        if (R().head == nullptr) R().tail = nullptr;
        R().engineBusy = true;
        hold.unlock();
        try {
            HandleEntry(assembly, *entry);
        } catch (...) {
            // The road goes on: one message that failed must not make the
            // program deaf to every later one.
            core::DebugLog(kTraceMIDIIn, u"    The message handler failed.");
        }
        hold.lock();
        ReleaseLocked(entry);
        if (R().generation == generation) R().engineBusy = false;
        R().queueChanged.notify_all();
    }
    *alive = false;
    R().queueChanged.notify_all();
}

// False when the system refused a thread (reported); the caller then stops
// the one that started.
bool StartThreads() {
    {
        std::lock_guard<std::mutex> hold(R().queueLock);
        const std::uint64_t generation = ++R().generation;
        R().engineBusy = false;
        R().engineAlive = std::make_shared<bool>(true);
        const std::shared_ptr<bool> alive = R().engineAlive;
        if (!platform::StartThread(R().engine, u"MIDI engine", [generation, alive] { EngineThread(generation, alive); })) {
            *alive = false;
            return false;
        }
    }
    std::lock_guard<std::mutex> hold(R().returnLock);
    R().ringStart = 0;
    R().ringCount = 0;
    R().returnStop = false;
    return platform::StartThread(R().returner, u"MIDI buffer return", [] { BufferThread(); });
}

void StopBufferThread() {
    std::thread thread;
    {
        std::lock_guard<std::mutex> hold(R().returnLock);
        R().returnStop = true;
        thread = std::move(R().returner);
    }
    R().returnWake.notify_all();
    if (thread.joinable()) thread.join();
    std::lock_guard<std::mutex> hold(R().returnLock);
    R().ringCount = 0;
    R().returnBusy = false;
}

// Ends the engine thread: the entries it has not begun are dropped, and the
// one it handles is waited for, at most kEngineStopLimitMs on the program's
// clock; a thread still held then is left to end by itself.
void StopEngineThread() {
    std::unique_lock<std::mutex> hold(R().queueLock);
    if (!R().engine.joinable()) return;
    ++R().generation;
    std::size_t dropped = 0;
    while (R().head != nullptr) {
        Entry* entry = R().head;
        R().head = entry->next;
        ReleaseLocked(entry);
        ++dropped;
    }
    R().tail = nullptr;
    R().engineBusy = false;
    R().engineWake.notify_all();
    const bool onEngineThread = std::this_thread::get_id() == R().engine.get_id();
    const std::shared_ptr<bool> alive = R().engineAlive;
    const std::int64_t deadline = platform::NowMs() + kEngineStopLimitMs;
    while (!onEngineThread && *alive && platform::NowMs() < deadline) {
        R().queueChanged.wait_for(hold, std::chrono::milliseconds(20));
    }
    const bool ended = !*alive;
    std::thread thread = std::move(R().engine);
    hold.unlock();
    if (dropped > 0) {
        core::DebugLog(kTraceMIDIIn, [&] { return u"    Messages not handled at close: " + core::NumberToText(dropped); });
    }
    if (ended) {
        thread.join();
    } else {
        thread.detach();
    }
}

}  // namespace

MidiPortRecord MidiPortState() {
    std::lock_guard<std::mutex> hold(R().portLock);
    return R().ports;
}

void SetMidiPortNames(std::u16string inputName, std::u16string outputName) {
    std::lock_guard<std::mutex> hold(R().portLock);
    R().ports.MidiInName = std::move(inputName);
    R().ports.MidiOutName = std::move(outputName);
}

void MIDIIn(platform::MidiHandle input, unsigned message, std::uintptr_t /*instance*/, std::uintptr_t param1,
            std::uintptr_t /*param2*/) {
    switch (message) {
    case platform::kMimData:
    case platform::kMimError:
        Post(message, static_cast<std::uint32_t>(param1), nullptr, 0);
        return;
    case platform::kMimLongData:
    case platform::kMimLongError: {
        auto* buffer = reinterpret_cast<platform::MidiBuffer*>(param1);
        if (buffer == nullptr) return;
        R().withDriver.fetch_sub(1);
        // While the ports close, the buffers come back to stay.
        if (R().closing.load()) return;
        if (buffer->bytesRecorded > 0) Post(message, 0, buffer->data, buffer->bytesRecorded);
        ReturnBuffer(input, buffer);
        return;
    }
    default:
        return;  // the port opened or closed
    }
}

std::uint32_t OpenMidiInput(std::uint32_t device) {
    if (MidiPortState().MidiInHandle != 0) return platform::kMidiAllocated;
    R().closing = false;
    R().withDriver = 0;
    R().deafSpoken = false;
    if (!StartThreads()) {
        R().closing = true;
        StopBufferThread();
        StopEngineThread();
        return platform::kMidiNoMemory;
    }

    platform::MidiHandle input = 0;
    std::uint32_t result = platform::MidiInOpen(&input, device, &MIDIIn, 0);
    if (result != platform::kMidiNoError) {
        LogFailure(u"midiInOpen", result);
        R().closing = true;
        StopBufferThread();
        StopEngineThread();
        return result;
    }
    {
        std::lock_guard<std::mutex> hold(R().portLock);
        R().ports.MidiInHandle = input;
    }
    for (std::size_t i = 0; i < R().buffers.size(); ++i) {
        platform::MidiBuffer& buffer = R().buffers[i];
        buffer.data = R().bufferBytes.get() + i * kMidiInputBufferBytes;
        buffer.length = kMidiInputBufferBytes;
        buffer.bytesRecorded = 0;
        LogFailure(u"midiInPrepareHeader", platform::MidiInPrepareHeader(input, &buffer));
        QueueBuffer(input, &buffer);
    }
    if (R().withDriver.load() <= 0) SpeakDeafOnce();
    result = platform::MidiInStart(input);
    LogFailure(u"midiInStart", result);
    return result;
}

std::uint32_t OpenMidiOutput(std::uint32_t device) {
    platform::MidiHandle output = 0;
    const std::uint32_t result = platform::MidiOutOpen(&output, device);
    if (result != platform::kMidiNoError) {
        LogFailure(u"midiOutOpen", result);
        return result;
    }
    {
        std::lock_guard<std::mutex> hold(R().portLock);
        R().ports.MidiOutHandle = output;
    }
    LogFailure(u"midiOutShortMsg", platform::MidiOutShortMsg(output, kProgramChange));
    return result;
}

void CloseMidiPorts() {
    platform::MidiHandle input = 0;
    platform::MidiHandle output = 0;
    {
        std::lock_guard<std::mutex> hold(R().portLock);
        input = R().ports.MidiInHandle;
        output = R().ports.MidiOutHandle;
    }
    R().closing = true;
    StopBufferThread();
    if (input != 0) {
        LogFailure(u"midiInStop", platform::MidiInStop(input));
        LogFailure(u"midiInReset", platform::MidiInReset(input));
        for (platform::MidiBuffer& buffer : R().buffers) {
            LogFailure(u"midiInUnprepareHeader", platform::MidiInUnprepareHeader(input, &buffer));
        }
        LogFailure(u"midiInClose", platform::MidiInClose(input));
    }
    if (output != 0) LogFailure(u"midiOutClose", platform::MidiOutClose(output));
    StopEngineThread();
    std::lock_guard<std::mutex> hold(R().portLock);
    R().ports.MidiInHandle = 0;
    R().ports.MidiOutHandle = 0;
}

std::u16string MidiTrafficLogPath() {
    return platform::JoinPath(platform::GetKnownFolder(platform::KnownFolder::Documents), u"Corvalen Midi.log");
}

bool WaitMidiInputIdle() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    {
        std::unique_lock<std::mutex> hold(R().returnLock);
        if (!R().returnChanged.wait_until(hold, limit, [] { return R().ringCount == 0 && !R().returnBusy; })) {
            return false;
        }
    }
    std::unique_lock<std::mutex> hold(R().queueLock);
    return R().queueChanged.wait_until(hold, limit, [] { return R().head == nullptr && !R().engineBusy; });
}

}  // namespace vdjlink
