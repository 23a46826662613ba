#include "core/speech.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

#include "core/program_end.h"
#include "core/sapi_engine.h"
#include "core/speech_thread.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace core {
namespace {

// The service's state; every thread reads and changes it under the lock, and
// never holds the lock while a channel speaks.
struct SpeechState {
    std::u16string SpeechHandlerName = u"INTERNAL";
    std::uint8_t SpeechAutoDetect = 1;
    std::uint8_t Braille = 0;
    std::uint8_t LessVerbosity = 0;
    std::int32_t SpeechRate = 5;    // -10..10
    std::int32_t SpeechPitch = 0;   // -10..10
    std::int32_t SpeechVolume = 100;
    std::u16string PendingSpeechText;
    std::int64_t SpeechHoldUntil = 0;
};

std::mutex g_lock;
SpeechState g_state;

using SpeakRequest = speechthread::ChannelRequest;

// Plain words must not act as speech markup: a song title such as
// "Rock & Roll <Live>" is read, not interpreted.
std::u16string EscapeSpeechMarkup(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

void SpeakWithEngine(const SpeakRequest& r) {
    const std::u16string markup =
        u"<pitch middle=\"" + NumberToText(r.pitch) + u"\"/> " + EscapeSpeechMarkup(r.text);
    SapiSpeak(SapiVoices(), r.voiceIndex, markup, nullptr, r.rate, r.volume, r.flags);
}

void SpeakOnSpeechThread(const SpeakRequest& r) {
    if (r.outputIndex >= 0) SetSapiAudioOutput(SapiVoices(), r.outputIndex);
    if (r.channel == u"NVDA") {
        NvdaSayOnSpeechThread(r.text, r.braille);
        return;
    }
    if (r.channel == u"JAWS") {
        // Flags 2 let the text follow the current speech. Without JAWS's
        // object the Windows speech engine speaks instead of nobody.
        if (JawsSayOnSpeechThread(r.text, r.flags != 2)) return;
    }
    SpeakWithEngine(r);
}

void StopOnSpeechThread(const SpeakRequest& r) {
    const std::u16string& channel = r.channel;
    if (channel == u"NVDA") {
        NvdaStopOnSpeechThread();
        return;
    }
    if (channel == u"JAWS" && JawsSayOnSpeechThread(u"", true)) return;
    SapiStop(SapiVoices());
}

struct HandlerOutcome {
    int result = 0;
    bool noVoice = false;
};

// One choice of the channel, between its caller and the speech thread. The
// caller waits for the answer for the time a call may take. Once the speech
// thread has made its channel calls it claims the answer; a caller that gave
// up before that has left, and the thread then finishes the choice alone: it
// keeps the voice and the rate that were set meanwhile (the settings are read
// on while the thread is stuck) and shows a missing voice itself, so the
// message is shown once, by whoever learns of it.
struct ChoiceCall {
    std::mutex lock;
    std::condition_variable finished;
    bool claimed = false;
    bool callerGone = false;
    bool done = false;
    HandlerOutcome outcome;

    // The speech thread, after its channel calls: true when the caller still
    // waits (and will take the outcome), false when it has gone.
    bool Claim() {
        std::lock_guard<std::mutex> hold(lock);
        claimed = !callerGone;
        return claimed;
    }
    void Finish(HandlerOutcome answer) {
        {
            std::lock_guard<std::mutex> hold(lock);
            outcome = answer;
            done = true;
        }
        finished.notify_all();
    }
};

void ShowNoVoice() {
    platform::ShowSystemMessageBox(u"Speech Error", u"No Compatible Voices found.",
                                   platform::kMessageBoxOk | platform::kMessageBoxIconError);
}

// A fresh listing of the engine's voices. On time it selects voice 0 and takes
// its rate, as a new choice does (the settings then apply the stored voice and
// rate); late it keeps what was set meanwhile.
void PublishListing(std::vector<SapiVoiceEntry>& voices, int count, bool late) {
    voices.resize(static_cast<std::size_t>(count));
    StoreSapiListing(voices, count, late);
    if (late) return;
    std::lock_guard<std::mutex> lock(g_lock);
    g_state.SpeechRate = voices.front().Rate;
}

HandlerOutcome SetSpeechHandlerOnSpeechThread(const std::u16string& name, SpeechHandlerCaller caller,
                                              ScreenReaderWindows windows, ChoiceCall& call) {
    std::uint8_t autoDetect = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        autoDetect = g_state.SpeechAutoDetect;
    }
    const std::u16string upper = ToUpper(name);
    std::u16string handler;
    if (ToLower(name) == u"automatic") {
        autoDetect = 1;
        if (DetectNvdaOnSpeechThread(windows.nvda) == 1) {
            handler = u"NVDA";
        } else if (DetectJawsOnSpeechThread(windows.jaws) == 1) {
            handler = u"JAWS";
        } else {
            handler = u"INTERNAL";
        }
    } else if (DetectNvdaOnSpeechThread(windows.nvda) == 1 && upper == u"NVDA") {
        handler = u"NVDA";
        autoDetect = 0;
    } else if (DetectJawsOnSpeechThread(windows.jaws) == 1 && upper == u"JAWS") {
        handler = u"JAWS";
        autoDetect = 0;
    } else {
        handler = u"INTERNAL";
        if (upper == u"INTERNAL") autoDetect = 0;
    }
    // The start lists the voices into the list in use; the menu into a fresh
    // one, so that the voices in use stay until a new listing has found one.
    int count = 0;
    std::vector<SapiVoiceEntry> fresh;
    if (handler == u"INTERNAL") {
        if (caller == SpeechHandlerCaller::Start) {
            count = EnumerateSapiVoices(SapiVoices(), 1);
        } else {
            fresh.resize(SapiVoices().size());
            count = EnumerateSapiVoices(fresh, 1);
        }
    }
    const bool late = !call.Claim();

    auto publish = [&] {
        std::lock_guard<std::mutex> lock(g_lock);
        g_state.SpeechHandlerName = handler;
        g_state.SpeechAutoDetect = autoDetect;
    };
    HandlerOutcome outcome;
    if (handler != u"INTERNAL") {
        publish();
    } else if (caller == SpeechHandlerCaller::Start) {
        publish();
        if (count < 1) {
            StoreSapiListing(SapiVoices(), -1, late);
            outcome = {0, true};
        } else {
            PublishListing(SapiVoices(), count, late);
            outcome = {1, false};
        }
    } else if (count < 1) {
        outcome = {0, true};
    } else {
        ReleaseSapiVoice(SapiVoices());
        SapiVoices() = std::move(fresh);
        publish();
        PublishListing(SapiVoices(), count, late);
        outcome = {1, false};
    }
    // Nobody waits for a late answer: its missing voice is told here. The
    // program is not ended from here: it has gone on with its start.
    if (late && outcome.noVoice) ShowNoVoice();
    return outcome;
}

// Moves a setting up or down by `step`: 0 and no change when it already
// stands at the limit of that direction, else 1, never leaving low..high (a
// negative step moves the other way, but still within the range).
int StepSetting(std::int32_t& value, bool up, std::int64_t step, std::int32_t low, std::int32_t high) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (up ? value >= high : value <= low) return 0;
    value = static_cast<std::int32_t>(std::clamp<std::int64_t>(up ? value + step : value - step, low, high));
    return 1;
}

