// The MIDI calls on both sides: on Windows (and under Wine) they reach
// winmm, with whatever devices the system has; on Linux the scripted ones.
#include <gtest/gtest.h>

#include <string>

#include "platform/midi.h"
#ifndef _WIN32
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/host/midi_host.h"
#include "support/test_env.h"
#endif

namespace {

using namespace platform;

class MidiDevices : public ::testing::Test {
protected:
#ifndef _WIN32
    void SetUp() override {
        host::ResetMidi();
        host::ScriptMidiWorld([](host::MidiWorld& w) {
            w.inputs = {u"loopMIDI Port", u"A controller with a name longer than thirty-one characters"};
            w.outputs = {u"loopMIDI Port"};
        });
    }
    void TearDown() override { host::ResetMidi(); }
#endif
};

TEST_F(MidiDevices, EveryDeviceHasANameAndNoneLiesPastTheEnd) {
    struct Side {
        const char* what;
        std::uint32_t (*count)();
        std::uint32_t (*caps)(std::uint32_t, std::u16string&);
    };
    for (const Side& side : {Side{"inputs", &MidiInGetNumDevs, &MidiInGetDevCaps},
                             Side{"outputs", &MidiOutGetNumDevs, &MidiOutGetDevCaps}}) {
        SCOPED_TRACE(side.what);
        const std::uint32_t n = side.count();
        for (std::uint32_t i = 0; i < n; ++i) {
            std::u16string name = u"stale";
            EXPECT_EQ(side.caps(i, name), kMidiNoError);
            EXPECT_LE(name.size(), 31u);
            EXPECT_EQ(name.find(u'\0'), std::u16string::npos);
        }
        std::u16string name = u"stale";
        EXPECT_NE(side.caps(n + 5, name), kMidiNoError);
        EXPECT_EQ(name, u"");
    }
}

TEST_F(MidiDevices, OpeningADeviceThatDoesNotExistFailsAndLeavesNoHandle) {
    MidiHandle input = 77;
    EXPECT_EQ(MidiInOpen(&input, MidiInGetNumDevs() + 3, nullptr, 0), kMidiBadDeviceId);
    EXPECT_EQ(input, 0);
    MidiHandle output = 77;
    EXPECT_EQ(MidiOutOpen(&output, MidiOutGetNumDevs() + 3), kMidiBadDeviceId);
    EXPECT_EQ(output, 0);
}

#ifndef _WIN32
// The stand-in cable: a message that finds no buffer waits its 100 ms from
// the moment the driver is done with the one before it, and a message the
// driver gave up on counts as done. So a receiver that queues no buffer for
// a while loses one message per 100 ms, not every message sent meanwhile.
std::atomic<int> g_returned{0};
void CountReturned(MidiHandle, unsigned message, std::uintptr_t, std::uintptr_t, std::uintptr_t) {
    if (message == kMimLongData) ++g_returned;
}

// Waits for what the driver thread does; the bound, a minute of real time,
// only ends a test whose driver would never do it.
template <class Condition>
bool Eventually(Condition condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

TEST_F(MidiDevices, EachMessageWithoutABufferWaitsItsOwnTimeBeforeItIsLost) {
    testsupport::ManualClock clock;
    g_returned = 0;
    MidiHandle input = 0;
    ASSERT_EQ(MidiInOpen(&input, 0, &CountReturned, 0), kMidiNoError);
    unsigned char bytes[16] = {};
    MidiBuffer buffer{};
    buffer.data = bytes;
    buffer.length = sizeof bytes;
    ASSERT_EQ(MidiInPrepareHeader(input, &buffer), kMidiNoError);
    ASSERT_EQ(MidiInStart(input), kMidiNoError);
    const unsigned char message[] = {0xF0, 0x21, 0x3F, 0x11, 0x01, 0xF7};
    for (int i = 0; i < 3; ++i) host::InjectSysEx(message);

    clock.Advance(100);  // the first has waited its time
    // Once the driver has taken up the second, it has weighed it against
    // the clock as it stands.
    ASSERT_TRUE(Eventually([] { return host::LostMidiMessages() >= 1 && host::UntakenMidiMessages() <= 1; }));
    EXPECT_EQ(host::LostMidiMessages(), 1u) << "the second waits from the moment the first was given up";

    ASSERT_EQ(MidiInAddBuffer(input, &buffer), kMidiNoError);
    ASSERT_TRUE(Eventually([] { return g_returned.load() == 1; })) << "the second finds the buffer";
    clock.Advance(100);  // the third finds none within its time
    EXPECT_TRUE(host::WaitMidiDriverIdle());
    EXPECT_EQ(host::LostMidiMessages(), 2u);
    EXPECT_EQ(g_returned.load(), 1);
    EXPECT_EQ(MidiInReset(input), kMidiNoError);
    EXPECT_EQ(MidiInUnprepareHeader(input, &buffer), kMidiNoError);
    EXPECT_EQ(MidiInClose(input), kMidiNoError);
}
#endif

}  // namespace
