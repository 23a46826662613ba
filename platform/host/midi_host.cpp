// Linux stand-in for the MIDI ports (platform/host/midi_host.h).
#include "platform/host/midi_host.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "platform/clock.h"
#include "platform/late_turns.h"
#include "platform/threads.h"

namespace platform {
namespace host {
namespace {

constexpr std::int64_t kLostAfterMs = 100;
constexpr MidiHandle kFirstInputHandle = 0x4100;
constexpr MidiHandle kFirstOutputHandle = 0x4800;

struct Injected {
    enum class Kind { SysEx, Short, InvalidShort, InvalidSysEx } kind = Kind::SysEx;
    std::vector<unsigned char> bytes;
    std::uint32_t message = 0;
    std::int64_t injectedAtMs = 0;  // on the program's clock
    std::uint64_t number = 0;       // in the order injected
};

struct Input {
    MidiHandle handle = 0;
    std::uint32_t device = 0;
    MidiInCallback callback = nullptr;
    std::uintptr_t instance = 0;
    bool started = false;
    std::int64_t openedAtMs = 0;
    // When the driver was last done with a message (or a part of one): it
    // handed it to the callback, or gave it up as lost.
    std::int64_t lastDoneAtMs = 0;
    std::set<MidiBuffer*> prepared;
    std::deque<MidiBuffer*> queued;
    std::deque<Injected> inbox;
    bool delivering = false;  // the driver thread holds a message
    bool stop = false;
    std::thread driver;
};

struct State {
    std::mutex lock;
    std::condition_variable changed;  // buffers queued, input started, inbox filled, message done
    MidiWorld world;
    std::vector<MidiCallRecord> calls;
    std::size_t lost = 0;
    std::unique_ptr<Input> input;
    std::set<MidiHandle> outputs;
    MidiHandle nextInput = kFirstInputHandle;
    MidiHandle nextOutput = kFirstOutputHandle;
    std::uint64_t nextMessage = 0;
    std::shared_ptr<const std::function<void(std::uint64_t)>> deliveryObserver;
};

State& S() {
    static auto* state = new State;
    return *state;
}

// Callbacks reach the program one at a time, as winmm delivers them.
std::mutex& CallbackLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

std::uint32_t Record(MidiCall call, std::uint32_t result, std::uint32_t device = 0, std::uint32_t value = 0) {
    S().calls.push_back({call, device, value, result});
    return result;
}

// With the state locked: tells the observer, outside the lock, that the
// callback that follows hands over `message`.
void ObserveDelivery(std::unique_lock<std::mutex>& hold, const Injected& message) {
    const auto observer = S().deliveryObserver;
    if (!observer) return;
    hold.unlock();
    (*observer)(message.number);
    hold.lock();
}

void CallBack(const Input& input, unsigned message, std::uintptr_t param1, std::uintptr_t param2) {
    std::lock_guard<std::mutex> hold(CallbackLock());
    if (input.callback) input.callback(input.handle, message, input.instance, param1, param2);
}

std::uintptr_t TimeStamp(const Input& input) {
    return static_cast<std::uintptr_t>(std::max<std::int64_t>(0, platform::NowMs() - input.openedAtMs));
}

// Waits, with the state locked, until `ready` holds, the input stops, or
// 100 ms have passed on the program's clock since the message (or the part of
// it) reached the driver: when it was injected, or when the driver finished
// with what came before it, whichever is later. A message given up is
// finished too: the next one waits its own 100 ms from then, as on a cable
// where each message finds the receiver's buffers as they stand when it
// comes, so a receiver that queues no buffer for a while loses a message
// per 100 ms, not every message that the sender put on the cable meanwhile.
// The clock is read in short slices so that a manual clock moved by a test is
// seen.
template <class Ready>
bool WaitForDriver(std::unique_lock<std::mutex>& hold, Input& input, const Injected& message, Ready ready) {
    const std::int64_t deadline = std::max(message.injectedAtMs, input.lastDoneAtMs) + kLostAfterMs;
    while (!ready()) {
        if (input.stop || platform::NowMs() >= deadline) return false;
        S().changed.wait_for(hold, std::chrono::milliseconds(1));
    }
    return true;
}

void Deliver(Input& input, Injected& message, std::unique_lock<std::mutex>& hold) {
    if (message.kind == Injected::Kind::Short || message.kind == Injected::Kind::InvalidShort) {
        if (!WaitForDriver(hold, input, message, [&input] { return input.started; })) {
            ++S().lost;
            input.lastDoneAtMs = platform::NowMs();
            return;
        }
        ObserveDelivery(hold, message);
        hold.unlock();
        CallBack(input, message.kind == Injected::Kind::Short ? kMimData : kMimError, message.message,
                 TimeStamp(input));
        hold.lock();
        input.lastDoneAtMs = platform::NowMs();
        return;
    }
    std::size_t offset = 0;
    do {
        if (!WaitForDriver(hold, input, message, [&input] { return input.started && !input.queued.empty(); })) {
            ++S().lost;
            input.lastDoneAtMs = platform::NowMs();
            return;
        }
        MidiBuffer* buffer = input.queued.front();
        input.queued.pop_front();
        const std::size_t n = std::min<std::size_t>(buffer->length, message.bytes.size() - offset);
        if (n > 0) std::memcpy(buffer->data, message.bytes.data() + offset, n);
        buffer->bytesRecorded = static_cast<std::uint32_t>(n);
        offset += n;
        if (offset >= message.bytes.size()) ObserveDelivery(hold, message);
        hold.unlock();
        CallBack(input, message.kind == Injected::Kind::SysEx ? kMimLongData : kMimLongError,
                 reinterpret_cast<std::uintptr_t>(buffer), TimeStamp(input));
        hold.lock();
        input.lastDoneAtMs = platform::NowMs();
    } while (offset < message.bytes.size());
}

void DriverThread(Input* input) {
    // As a MIDI driver's thread, which the system runs above normal priority.
    platform::RaiseThreadPriority();
    platform::LateThreadTurn();
    std::unique_lock<std::mutex> hold(S().lock);
    for (;;) {
        S().changed.wait(hold, [input] { return input->stop || !input->inbox.empty(); });
        if (input->stop) return;
        // The tests' late driver pauses before it takes the message, without
        // the lock: the program and the test go on meanwhile.
        hold.unlock();
        platform::LateThreadTurn();
        hold.lock();
        if (input->stop) return;
        if (input->inbox.empty()) continue;
        Injected message = std::move(input->inbox.front());
        input->inbox.pop_front();
        input->delivering = true;
        Deliver(*input, message, hold);
        input->delivering = false;
        S().changed.notify_all();
    }
}

// Ends the driver thread of the input, which must be detached from the state
// already. Messages it had not delivered are lost.
void StopDriver(std::unique_ptr<Input> input) {
    {
        std::lock_guard<std::mutex> hold(S().lock);
        input->stop = true;
        S().lost += input->inbox.size() + (input->delivering ? 1 : 0);
        input->inbox.clear();
    }
    S().changed.notify_all();
    if (input->driver.joinable()) input->driver.join();
}

Input* FindInput(MidiHandle handle) {
    Input* input = S().input.get();
    return input != nullptr && input->handle == handle ? input : nullptr;
}

void Inject(Injected message) {
    message.injectedAtMs = platform::NowMs();
    {
        std::lock_guard<std::mutex> hold(S().lock);
        message.number = S().nextMessage++;
        if (S().input == nullptr) {
            ++S().lost;  // nobody listens on the cable
            return;
        }
        S().input->inbox.push_back(std::move(message));
    }
    S().changed.notify_all();
}

}  // namespace

// ---- Test control -----------------------------------------------------------

void ResetMidi() {
    std::unique_ptr<Input> input;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        input = std::move(S().input);
    }
    if (input) StopDriver(std::move(input));
    std::lock_guard<std::mutex> hold(S().lock);
    S().world = MidiWorld{};
    S().calls.clear();
    S().lost = 0;
    S().outputs.clear();
    S().nextMessage = 0;
    S().deliveryObserver = nullptr;
}

void ScriptMidiWorld(const std::function<void(MidiWorld&)>& change) {
    std::lock_guard<std::mutex> hold(S().lock);
    change(S().world);
}

std::vector<MidiCallRecord> MidiCalls() {
    std::lock_guard<std::mutex> hold(S().lock);
    return S().calls;
}

std::vector<MidiCallRecord> MidiCallsOf(MidiCall call) {
    std::vector<MidiCallRecord> result;
    for (const MidiCallRecord& record : MidiCalls()) {
        if (record.call == call) result.push_back(record);
    }
    return result;
}

void ClearMidiCalls() {
    std::lock_guard<std::mutex> hold(S().lock);
    S().calls.clear();
}

void InjectSysEx(std::span<const unsigned char> bytes) {
    Inject({Injected::Kind::SysEx, {bytes.begin(), bytes.end()}, 0});
}
void InjectShortMessage(std::uint32_t message) { Inject({Injected::Kind::Short, {}, message}); }
void InjectInvalidShortMessage(std::uint32_t message) { Inject({Injected::Kind::InvalidShort, {}, message}); }
void InjectInvalidSysEx(std::span<const unsigned char> bytes) {
    Inject({Injected::Kind::InvalidSysEx, {bytes.begin(), bytes.end()}, 0});
}

bool WaitMidiDriverIdle() {
    std::unique_lock<std::mutex> hold(S().lock);
    return S().changed.wait_for(hold, std::chrono::seconds(120), [] {
        return S().input == nullptr || (S().input->inbox.empty() && !S().input->delivering);
    });
}

MidiBuffer* TakeQueuedMidiBuffer() {
    std::lock_guard<std::mutex> hold(S().lock);
    if (S().input == nullptr || S().input->queued.empty()) return nullptr;
    MidiBuffer* buffer = S().input->queued.front();
    S().input->queued.pop_front();
    return buffer;
}

void SetDeliveryObserver(std::function<void(std::uint64_t message)> observer) {
    std::lock_guard<std::mutex> hold(S().lock);
    S().deliveryObserver =
        observer ? std::make_shared<const std::function<void(std::uint64_t)>>(std::move(observer)) : nullptr;
}

std::size_t LostMidiMessages() {
    std::lock_guard<std::mutex> hold(S().lock);
    return S().lost;
}

std::size_t UntakenMidiMessages() {
    std::lock_guard<std::mutex> hold(S().lock);
    return S().input ? S().input->inbox.size() : 0;
}

std::size_t QueuedMidiBuffers() {
    std::lock_guard<std::mutex> hold(S().lock);
    return S().input ? S().input->queued.size() : 0;
}

bool IsMidiInputOpen() {
    std::lock_guard<std::mutex> hold(S().lock);
    return S().input != nullptr;
}

}  // namespace host

