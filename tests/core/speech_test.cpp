// The speech output service on the recording channels of the Linux stand-in.
#ifndef _WIN32

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <limits>
#include <thread>

#include "core/sapi_engine.h"
#include "core/text.h"
#include "tests/core/speech_fixture.h"

namespace speechtest {
namespace {

// ---- What Speak hands to the channel -----------------------------------------

struct Step {
    enum Kind { Say, Stop } kind;
    std::u16string text;
    std::u16string mode;
};

struct SpeakCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::u16string> spoken;  // what NVDA's speakText received, in order
    std::u16string pendingAfter;
};

TEST_F(SpeechTest, SpeakCombinesPendingTextsAndDropsBlankOnes) {
    const SpeakCase cases[] = {
        {"pending text goes in front of the next text, once",
         {{Step::Say, u"A", u"WaitForNext"}, {Step::Say, u"B", u""}, {Step::Say, u"C", u""}},
         {u"AB", u"C"},
         u""},
        {"pending texts are joined without a separator",
         {{Step::Say, u"one ", u"WaitForNext"}, {Step::Say, u"two", u"WaitForNext"}, {Step::Say, u"!", u""}},
         {u"one two!"},
         u""},
        {"the mode is compared without regard to case",
         {{Step::Say, u"A", u"wAITfORnEXT"}},
         {},
         u"A"},
        {"spaces only with WaitForNext leave the pending text alone",
         {{Step::Say, u"A", u"WaitForNext"}, {Step::Say, u"   ", u"WaitForNext"}},
         {},
         u"A"},
        {"a pending text survives a blank Speak and stops",
         {{Step::Say, u"A", u"WaitForNext"},
          {Step::Say, u"  ", u""},
          {Step::Stop, u"", u""},
          {Step::Stop, u"", u""},
          {Step::Say, u"B", u""}},
         {u"AB"},
         u""},
        {"a tab is not a space", {{Step::Say, u"\t", u""}}, {u"\t"}, u""},
        {"a line break is not a space", {{Step::Say, u"\r\n", u""}}, {u"\r\n"}, u""},
        {"the empty text does nothing", {{Step::Say, u"", u""}}, {}, u""},
        {"apostrophes are removed", {{Step::Say, u"It's DJ's 'set'", u""}}, {u"Its DJs set"}, u""},
        {"apostrophes and spaces are not blank", {{Step::Say, u" ' ' ", u""}}, {u"   "}, u""},
        {"apostrophes of the pending text go too",
         {{Step::Say, u"Deck's ", u"WaitForNext"}, {Step::Say, u"loaded", u""}},
         {u"Decks loaded"},
         u""},
    };
    UseNvda();
    for (const SpeakCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.steps) {
            if (s.kind == Step::Say) {
                core::Speak(s.text, 1, s.mode);
            } else {
                core::StopSpeech(1, 0);
            }
        }
        EXPECT_EQ(Texts(SpeechCall::NvdaSpeak), c.spoken);
        EXPECT_EQ(core::GetPendingSpeechText(), c.pendingAfter);
        core::Speak(u"", 1, u"");
        if (!c.pendingAfter.empty()) core::Speak(u"x", 1, u"");  // clears the pending text
        Forget();
    }
}

TEST_F(SpeechTest, NvdaShowsTheSameTextInBrailleWhenBrailleIsOn) {
    UseNvda();
    core::Speak(u"Deck 1 playing", 1, u"");
    core::SetBraille(1);
    core::Speak(u"Deck 2 paused", 1, u"");
    const std::vector<SpeechEvent> events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].call, SpeechCall::NvdaSpeak);
    EXPECT_EQ(events[0].text, u"Deck 1 playing");
    EXPECT_EQ(events[1].call, SpeechCall::NvdaSpeak);
    EXPECT_EQ(events[2].call, SpeechCall::NvdaBraille);
    EXPECT_EQ(events[2].text, u"Deck 2 paused");
}

TEST_F(SpeechTest, JawsGetsTheTextAndFlushFlagAsTypedArguments) {
    UseJaws();
    const struct {
        std::int32_t flags;
        bool flush;
    } cases[] = {{0, true}, {1, true}, {2, false}, {7, true}};
    for (const auto& c : cases) {
        core::Speak(u"Rock 'n' Roll", c.flags, u"");
    }
    core::StopSpeech(1, 0);
    const std::vector<SpeechEvent> events = Events();
    ASSERT_EQ(events.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].flags);
        EXPECT_EQ(events[i].call, SpeechCall::JawsSay);
        EXPECT_EQ(events[i].text, u"Rock n Roll");
        EXPECT_EQ(events[i].flush, cases[i].flush);
    }
    // Stopping is an empty text with flush.
    EXPECT_EQ(events[4].call, SpeechCall::JawsSay);
    EXPECT_EQ(events[4].text, u"");
    EXPECT_TRUE(events[4].flush);
}

