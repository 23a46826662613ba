// The road from the cable to the handler: order, drops, the buffers' cycle,
// the clicks, the traffic log and the closing of the ports.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "core/text.h"
#include "localization/named_texts.h"
#include "midi_fixture.h"
#include "platform/files.h"
#include "support/sanitizers.h"

// Allocations made by a thread while it counts: the driver's callback must
// make none.
namespace {
thread_local bool g_counting = false;
thread_local std::int64_t g_allocations = 0;
}  // namespace

#if defined(VDJ_THREAD_SANITIZER) && defined(__clang__)
#define VDJ_COUNT_THROUGH_SANITIZER_HOOKS 1
#endif

#ifdef VDJ_COUNT_THROUGH_SANITIZER_HOOKS
// clang's ThreadSanitizer links its own operator new and delete statically, so
// a replacement would clash with them; its allocator reports every allocation
// (malloc and new alike) to this hook instead.
extern "C" void __sanitizer_malloc_hook(const volatile void*, std::size_t) {
    if (g_counting) ++g_allocations;
}
#else
// The replacement pairs malloc with free throughout.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

template <class Code>
std::int64_t CountAllocations(Code&& code) {
    g_allocations = 0;
    g_counting = true;
    code();
    g_counting = false;
    return g_allocations;
}

using miditest::Bytes;
using miditest::Handed;
using miditest::MidiTest;
using miditest::Short;
using platform::host::MidiCall;
using speechtest::SpeechCall;
namespace host = platform::host;

class MidiInput : public MidiTest {
protected:
    void SetUp() override {
        MidiTest::SetUp();
        ASSERT_EQ(vdjlink::OpenMidiInput(1), platform::kMidiNoError);
    }
};

TEST_F(MidiInput, MessagesReachTheHandlerInArrivalOrder) {
    Send(miditest::kInit);
    Send(miditest::SpeechVersion("8.5.7890"));
    Send(miditest::SpeechOut("@PlayPause@"));
    Send(miditest::SpeechBrowser(""));
    Settle();
    const std::vector<Handed> expected = {
        {u"F0213F1101F7", u"", 0},
        {u"F0213F110500", u"8.5.7890", 8},
        {u"F0213F110300", u"@PlayPause@", 11},
        {u"F0213F110600", u"", 0},
    };
    EXPECT_EQ(Handled(), expected);
    EXPECT_EQ(host::LostMidiMessages(), 0u);
}

// Whatever arrives, the road goes on and every buffer goes back to the driver.
TEST_F(MidiInput, BadInputIsDroppedAndNeverStopsTheRoad) {
    Bytes tooLong(5000, 0x41);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    host::InjectInvalidShortMessage(Short(0x90, 0x40, 0x7F));
    host::InjectInvalidSysEx(miditest::SpeechVersion("invalid"));
    Send({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xF7});               // no F0
    Send(tooLong);                                                  // two buffers, both dropped
    Send({0xF0, 0x21, 0x3F, 0xF7});                                 // no message
    Send(miditest::SpeechOut("x"));                                 // too short a display text
    Send(miditest::TextMessage({0x21, 0x3F, 0x11, 0x00, 0x00}, "unused", 20));
    Send(miditest::SpeechVersion("8.5"));
    Settle();
    EXPECT_EQ(Handled(), (std::vector<Handed>{{u"F0213F110500", u"8.5", 3}}));
    EXPECT_EQ(host::LostMidiMessages(), 0u);
    EXPECT_EQ(host::QueuedMidiBuffers(), vdjlink::kMidiInputBufferCount);
}

// A handler that keeps every text it is handed and stays held in its first
// call (or in its call with the text `holdAt`) until released, as a
// connection with JAWS holds the engine.
class HeldHandler {
public:
    explicit HeldHandler(std::u16string holdAt = u"") : holdAt_(std::move(holdAt)) {
        vdjlink::SetMidiMessageHandler([this](std::u16string_view, std::u16string_view text, std::int64_t) {
            std::unique_lock<std::mutex> hold(gate_);
            texts_.emplace_back(text);
            if (!holdAt_.empty() && text != holdAt_) return;
            holding_ = true;
            changed_.notify_all();
            changed_.wait(hold, [this] { return !held_; });
        });
    }
    // Waits until the handler is held.
    void WaitHeld() {
        std::unique_lock<std::mutex> hold(gate_);
        changed_.wait(hold, [this] { return holding_; });
    }
    void Release() {
        {
            std::lock_guard<std::mutex> hold(gate_);
            held_ = false;
        }
        changed_.notify_all();
    }
    std::vector<std::u16string> Texts() {
        std::lock_guard<std::mutex> hold(gate_);
        return texts_;
    }

private:
    std::mutex gate_;
    std::condition_variable changed_;
    const std::u16string holdAt_;
    bool holding_ = false;
    bool held_ = true;
    std::vector<std::u16string> texts_;
};

