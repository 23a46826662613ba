// Linux stand-in for the speech channels: a scripted world (whether NVDA's
// library loads and NVDA runs, whether JAWS's object exists, which voices and
// audio outputs the speech engine has) and one recording of everything the
// channels were asked to do, in order. The windows by whose titles the screen
// readers are detected are scripted with the window lookup's stand-in
// (platform/host/gui_host.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::host {

struct HostVoice {
    std::u16string name;
    std::u16string language;
    bool itemFails = false;  // the voice list's Item call fails for this position
};

struct HostAudioOutput {
    std::u16string description;
    std::u16string id;
    bool itemFails = false;
    bool descriptionFails = false;
};

struct SpeechEvent;

struct SpeechWorld {
    bool nvdaLoads = true;           // a library file that exists can be loaded
    bool nvdaLacksEntry = false;     // the loaded library lacks an entry point
    std::int32_t nvdaRunningStatus = 0;  // nvdaController_testIfRunning's status

    bool jawsRegistered = false;     // "FreedomSci.JawsApi" can be created

    bool sapiRegistered = true;      // the voice class can be created
    bool sapiGetVoicesFails = false;
    bool sapiSpeakFails = false;     // the engine refuses every text (as under Wine)
    bool sapiRatesAccepted = true;   // put_Rate and put_Volume succeed
    std::vector<HostVoice> voices;

    bool outputsRegistered = true;   // the category can be created and set
    std::vector<HostAudioOutput> audioOutputs;
    std::u16string defaultAudioOutputId;

    // Runs inside NVDA's speakText before it returns: a test can hold the
    // channel busy there.
    std::function<void()> insideNvdaSpeak;

    // Measurements: runs on the calling thread for every call the record
    // receives, as it is recorded; with keepRecord false the record keeps
    // nothing, so a long run does not grow it.
    std::function<void(const SpeechEvent& event)> onCall;
    bool keepRecord = true;
};

// What a channel was asked to do.
enum class SpeechCall {
    NvdaSpeak,        // text
    NvdaBraille,      // text
    NvdaCancel,
    JawsSay,          // text, flush
    SapiSpeak,        // text, flags, voice, rate, volume, output (as applied when spoken)
    SapiSelectVoice,  // voice
    SapiSetOutput,    // output id in text
    SapiPause,
};

struct SpeechEvent {
    SpeechCall call;
    std::u16string text;
    bool flush = false;
    std::uint32_t flags = 0;
    std::int32_t voice = -1;  // engine voice position selected, -1 none yet
    std::int32_t rate = 0;
    std::int32_t volume = 100;
};

// Replaces the world with a fresh one (no windows, no JAWS, one English
// voice "Host Voice", no audio outputs) and clears the record and counters.
void ResetSpeechWorld();
// Changes the world in place.
void ScriptSpeechWorld(const std::function<void(SpeechWorld&)>& change);

std::vector<SpeechEvent> SpeechEvents();
void ClearSpeechEvents();
// Only the texts of the calls of one kind, in order.
std::vector<std::u16string> SpokenTexts(SpeechCall call);

struct SpeechCounters {
    int nvdaLoads = 0;          // successful loads
    std::u16string lastNvdaPath;
    int jawsCreations = 0;
    int voiceObjectsCreated = 0;
    int voiceObjectsAlive = 0;
    int comApartments = 0;      // apartments open now
    // Waits of an apartment's signal (ApartmentSignal::Wait) begun, and those
    // that a notification given before them ended at once.
    std::uint64_t apartmentWaits = 0;
    std::uint64_t apartmentWaitsEndedAtOnce = 0;
};
SpeechCounters Counters();

}  // namespace platform::host