TEST_F(SpeechTest, TheEngineGetsThePitchElementAndEscapedWords) {
    UseEngine();
    const struct {
        std::int32_t pitchUserScale;
        std::u16string text;
        std::u16string markup;
    } cases[] = {
        {7, u"hello", u"<pitch middle=\"-3\"/> hello"},
        {10, u"hello", u"<pitch middle=\"0\"/> hello"},
        {20, u"hello", u"<pitch middle=\"10\"/> hello"},
        {10, u"Rock & Roll <Live> \"1999\"", u"<pitch middle=\"0\"/> Rock &amp; Roll &lt;Live&gt; \"1999\""},
        {10, u"<pitch middle=\"10\"/>", u"<pitch middle=\"0\"/> &lt;pitch middle=\"10\"/&gt;"},
        {10, u"&amp;", u"<pitch middle=\"0\"/> &amp;amp;"},
    };
    for (const auto& c : cases) {
        core::SetSpeechPitch(c.pitchUserScale);
        core::Speak(c.text, 1, u"");
    }
    std::vector<std::u16string> expected;
    for (const auto& c : cases) expected.push_back(c.markup);
    EXPECT_EQ(Texts(SpeechCall::SapiSpeak), expected);
    for (const SpeechEvent& e : Events()) {
        if (e.call == SpeechCall::SapiSpeak) {
            EXPECT_EQ(e.flags, platform::kSapiSpeakAsync | platform::kSapiSpeakIsXml);
        }
    }
}

TEST_F(SpeechTest, TheEngineSpeaksWithTheFlagsOfTheCaller) {
    UseEngine();
    const struct {
        std::int32_t flags;
        bool spoken;
        std::uint32_t engineFlags;
    } cases[] = {
        {1, true, platform::kSapiSpeakAsync | platform::kSapiSpeakIsXml},
        {0, true, platform::kSapiSpeakIsXml},
        {2, true, platform::kSapiSpeakPurgeBefore | platform::kSapiSpeakIsXml},
        {3, false, 0},
        {7, false, 0},
        {-1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        core::Speak(u"text", c.flags, u"");
        std::vector<SpeechEvent> spoken;
        for (const SpeechEvent& e : Events()) {
            if (e.call == SpeechCall::SapiSpeak) spoken.push_back(e);
        }
        ASSERT_EQ(spoken.size(), c.spoken ? 1u : 0u);
        if (c.spoken) {
            EXPECT_EQ(spoken[0].flags, c.engineFlags);
        }
        Forget();
    }
}

TEST_F(SpeechTest, TheEngineSpeaksWithTheProgramsVoiceRateAndVolume) {
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) {
        w.voices = {{u"Anna", u"409"}, {u"Bert", u"407"}};
    });
    UseEngine();
    ASSERT_EQ(core::SetSapiVoice(u"Bert"), 1);
    ASSERT_EQ(core::SetSpeechRate(15), 1);
    ASSERT_EQ(core::SetSpeechVolume(40), 1);
    core::Speak(u"text", 1, u"");
    const std::vector<SpeechEvent> events = Events();
    ASSERT_FALSE(events.empty());
    const SpeechEvent& spoken = events.back();
    EXPECT_EQ(spoken.call, SpeechCall::SapiSpeak);
    EXPECT_EQ(spoken.voice, 1);
    EXPECT_EQ(spoken.rate, 5);
    EXPECT_EQ(spoken.volume, 40);
}

// ---- Stopping, holds and less verbosity ---------------------------------------

