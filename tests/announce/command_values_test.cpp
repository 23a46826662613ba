// Command value messages: look-up, special commands, formatting, storing,
// holds and the rule that applies when no announcement rule matches.
#ifndef _WIN32

#include <limits>

#include "engine_fixture.h"

namespace enginetest {
namespace {

class CommandValueTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Connect();
        clock.Advance(10'000);  // past the connection's speech hold
    }
};

TEST_F(CommandValueTest, ValuesAreFormattedByTypeAndStoredFirstWithoutAWord) {
    const struct {
        std::u16string_view header;
        std::u16string text;
        std::u16string stored;
    } cases[] = {
        {kVolume, u"0.25", u"25"},
        {kBalance, u"0.75", u"50 percent to right"},
        {kBalance, u"1.5", u"1.5"},
        {kMicrophone, u"on", u"on"},
        {kBroadcast, u"ON", u"off"},
        {kSelectedDeck, u"2", u"2"},
        {kTotalDecks, u"<4> & more", u"<4> & more"},
        {kMicMode, u"2", u"2"},
    };
    for (const auto& c : cases) {
        Send(c.header, c.text);
        EXPECT_EQ(ValueOf(c.header), c.stored) << core::ToUtf8(c.text);
        EXPECT_EQ(Engine().LastMidiText, c.stored);
    }
    EXPECT_TRUE(Record().empty());
}

TEST_F(CommandValueTest, SecondValueReachesTheRulesAndIsRemembered) {
    Send(kVolume, u"0.5");
    EXPECT_TRUE(Engine().LastSysexCommand.empty());
    Send(kVolume, u"0.6");
    EXPECT_EQ(ValueOf(kVolume), u"60");
    EXPECT_EQ(Engine().LastSysexCommand, kVolume);
    // The duplicate record further down the table is never matched.
    EXPECT_EQ(vdjlink::FindCommandByName(*table, u"@Shadow@")->Value.Get(), u"");
    // An empty value empties the stored one, silently, and the next value is
    // a first value again.
    Engine().LastSysexCommand.clear();
    Send(kVolume, u"");
    EXPECT_EQ(ValueOf(kVolume), u"");
    EXPECT_TRUE(Engine().LastSysexCommand.empty());
    EXPECT_TRUE(Record().empty());
}

TEST_F(CommandValueTest, UnknownHeaderChangesNothingButTheMemories) {
    Send(kVolume, u"0.5");
    Send(kVolume, u"0.6");
    Send(u"F0213F001F7F", u"0.9");
    EXPECT_EQ(Engine().LastSysexCommand, kVolume);
    EXPECT_EQ(Engine().LastMidiText, u"0.9");
    EXPECT_TRUE(Record().empty());
}

TEST_F(CommandValueTest, ScriptVariablesReachTheSettings) {
    Send(kMicMode, u"2");
    EXPECT_EQ(Settings().micmode, u"2");
    EXPECT_EQ(ValueOf(kMicMode), u"2");
    // An empty value clears the stored value but keeps the setting.
    Send(kMicMode, u"");
    EXPECT_EQ(Settings().micmode, u"2");
    EXPECT_EQ(ValueOf(kMicMode), u"");
    // A script variable that the settings do not keep.
    Send(kOtherVariable, u"5");
    EXPECT_EQ(ValueOf(kOtherVariable), u"5");
    EXPECT_EQ(Settings(), [] {
        core::Settings expected;
        expected.micmode = u"2";
        expected.TVDJTR = 1;
        return expected;
    }());
    EXPECT_TRUE(Record().empty());
}

TEST_F(CommandValueTest, ConnectedControllersAreAnnouncedOncePerRun) {
    // Only the program's own device, in any letter case, with its separators:
    // nothing is said and a later controller is still announced.
    for (std::u16string_view own : {u"Corvalen Vellisto+Corvalen Vellisto+", u"CORVALEN VELLISTO", u"+",
                                    u"corvalen vellisto+Corvalen Vellisto+corvalen vellisto+"}) {
        Send(kControllers, own);
        EXPECT_EQ(ValueOf(kControllers), u"") << core::ToUtf8(own);
    }
    EXPECT_TRUE(Record().empty());
    EXPECT_FALSE(Engine().ControllersAnnounced);

    Engine().DontSpeakYet = clock.Now() + 60'000;  // an earlier hold does not keep it back
    Send(kControllers, u"corvalen vellisto+DDJ-400");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak DDJ-400 Controller Detected."}));
    EXPECT_EQ(ValueOf(kControllers), u"DDJ-400");
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 5000);
    EXPECT_TRUE(Engine().ControllersAnnounced);