// A connection with JAWS holds the handler for seconds; the cable does not
// wait for it.
TEST_F(MidiInput, NoneIsLostWhileTheHandlerIsHeld) {
    HeldHandler handler;
    Send(miditest::kInit);
    handler.WaitHeld();
    for (int i = 0; i < 1000; ++i) Send(miditest::SpeechOut("#message " + std::to_string(i)));

    EXPECT_TRUE(host::WaitMidiDriverIdle());  // the driver found a buffer for every message
    clock.Advance(3200);
    EXPECT_EQ(handler.Texts().size(), 1u);
    handler.Release();
    Settle();
    EXPECT_EQ(host::LostMidiMessages(), 0u);
    const std::vector<std::u16string> texts = handler.Texts();
    ASSERT_EQ(texts.size(), 1001u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(texts[i + 1], u"#message " + core::NumberToText(i)) << "message " << i;
    }
}

// The driver's callback copies into room made when the input opened: it
// allocates nothing, however long the engine is held.
TEST_F(MidiInput, TheCallbackAllocatesNothingWhileTheEngineIsHeld) {
    HeldHandler handler;
    Send(miditest::kInit);
    handler.WaitHeld();
    const platform::MidiHandle input = vdjlink::MidiPortState().MidiInHandle;
    std::int64_t allocations = 0;
    for (int i = 0; i < 200; ++i) {
        // The driver's part: a buffer that the buffer thread has queued again.
        platform::MidiBuffer* buffer = nullptr;
        while ((buffer = host::TakeQueuedMidiBuffer()) == nullptr) std::this_thread::yield();
        const Bytes message = miditest::SpeechOut("#message " + std::to_string(i));
        std::copy(message.begin(), message.end(), buffer->data);
        buffer->bytesRecorded = static_cast<std::uint32_t>(message.size());
        allocations += CountAllocations([&] {
            vdjlink::MIDIIn(input, platform::kMimLongData, 0, reinterpret_cast<std::uintptr_t>(buffer), 0);
            vdjlink::MIDIIn(input, platform::kMimData, 0, Short(0x90, 0x42, 0x7F), 0);
        });
    }
    EXPECT_EQ(allocations, 0);
    handler.Release();
    Settle();
    const std::vector<std::u16string> texts = handler.Texts();
    ASSERT_EQ(texts.size(), 201u);
    EXPECT_EQ(texts.back(), u"#message 199");
}

// VirtualDJ floods the cable while the engine is held for long: what finds
// the hand-over full is lost, the rest arrives in order, and the program
// says once that MIDI input cannot work.
TEST_F(MidiInput, AFullHandOverLosesTheNewestAndSaysSoOnce) {
    UseNvda();
    HeldHandler handler;
    Send(miditest::kInit);
    handler.WaitHeld();
    // Each message fills a whole buffer.
    const std::size_t fit = vdjlink::kMidiHandOverBytes / (vdjlink::kMidiInputBufferBytes + 16);
    const std::size_t sent = fit + 20;
    for (std::size_t i = 0; i < sent; ++i) {
        Send(miditest::TextMessage({0x21, 0x3F, 0x11, 0x03, 0x00}, "#message " + std::to_string(i),
                                   vdjlink::kMidiInputBufferBytes - 7));
    }
    EXPECT_TRUE(host::WaitMidiDriverIdle());
    handler.Release();
    Settle();
    core::WaitForSpeechIdle();
    EXPECT_EQ(host::LostMidiMessages(), 0u) << "the driver always found a buffer";
    const std::vector<std::u16string> texts = handler.Texts();
    ASSERT_GE(texts.size(), fit - 1);
    ASSERT_LE(texts.size(), fit + 1);
    for (std::size_t i = 1; i < texts.size(); ++i) {
        ASSERT_EQ(texts[i], u"#message " + core::NumberToText(static_cast<std::int64_t>(i - 1)));
    }
    EXPECT_EQ(Texts(SpeechCall::NvdaSpeak),
              std::vector<std::u16string>{core::ReplaceAll(localization::LangErrorStartingMIDIIn(), u"'", u"")});

    // Once the engine has caught up, the road takes messages again.
    Send(miditest::SpeechOut("#after"));
    Settle();
    EXPECT_EQ(handler.Texts().back(), u"#after");
}

// The room a message of `bytes` takes in the hand-over: a head of 16 bytes,
// then the bytes rounded up to 16.
constexpr std::size_t HandOverRoom(std::size_t bytes) { return 16 + (bytes + 15) / 16 * 16; }
constexpr std::size_t kFullBufferRoom = HandOverRoom(vdjlink::kMidiInputBufferBytes);