// ---- platform/midi.h ----------------------------------------------------------

using host::MidiCall;
using host::S;

std::uint32_t MidiInGetNumDevs() {
    std::lock_guard<std::mutex> hold(S().lock);
    const auto n = static_cast<std::uint32_t>(S().world.inputs.size());
    host::Record(MidiCall::InGetNumDevs, n);
    return n;
}

std::uint32_t MidiOutGetNumDevs() {
    std::lock_guard<std::mutex> hold(S().lock);
    const auto n = static_cast<std::uint32_t>(S().world.outputs.size());
    host::Record(MidiCall::OutGetNumDevs, n);
    return n;
}

std::uint32_t MidiInGetDevCaps(std::uint32_t device, std::u16string& name) {
    std::lock_guard<std::mutex> hold(S().lock);
    name.clear();
    if (device >= S().world.inputs.size()) return host::Record(MidiCall::InGetDevCaps, kMidiBadDeviceId, device);
    name = S().world.inputs[device].substr(0, 31);
    return host::Record(MidiCall::InGetDevCaps, kMidiNoError, device);
}

std::uint32_t MidiOutGetDevCaps(std::uint32_t device, std::u16string& name) {
    std::lock_guard<std::mutex> hold(S().lock);
    name.clear();
    if (device >= S().world.outputs.size()) return host::Record(MidiCall::OutGetDevCaps, kMidiBadDeviceId, device);
    name = S().world.outputs[device].substr(0, 31);
    return host::Record(MidiCall::OutGetDevCaps, kMidiNoError, device);
}