    // Later lists, also after a reconnection, are stored without a word.
    Forget();
    Send(vdjlink::ExitSysEx);
    Connect();
    clock.Advance(10'000);
    Send(kControllers, u"DDJ-400");
    Send(kControllers, u"DDJ-400+Mixtrack");
    EXPECT_EQ(ValueOf(kControllers), u"DDJ-400+Mixtrack");
    EXPECT_TRUE(Record().empty());
}

TEST_F(CommandValueTest, ControllerNamedLikeAMarkerIsNotSpoken) {
    Send(kControllers, u"DONTSPEAK");
    EXPECT_TRUE(Record().empty());
    EXPECT_TRUE(Engine().ControllersAnnounced);
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 5000);
}

TEST_F(CommandValueTest, SamplerSlotNames) {
    Send(kSamplerSlot, u"Sample Slot 3:");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Sampler Slot Is Empty."}));
    EXPECT_EQ(ValueOf(kSamplerSlot), u"DONTSPEAK");
    Forget();
    Send(kSamplerSlot, u"DONTSPEAK");
    EXPECT_EQ(ValueOf(kSamplerSlot), u"DONTSPEAK");
    EXPECT_TRUE(Record().empty());
    // A name, the first after the default: announced through an earlier
    // hold, and then a moment kept clear of other announcements.
    Engine().DontSpeakYet = clock.Now() + 60'000;
    Send(kSamplerSlot, u"Kick");
    EXPECT_EQ(ValueOf(kSamplerSlot), u"Kick");
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 1000);
    EXPECT_EQ(Engine().LastSysexCommand, kSamplerSlot);
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Kick"}));
}

TEST_F(CommandValueTest, DeckPadPageNamesKeepTheirPageOnEmptyOrMarkerTexts) {
    Send(kPadPageTwo, u"Hot Cues");
    ASSERT_EQ(ValueOf(kPadPageTwo), u"Hot Cues");
    Send(kPadPageTwo, u"");
    EXPECT_EQ(ValueOf(kPadPageTwo), u"Hot Cues");
    Send(kPadPageTwo, u"DONTSPEAK");
    EXPECT_EQ(ValueOf(kPadPageTwo), u"Hot Cues");
    Send(kPadPageTwo, u"Loops");
    EXPECT_EQ(ValueOf(kPadPageTwo), u"Loops");
    // Other pad-page commands store the marker, which keeps them silent.
    Send(kPadPage, u"DONTSPEAK");
    EXPECT_EQ(ValueOf(kPadPage), u"DONTSPEAK");
    Send(kPadPage, u"");
    EXPECT_EQ(ValueOf(kPadPage), u"");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Deck 2 pad page Hot Cues", u"stop", u"speak Loops"}));
}

TEST_F(CommandValueTest, HoldsOfTheSelectionCommands) {
    const struct {
        std::u16string_view header;
        std::int64_t hold;
        bool clearsEarlierHold;
    } cases[] = {
        {kMicrophone, 1200, false},
        {kSelectedDeck, 1000, false},
        {kTotalDecks, 1000, true},
        {kSamplerSlot, 1000, true},
        {kVolume, 0, false},
    };
    for (const auto& c : cases) {
        Send(c.header, u"off");  // first value: stored, no hold
        clock.Advance(5000);
        Engine().DontSpeakYet = 7;
        Send(c.header, u"on");
        const std::int64_t expected = c.hold > 0 ? clock.Now() + c.hold : (c.clearsEarlierHold ? 0 : 7);
        EXPECT_EQ(Engine().DontSpeakYet, expected) << core::ToUtf8(c.header);
    }
    // Each hold runs from the end of its own message.
    Send(kMicrophone, u"off");
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 1200);
}

TEST_F(CommandValueTest, OverrideWindowIsRearmedWhileOpen) {
    Send(kVolume, u"0.5");
    Engine().AutoTempTimer = clock.Now() + 4000;
    clock.Advance(500);
    Send(kVolume, u"0.6");
    EXPECT_EQ(Engine().AutoTempTimer, clock.Now() + 3000);
    // A closed window stays closed; a deadline equal to now is closed.
    clock.Advance(3000);
    const std::int64_t closed = Engine().AutoTempTimer;
    Send(kVolume, u"0.7");
    EXPECT_EQ(Engine().AutoTempTimer, closed);
}

}  // namespace
}  // namespace enginetest

#endif