TEST_F(SpeechTest, StopSpeechHonoursHoldsAndLessVerbosity) {
    struct Stop {
        std::int64_t advanceBeforeMs;
        std::uint8_t lessVerbosity;
        std::int32_t force;
        std::int64_t holdMs;
        bool stops;
    };
    const struct {
        const char* name;
        std::vector<Stop> stops;
    } cases[] = {
        {"a stop with a hold stops nothing, also forced", {{0, 0, 1, 8000, false}}},
        {"during the hold a forced stop stops nothing; at its end it does",
         {{0, 0, 0, 8000, false}, {7999, 0, 1, 0, false}, {1, 0, 1, 0, true}}},
        {"a later hold replaces an earlier one, also a shorter one",
         {{0, 0, 0, 8000, false}, {100, 0, 0, 100, false}, {100, 0, 0, 0, true}}},
        {"after the hold a forced stop works with less verbosity on",
         {{0, 1, 0, 8000, false}, {8000, 1, 1, 0, true}, {0, 1, 0, 0, false}}},
        {"less verbosity keeps unforced stops from stopping", {{0, 1, 0, 0, false}, {0, 0, 0, 0, true}}},
        {"only the lowest byte of force counts",
         {{0, 1, 256, 0, false}, {0, 1, 257, 0, true}, {0, 1, 0x7F00, 0, false}}},
        {"a negative hold does not hold", {{0, 0, 0, -5, true}, {0, 0, 0, 0, true}}},
    };
    UseNvda();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.Advance(100000);  // well past any earlier hold
        int expected = 0;
        for (const Stop& s : c.stops) {
            clock.Advance(s.advanceBeforeMs);
            core::SetLessVerbosity(s.lessVerbosity);
            core::StopSpeech(s.force, s.holdMs);
            if (s.stops) ++expected;
            EXPECT_EQ(static_cast<int>(Events().size()), expected);
        }
        for (const SpeechEvent& e : Events()) EXPECT_EQ(e.call, SpeechCall::NvdaCancel);
        core::SetLessVerbosity(0);
        Forget();
    }
}

TEST_F(SpeechTest, AHoldBeyondTheClocksRangeLastsWithoutOverflow) {
    UseNvda();
    core::StopSpeech(1, std::numeric_limits<std::int64_t>::max());
    clock.Advance(std::int64_t{1} << 40);
    core::StopSpeech(1, 0);
    EXPECT_TRUE(Events().empty());
}

TEST_F(SpeechTest, TheConnectionTextWaitsAndIsNotCutOffDuringTheHold) {
    // What the announcement engine does when VirtualDJ connects, and then for
    // the next announcement.
    UseNvda();
    core::StopSpeech(0, 8000);
    core::Speak(u"VirtualDJ connected. ", 1, u"WaitForNext");
    clock.Advance(3000);
    core::StopSpeech(0, 0);
    core::Speak(u"Deck 1 loaded", 1, u"");
    const std::vector<SpeechEvent> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].call, SpeechCall::NvdaSpeak);
    EXPECT_EQ(events[0].text, u"VirtualDJ connected. Deck 1 loaded");
}

TEST_F(SpeechTest, EachChannelStopsInItsOwnWay) {
    UseEngine();
    core::StopSpeech(1, 0);
    const std::vector<SpeechEvent> engine = Events();
    ASSERT_EQ(engine.size(), 1u);
    EXPECT_EQ(engine[0].call, SpeechCall::SapiSpeak);
    EXPECT_EQ(engine[0].text, u"");
    EXPECT_EQ(engine[0].flags, platform::kSapiSpeakPurgeBefore);
    Forget();
    UseNvda();
    core::StopSpeech(1, 0);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].call, SpeechCall::NvdaCancel);
}

// ---- Rate, pitch and volume ------------------------------------------------------

