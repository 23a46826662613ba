// The MIDI calls on both sides: on Windows (and under Wine) they reach
// winmm, with whatever devices the system has; on Linux the scripted ones.
#include <gtest/gtest.h>

#include <string>

#include "platform/midi.h"
#ifndef _WIN32
#include "platform/host/midi_host.h"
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

}  // namespace