std::uint32_t MidiInOpen(MidiHandle* input, std::uint32_t device, MidiInCallback callback,
                         std::uintptr_t instance) {
    host::Input* opened = nullptr;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        if (input == nullptr) return host::Record(MidiCall::InOpen, kMidiInvalidParam, device);
        *input = 0;
        if (device >= S().world.inputs.size()) return host::Record(MidiCall::InOpen, kMidiBadDeviceId, device);
        if (S().input != nullptr) return host::Record(MidiCall::InOpen, kMidiAllocated, device);
        if (S().world.inOpenResult != kMidiNoError) {
            return host::Record(MidiCall::InOpen, S().world.inOpenResult, device);
        }
        auto port = std::make_unique<host::Input>();
        port->handle = S().nextInput++;
        port->device = device;
        port->callback = callback;
        port->instance = instance;
        port->openedAtMs = platform::NowMs();
        port->driver = std::thread(host::DriverThread, port.get());
        opened = port.get();
        S().input = std::move(port);
        *input = opened->handle;
        host::Record(MidiCall::InOpen, kMidiNoError, device);
    }
    host::CallBack(*opened, kMimOpen, 0, 0);
    return kMidiNoError;
}

std::uint32_t MidiInPrepareHeader(MidiHandle input, MidiBuffer* buffer) {
    std::lock_guard<std::mutex> hold(S().lock);
    host::Input* port = host::FindInput(input);
    if (port == nullptr) return host::Record(MidiCall::InPrepareHeader, kMidiInvalidHandle);
    if (buffer == nullptr || buffer->data == nullptr || buffer->length == 0) return host::Record(MidiCall::InPrepareHeader, kMidiInvalidParam);
    if (S().world.inPrepareResult != kMidiNoError) {
        return host::Record(MidiCall::InPrepareHeader, S().world.inPrepareResult);
    }
    port->prepared.insert(buffer);
    return host::Record(MidiCall::InPrepareHeader, kMidiNoError);
}