void ReleaseChannels() {
    ReleaseSapiVoice(SapiVoices());
    ReleaseScreenReadersOnSpeechThread();
}

}  // namespace

void InitSpeech() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_state = SpeechState{};
    }
    ResetSapiState();
    speechthread::Start(
        [] {
            ReleaseChannels();
            SapiVoices().assign(kSapiVoiceCapacity, SapiVoiceEntry{});
            CreateJawsObjectOnSpeechThread();
        },
        ReleaseChannels);
}

void Speak(std::u16string_view text, std::int32_t flags, std::u16string_view mode) {
    if (Trim(text, u" ").empty()) return;
    SpeakRequest request;
    // The request is queued before the lock is let go, so that texts and stops
    // from the GUI and MIDI threads reach the channel in the order in which
    // they took the pending text and checked the hold.
    std::lock_guard<std::mutex> lock(g_lock);
    if (EqualsNoCase(mode, u"waitfornext")) {
        g_state.PendingSpeechText += text;
        return;
    }
    request.text = std::move(g_state.PendingSpeechText);
    g_state.PendingSpeechText.clear();
    request.channel = g_state.SpeechHandlerName;
    request.braille = g_state.Braille == 1;
    request.pitch = g_state.SpeechPitch;
    request.rate = g_state.SpeechRate;
    request.volume = g_state.SpeechVolume;
    request.text += text;
    request.text.erase(std::remove(request.text.begin(), request.text.end(), u'\''), request.text.end());
    request.flags = flags;
    request.voiceIndex = GetSapiVoiceIndex();
    request.outputIndex = GetSapiAudioOutputIndex();
    request.run = SpeakOnSpeechThread;
    speechthread::Post(std::move(request));
}