TEST_F(SpeechTest, RatePitchAndVolumeKeepTheirLimits) {
    enum Op { SetRate, IncRate, DecRate, SetVolume, IncVolume, DecVolume };
    const struct {
        const char* name;
        Op op;
        std::int32_t start;     // user scale
        std::int32_t argument;
        int result;
        std::int32_t after;     // user scale
    } cases[] = {
        {"rate above the scale is refused", SetRate, 12, 21, 0, 12},
        {"rate below the scale is refused", SetRate, 12, -1, 0, 12},
        {"rate at the bottom of the scale", SetRate, 12, 0, 1, 0},
        {"rate at the top of the scale", SetRate, 12, 20, 1, 20},
        {"rate step at the top gives 0", IncRate, 20, 1, 0, 20},
        {"rate step one below the top ends at the top", IncRate, 19, 1, 1, 20},
        {"a large rate step ends at the top", IncRate, 18, 5, 1, 20},
        {"rate step down at the bottom gives 0", DecRate, 0, 1, 0, 0},
        {"a large rate step down ends at the bottom", DecRate, 3, 5, 1, 0},
        {"volume above 100 is refused", SetVolume, 50, 101, 0, 50},
        {"volume below 0 is refused", SetVolume, 50, -1, 0, 50},
        {"volume 0 is taken", SetVolume, 50, 0, 1, 0},
        {"volume step at the top gives 0", IncVolume, 100, 1, 0, 100},
        {"a large volume step ends at 100", IncVolume, 95, 10, 1, 100},
        {"volume step down ends at 0", DecVolume, 5, 10, 1, 0},
        {"volume step down at 0 gives 0", DecVolume, 0, 10, 0, 0},
        {"a negative step up at the top still gives 0", IncRate, 20, -5, 0, 20},
        {"a negative step up never leaves the scale", IncRate, 10, -30, 1, 0},
        {"a negative step down at the bottom still gives 0", DecVolume, 0, -10, 0, 0},
        {"a negative step down never leaves the range", DecVolume, 50, -80, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool rate = c.op == SetRate || c.op == IncRate || c.op == DecRate;
        ASSERT_EQ(rate ? core::SetSpeechRate(c.start) : core::SetSpeechVolume(c.start), 1);
        int result = -1;
        switch (c.op) {
            case SetRate: result = core::SetSpeechRate(c.argument); break;
            case IncRate: result = core::IncreaseSpeechRate(c.argument); break;
            case DecRate: result = core::DecreaseSpeechRate(c.argument); break;
            case SetVolume: result = core::SetSpeechVolume(c.argument); break;
            case IncVolume: result = core::IncreaseSpeechVolume(c.argument); break;
            case DecVolume: result = core::DecreaseSpeechVolume(c.argument); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(rate ? core::GetSpeechRate() : core::GetSpeechVolume(), c.after);
    }
}

TEST_F(SpeechTest, PitchIsClampedNeverRefused) {
    const struct {
        std::int32_t set;
        std::int32_t got;
    } cases[] = {{25, 20}, {-4, 0}, {0, 0}, {20, 20}, {13, 13}};
    for (const auto& c : cases) {
        core::SetSpeechPitch(c.set);
        EXPECT_EQ(core::GetSpeechPitch(), c.got) << c.set;
    }
}

TEST_F(SpeechTest, StartValues) {
    EXPECT_EQ(core::GetSpeechHandler(), u"INTERNAL");
    EXPECT_EQ(core::GetSpeechAutoDetect(), 1);
    EXPECT_EQ(core::GetBraille(), 0);
    EXPECT_EQ(core::GetLessVerbosity(), 0);
    EXPECT_EQ(core::GetSpeechRate(), 15);
    EXPECT_EQ(core::GetSpeechPitch(), 10);
    EXPECT_EQ(core::GetSpeechVolume(), 100);
    EXPECT_EQ(core::GetSapiVoiceCount(), 0);
    EXPECT_EQ(core::GetSapiAudioOutputIndex(), -2);
    EXPECT_EQ(core::GetSapiAudioOutputNames().size(), 11u);
    // The engine speaks nothing before its voices are listed.
    core::Speak(u"too early", 1, u"");
    EXPECT_TRUE(Events().empty());
}

// ---- Choosing the channel ----------------------------------------------------------

TEST_F(SpeechTest, SetSpeechHandlerFollowsWhatIsDetected) {
    const struct {
        const char* name;
        bool nvdaRuns;      // NVDA window, library beside the program, NVDA answers
        bool jawsObject;
        bool jawsWindow;
        std::u16string asked;
        std::u16string handler;
        std::uint8_t autoDetect;  // starting from 1
        int result;
    } cases[] = {
        {"automatic prefers NVDA", true, true, true, u"automatic", u"NVDA", 1, 0},
        {"automatic in any case", true, false, false, u"AutoMatic", u"NVDA", 1, 0},
        {"automatic takes JAWS without NVDA", false, true, true, u"automatic", u"JAWS", 1, 0},
        {"automatic falls back to the engine", false, false, false, u"automatic", u"INTERNAL", 1, 1},
        {"JAWS's window without its object is not JAWS", false, false, true, u"automatic", u"INTERNAL", 1, 1},
        {"nvda when NVDA runs", true, false, false, u"nvda", u"NVDA", 0, 0},
        {"nvda when NVDA does not run keeps auto-detect", false, false, false, u"nvda", u"INTERNAL", 1, 1},
        {"jaws when JAWS runs", false, true, true, u"JAWS", u"JAWS", 0, 0},
        {"jaws while NVDA runs is still JAWS", true, true, true, u"jaws", u"JAWS", 0, 0},
        {"jaws without its object", false, false, true, u"jaws", u"INTERNAL", 1, 1},
        {"jaws with its object but not running", false, true, false, u"jaws", u"INTERNAL", 1, 1},
        {"internal while NVDA runs", true, true, true, u"Internal", u"INTERNAL", 0, 1},
        {"another name keeps auto-detect", true, true, true, u"espeak", u"INTERNAL", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ResetSpeechWorld();
        platform::host::ScriptSpeechWorld([&](platform::host::SpeechWorld& w) { w.jawsRegistered = c.jawsObject; });
        std::vector<std::u16string> titles;
        if (c.nvdaRuns) titles.push_back(u"NVDA");
        if (c.jawsWindow) titles.push_back(u"JAWS 2024");
        ShowWindows(titles);
        if (c.nvdaRuns) {
            folders.Write(NvdaLibraryPath(), "library");
        } else {
            std::filesystem::remove(folders.Native(NvdaLibraryPath()));
        }
        core::InitSpeech();
        EXPECT_EQ(core::SetSpeechHandler(c.asked), c.result);
        EXPECT_EQ(core::GetSpeechHandler(), c.handler);
        EXPECT_EQ(core::GetSpeechAutoDetect(), c.autoDetect);
    }
}

TEST_F(SpeechTest, ChoosingTheEngineListsTheVoicesAndResetsTheRate) {
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) {
        w.voices = {{u"Anna", u"409"}, {u"Bert", u"407"}, {u"Carla", u"410"}};
    });
    ASSERT_EQ(core::SetSpeechRate(3), 1);
    ASSERT_EQ(core::SetSpeechHandler(u"internal"), 1);
    EXPECT_EQ(core::GetSpeechRate(), 10);
    EXPECT_EQ(core::GetSapiVoiceCount(), 3);
    EXPECT_EQ(core::GetSapiVoiceNames(), (std::vector<std::u16string>{u"Anna", u"Bert", u"Carla"}));
    EXPECT_EQ(core::GetSapiVoiceIndex(), 0);
    EXPECT_EQ(core::GetSapiVoiceName(), u"Anna");
    // What the settings then apply, in their order, replaces the reset rate.
    ASSERT_EQ(core::SetSapiVoice(u"Carla"), 1);
    ASSERT_EQ(core::SetSpeechRate(4), 1);
    EXPECT_EQ(core::GetSpeechRate(), 4);
    // Choosing the engine again lists anew and starts with the first voice.
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.voices.push_back({u"Dora", u"409"}); });
    ASSERT_EQ(core::SetSpeechHandler(u"internal", core::SpeechHandlerCaller::Menu), 1);
    EXPECT_EQ(core::GetSapiVoiceCount(), 4);
    EXPECT_EQ(core::GetSapiVoiceIndex(), 0);
    EXPECT_EQ(core::GetSpeechRate(), 10);
}