std::uint32_t MidiInAddBuffer(MidiHandle input, MidiBuffer* buffer) {
    {
        std::lock_guard<std::mutex> hold(S().lock);
        host::Input* port = host::FindInput(input);
        if (port == nullptr) return host::Record(MidiCall::InAddBuffer, kMidiInvalidHandle);
        if (buffer == nullptr || port->prepared.count(buffer) == 0) {
            return host::Record(MidiCall::InAddBuffer, kMidiUnprepared);
        }
        if (std::find(port->queued.begin(), port->queued.end(), buffer) != port->queued.end()) {
            return host::Record(MidiCall::InAddBuffer, kMidiStillPlaying);
        }
        const std::uint32_t scripted = S().world.addBufferResult ? S().world.addBufferResult() : kMidiNoError;
        if (scripted != kMidiNoError) return host::Record(MidiCall::InAddBuffer, scripted);
        buffer->bytesRecorded = 0;
        port->queued.push_back(buffer);
        host::Record(MidiCall::InAddBuffer, kMidiNoError);
    }
    S().changed.notify_all();
    return kMidiNoError;
}

std::uint32_t MidiInStart(MidiHandle input) {
    {
        std::lock_guard<std::mutex> hold(S().lock);
        host::Input* port = host::FindInput(input);
        if (port == nullptr) return host::Record(MidiCall::InStart, kMidiInvalidHandle);
        if (S().world.inStartResult != kMidiNoError) return host::Record(MidiCall::InStart, S().world.inStartResult);
        port->started = true;
        host::Record(MidiCall::InStart, kMidiNoError);
    }
    S().changed.notify_all();
    return kMidiNoError;
}