void StopSpeech(std::int32_t force, std::int64_t holdTimeMs) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::int64_t now = platform::NowMs();
    if (holdTimeMs > 0) {
        // A hold beyond the clock's range lasts as long as the clock can count.
        g_state.SpeechHoldUntil = holdTimeMs > std::numeric_limits<std::int64_t>::max() - now
                                      ? std::numeric_limits<std::int64_t>::max()
                                      : now + holdTimeMs;
    }
    if (now < g_state.SpeechHoldUntil) return;
    if (g_state.LessVerbosity == 1 && (force & 0xFF) == 0) return;
    SpeakRequest stop;
    stop.run = StopOnSpeechThread;
    stop.channel = g_state.SpeechHandlerName;
    speechthread::Post(std::move(stop));
}

int SetSpeechHandler(std::u16string_view name, SpeechHandlerCaller caller) {
    const std::u16string wanted(name);
    const ScreenReaderWindows windows = LookForScreenReaderWindows();
    auto call = std::make_shared<ChoiceCall>();
    const bool posted = speechthread::IsSpeechThread()
                            ? (call->Finish(SetSpeechHandlerOnSpeechThread(wanted, caller, windows, *call)), true)
                            : speechthread::Post([call, wanted, caller, windows] {
                                  call->Finish(SetSpeechHandlerOnSpeechThread(wanted, caller, windows, *call));
                              });
    if (!posted) return 0;
    speechthread::AwaitCall([&call] {
        std::unique_lock<std::mutex> hold(call->lock);
        return call->finished.wait_for(hold, std::chrono::milliseconds(20), [&call] { return call->done; });
    });
    HandlerOutcome outcome;
    {
        std::unique_lock<std::mutex> hold(call->lock);
        if (!call->done && !call->claimed) {
            // The speech thread is stuck: go on without its answer, which it
            // then completes alone.
            call->callerGone = true;
            return 0;
        }
        // Claimed: only the publishing is left, which takes no channel call.
        call->finished.wait(hold, [&call] { return call->done; });
        outcome = call->outcome;
    }
    if (outcome.noVoice) {
        ShowNoVoice();
        if (caller == SpeechHandlerCaller::Start) EndProgram();
    }
    return outcome.result;
}

void SetActiveSpeechHandler(std::u16string_view name) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_state.SpeechHandlerName = ToUpper(name);
}

std::u16string GetSpeechHandler() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.SpeechHandlerName;
}

std::uint8_t GetSpeechAutoDetect() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.SpeechAutoDetect;
}

std::uint8_t GetBraille() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.Braille;
}

void SetBraille(std::uint8_t on) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_state.Braille = on;
}

std::uint8_t GetLessVerbosity() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.LessVerbosity;
}

void SetLessVerbosity(std::uint8_t on) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_state.LessVerbosity = on;
}

std::int32_t GetSpeechRate() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.SpeechRate + 10;
}

int SetSpeechRate(std::int32_t rate) {
    if (rate < 0 || rate > 20) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    g_state.SpeechRate = rate - 10;
    return 1;
}

int IncreaseSpeechRate(std::int32_t step) { return StepSetting(g_state.SpeechRate, true, step, -10, 10); }

int DecreaseSpeechRate(std::int32_t step) { return StepSetting(g_state.SpeechRate, false, step, -10, 10); }

std::int32_t GetSpeechPitch() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.SpeechPitch + 10;
}

void SetSpeechPitch(std::int32_t pitch) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_state.SpeechPitch = std::clamp(pitch, 0, 20) - 10;
}

std::int32_t GetSpeechVolume() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.SpeechVolume;
}

int SetSpeechVolume(std::int32_t volume) {
    if (volume < 0 || volume > 100) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    g_state.SpeechVolume = volume;
    return 1;
}

int IncreaseSpeechVolume(std::int32_t step) { return StepSetting(g_state.SpeechVolume, true, step, 0, 100); }

int DecreaseSpeechVolume(std::int32_t step) { return StepSetting(g_state.SpeechVolume, false, step, 0, 100); }

std::u16string GetPendingSpeechText() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_state.PendingSpeechText;
}

void ShutdownSpeech() {
    speechthread::Stop([] { ReleaseSapiVoice(SapiVoices()); });
}

void WaitForSpeechIdle() { speechthread::WaitIdle(); }

}  // namespace core
