// The Windows speech engine's voices, speaking and audio outputs, on the
// scripted engine of the Linux stand-in.
#ifndef _WIN32

#include "core/sapi_engine.h"
#include "core/text.h"
#include "tests/core/speech_fixture.h"

namespace speechtest {
namespace {

using platform::host::Counters;
using platform::host::HostAudioOutput;
using platform::host::HostVoice;
using platform::host::ScriptSpeechWorld;
using platform::host::SpeechWorld;

std::vector<HostVoice> Voices(int count) {
    std::vector<HostVoice> voices;
    for (int i = 0; i < count; ++i) voices.push_back({u"Voice " + core::NumberToText(i), u"409"});
    return voices;
}

std::vector<HostAudioOutput> Outputs(int count) {
    std::vector<HostAudioOutput> outputs;
    for (int i = 0; i < count; ++i) {
        outputs.push_back({u"Output " + core::NumberToText(i), u"out-" + core::NumberToText(i)});
    }
    return outputs;
}

class SapiEngine : public SpeechTest {
protected:
    std::vector<core::SapiVoiceEntry> voices = std::vector<core::SapiVoiceEntry>(core::kSapiVoiceCapacity);
};

TEST_F(SapiEngine, EveryListingTakesEveryVoiceTheEngineHasNow) {
    const struct {
        int installed;
        std::size_t listBefore;
        int listed;
    } cases[] = {{40, 31, 40}, {3, 31, 3}, {5, 3, 5}, {1, 5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        ScriptSpeechWorld([&](SpeechWorld& w) { w.voices = Voices(c.installed); });
        voices.resize(c.listBefore);
        EXPECT_EQ(core::EnumerateSapiVoices(voices, 1), c.listed);
        ASSERT_EQ(voices.size(), static_cast<std::size_t>(c.listed));
        const core::SapiVoiceEntry& last = voices.back();
        EXPECT_EQ(last.Name, u"Voice " + core::NumberToText(c.listed - 1));
        EXPECT_EQ(last.Language, u"409");
        EXPECT_EQ(last.Index, c.listed - 1);
        EXPECT_EQ(last.Rate, 0);
        EXPECT_EQ(last.Volume, 100);
        EXPECT_EQ(last.VoiceObject, voices.front().VoiceObject);
    }
    // Each listing released the voice object of the one before.
    EXPECT_EQ(Counters().voiceObjectsAlive, 1);
}

TEST_F(SapiEngine, ListingResultsForEachFailure) {
    const struct {
        const char* name;
        int objectModel;
        std::function<void(SpeechWorld&)> world;
        int result;
        int modelAfter;
    } cases[] = {
        {"the other class family", 2, [](SpeechWorld&) {}, 1, 2},
        {"an unknown family", 3, [](SpeechWorld&) {}, -1, 0},
        {"the class cannot be created", 1, [](SpeechWorld& w) { w.sapiRegistered = false; }, -2, 1},
        {"the voice list cannot be had", 1, [](SpeechWorld& w) { w.sapiGetVoicesFails = true; }, 0, 1},
        {"no voice installed", 1, [](SpeechWorld& w) { w.voices.clear(); }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ResetSpeechWorld();
        ScriptSpeechWorld(c.world);
        EXPECT_EQ(core::EnumerateSapiVoices(voices, c.objectModel), c.result);
        EXPECT_EQ(core::GetSapiObjectModel(0), c.modelAfter);
    }
}

TEST_F(SapiEngine, AVoiceThatCannotBeReadIsSkipped) {
    ScriptSpeechWorld([](SpeechWorld& w) {
        w.voices = Voices(4);
        w.voices[0].itemFails = true;
        w.voices[3].itemFails = true;
    });
    voices[0].Name = u"stale name of an earlier listing";
    EXPECT_EQ(core::EnumerateSapiVoices(voices, 1), 3);
    EXPECT_EQ(voices[0].Name, u"");
    EXPECT_EQ(voices[1].Name, u"Voice 1");
    // The shared voice object is found although the first entry has none.
    EXPECT_EQ(core::SapiStop(voices), 1);
    EXPECT_EQ(core::ReleaseSapiVoice(voices), 1);
    EXPECT_EQ(Counters().voiceObjectsAlive, 0);
}

TEST_F(SapiEngine, SapiSpeakSelectsTheVoiceAndAppliesRateAndVolume) {
    ScriptSpeechWorld([](SpeechWorld& w) { w.voices = Voices(3); });
    ASSERT_EQ(core::EnumerateSapiVoices(voices, 1), 3);
    voices[2].Rate = 4;
    voices[2].Volume = 60;
    const struct {
        const char* name;
        std::int32_t voice, rate, volume, flags;
        int result;
        std::int32_t spokenVoice, spokenRate, spokenVolume;
    } cases[] = {
        {"a voice of the list", 1, -3, 80, 1, 2, 1, -3, 80},
        {"the recorded rate and volume", 2, -20, -1, 1, 2, 2, 4, 60},
        {"outside the list nothing is selected", 7, 9, 10, 1, 1, 2, 4, 60},
        {"a negative index is outside the list", -1, 9, 10, 1, 1, 2, 4, 60},
        {"synchronous speech gives 0", 0, 0, 100, 0, 0, 0, 0, 100},
        {"purge and speak gives 0", 0, 0, 100, 2, 0, 0, 0, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ClearSpeechEvents();
        std::int32_t stream = -1;
        EXPECT_EQ(core::SapiSpeak(voices, c.voice, u"text", &stream, c.rate, c.volume, c.flags), c.result);
        const auto events = platform::host::SpeechEvents();
        ASSERT_FALSE(events.empty());
        const SpeechEvent& spoken = events.back();
        EXPECT_EQ(spoken.call, SpeechCall::SapiSpeak);
        EXPECT_EQ(spoken.voice, c.spokenVoice);
        EXPECT_EQ(spoken.rate, c.spokenRate);
        EXPECT_EQ(spoken.volume, c.spokenVolume);
        if (c.flags == 1) {
            EXPECT_GT(stream, 0);
        }
    }
    EXPECT_EQ(voices[1].Rate, -3);
    EXPECT_EQ(voices[1].Volume, 80);
}

TEST_F(SapiEngine, SapiSpeakWithoutAVoiceOrWithOtherFlagsSpeaksNothing) {
    EXPECT_EQ(core::SapiSpeak(voices, 0, u"text", nullptr, 0, 100, 1), 0);
    EXPECT_EQ(core::SapiStop(voices), 0);
    EXPECT_EQ(core::ReleaseSapiVoice(voices), 0);
    EXPECT_EQ(core::GetSapiRunningState(voices), -1);
    ASSERT_EQ(core::EnumerateSapiVoices(voices, 1), 1);
    platform::host::ClearSpeechEvents();
    EXPECT_EQ(core::SapiSpeak(voices, 0, u"text", nullptr, 0, 100, 7), 0);
    for (const SpeechEvent& e : platform::host::SpeechEvents()) EXPECT_NE(e.call, SpeechCall::SapiSpeak);
    // An engine that refuses every text, as Wine's does.
    ScriptSpeechWorld([](SpeechWorld& w) { w.sapiSpeakFails = true; });
    std::int32_t stream = -1;
    EXPECT_EQ(core::SapiSpeak(voices, 0, u"text", &stream, 0, 100, 1), 0);
    EXPECT_EQ(stream, -1);
    EXPECT_EQ(core::SapiStop(voices), 0);
}

TEST_F(SapiEngine, SetSapiVoiceTakesOnlyAnExactListedName) {
    ScriptSpeechWorld([](SpeechWorld& w) { w.voices = {{u"Anna", u"409"}, {u"Bert", u"407"}}; });
    EXPECT_EQ(core::SetSapiVoice(u"Anna"), 0);  // nothing listed yet
    ASSERT_EQ(core::SetSpeechHandler(u"internal"), 1);
    const struct {
        std::u16string name;
        int result;
        std::int32_t index;
        std::u16string chosen;
    } cases[] = {
        {u"Bert", 1, 1, u"Bert"},
        {u"", 0, 1, u"Bert"},
        {u"anna", 0, 1, u"Bert"},
        {u"Anna ", 0, 1, u"Bert"},
        {u"Removed Voice", 0, 1, u"Bert"},
        {u"Anna", 1, 0, u"Anna"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.name));
        EXPECT_EQ(core::SetSapiVoice(c.name), c.result);
        EXPECT_EQ(core::GetSapiVoiceIndex(), c.index);
        EXPECT_EQ(core::GetSapiVoiceName(), c.chosen);
    }
}

TEST_F(SapiEngine, WithAScreenReaderAtStartNoVoiceIsListed) {
    UseNvda();
    EXPECT_EQ(core::SetSapiVoice(u"Host Voice"), 0);
    EXPECT_EQ(core::GetSapiVoiceName(), u"");
    EXPECT_EQ(core::GetSapiVoiceCount(), 0);
}

TEST_F(SapiEngine, AudioOutputsAreListedUpToElevenWithTheDefaultFound) {
    const struct {
        int installed;
        int listed;
    } cases[] = {{12, 11}, {11, 11}, {2, 2}};
    UseEngine();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.installed);
        ScriptSpeechWorld([&](SpeechWorld& w) {
            w.audioOutputs = Outputs(c.installed);
            w.defaultAudioOutputId = u"out-1";
        });
        std::vector<core::SapiAudioOutputEntry> outputs(core::kSapiAudioOutputSlots);
        std::int32_t defaultIndex = -1;
        EXPECT_EQ(core::EnumerateSapiAudioOutputs(outputs, &defaultIndex), c.listed);
        EXPECT_EQ(defaultIndex, 1);
        EXPECT_EQ(outputs[static_cast<std::size_t>(c.listed - 1)].Description,
                  u"Output " + core::NumberToText(c.listed - 1));
        EXPECT_EQ(outputs[1].TokenId, u"out-1");
        EXPECT_EQ(outputs[1].Index, 1);
    }
}

TEST_F(SapiEngine, RefreshAudioOutputsOffersTheChoiceOnlyWhileThereAreOutputs) {
    UseEngine();
    ScriptSpeechWorld([](SpeechWorld& w) { w.audioOutputs = Outputs(3); });
    // -2: no choice offered, nothing listed.
    EXPECT_EQ(core::RefreshAudioOutputs(), 0);
    EXPECT_EQ(core::GetSapiAudioOutputCount(), 0);
    core::SetSapiAudioOutputIndex(-1);
    EXPECT_EQ(core::RefreshAudioOutputs(), 1);
    EXPECT_EQ(core::GetSapiAudioOutputCount(), 3);
    const std::vector<std::u16string> names = core::GetSapiAudioOutputNames();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[2], u"Output 2");
    EXPECT_EQ(names[3], u"");
    EXPECT_EQ(core::GetSapiAudioOutputIndex(), -1);
    // No output at all stops offering the choice.
    ScriptSpeechWorld([](SpeechWorld& w) { w.audioOutputs.clear(); });
    EXPECT_EQ(core::RefreshAudioOutputs(), 0);
    EXPECT_EQ(core::GetSapiAudioOutputIndex(), -2);
}

TEST_F(SapiEngine, SetSapiAudioOutputChecksTheIndexAndTheVoice) {
    ScriptSpeechWorld([](SpeechWorld& w) { w.audioOutputs = Outputs(3); });
    UseEngine();
    core::SetSapiAudioOutputIndex(-1);
    ASSERT_EQ(core::RefreshAudioOutputs(), 1);
    std::vector<core::SapiVoiceEntry> none(3);
    EXPECT_EQ(core::SetSapiAudioOutput(none, 0), 0);
    ASSERT_EQ(core::EnumerateSapiVoices(voices, 1), 1);
    const struct {
        std::int32_t index;
        int result;
    } cases[] = {{-1, 0}, {3, 0}, {0, 1}, {2, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(core::SetSapiAudioOutput(voices, c.index), c.result) << c.index;
    }
    EXPECT_EQ(platform::host::SpokenTexts(SpeechCall::SapiSetOutput),
              (std::vector<std::u16string>{u"out-0", u"out-2"}));
}

TEST_F(SapiEngine, SapiObjectModelStoresAndReads) {
    EXPECT_EQ(core::SapiObjectModel(1, 2), 1);
    EXPECT_EQ(core::SapiObjectModel(-1, 0), 2);
    EXPECT_EQ(core::SapiObjectModel(0, 1), 0);
    EXPECT_EQ(core::SetSapiObjectModel(1, 1), 1);
    EXPECT_EQ(core::GetSapiObjectModel(99), 1);
}

}  // namespace
}  // namespace speechtest

#endif
