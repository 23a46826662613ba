// The road from the cable to the handler: order, drops, the buffers' cycle,
// the clicks, the traffic log and the closing of the ports.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "core/text.h"
#include "localization/named_texts.h"
#include "midi_fixture.h"
#include "platform/files.h"

namespace {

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

// A connection with JAWS holds the handler for seconds; the cable does not
// wait for it.
TEST_F(MidiInput, NoneIsLostWhileTheHandlerIsHeld) {
    std::mutex gate;
    std::condition_variable opened;
    bool held = true;
    std::vector<std::u16string> texts;
    vdjlink::SetMidiMessageHandler([&](std::u16string_view, std::u16string_view text, std::int64_t) {
        std::unique_lock<std::mutex> hold(gate);
        texts.emplace_back(text);
        opened.wait(hold, [&] { return !held; });
    });
    Send(miditest::kInit);
    for (int i = 0; i < 1000; ++i) Send(miditest::SpeechOut("#message " + std::to_string(i)));

    EXPECT_TRUE(host::WaitMidiDriverIdle());  // the driver found a buffer for every message
    clock.Advance(3200);
    {
        std::lock_guard<std::mutex> hold(gate);
        EXPECT_EQ(texts.size(), 1u);
        held = false;
    }
    opened.notify_all();
    Settle();
    EXPECT_EQ(host::LostMidiMessages(), 0u);
    ASSERT_EQ(texts.size(), 1001u);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(texts[i + 1], u"#message " + core::NumberToText(i)) << "message " << i;
    }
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
