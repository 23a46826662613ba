// The link messages: VirtualDJ connecting and disconnecting, its version and
// build, and what the engine does with other messages while disconnected.
#ifndef _WIN32

#include <limits>
#include <vector>

#include "engine_fixture.h"
#include "platform/host/midi_host.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"

namespace enginetest {
namespace {

using vdjlink::ExitSysEx;
using vdjlink::IdentityRequest;
using vdjlink::InitSysEx;

TEST_F(EngineTest, ConnectionIsQueuedForTheNextTextAndTakesVirtualDJsWindow) {
    platform::host::SetScriptedWindows({{0x7100, u"VirtualDJ", 3131}, {0x5000, u"NVDA", 4242}});
    announce::SetIsVDJRunning([] { return std::intptr_t{0x7100}; });
    announce::SetGetCurrentKeymapName([] { return std::u16string(u"AccessKeys"); });
    const std::int64_t start = clock.Now();

    Send(InitSysEx);

    EXPECT_EQ(announce::VDJConnected.load(), 1);
    EXPECT_EQ(announce::VDJWasConnected.load(), 1);
    EXPECT_EQ(announce::VDJWindowHandle.load(), 0x7100);
    EXPECT_EQ(announce::VDJProcessID.load(), 3131u);
    EXPECT_EQ(Settings().TVDJTR, 1);
    EXPECT_EQ(calls, Lines({u"disable menus"}));
    EXPECT_GE(clock.Now() - start, 1000);
    EXPECT_LT(clock.Now() - start, 3200);
    EXPECT_EQ(announce::VDJSessionStart.load(), clock.Now());
    // Nothing is heard at once: the announcement waits for the next text.
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(core::GetPendingSpeechText(), u"Connected to Virtual DJ. Using AccessKeys Keyboard Layout. ");

    // The hold of the connection keeps the next announcement from cutting it
    // off; the announcement follows it.
    Send(vdjlink::SPEECHVERSION, u"2024.1234");
    Send(kSamplerSlot, u"Sample Slot 3:");
    EXPECT_EQ(Record(), Lines({u"speak Connected to Virtual DJ. Using AccessKeys Keyboard Layout. "
                               u"Sampler Slot Is Empty."}));
}

TEST_F(EngineTest, ConnectionWithoutRegistrationsOrWindow) {
    Send(InitSysEx);
    EXPECT_EQ(core::GetPendingSpeechText(), u"Connected to Virtual DJ. Using Not Set Keyboard Layout. ");
    EXPECT_EQ(announce::VDJWindowHandle.load(), 0);
    EXPECT_EQ(announce::VDJProcessID.load(), 0u);
    EXPECT_EQ(announce::VDJConnected.load(), 1);
}

TEST_F(EngineTest, ConnectionWaitsLongerForJaws) {
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.jawsRegistered = true; });
    ShowWindows({u"JAWS"});
    core::InitSpeech();
    ASSERT_EQ(core::SetSpeechHandler(u"jaws"), 0);
    const std::int64_t start = clock.Now();
    Send(InitSysEx);
    EXPECT_GE(clock.Now() - start, 3200);
}