TEST_F(SpeechTest, NoVoiceAtStartShowsTheErrorAndEndsTheProgram) {
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.voices.clear(); });
    EXPECT_THROW(core::SetSpeechHandler(u"automatic"), EndedProgram);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"Speech Error");
    EXPECT_EQ(boxes[0].text, u"No Compatible Voices found.");
    EXPECT_EQ(core::GetSapiVoiceCount(), -1);
}

TEST(SpeechDeathTest, NoVoiceAtStartEndsTheProcessCleanlyWithTheSpeechThreadRunning) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child's folders, which its end by exit() does not remove.
    const testsupport::ChildFolders childFolders;
    EXPECT_EXIT(
        {
            testsupport::TestFolders folders;
            platform::host::ResetSpeechWorld();
            platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.voices.clear(); });
            core::SetEndProgramHandler(nullptr);
            core::InitSpeech();
            core::Speak(u"queued before the end", 1, u"");
            core::SetSpeechHandler(u"internal");
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(SpeechTest, NoVoiceOnAMenuChoiceKeepsTheChannelInUse) {
    const struct {
        const char* name;
        bool engineGone;  // the voice class vanished, instead of listing no voice
    } cases[] = {{"no voice listed", false}, {"engine not reachable", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ResetSpeechWorld();
        ForgetBoxes();
        core::InitSpeech();
        ASSERT_EQ(core::SetSpeechHandler(u"automatic"), 1);
        core::SetActiveSpeechHandler(u"custom");
        Forget();
        platform::host::ScriptSpeechWorld([&](platform::host::SpeechWorld& w) {
            if (c.engineGone) {
                w.sapiRegistered = false;
            } else {
                w.voices.clear();
            }
        });
        EXPECT_EQ(core::SetSpeechHandler(u"internal", core::SpeechHandlerCaller::Menu), 0);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, u"No Compatible Voices found.");
        EXPECT_EQ(core::GetSpeechHandler(), u"CUSTOM");
        EXPECT_EQ(core::GetSpeechAutoDetect(), 1);
        EXPECT_EQ(core::GetSapiVoiceCount(), 1);
        // The voice in use still speaks.
        core::Speak(u"still here", 1, u"");
        EXPECT_EQ(Texts(SpeechCall::SapiSpeak), (std::vector<std::u16string>{u"<pitch middle=\"0\"/> still here"}));
    }
}

