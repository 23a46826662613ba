// Linux stand-in for the screen readers and the Windows speech engine.
#include "platform/host/speech_host.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "core/text.h"
#include "platform/host/host_root.h"
#include "platform/screen_readers.h"
#include "platform/speech_engine.h"
#include "platform/wake_signal.h"

namespace platform {
namespace {

std::mutex g_lock;

host::SpeechWorld FreshWorld() {
    host::SpeechWorld world;
    world.voices.push_back({u"Host Voice", u"409", false});
    return world;
}

host::SpeechWorld g_world = FreshWorld();
std::vector<host::SpeechEvent> g_events;
host::SpeechCounters g_counters;

host::SpeechEvent Event(host::SpeechCall call, std::u16string_view text = {}) {
    host::SpeechEvent event;
    event.call = call;
    event.text = std::u16string(text);
    return event;
}

void Record(host::SpeechEvent event) {
    std::function<void(const host::SpeechEvent&)> observe;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        observe = g_world.onCall;
        if (g_world.keepRecord) g_events.push_back(event);
    }
    if (observe) observe(event);
}

}  // namespace

// ---- Scripting and the record -------------------------------------------

namespace host {

void ResetSpeechWorld() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_world = FreshWorld();
    g_events.clear();
    const int alive = g_counters.voiceObjectsAlive;
    const int apartments = g_counters.comApartments;
    g_counters = SpeechCounters{};
    g_counters.voiceObjectsAlive = alive;
    g_counters.comApartments = apartments;
}

void ScriptSpeechWorld(const std::function<void(SpeechWorld&)>& change) {
    std::lock_guard<std::mutex> lock(g_lock);
    change(g_world);
}

std::vector<SpeechEvent> SpeechEvents() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_events;
}

void ClearSpeechEvents() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_events.clear();
}

std::vector<std::u16string> SpokenTexts(SpeechCall call) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<std::u16string> texts;
    for (const SpeechEvent& e : g_events) {
        if (e.call == call) texts.push_back(e.text);
    }
    return texts;
}

SpeechCounters Counters() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_counters;
}

}  // namespace host

// ---- COM ----------------------------------------------------------------

ComApartment::ComApartment() : ok_(true) {
    std::lock_guard<std::mutex> lock(g_lock);
    ++g_counters.comApartments;
}

ComApartment::~ComApartment() {
    std::lock_guard<std::mutex> lock(g_lock);
    --g_counters.comApartments;
}

// The stand-in's threads have no messages to dispatch, so the signal is the
// plain wake-up, which any thread may give without a lock (the MIDI driver's
// callback among them).
struct ApartmentSignal::State {
    WakeSignal wake;
};

ApartmentSignal::ApartmentSignal() : state_(std::make_unique<State>()) {}
ApartmentSignal::~ApartmentSignal() = default;

void ApartmentSignal::Notify() { state_->wake.Notify(); }

void ApartmentSignal::Clear() { state_->wake.Clear(); }

// A notification given before the wait began ends it at once; the stand-in
// counts the waits, and those that ended so (tests).
void ApartmentSignal::Wait() {
    const bool given = state_->wake.Clear();
    {
        std::lock_guard<std::mutex> lock(g_lock);
        ++g_counters.apartmentWaits;
        if (given) ++g_counters.apartmentWaitsEndedAtOnce;
    }
    if (!given) state_->wake.Wait();
}

// The stand-in's windows receive no messages from other threads.
void ServeSentMessages() {}

// ---- NVDA -------------------------------------------------------------------

struct NvdaClientLibrary {
    std::u16string path;
};

NvdaClientRef LoadNvdaClient(std::u16string_view fullPath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host::MapPath(fullPath), ec)) return nullptr;
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_world.nvdaLoads || g_world.nvdaLacksEntry) return nullptr;
    ++g_counters.nvdaLoads;
    g_counters.lastNvdaPath = std::u16string(fullPath);
    auto library = std::make_shared<NvdaClientLibrary>();
    library->path = std::u16string(fullPath);
    return library;
}

std::int32_t NvdaTestIfRunning(NvdaClientLibrary&) {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_world.nvdaRunningStatus;
}

std::int32_t NvdaSpeakText(NvdaClientLibrary&, std::u16string_view text) {
    std::function<void()> inside;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        inside = g_world.insideNvdaSpeak;
    }
    if (inside) inside();
    Record(Event(host::SpeechCall::NvdaSpeak, std::u16string(text)));
    return 0;
}

std::int32_t NvdaBrailleMessage(NvdaClientLibrary&, std::u16string_view text) {
    Record(Event(host::SpeechCall::NvdaBraille, std::u16string(text)));
    return 0;
}

std::int32_t NvdaCancelSpeech(NvdaClientLibrary&) {
    Record(Event(host::SpeechCall::NvdaCancel));
    return 0;
}

// ---- JAWS -------------------------------------------------------------------

struct JawsAutomation {};

JawsRef CreateJawsObject() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_world.jawsRegistered) return nullptr;
    ++g_counters.jawsCreations;
    return std::make_shared<JawsAutomation>();
}

bool JawsSayString(JawsAutomation&, std::u16string_view text, bool flush) {
    host::SpeechEvent event = Event(host::SpeechCall::JawsSay, std::u16string(text));
    event.flush = flush;
    Record(std::move(event));
    return true;
}

// ---- Windows speech engine ----------------------------------------------------

