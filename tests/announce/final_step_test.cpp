// The final step on the message context: markers, mute, quiet periods, the
// dialog queue and the broadcast warning, including the cases that no
// message reaches yet.
#ifndef _WIN32

#include <limits>

#include "engine_fixture.h"

namespace enginetest {
namespace {

class FinalStepTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Connect();
        clock.Advance(10'000);  // past the connection's speech hold
    }

    static announce::MessageContext Message(std::u16string speech, std::int64_t hold = 0,
                                            std::u16string header = u"F0213F001108",
                                            std::u16string text = u"50") {
        announce::MessageContext message;
        message.SysExHeader = std::move(header);
        message.SysExText = std::move(text);
        message.SpeakText = std::move(speech);
        message.HoldTime = hold;
        message.Table = vdjlink::CommandData();
        return message;
    }
    static void Finish(announce::MessageContext message) { announce::FinalAnnouncementStep(message); }
};

TEST_F(FinalStepTest, SpeaksAfterStoppingTheCurrentSpeech) {
    Finish(Message(u"Deck 1 Volume 50 <loud> & \"clear\""));
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Deck 1 Volume 50 <loud> & \"clear\""}));
    EXPECT_EQ(Engine().LastMidiText, u"50");
    EXPECT_EQ(Engine().LastMidiCommandTime, clock.Now());
}

TEST_F(FinalStepTest, MarkersSilenceButTheHoldStillStarts) {
    const struct {
        std::u16string header, text, speech;
    } cases[] = {
        {u"NOSPEECHREQUIRED", u"50", u"Deck 1 Volume 50"},
        {u"F0213F001108", u"DONTSPEAK", u"Deck 1 Volume 50"},
        {u"F0213F001108", u"50", u"pad page DONTSPEAK"},
        {u"F0213F001108", u"50", u"say NOSPEECHREQUIRED"},
    };
    for (const auto& c : cases) {
        Finish(Message(c.speech, 200, c.header, c.text));
        EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 200);
        EXPECT_EQ(Engine().LastMidiText, c.text);
        clock.Advance(1000);
    }
    // A marker is matched in its exact case only.
    Finish(Message(u"dontspeak"));
    EXPECT_EQ(Record(), Lines({u"stop", u"speak dontspeak"}));
}

TEST_F(FinalStepTest, QuietPeriodDropsAnnouncementsUntilItHasPassed) {
    Finish(Message(u"first", 1000));
    clock.Advance(999);
    Finish(Message(u"dropped"));
    clock.Advance(1);  // the deadline equal to now still silences
    Finish(Message(u"dropped too"));
    clock.Advance(1);
    Finish(Message(u"heard"));
    EXPECT_EQ(Record(), Lines({u"stop", u"speak first", u"stop", u"speak heard"}));
    // A later hold replaces the deadline, even one lying further ahead.
    Engine().DontSpeakYet = clock.Now() + 60'000;
    Finish(Message(u"", 100));
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 100);
}

TEST_F(FinalStepTest, MuteSilencesButHoldsAndMemoriesGoOn) {
    announce::SpeechMute = 1;
    Finish(Message(u"Deck 1 Volume 50", 300, u"F0213F001108", u"50"));
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 300);
    EXPECT_EQ(Engine().LastMidiText, u"50");
    announce::SpeechMute = 0;
    clock.Advance(301);
    Finish(Message(u"again"));
    EXPECT_EQ(Record(), Lines({u"stop", u"speak again"}));
}

TEST_F(FinalStepTest, BlankAnnouncementNeitherStopsNorSpeaks) {
    Finish(Message(u"   ", 50));
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 50);
}