TEST_F(SpeechTest, JawsWithoutItsObjectFallsBackToTheEngine) {
    // The menu makes JAWS the channel after SetSpeechHandler("jaws") found
    // no JAWS; the engine then speaks and stops instead of nobody.
    ASSERT_EQ(core::SetSpeechHandler(u"jaws", core::SpeechHandlerCaller::Menu), 1);
    core::SetActiveSpeechHandler(u"jaws");
    ASSERT_EQ(core::GetSpeechHandler(), u"JAWS");
    Forget();
    core::Speak(u"Deck 1", 1, u"");
    core::StopSpeech(1, 0);
    const std::vector<SpeechEvent> events = Events();
    std::vector<std::u16string> spoken;
    for (const SpeechEvent& e : events) {
        EXPECT_NE(e.call, SpeechCall::JawsSay);
        if (e.call == SpeechCall::SapiSpeak) spoken.push_back(e.text);
    }
    EXPECT_EQ(spoken, (std::vector<std::u16string>{u"<pitch middle=\"0\"/> Deck 1", u""}));
}

TEST_F(SpeechTest, AnotherActiveNameSpeaksThroughTheEngineWhenItIsSetUp) {
    core::SetActiveSpeechHandler(u"sapi5");
    EXPECT_EQ(core::GetSpeechHandler(), u"SAPI5");
    core::Speak(u"never set up", 1, u"");
    EXPECT_TRUE(Events().empty());
    UseEngine();
    core::SetActiveSpeechHandler(u"sapi5");
    core::Speak(u"set up", 1, u"");
    EXPECT_EQ(Texts(SpeechCall::SapiSpeak), (std::vector<std::u16string>{u"<pitch middle=\"0\"/> set up"}));
}

TEST_F(SpeechTest, TheChosenAudioOutputIsAppliedBeforeEveryTextOnEveryChannel) {
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) {
        w.audioOutputs = {{u"Speakers", u"out-0"}, {u"Headphones", u"out-1"}};
        w.defaultAudioOutputId = u"out-0";
    });
    UseEngine();
    core::SetSapiAudioOutputIndex(-1);
    ASSERT_EQ(core::RefreshAudioOutputs(), 1);
    core::SetSapiAudioOutputIndex(1);
    core::Speak(u"one", 1, u"");
    const std::vector<SpeechEvent> engine = Events();
    ASSERT_GE(engine.size(), 2u);
    EXPECT_EQ(engine[0].call, SpeechCall::SapiSetOutput);
    EXPECT_EQ(engine[0].text, u"out-1");
    EXPECT_EQ(engine.back().call, SpeechCall::SapiSpeak);
    Forget();

    UseNvda();
    core::SetSapiAudioOutputIndex(1);
    core::Speak(u"two", 1, u"");
    const std::vector<SpeechEvent> nvda = Events();
    ASSERT_EQ(nvda.size(), 2u);
    EXPECT_EQ(nvda[0].call, SpeechCall::SapiSetOutput);
    EXPECT_EQ(nvda[1].call, SpeechCall::NvdaSpeak);
    Forget();

    core::SetSapiAudioOutputIndex(-1);  // the system default: nothing is set
    core::Speak(u"three", 1, u"");
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].call, SpeechCall::NvdaSpeak);
}

// ---- The speech thread ----------------------------------------------------------------

TEST_F(SpeechTest, AThousandAnnouncementsArriveInOrder) {
    UseNvda();
    std::vector<std::u16string> expected;
    for (int i = 0; i < 1000; ++i) {
        expected.push_back(u"announcement " + core::NumberToText(i));
        core::Speak(expected.back(), 1, u"");
    }
    EXPECT_EQ(Texts(SpeechCall::NvdaSpeak), expected);
}

TEST_F(SpeechTest, TwoThreadsSpeakingLoseNothingAndKeepTheirOwnOrder) {
    UseNvda();
    auto speaker = [](char16_t who) {
        for (int i = 0; i < 300; ++i) {
            core::Speak(std::u16string(1, who) + core::NumberToText(i), 1, u"");
            if (i % 50 == 0) core::StopSpeech(1, 0);
        }
    };
    std::thread midi(speaker, u'M');
    std::thread gui(speaker, u'G');
    midi.join();
    gui.join();
    int nextM = 0;
    int nextG = 0;
    for (const std::u16string& t : Texts(SpeechCall::NvdaSpeak)) {
        int& next = t[0] == u'M' ? nextM : nextG;
        EXPECT_EQ(t.substr(1), core::NumberToText(next));
        ++next;
    }
    EXPECT_EQ(nextM, 300);
    EXPECT_EQ(nextG, 300);
    EXPECT_EQ(Texts(SpeechCall::NvdaCancel).size(), 12u);
}