struct SapiVoiceObject {
    std::int32_t selected = -1;
    std::int32_t rate = 0;
    std::int32_t volume = 100;
    SapiVoiceObject() {
        std::lock_guard<std::mutex> lock(g_lock);
        ++g_counters.voiceObjectsCreated;
        ++g_counters.voiceObjectsAlive;
    }
    ~SapiVoiceObject() {
        std::lock_guard<std::mutex> lock(g_lock);
        --g_counters.voiceObjectsAlive;
    }
};

namespace {

constexpr std::u16string_view kVoiceInterface = u"{269316D8-57BD-11D2-9EEE-00C04F797396}";
constexpr std::u16string_view kCategoryInterface = u"{CA7EAC50-2D01-4145-86D4-5AE7D70F4469}";
constexpr std::u16string_view kAudioOutputCategory =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\AudioOutput";

bool KnownClass(std::u16string_view className, std::u16string_view family) {
    return core::EqualsNoCase(className, std::u16string(u"SAPI.") + std::u16string(family)) ||
           core::EqualsNoCase(className, std::u16string(u"Speech.") + std::u16string(family));
}

}  // namespace

SapiVoiceRef CreateSapiVoice(std::u16string_view className, std::u16string_view interfaceId) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_world.sapiRegistered) return nullptr;
    }
    if (!KnownClass(className, u"SpVoice") || !core::EqualsNoCase(interfaceId, kVoiceInterface)) {
        return nullptr;
    }
    return std::make_shared<SapiVoiceObject>();
}

bool ListSapiVoiceTokens(SapiVoiceObject&, std::vector<SapiToken>& tokens) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_world.sapiGetVoicesFails) return false;
    tokens.clear();
    for (const host::HostVoice& v : g_world.voices) {
        SapiToken token;
        token.present = !v.itemFails;
        if (token.present) {
            token.hasDescription = token.hasLanguage = true;
            token.description = v.name;
            token.language = v.language;
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool SelectSapiVoice(SapiVoiceObject& voice, std::int32_t index) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_world.sapiGetVoicesFails || index < 0 ||
            index >= static_cast<std::int32_t>(g_world.voices.size()) || g_world.voices[index].itemFails) {
            return false;
        }
    }
    voice.selected = index;
    host::SpeechEvent event = Event(host::SpeechCall::SapiSelectVoice);
    event.voice = index;
    Record(std::move(event));
    return true;
}

bool PutSapiVolume(SapiVoiceObject& voice, std::int32_t volume) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_world.sapiRatesAccepted || volume < 0 || volume > 100) return false;
    voice.volume = volume;
    return true;
}

bool PutSapiRate(SapiVoiceObject& voice, std::int32_t rate) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_world.sapiRatesAccepted || rate < -10 || rate > 10) return false;
    voice.rate = rate;
    return true;
}

bool SapiSpeakText(SapiVoiceObject& voice, std::u16string_view text, std::uint32_t flags,
                   std::int32_t* streamNumber) {
    static std::int32_t stream = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_world.sapiSpeakFails) return false;
    }
    host::SpeechEvent event = Event(host::SpeechCall::SapiSpeak, std::u16string(text));
    event.flags = flags;
    event.voice = voice.selected;
    event.rate = voice.rate;
    event.volume = voice.volume;
    Record(std::move(event));
    if (streamNumber != nullptr) *streamNumber = ++stream;
    return true;
}

bool PauseSapiVoice(SapiVoiceObject&) {
    Record(Event(host::SpeechCall::SapiPause));
    return true;
}

std::int32_t SapiRunningState(SapiVoiceObject&) { return 1; }

SapiCategoryList ListSapiCategoryTokens(std::u16string_view className, std::u16string_view interfaceId,
                                        std::u16string_view categoryId, std::int32_t maxTokens) {
    SapiCategoryList list;
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_world.outputsRegistered || !KnownClass(className, u"SpObjectTokenCategory") ||
        !core::EqualsNoCase(interfaceId, kCategoryInterface) || categoryId != kAudioOutputCategory) {
        return list;
    }
    list.ok = true;
    list.hasDefault = !g_world.defaultAudioOutputId.empty();
    list.defaultId = g_world.defaultAudioOutputId;
    for (const host::HostAudioOutput& o : g_world.audioOutputs) {
        if (static_cast<std::int32_t>(list.tokens.size()) >= maxTokens) break;
        SapiToken token;
        token.present = !o.itemFails;
        if (token.present) {
            token.hasDescription = !o.descriptionFails;
            if (token.hasDescription) token.description = o.description;
            token.hasId = true;
            token.id = o.id;
        }
        list.tokens.push_back(std::move(token));
    }
    return list;
}

bool SetSapiVoiceAudioOutput(SapiVoiceObject&, std::u16string_view className, std::u16string_view interfaceId,
                             std::u16string_view categoryId, std::int32_t index) {
    std::u16string id;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_world.outputsRegistered || !KnownClass(className, u"SpObjectTokenCategory") ||
            !core::EqualsNoCase(interfaceId, kCategoryInterface) || categoryId != kAudioOutputCategory ||
            index < 0 || index >= static_cast<std::int32_t>(g_world.audioOutputs.size()) ||
            g_world.audioOutputs[index].itemFails) {
            return false;
        }
        id = g_world.audioOutputs[index].id;
    }
    Record(Event(host::SpeechCall::SapiSetOutput, id));
    return true;
}

}  // namespace platform