TEST_F(EngineTest, DisconnectionCountsTheSessionAndRestoresDefaults) {
    Connect();
    clock.Advance(90'500);  // past the connection's speech hold too
    core::WithSettings([](core::Settings& s) { s.TVDJCT = 1000; });
    Send(vdjlink::SPEECHBUILD, u"8123");
    Send(kSamplerSlot, u"Kick");
    Send(kPadPage, u"Hot Cues");
    Send(kPlainName, u"changed");
    Send(kVolume, u"0.5");
    ASSERT_EQ(ValueOf(kSamplerSlot), u"Kick");
    Send(kVolume, u"0.6");  // a value past the first: remembered as the last command
    ASSERT_EQ(Engine().LastSysexCommand, kVolume);
    calls.clear();
    Forget();

    Send(ExitSysEx);

    EXPECT_EQ(Settings().TVDJCT, 1090);
    EXPECT_EQ(announce::VDJSessionStart.load(), 0);
    EXPECT_EQ(announce::VDJConnected.load(), 0);
    EXPECT_EQ(announce::VDJWasConnected.load(), 1);
    EXPECT_EQ(Engine().VDJBuild, 0);
    EXPECT_TRUE(Engine().LastSysexCommand.empty());
    // Commands named with "@" fall back to their default value.
    EXPECT_EQ(ValueOf(kSamplerSlot), u"DONTSPEAK");
    EXPECT_EQ(ValueOf(kPadPage), u"DONTSPEAK");
    EXPECT_EQ(ValueOf(kVolume), u"");
    EXPECT_EQ(ValueOf(kPlainName), u"changed");
    EXPECT_EQ(calls, Lines({u"enable menus", u"check ocr 0 1", u"check 8.1 end ''"}));
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Disconnected from Virtual DJ"}));
}

TEST_F(EngineTest, RepeatedLinkMessagesCountEachSessionOnce) {
    announce::SetIsVDJRunning([] { return std::intptr_t{0x7100}; });
    platform::host::SetScriptedWindows({{0x7100, u"VirtualDJ", 3131}, {0x5000, u"NVDA", 4242}});
    Connect();
    clock.Advance(30'000);

    // VirtualDJ restarted after a crash sends a second init: the first
    // session's time is counted and the new window is taken.
    platform::host::SetScriptedWindows({{0x7200, u"VirtualDJ", 3232}, {0x5000, u"NVDA", 4242}});
    announce::SetIsVDJRunning([] { return std::intptr_t{0x7200}; });
    Send(InitSysEx);
    EXPECT_EQ(Settings().TVDJCT, 30);
    EXPECT_EQ(Settings().TVDJTR, 2);
    EXPECT_EQ(announce::VDJWindowHandle.load(), 0x7200);
    EXPECT_EQ(announce::VDJProcessID.load(), 3232u);
    EXPECT_EQ(announce::VDJSessionStart.load(), clock.Now());

    clock.Advance(10'000);
    Send(ExitSysEx);
    EXPECT_EQ(Settings().TVDJCT, 40);
    // A repeated exit, and an exit while VirtualDJ was launched but never
    // connected, add nothing.
    clock.Advance(10'000);
    Send(ExitSysEx);
    EXPECT_EQ(Settings().TVDJCT, 40);
    announce::VDJSessionStart = clock.Now();
    clock.Advance(10'000);
    Send(ExitSysEx);
    EXPECT_EQ(Settings().TVDJCT, 40);
    EXPECT_EQ(announce::VDJSessionStart.load(), 0);
}

TEST_F(EngineTest, UsageCountersSaturate) {
    core::WithSettings([](core::Settings& s) {
        s.TVDJTR = std::numeric_limits<std::int32_t>::max();
        s.TVDJCT = std::numeric_limits<std::int64_t>::max() - 5;
    });
    Connect();
    clock.Advance(60'000);
    Send(ExitSysEx);
    EXPECT_EQ(Settings().TVDJTR, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Settings().TVDJCT, std::numeric_limits<std::int64_t>::max());
}

TEST_F(EngineTest, VersionAndBuildInEveryLinkState) {
    const struct {
        std::u16string text;
        std::int32_t build;
    } cases[] = {
        {u"8123", 8123},
        {u"8123 beta", 8123},
        {u"8.5", 8},
        {u"", 0},
        {u"abc", 0},
        {u"-5", 0},
        {u"\t12", 0},
        {u"99999999999999999999", std::numeric_limits<std::int32_t>::max()},
    };
    for (const auto& c : cases) {
        Send(vdjlink::SPEECHBUILD, c.text);
        EXPECT_EQ(Engine().VDJBuild, c.build) << core::ToUtf8(c.text);
    }
    Send(vdjlink::SPEECHVERSION, u"2024.8123");
    EXPECT_EQ(Engine().VDJVersionText, u"2024.8123");
    Connect();
    Send(vdjlink::SPEECHBUILD, u"7000");
    EXPECT_EQ(Engine().VDJBuild, 7000);
    Send(vdjlink::SPEECHVDJHWND, u"123456");
    Send(IdentityRequest);
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Engine().LastMidiText, u"");
}

TEST_F(EngineTest, DisconnectedMessagesAreOnlyRecorded) {
    Send(kSamplerSlot, u"Sample Slot 3:");
    Send(kVolume, u"0.5");
    Send(vdjlink::SPEECHOUT, u"#hello");
    Send(vdjlink::SPEECHBROWSER, u"<TI:Song:>");
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(ValueOf(kVolume), u"");
    EXPECT_EQ(ValueOf(kSamplerSlot), u"DONTSPEAK");
    EXPECT_EQ(Engine().LastMidiText, u"<TI:Song:>");
    EXPECT_EQ(Engine().LastMidiCommandTime, clock.Now());
}

TEST_F(EngineTest, RepeatMemoryLastsTwoSecondsAfterAMessage) {
    Connect();
    Send(kVolume, u"0.5");
    const struct {
        std::int64_t gap;
        bool kept;
    } cases[] = {{1500, true}, {2000, true}, {2001, false}, {2500, false}};
    for (const auto& c : cases) {
        Send(kVolume, u"0.7");
        ASSERT_EQ(Engine().LastSysexCommand, kVolume);
        SendAfter(c.gap, IdentityRequest);
        EXPECT_EQ(Engine().LastSysexCommand.empty(), !c.kept) << c.gap;
    }
}

TEST_F(EngineTest, MessagesFromTheMidiInputReachTheEngine) {
    platform::host::ResetMidi();
    platform::host::ScriptMidiWorld([](platform::host::MidiWorld& w) { w.inputs = {u"loopMIDI Port"}; });
    announce::RegisterServices();
    ASSERT_EQ(vdjlink::OpenMidiInput(0), platform::kMidiNoError);
    const std::vector<unsigned char> init{0xF0, 0x21, 0x3F, 0x11, 0x01, 0xF7};
    platform::host::InjectSysEx(init);
    ASSERT_TRUE(platform::host::WaitMidiDriverIdle());
    ASSERT_TRUE(vdjlink::WaitMidiInputIdle());
    EXPECT_EQ(announce::VDJConnected.load(), 1);
    EXPECT_TRUE(vdjlink::IsVDJConnected());
    EXPECT_EQ(Settings().TVDJTR, 1);
    vdjlink::CloseMidiPorts();
    vdjlink::SetMidiMessageHandler(nullptr);
    vdjlink::SetConnectedQuery(nullptr);
    platform::host::ResetMidi();
}

}  // namespace
}  // namespace enginetest

#endif