std::uint32_t MidiInStop(MidiHandle input) {
    std::lock_guard<std::mutex> hold(S().lock);
    host::Input* port = host::FindInput(input);
    if (port == nullptr) return host::Record(MidiCall::InStop, kMidiInvalidHandle);
    port->started = false;
    return host::Record(MidiCall::InStop, kMidiNoError);
}

std::uint32_t MidiInReset(MidiHandle input) {
    std::deque<MidiBuffer*> returned;
    host::Input* port = nullptr;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        port = host::FindInput(input);
        if (port == nullptr) return host::Record(MidiCall::InReset, kMidiInvalidHandle);
        port->started = false;
        returned.swap(port->queued);
        host::Record(MidiCall::InReset, kMidiNoError);
    }
    for (MidiBuffer* buffer : returned) {
        buffer->bytesRecorded = 0;
        host::CallBack(*port, kMimLongData, reinterpret_cast<std::uintptr_t>(buffer), host::TimeStamp(*port));
    }
    return kMidiNoError;
}

std::uint32_t MidiInUnprepareHeader(MidiHandle input, MidiBuffer* buffer) {
    std::lock_guard<std::mutex> hold(S().lock);
    host::Input* port = host::FindInput(input);
    if (port == nullptr) return host::Record(MidiCall::InUnprepareHeader, kMidiInvalidHandle);
    if (std::find(port->queued.begin(), port->queued.end(), buffer) != port->queued.end()) {
        return host::Record(MidiCall::InUnprepareHeader, kMidiStillPlaying);
    }
    port->prepared.erase(buffer);
    return host::Record(MidiCall::InUnprepareHeader, kMidiNoError);
}

std::uint32_t MidiInClose(MidiHandle input) {
    std::unique_ptr<host::Input> port;
    {
        std::lock_guard<std::mutex> hold(S().lock);
        if (host::FindInput(input) == nullptr) return host::Record(MidiCall::InClose, kMidiInvalidHandle);
        if (!S().input->queued.empty()) return host::Record(MidiCall::InClose, kMidiStillPlaying);
        port = std::move(S().input);
        host::Record(MidiCall::InClose, kMidiNoError);
    }
    const MidiInCallback callback = port->callback;
    const std::uintptr_t instance = port->instance;
    host::StopDriver(std::move(port));
    std::lock_guard<std::mutex> hold(host::CallbackLock());
    if (callback) callback(input, kMimClose, instance, 0, 0);
    return kMidiNoError;
}

std::uint32_t MidiOutOpen(MidiHandle* output, std::uint32_t device) {
    std::lock_guard<std::mutex> hold(S().lock);
    if (output == nullptr) return host::Record(MidiCall::OutOpen, kMidiInvalidParam, device);
    *output = 0;
    if (device != kMidiMapper && device >= S().world.outputs.size()) {
        return host::Record(MidiCall::OutOpen, kMidiBadDeviceId, device);
    }
    if (S().world.outOpenResult != kMidiNoError) return host::Record(MidiCall::OutOpen, S().world.outOpenResult, device);
    *output = S().nextOutput++;
    S().outputs.insert(*output);
    return host::Record(MidiCall::OutOpen, kMidiNoError, device);
}

std::uint32_t MidiOutShortMsg(MidiHandle output, std::uint32_t message) {
    std::lock_guard<std::mutex> hold(S().lock);
    if (S().outputs.count(output) == 0) return host::Record(MidiCall::OutShortMsg, kMidiInvalidHandle, 0, message);
    return host::Record(MidiCall::OutShortMsg, kMidiNoError, 0, message);
}

std::uint32_t MidiOutClose(MidiHandle output) {
    std::lock_guard<std::mutex> hold(S().lock);
    if (S().outputs.erase(output) == 0) return host::Record(MidiCall::OutClose, kMidiInvalidHandle);
    return host::Record(MidiCall::OutClose, kMidiNoError);
}

}  // namespace platform