TEST_F(FinalStepTest, HoldsOfAnySizeGiveADeadline) {
    Finish(Message(u"", std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(Engine().DontSpeakYet, std::numeric_limits<std::int64_t>::max());
    Engine().DontSpeakYet = 5;
    Finish(Message(u"", -100));
    EXPECT_EQ(Engine().DontSpeakYet, 5);
}

TEST_F(FinalStepTest, DialogQueuesAnnouncementsInFrontOfTheNextText) {
    announce::OCRDialogActive = 1;
    Finish(Message(u"Deck 1 Volume 50."));
    Finish(Message(u"Deck 1 Volume 60."));
    EXPECT_TRUE(Record().empty());
    announce::OCRDialogActive = 0;
    Finish(Message(u"Deck 1 Volume 70."));
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Deck 1 Volume 50.Deck 1 Volume 60.Deck 1 Volume 70."}));
}

TEST_F(FinalStepTest, BroadcastWarningForAMicrophoneSwitchedOn) {
    const vdjlink::VDJDataEntry& microphone = Find(kMicrophone);
    const vdjlink::VDJDataEntry& broadcast = Find(kBroadcast);
    const struct {
        std::u16string setting, micValue, broadcastValue, speech, spoken;
    } cases[] = {
        {u"yes", u"on", u"off", u"Microphone on", u"Microphone on, Not Currently Broadcasting"},
        {u"yes", u"on", u"", u"Microphone on", u"Microphone on, Not Currently Broadcasting"},
        {u"yes", u"on", u"on", u"Microphone on", u"Microphone on"},
        {u"yes", u"off", u"off", u"Microphone off", u"Microphone off"},
        {u"Yes", u"on", u"off", u"Microphone on", u"Microphone on"},
        {u"no", u"on", u"off", u"Microphone on", u"Microphone on"},
        {u"yes", u"on", u"off", u"", u""},
    };
    for (const auto& c : cases) {
        core::WithSettings([&c](core::Settings& s) { s.CorvalenCheckBroadcastwithMicActivate = c.setting; });
        microphone.Value.Set(c.micValue);
        broadcast.Value.Set(c.broadcastValue);
        announce::MessageContext message = Message(c.speech, 0, std::u16string(kMicrophone), c.micValue);
        message.Command = &microphone;
        announce::FinalAnnouncementStep(message);
        EXPECT_EQ(message.SpeakText, c.spoken) << core::ToUtf8(c.setting) << " " << core::ToUtf8(c.micValue);
    }
    // Only the microphone's own message: another command's, or one that a
    // stage marked as handled, gets no warning.
    announce::MessageContext other = Message(u"Broadcast on", 0, std::u16string(kBroadcast), u"on");
    other.Command = &broadcast;
    announce::FinalAnnouncementStep(other);
    EXPECT_EQ(other.SpeakText, u"Broadcast on");
    announce::MessageContext handled = Message(u"Microphone on", 0, u"NOSPEECHREQUIRED", u"on");
    handled.Command = &microphone;
    announce::FinalAnnouncementStep(handled);
    EXPECT_EQ(handled.SpeakText, u"Microphone on");
}

TEST_F(FinalStepTest, BroadcastWarningInTheCurrentLanguage) {
    std::vector<std::u16string> texts = localization::EnglishNamedTexts();
    for (const auto& row : localization::LangKeyTable()) {
        if (row.key == u"LangOn") texts[static_cast<std::size_t>(row.slot)] = u"an";
        if (row.key == u"LangNotBroadcasting") texts[static_cast<std::size_t>(row.slot)] = u"keine Sendung";
    }
    ASSERT_TRUE(localization::SetNamedTexts(texts));
    core::WithSettings([](core::Settings& s) { s.CorvalenCheckBroadcastwithMicActivate = u"yes"; });
    // The switch values are stored in the language's words.
    Send(kMicrophone, u"off");
    Send(kBroadcast, u"off");
    Send(kMicrophone, u"on");
    const vdjlink::VDJDataEntry& microphone = Find(kMicrophone);
    ASSERT_EQ(microphone.Value.Get(), u"an");
    announce::MessageContext message = Message(u"Mikrofon an", 0, std::u16string(kMicrophone), u"an");
    message.Command = &microphone;
    announce::FinalAnnouncementStep(message);
    localization::SetNamedTexts(localization::EnglishNamedTexts());
    EXPECT_EQ(message.SpeakText, u"Mikrofon an, keine Sendung");
}

}  // namespace
}  // namespace enginetest

#endif