TEST_F(SpeechTest, TextsFromTwoThreadsReachTheChannelInTheOrderTheyTookThePendingText) {
    // The GUI thread queues "p" for the next text and then speaks "g"; the
    // MIDI thread speaks "m" meanwhile and may take the "p". In the order of
    // arrival, every "g" must come after the text that carried its "p".
    UseNvda();
    // Two requests a round stay below the waiting queue's bound of 4096, which
    // would drop the oldest ones whenever the speech thread falls behind.
    constexpr int kRounds = 1500;
    std::thread midi([] {
        for (int i = 0; i < kRounds; ++i) core::Speak(u"m", 1, u"");
    });
    for (int i = 0; i < kRounds; ++i) {
        core::Speak(u"p", 1, u"WaitForNext");
        core::Speak(u"g", 1, u"");
    }
    midi.join();
    core::Speak(u"end", 1, u"");
    int carried = 0;
    int spoken = 0;
    for (const std::u16string& text : Texts(SpeechCall::NvdaSpeak)) {
        carried += static_cast<int>(std::count(text.begin(), text.end(), u'p'));
        spoken += static_cast<int>(std::count(text.begin(), text.end(), u'g'));
        ASSERT_GE(carried, spoken) << "a text arrived before the one that took its pending text";
    }
    EXPECT_EQ(carried, kRounds);
    EXPECT_EQ(spoken, kRounds);
}

TEST_F(SpeechTest, SpeakReturnsWhileTheChannelIsBusy) {
    UseNvda();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    bool first = true;
    platform::host::ScriptSpeechWorld([&](platform::host::SpeechWorld& w) {
        w.insideNvdaSpeak = [&, released] {
            if (first) {
                first = false;
                entered.set_value();
                released.wait();
            }
        };
    });
    core::Speak(u"one", 1, u"");
    entered.get_future().wait();  // the speech thread is stuck inside NVDA now
    core::Speak(u"two", 1, u"");
    core::StopSpeech(1, 0);
    core::Speak(u"three", 1, u"");
    EXPECT_EQ(core::GetSpeechRate(), 15);  // the caller is not held up either
    release.set_value();
    EXPECT_EQ(Texts(SpeechCall::NvdaSpeak), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.insideNvdaSpeak = nullptr; });
}

// A screen reader that hangs inside its own speak call: the speech thread is
// stuck until the test lets it go.
class StuckChannel {
public:
    StuckChannel() {
        platform::host::ScriptSpeechWorld([this](platform::host::SpeechWorld& w) {
            w.insideNvdaSpeak = [this, released = released_] {
                if (!stuck_.exchange(true)) {
                    entered_.set_value();
                    released.wait();
                }
            };
        });
    }
    ~StuckChannel() { Release(); }
    void WaitUntilStuck() { entered_.get_future().wait(); }
    void Release() {
        if (!freed_.exchange(true)) release_.set_value();
    }

private:
    std::promise<void> release_;
    std::shared_future<void> released_ = release_.get_future().share();
    std::promise<void> entered_;
    std::atomic<bool> stuck_{false};
    std::atomic<bool> freed_{false};
};