// A display text "#<name>" of VirtualDJ that takes `room` bytes of the
// hand-over (a multiple of 16, from 48 to a full buffer's).
Bytes DisplayTextTaking(std::size_t room, const std::string& name) {
    return miditest::TextMessage({0x21, 0x3F, 0x11, 0x03, 0x00}, "#" + name, room - 16 - 7);
}

// Sends display texts "#<name> 0", "#<name> 1", ... that together take
// `room` bytes of the hand-over; gives their texts.
std::vector<std::u16string> SendTaking(std::size_t room, const std::string& name) {
    std::vector<std::u16string> texts;
    while (room > 0) {
        std::size_t take = std::min(room, kFullBufferRoom);
        if (room - take != 0 && room - take < 64) take -= 64;  // what is left must still hold a text
        const std::string text = name + " " + std::to_string(texts.size());
        platform::host::InjectSysEx(DisplayTextTaking(take, text));
        texts.push_back(core::FromUtf8("#" + text));
        room -= take;
    }
    return texts;
}

// A message that does not fit before the ring's end stands at its start, and
// the end it leaves unused counts against the room that is free: the
// engine, held on a message just past the start, loses none of the messages
// behind it to one that would wrap onto them.
TEST_F(MidiInput, AMessageThatWrapsNeverOverwritesOnesNotYetHandled) {
    UseNvda();
    HeldHandler handler(u"#held");
    const std::size_t ring = vdjlink::kMidiHandOverBytes;
    // A first lap, handled: the next message stands at the ring's start.
    std::vector<std::u16string> expected = SendTaking(ring, "first");
    Settle();
    // The engine is held on a message 48 bytes past the start.
    Send(DisplayTextTaking(48, "start"));
    Send(DisplayTextTaking(432, "held"));
    handler.WaitHeld();
    expected.push_back(u"#start");
    expected.push_back(u"#held");
    // The writer fills the ring up to 4096 bytes short of its end, where a
    // full message (4112 bytes) does not fit: it would stand at the start,
    // over the held message and those behind it. The room free is the 48
    // bytes before the held message and the 4096 at the end: enough for the
    // message alone, not with the end it leaves unused. It is lost, and said.
    const std::vector<std::u16string> second = SendTaking(ring - 480 - vdjlink::kMidiInputBufferBytes, "second");
    expected.insert(expected.end(), second.begin(), second.end());
    Send(DisplayTextTaking(kFullBufferRoom, "wraps"));
    ASSERT_TRUE(host::WaitMidiDriverIdle());
    handler.Release();
    Settle();
    // Once the engine has caught up, a message that wraps stands at the start.
    Send(DisplayTextTaking(kFullBufferRoom, "after"));
    Settle();
    expected.push_back(u"#after");
    core::WaitForSpeechIdle();

    const std::vector<std::u16string> texts = handler.Texts();
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(texts[i], expected[i]) << "message " << i;
    EXPECT_EQ(host::LostMidiMessages(), 0u) << "the driver always found a buffer";
    EXPECT_EQ(Texts(SpeechCall::NvdaSpeak),
              std::vector<std::u16string>{core::ReplaceAll(localization::LangErrorStartingMIDIIn(), u"'", u"")})
        << "the lost message is said";
}

