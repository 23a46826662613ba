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
#include "core/speech_thread.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/late_turns.h"
#include "platform/threads.h"
#include "platform/wake_signal.h"
#include "vdjlink/link_services.h"
#include "vdjlink/sysex.h"

namespace vdjlink {
namespace {

constexpr bool kTraceMIDIIn = true;
constexpr std::int64_t kEngineStopLimitMs = 5000;
constexpr std::uint32_t kProgramChange = 0xC5;

// ---- The hand-over ring -------------------------------------------------------
//
// The callback writes each message as one record (a head, then its bytes)
// at the ring's write position and then moves that position on; the engine
// thread handles the record where it stands and only then moves the read
// position on, which gives the room back. Each position has one writer, so
// neither side takes a lock; the positions count bytes from the start and
// never wrap, the offset in the ring is the position modulo its size.

constexpr std::size_t kRecordAlign = 16;
static_assert(kMidiHandOverBytes % kRecordAlign == 0);

// A record that marks the rest of the ring as unused: the next record stands
// at its start.
constexpr unsigned kSkipToStart = 0;

struct RecordHead {
    unsigned message = 0;            // kMimData, kMimError, kMimLongData, kMimLongError or kSkipToStart
    std::uint32_t shortMessage = 0;  // kMimData, kMimError
    std::uint32_t length = 0;        // bytes of a returned buffer, which follow the head
    std::uint32_t unused = 0;
};
static_assert(sizeof(RecordHead) == kRecordAlign);

constexpr std::size_t RecordSize(std::uint32_t length) {
    return sizeof(RecordHead) + (static_cast<std::size_t>(length) + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
}

struct ReturnedBuffer {
    platform::MidiHandle input = 0;
    platform::MidiBuffer* buffer = nullptr;
};
// Each buffer is out of the driver's hands at most once at a time, so this
// ring never holds more than all of them.
constexpr std::size_t kReturnSlots = 2 * kMidiInputBufferCount;

// What one opening of the input runs with. The engine and buffer threads
// hold it for as long as they run, so an engine thread that the closing
// had to leave behind in a long handler keeps its ring, and a new opening
// gets a fresh one.
struct Run {
    // The hand-over to the engine: the callback alone writes `written`, the
    // engine alone writes `taken`.
    std::unique_ptr<unsigned char[]> ring = std::make_unique<unsigned char[]>(kMidiHandOverBytes);
    alignas(64) std::atomic<std::uint64_t> written{0};
    alignas(64) std::atomic<std::uint64_t> taken{0};
    // Set by the engine before it sleeps; the callback that finds it set
    // clears it and wakes the engine.
    alignas(64) std::atomic<bool> engineSleeping{false};
    std::atomic<bool> engineStop{false};
    std::atomic<bool> engineAlive{true};
    platform::WakeSignal engineWake;

    // Returned buffers on their way back to the driver: the callback alone
    // writes `returnWritten`, the buffer thread alone `returnTaken`.
    std::array<ReturnedBuffer, kReturnSlots> returned{};
    alignas(64) std::atomic<std::uint64_t> returnWritten{0};
    alignas(64) std::atomic<std::uint64_t> returnTaken{0};
    alignas(64) std::atomic<bool> bufferSleeping{false};
    std::atomic<bool> bufferStop{false};
    platform::WakeSignal bufferWake;

    // Messages that found the ring full; the buffer thread reports them.
    std::atomic<std::uint64_t> lost{0};
};

struct Road {
    std::shared_ptr<Run> run;
    // The run the callback writes into: set before the input opens, and kept
    // until the next opening, when no callback can come any more.
    std::atomic<Run*> current{nullptr};
    std::thread engine;
    std::thread returner;

    // For those who wait for the road to be idle or for the engine to end:
    // the threads tell them when they find their ring empty, or end.
    std::mutex idleLock;
    std::condition_variable idleChanged;
    std::atomic<int> idleWaiters{0};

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

// Tells whoever waits for the road that a thread found its ring empty or
// ended. Only when someone waits: the lock is not taken per message.
void TellIdleWaiters() {
    if (R().idleWaiters.load() == 0) return;
    { std::lock_guard<std::mutex> hold(R().idleLock); }
    R().idleChanged.notify_all();
}

// Wakes a thread that announced its sleep; never blocks.
void WakeIfSleeping(std::atomic<bool>& sleeping, platform::WakeSignal& wake) {
    if (sleeping.load() && sleeping.exchange(false)) wake.Notify();
}

// VirtualDJ sends the outputs that changed together, one right after the
// other: a thread that finds its ring empty looks this many times more
// before it sleeps, so that the next message of a burst needs no wake-up. A
// count, not a time (some microseconds).
constexpr int kLooksBeforeSleep = 256;

// Sleeps until woken, unless `more` holds within a few looks or once the
// sleep is announced (the waker's position is then read after the
// announcement, so no wake-up is missed).
template <class More>
void SleepUnless(std::atomic<bool>& sleeping, platform::WakeSignal& wake, More more) {
    for (int look = 0; look < kLooksBeforeSleep; ++look) {
        if (more()) return;
        platform::PollPause();
    }
    sleeping.store(true);
    if (more()) {
        sleeping.store(false);
        return;
    }
    wake.Wait();
    sleeping.store(false);
}

// ---- The callback's part --------------------------------------------------------

// One copy into the ring; false when the ring has no room for it.
bool Post(Run& run, unsigned message, std::uint32_t shortMessage, const unsigned char* bytes, std::uint32_t length) {
    if (length > kMidiInputBufferBytes) length = kMidiInputBufferBytes;
    const std::size_t size = RecordSize(length);
    std::uint64_t position = run.written.load(std::memory_order_relaxed);
    const std::uint64_t taken = run.taken.load(std::memory_order_acquire);
    std::size_t offset = static_cast<std::size_t>(position % kMidiHandOverBytes);
    const std::size_t toEnd = kMidiHandOverBytes - offset;
    const std::size_t skip = toEnd < size ? toEnd : 0;
    if (kMidiHandOverBytes - (position - taken) < skip + size) return false;
    if (skip > 0) {
        const RecordHead mark{};
        std::memcpy(run.ring.get() + offset, &mark, sizeof mark);
        position += skip;
        offset = 0;
    }
    const RecordHead head{message, shortMessage, length, 0};
    std::memcpy(run.ring.get() + offset, &head, sizeof head);
    if (length > 0) std::memcpy(run.ring.get() + offset + sizeof head, bytes, length);
    run.written.store(position + size);
    WakeIfSleeping(run.engineSleeping, run.engineWake);
    return true;
}

void PostOrCountLost(Run& run, unsigned message, std::uint32_t shortMessage, const unsigned char* bytes,
                     std::uint32_t length) {
    if (Post(run, message, shortMessage, bytes, length)) return;
    // Only while the engine is held for long and VirtualDJ floods the cable
    // does the ring fill; the buffer thread says so.
    run.lost.fetch_add(1);
    WakeIfSleeping(run.bufferSleeping, run.bufferWake);
}

void ReturnBuffer(Run& run, platform::MidiHandle input, platform::MidiBuffer* buffer) {
    const std::uint64_t position = run.returnWritten.load(std::memory_order_relaxed);
    if (position - run.returnTaken.load(std::memory_order_acquire) >= kReturnSlots) return;  // cannot happen
    run.returned[position % kReturnSlots] = {input, buffer};
    run.returnWritten.store(position + 1);
    WakeIfSleeping(run.bufferSleeping, run.bufferWake);
}

// ---- Returned buffers ---------------------------------------------------------

void SpeakDeafOnce() {
    if (!R().deafSpoken.exchange(true)) core::Speak(localization::LangErrorStartingMIDIIn(), 1, u"");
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

void BufferThread(std::shared_ptr<Run> run) {
    platform::RaiseThreadPriority();
    std::uint64_t lostReported = 0;
    std::uint64_t next = run->returnTaken.load();
    for (;;) {
        if (run->bufferStop.load()) return;
        if (const std::uint64_t lost = run->lost.load(); lost != lostReported) {
            lostReported = lost;
            core::DebugLog(kTraceMIDIIn, [&] {
                return u"    Messages lost, the hand-over to the engine being full: " + core::NumberToText(lost);
            });
            SpeakDeafOnce();
        }
        if (next == run->returnWritten.load()) {
            TellIdleWaiters();
            SleepUnless(run->bufferSleeping, run->bufferWake, [&] {
                return next != run->returnWritten.load() || run->bufferStop.load() || run->lost.load() != lostReported;
            });
            continue;
        }
        const ReturnedBuffer returned = run->returned[next % kReturnSlots];
        if (!R().closing.load() && !QueueBuffer(returned.input, returned.buffer) && R().withDriver.load() <= 0 &&
            run->returnWritten.load() == next + 1) {
            SpeakDeafOnce();
        }
        run->returnTaken.store(++next);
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

void HandleRecord(SysExAssembly& assembly, const RecordHead& head, const unsigned char* bytes) {
    const core::ProcedureTrace trace(kTraceMIDIIn, u"MIDIIn");
    switch (head.message) {
    case platform::kMimData:
        HandleShortMessage(head.shortMessage);
        return;
    case platform::kMimError:
        core::DebugLog(kTraceMIDIIn, [&] { return u"    Dropped an invalid MIDI message: " + Hex(head.shortMessage); });
        return;
    case platform::kMimLongError:
        // The driver gave up on the message; whatever comes next starts anew.
        assembly.inContinuation = false;
        core::DebugLog(kTraceMIDIIn, [&] {
            return u"    Dropped an invalid System Exclusive message of " + core::NumberToText(head.length) + u" bytes.";
        });
        return;
    default:
        HandleSysEx(assembly, std::span<const unsigned char>(bytes, head.length));
        return;
    }
}

// The head of the record at a position of the ring, copied out; a mark of
// the ring's unused end moves the position on to the ring's start.
RecordHead HeadAt(const Run& run, std::uint64_t& position) {
    RecordHead head;
    std::memcpy(&head, run.ring.get() + position % kMidiHandOverBytes, sizeof head);
    if (head.message == kSkipToStart) {
        position += kMidiHandOverBytes - position % kMidiHandOverBytes;
        std::memcpy(&head, run.ring.get(), sizeof head);
    }
    return head;
}

// Takes the records in arrival order and handles each where it stands; its
// room goes back to the callback only once it is handled. At the stop, the
// records not begun are dropped.
void EngineThread(std::shared_ptr<Run> run) {
    platform::RaiseThreadPriority();
    SysExAssembly assembly;
    std::uint64_t position = run->taken.load();
    while (!run->engineStop.load()) {
        if (position == run->written.load()) {
            TellIdleWaiters();
            SleepUnless(run->engineSleeping, run->engineWake,
                        [&] { return position != run->written.load() || run->engineStop.load(); });
            continue;
        }
        std::uint64_t at = position;
        const RecordHead head = HeadAt(*run, at);
        platform::LateThreadTurn();
        try {
            HandleRecord(assembly, head, run->ring.get() + at % kMidiHandOverBytes + sizeof head);
        } catch (...) {
            // The road goes on: one message that failed must not make the
            // program deaf to every later one.
            core::DebugLog(kTraceMIDIIn, u"    The message handler failed.");
        }
        position = at + RecordSize(head.length);
        run->taken.store(position);
    }
    std::size_t dropped = 0;
    for (const std::uint64_t end = run->written.load(); position != end; ++dropped) {
        const RecordHead head = HeadAt(*run, position);
        position += RecordSize(head.length);
    }
    run->taken.store(position);
    if (dropped > 0) {
        core::DebugLog(kTraceMIDIIn, [&] { return u"    Messages not handled at close: " + core::NumberToText(dropped); });
    }
    {
        std::lock_guard<std::mutex> hold(R().idleLock);
        run->engineAlive.store(false);
    }
    R().idleChanged.notify_all();
}

// False when the system refused a thread (reported); the caller then stops
// the one that started.
bool StartThreads() {
    auto run = std::make_shared<Run>();
    R().current.store(run.get());
    {
        std::lock_guard<std::mutex> hold(R().idleLock);
        R().run = run;
    }
    if (!platform::StartThread(R().engine, u"MIDI engine", [run] { EngineThread(run); })) {
        std::lock_guard<std::mutex> hold(R().idleLock);
        run->engineAlive.store(false);
        return false;
    }
    return platform::StartThread(R().returner, u"MIDI buffer return", [run] { BufferThread(run); });
}

void StopBufferThread() {
    std::thread thread = std::move(R().returner);
    if (!thread.joinable()) return;
    R().run->bufferStop.store(true);
    R().run->bufferWake.Notify();
    thread.join();
}

// Ends the engine thread: the records it has not begun are dropped, and the
// one it handles is waited for, at most kEngineStopLimitMs on the program's
// clock; a thread still held then is left to end by itself, with its run.
void StopEngineThread() {
    std::thread thread = std::move(R().engine);
    if (!thread.joinable()) return;
    const std::shared_ptr<Run> run = R().run;
    run->engineStop.store(true);
    run->engineWake.Notify();
    const bool onEngineThread = std::this_thread::get_id() == thread.get_id();
    const std::int64_t deadline = platform::NowMs() + kEngineStopLimitMs;
    {
        ++R().idleWaiters;
        std::unique_lock<std::mutex> hold(R().idleLock);
        while (!onEngineThread && run->engineAlive.load() && platform::NowMs() < deadline) {
            R().idleChanged.wait_for(hold, std::chrono::milliseconds(20));
        }
        --R().idleWaiters;
    }
    if (!run->engineAlive.load()) {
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
    Run* run = R().current.load(std::memory_order_acquire);
    if (run == nullptr) return;
    switch (message) {
    case platform::kMimData:
    case platform::kMimError:
        PostOrCountLost(*run, message, static_cast<std::uint32_t>(param1), nullptr, 0);
        return;
    case platform::kMimLongData:
    case platform::kMimLongError: {
        auto* buffer = reinterpret_cast<platform::MidiBuffer*>(param1);
        if (buffer == nullptr) return;
        R().withDriver.fetch_sub(1);
        // While the ports close, the buffers come back to stay.
        if (R().closing.load()) return;
        if (buffer->bytesRecorded > 0) {
            PostOrCountLost(*run, message, 0, buffer->data, buffer->bytesRecorded);
            // What VirtualDJ sends is mostly spoken: the speech thread wakes
            // while the engine wakes and works, instead of after it.
            if (message == platform::kMimLongData) core::speechthread::ExpectRequests();
        }
        ReturnBuffer(*run, input, buffer);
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
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    ++R().idleWaiters;
    std::unique_lock<std::mutex> hold(R().idleLock);
    const bool idle = R().idleChanged.wait_until(hold, limit, [] {
        const Run* run = R().run.get();
        return run == nullptr ||
               (run->returnTaken.load() == run->returnWritten.load() &&
                (run->taken.load() == run->written.load() || !run->engineAlive.load()));
    });
    --R().idleWaiters;
    return idle;
}

}  // namespace vdjlink