// Moves the manual clock on while the test waits for a caller of the service.
class RunningClock {
public:
    explicit RunningClock(testsupport::ManualClock& clock)
        : thread_([this, &clock] {
              while (!done_) {
                  clock.Advance(500);
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          }) {}
    ~RunningClock() {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST_F(SpeechTest, AStuckChannelHoldsUpNoCallerAndTheQueueStaysBounded) {
    UseNvda();
    StuckChannel channel;
    core::Speak(u"stuck", 1, u"");
    channel.WaitUntilStuck();
    constexpr int kQueued = 6000;
    for (int i = 0; i < kQueued; ++i) core::Speak(u"t" + core::NumberToText(i), 1, u"");
    {
        // The menu's choices give up on the speech thread after a while, and
        // the channel in use stays.
        RunningClock running(clock);
        EXPECT_EQ(core::DetectNVDA(), 0);
        EXPECT_EQ(core::SetSpeechHandler(u"internal", core::SpeechHandlerCaller::Menu), 0);
        EXPECT_EQ(core::GetSpeechHandler(), u"NVDA");
        core::WaitForSpeechIdle();
    }
    channel.Release();
    // Once the channel goes on, the newest requests are spoken in order; the
    // oldest were dropped while the thread was stuck.
    const std::vector<std::u16string> spoken = Texts(SpeechCall::NvdaSpeak);
    ASSERT_GE(spoken.size(), 2u);
    EXPECT_LT(spoken.size(), static_cast<std::size_t>(kQueued));
    EXPECT_EQ(spoken.front(), u"stuck");
    EXPECT_EQ(spoken.back(), u"t" + core::NumberToText(kQueued - 1));
    for (std::size_t i = 2; i < spoken.size(); ++i) {
        EXPECT_EQ(core::TextToNumber(spoken[i].substr(1)), core::TextToNumber(spoken[i - 1].substr(1)) + 1);
    }
    // The menu's choice, still queued, runs once the thread goes on.
    EXPECT_EQ(core::GetSpeechHandler(), u"INTERNAL");
}

// The start's choice of the channel gives up on a stuck speech thread, and
// the settings go on to set the stored voice and rate. When the thread goes
// on, its late answer lists the voices without replacing them.
TEST_F(SpeechTest, ALateChoiceOfTheChannelKeepsTheVoiceAndRateSetMeanwhile) {
    UseNvda();
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) {
        w.voices = {{u"Anna", u"409"}, {u"Bert", u"407"}};
    });
    StuckChannel channel;
    core::Speak(u"stuck", 1, u"");
    channel.WaitUntilStuck();
    {
        RunningClock running(clock);
        EXPECT_EQ(core::SetSpeechHandler(u"internal", core::SpeechHandlerCaller::Start), 0);
    }
    EXPECT_EQ(core::SetSapiVoice(u"Bert"), 0);  // nothing listed yet
    ASSERT_EQ(core::SetSpeechRate(3), 1);
    channel.Release();
    core::WaitForSpeechIdle();
    EXPECT_EQ(core::GetSpeechHandler(), u"INTERNAL");
    EXPECT_EQ(core::GetSapiVoiceCount(), 2);
    EXPECT_EQ(core::GetSapiVoiceName(), u"Bert");
    EXPECT_EQ(core::GetSapiVoiceIndex(), 1);
    EXPECT_EQ(core::GetSpeechRate(), 3);
    EXPECT_TRUE(Boxes().empty());
}

// A late answer that finds no voice is still told, once; the program, which
// has gone on with its start, is not ended from the speech thread.
TEST_F(SpeechTest, ALateChoiceThatFindsNoVoiceShowsTheErrorOnce) {
    UseNvda();
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.voices.clear(); });
    StuckChannel channel;
    core::Speak(u"stuck", 1, u"");
    channel.WaitUntilStuck();
    {
        RunningClock running(clock);
        EXPECT_EQ(core::SetSpeechHandler(u"internal", core::SpeechHandlerCaller::Start), 0);
    }
    EXPECT_TRUE(Boxes().empty());
    channel.Release();
    core::WaitForSpeechIdle();
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"No Compatible Voices found.");
    EXPECT_EQ(core::GetSapiVoiceCount(), -1);
}

TEST_F(SpeechTest, AStuckChannelDoesNotKeepTheProgramFromEnding) {
    UseNvda();
    StuckChannel channel;
    core::Speak(u"stuck", 1, u"");
    channel.WaitUntilStuck();
    core::Speak(u"closing", 1, u"");
    {
        RunningClock running(clock);
        core::ShutdownSpeech();
    }
    core::Speak(u"after", 1, u"");
    channel.Release();
    // The thread left behind finishes what was queued before the shutdown and
    // ends; a new start waits for it.
    core::InitSpeech();
    EXPECT_EQ(platform::host::SpokenTexts(SpeechCall::NvdaSpeak),
              (std::vector<std::u16string>{u"stuck", u"closing"}));
}

TEST_F(SpeechTest, ShutdownSpeaksWhatWasQueuedThenReleasesEverything) {
    platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.jawsRegistered = true; });
    core::InitSpeech();
    UseEngine();
    ASSERT_EQ(platform::host::Counters().voiceObjectsAlive, 1);
    ASSERT_EQ(platform::host::Counters().comApartments, 1);
    core::Speak(u"Goodbye", 1, u"");
    core::ShutdownSpeech();
    const std::vector<SpeechEvent> events = platform::host::SpeechEvents();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].text, u"<pitch middle=\"0\"/> Goodbye");
    EXPECT_EQ(events.back().call, SpeechCall::SapiPause);
    EXPECT_EQ(platform::host::Counters().voiceObjectsAlive, 0);
    EXPECT_EQ(platform::host::Counters().comApartments, 0);
    // After the shutdown nothing more is spoken, and nothing waits forever.
    core::Speak(u"after", 1, u"");
    core::StopSpeech(1, 0);
    EXPECT_EQ(core::SetSpeechHandler(u"internal"), 0);
    EXPECT_EQ(core::DetectNVDA(), 0);
    core::WaitForSpeechIdle();
    EXPECT_EQ(platform::host::SpeechEvents().size(), events.size());
}

}  // namespace
}  // namespace speechtest

#endif