TEST_F(MidiInput, BeatNotesClickWhileConnected) {
    struct Case {
        const char* what;
        std::uint32_t message;
        bool connected;
        bool sound;
        std::vector<int> played;
        std::uint8_t lastNote;
        std::uint8_t lastVelocity;
    };
    const std::vector<Case> cases = {
        {"first beat", Short(0x90, 0x40, 0x7F), true, true, {0}, 0x40, 0x7F},
        {"other beat", Short(0x90, 0x41, 0x7F), true, true, {1}, 0x41, 0x7F},
        {"light off", Short(0x90, 0x40, 0x00), true, true, {}, 0x40, 0x00},
        {"another note", Short(0x90, 0x42, 0x7F), true, true, {}, 0x42, 0x7F},
        {"note zero", Short(0x90, 0x00, 0x7F), true, true, {}, 0x00, 0x7F},
        {"channel 2", Short(0x91, 0x40, 0x7F), true, true, {}, 0x00, 0x00},
        {"note-off", Short(0x80, 0x40, 0x7F), true, true, {}, 0x00, 0x00},
        {"not connected", Short(0x90, 0x40, 0x7F), false, true, {}, 0x40, 0x7F},
        {"no sound", Short(0x90, 0x41, 0x7F), true, false, {}, 0x41, 0x7F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> played;
        vdjlink::SetConnectedQuery([&] { return c.connected; });
        vdjlink::SetNotificationSoundPlayer(c.sound ? std::function<void(int)>([&](int s) { played.push_back(s); })
                                                    : nullptr);
        host::InjectShortMessage(Short(0x90, 0, 0));  // start from a known last note
        host::InjectShortMessage(c.message);
        Settle();
        EXPECT_EQ(played, c.played);
        const vdjlink::MidiPortRecord state = vdjlink::MidiPortState();
        EXPECT_EQ(state.LastNote, c.lastNote);
        EXPECT_EQ(state.LastVelocity, c.lastVelocity);
    }
    EXPECT_TRUE(Handled().empty());
}

TEST_F(MidiInput, TheTrafficLogHoldsTheRawBytesOfEveryMessageHandedOn) {
    const std::u16string log = vdjlink::MidiTrafficLogPath();
    Send(miditest::kInit);
    Settle();
    EXPECT_EQ(platform::FileSize(log), -1) << "nothing is logged while MidiLog is off";
    core::WithSettings([](core::Settings& s) { s.MidiLog = 2; });
    Send(miditest::kInit);
    Settle();
    EXPECT_EQ(platform::FileSize(log), -1) << "nothing is logged while MidiLog is 2";

    core::WithSettings([](core::Settings& s) { s.MidiLog = true; });
    Send(miditest::kInit);                    // 6 bytes
    Send(miditest::SpeechVersion("8.5"));     // 27 bytes
    Send(miditest::SpeechOut("@Play@"));      // 407 bytes
    Send(miditest::SpeechOut(" "));           // dropped: not logged
    Send({0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xF7});
    Settle();
    const std::string bytes = folders.Read(log);
    ASSERT_EQ(bytes.size(), 440u);
    const Bytes version = miditest::SpeechVersion("8.5");
    EXPECT_EQ(bytes.substr(0, 6), std::string(miditest::kInit.begin(), miditest::kInit.end()));
    EXPECT_EQ(bytes.substr(6, 27), std::string(version.begin(), version.end()));
}

TEST_F(MidiInput, AFailedRequeueIsLoggedAndTheLastBufferLostIsSpokenOnce) {
    UseNvda();
    host::ScriptMidiWorld([](host::MidiWorld& w) {
        w.addBufferResult = [] { return platform::kMidiNoMemory; };
    });
    for (std::size_t i = 0; i + 1 < vdjlink::kMidiInputBufferCount; ++i) Send(miditest::kInit);
    Settle();
    EXPECT_TRUE(Texts(SpeechCall::NvdaSpeak).empty()) << "one buffer is still with the driver";
    EXPECT_EQ(host::QueuedMidiBuffers(), 1u);

    Send(miditest::kInit);  // the last buffer comes back and cannot go again
    Settle();
    Send(miditest::kInit);  // finds none
    clock.Advance(100);
    Settle();
    EXPECT_EQ(Handled().size(), vdjlink::kMidiInputBufferCount);
    EXPECT_EQ(host::LostMidiMessages(), 1u);
    // (speech drops the apostrophe)
    EXPECT_EQ(Texts(SpeechCall::NvdaSpeak),
              std::vector<std::u16string>{core::ReplaceAll(localization::LangErrorStartingMIDIIn(), u"'", u"")});
}

TEST_F(MidiInput, ClosingTakesEveryBufferBackBeforeTheInputCloses) {
    ASSERT_EQ(vdjlink::OpenMidiOutput(1), platform::kMidiNoError);
    Send(miditest::kInit);
    Settle();
    host::ClearMidiCalls();
    vdjlink::CloseMidiPorts();

    const auto calls = host::MidiCalls();
    std::vector<MidiCall> order;
    for (const auto& call : calls) {
        EXPECT_EQ(call.result, platform::kMidiNoError) << static_cast<int>(call.call);
        if (order.empty() || order.back() != call.call) order.push_back(call.call);
    }
    EXPECT_EQ(order, (std::vector<MidiCall>{MidiCall::InStop, MidiCall::InReset, MidiCall::InUnprepareHeader,
                                            MidiCall::InClose, MidiCall::OutClose}));
    EXPECT_EQ(host::MidiCallsOf(MidiCall::InUnprepareHeader).size(), vdjlink::kMidiInputBufferCount);
    EXPECT_FALSE(host::IsMidiInputOpen());
    EXPECT_EQ(vdjlink::MidiPortState().MidiInHandle, 0);

    vdjlink::CloseMidiPorts();  // nothing open: nothing happens
    EXPECT_EQ(host::MidiCalls().size(), calls.size());
}

}  // namespace
#endif
