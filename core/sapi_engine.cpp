#include "core/sapi_engine.h"

#include <algorithm>
#include <mutex>

#include "core/speech_thread.h"

namespace core {
namespace {

constexpr std::u16string_view kVoiceInterfaceId = u"{269316D8-57BD-11D2-9EEE-00C04F797396}";
constexpr std::u16string_view kCategoryInterfaceId = u"{CA7EAC50-2D01-4145-86D4-5AE7D70F4469}";

// What any thread may read: names, counts and indexes.
struct SapiShared {
    std::vector<std::u16string> SapiVoiceNames;
    std::int32_t SapiVoiceCount = 0;
    std::int32_t SapiVoiceIndex = 0;
    std::u16string SapiVoiceName;
    std::u16string WantedVoiceName;  // the name SetSapiVoice was asked for last
    std::vector<SapiAudioOutputEntry> SapiAudioOutputs;
    std::vector<std::u16string> SapiAudioOutputNames;
    std::int32_t SapiAudioOutputCount = 0;
    std::int32_t SapiAudioOutputIndex = -2;
    std::int32_t SapiObjectModelValue = 0;
};

std::mutex g_lock;
SapiShared g_shared;

// The voice list with its voice object belongs to the speech thread; it is
// never destroyed with the program's static objects, because the speech
// thread releases the voice itself before it closes COM.
std::vector<SapiVoiceEntry>& VoiceList() {
    static auto* voices = new std::vector<SapiVoiceEntry>(kSapiVoiceCapacity);
    return *voices;
}

// The voice object that the entries of a listing share. Any entry may hold
// it: a voice whose list position could not be read is left without one.
platform::SapiVoiceRef SharedVoice(const std::vector<SapiVoiceEntry>& voices) {
    for (const SapiVoiceEntry& v : voices) {
        if (v.VoiceObject) return v.VoiceObject;
    }
    return nullptr;
}

std::u16string_view CategoryClass(int objectModel) {
    if (objectModel == 1) return u"Sapi.SpObjectTokenCategory";
    if (objectModel == 2) return u"Speech.SpObjectTokenCategory";
    return u"";
}

}  // namespace

void ResetSapiState() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_shared = SapiShared{};
    g_shared.SapiVoiceNames.assign(2, u"");
    g_shared.SapiAudioOutputs.assign(kSapiAudioOutputSlots, SapiAudioOutputEntry{});
    g_shared.SapiAudioOutputNames.assign(kSapiAudioOutputSlots, u"");
}

std::vector<SapiVoiceEntry>& SapiVoices() { return VoiceList(); }

int EnumerateSapiVoices(std::vector<SapiVoiceEntry>& voices, int objectModel) {
    ReleaseSapiVoice(voices);
    std::u16string_view className;
    if (objectModel == 2) {
        className = u"Speech.SpVoice";
        SetSapiObjectModel(1, 2);
    } else if (objectModel == 1) {
        className = u"SAPI.SpVoice";
        SetSapiObjectModel(1, 1);
    } else {
        SetSapiObjectModel(1, 0);
        return -1;
    }
    platform::SapiVoiceRef voice = platform::CreateSapiVoice(className, kVoiceInterfaceId);
    if (!voice) return -2;
    int result = 0;
    std::vector<platform::SapiToken> tokens;
    if (!platform::ListSapiVoiceTokens(*voice, tokens)) return result;
    // The list takes every voice the engine has now, so a voice installed
    // since the last listing is not cut off.
    voices.resize(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].present) {
            // Skipped, but not left showing a voice of an earlier listing.
            voices[i] = SapiVoiceEntry{};
            voices[i].Index = static_cast<std::int32_t>(i);
            continue;
        }
        SapiVoiceEntry& entry = voices[i];
        entry.Name = tokens[i].description;
        entry.Language = tokens[i].language;
        entry.Index = static_cast<std::int32_t>(i);
        entry.Rate = 0;
        entry.Volume = 100;
        entry.VoiceObject = voice;
        result = static_cast<int>(i) + 1;
    }
    return result;
}

int SapiSpeak(std::vector<SapiVoiceEntry>& voices, std::int32_t voiceIndex, std::u16string_view text,
              std::int32_t* streamNumberOut, std::int32_t rate, std::int32_t volume, std::int32_t flags) {
    const platform::SapiVoiceRef voice = SharedVoice(voices);
    if (!voice) return 0;
    bool selected = false;
    if (voiceIndex >= 0 && static_cast<std::size_t>(voiceIndex) < voices.size()) {
        SapiVoiceEntry& entry = voices[static_cast<std::size_t>(voiceIndex)];
        selected = platform::SelectSapiVoice(*voice, voiceIndex);
        if (volume == -1) {
            platform::PutSapiVolume(*voice, entry.Volume);
        } else if (platform::PutSapiVolume(*voice, volume)) {
            entry.Volume = volume;
        }
        if (rate == -20) {
            platform::PutSapiRate(*voice, entry.Rate);
        } else if (platform::PutSapiRate(*voice, rate)) {
            entry.Rate = rate;
        }
    }
    // The text always travels as speech markup: the caller has escaped the
    // plain words, so only the program's own elements act as markup.
    switch (flags) {
        case 1: {
            std::int32_t stream = 0;
            if (!platform::SapiSpeakText(*voice, text, platform::kSapiSpeakAsync | platform::kSapiSpeakIsXml,
                                         &stream)) {
                return 0;
            }
            if (streamNumberOut != nullptr) *streamNumberOut = stream;
            return selected ? 2 : 1;
        }
        case 2:
            platform::SapiSpeakText(*voice, text, platform::kSapiSpeakPurgeBefore | platform::kSapiSpeakIsXml,
                                    nullptr);
            return 0;
        case 0:
            platform::SapiSpeakText(*voice, text, platform::kSapiSpeakIsXml, nullptr);
            return 0;
        default:
            return 0;
    }
}

int SapiStop(std::vector<SapiVoiceEntry>& voices) {
    const platform::SapiVoiceRef voice = SharedVoice(voices);
    if (!voice) return 0;
    return platform::SapiSpeakText(*voice, u"", platform::kSapiSpeakPurgeBefore, nullptr) ? 1 : 0;
}

int ReleaseSapiVoice(std::vector<SapiVoiceEntry>& voices) {
    platform::SapiVoiceRef voice = SharedVoice(voices);
    if (!voice) return 0;
    platform::PauseSapiVoice(*voice);
    for (SapiVoiceEntry& v : voices) v.VoiceObject.reset();
    voice.reset();
    return 1;
}

std::int32_t GetSapiRunningState(std::vector<SapiVoiceEntry>& voices) {
    const platform::SapiVoiceRef voice = SharedVoice(voices);
    if (!voice) return -1;
    return platform::SapiRunningState(*voice);
}

int SetSapiVoice(std::u16string_view name) {
    if (name.empty()) return 0;
    std::lock_guard<std::mutex> lock(g_lock);
    g_shared.WantedVoiceName = std::u16string(name);
    const std::int32_t count = std::min<std::int32_t>(
        g_shared.SapiVoiceCount, static_cast<std::int32_t>(g_shared.SapiVoiceNames.size()));
    for (std::int32_t i = 0; i < count; ++i) {
        if (g_shared.SapiVoiceNames[static_cast<std::size_t>(i)] == name) {
            g_shared.SapiVoiceIndex = i;
            g_shared.SapiVoiceName = std::u16string(name);
            return 1;
        }
    }
    return 0;
}

int EnumerateSapiAudioOutputs(std::vector<SapiAudioOutputEntry>& outputs, std::int32_t* defaultIndexOut) {
    const std::u16string_view className = CategoryClass(GetSapiObjectModel(0));
    if (className.empty()) return 0;
    const auto slots = static_cast<std::int32_t>(std::min(outputs.size(), kSapiAudioOutputSlots));
    const platform::SapiCategoryList list =
        platform::ListSapiCategoryTokens(className, kCategoryInterfaceId, kSapiAudioOutputCategory, slots);
    if (!list.ok) return 0;
    int count = 0;
    for (std::int32_t i = 0; i < slots && i < static_cast<std::int32_t>(list.tokens.size()); ++i) {
        const platform::SapiToken& token = list.tokens[static_cast<std::size_t>(i)];
        if (!token.present) continue;
        SapiAudioOutputEntry& entry = outputs[static_cast<std::size_t>(i)];
        if (token.hasDescription) {
            entry.Description = token.description;
            ++count;
        }
        if (token.hasId) {
            entry.TokenId = token.id;
            if (list.hasDefault && token.id == list.defaultId && defaultIndexOut != nullptr) *defaultIndexOut = i;
        }
        entry.Index = i;
    }
    return count;
}

int SetSapiAudioOutput(std::vector<SapiVoiceEntry>& voices, std::int32_t outputIndex) {
    if (outputIndex < 0 || outputIndex >= GetSapiAudioOutputCount()) return 0;
    const platform::SapiVoiceRef voice = SharedVoice(voices);
    if (!voice) return 0;
    const std::u16string_view className = CategoryClass(GetSapiObjectModel(0));
    if (className.empty()) return 0;
    return platform::SetSapiVoiceAudioOutput(*voice, className, kCategoryInterfaceId, kSapiAudioOutputCategory,
                                             outputIndex)
               ? 1
               : 0;
}

int RefreshAudioOutputs() {
    return speechthread::Call<int>(
        [] {
            std::vector<SapiAudioOutputEntry> outputs;
            {
                std::lock_guard<std::mutex> lock(g_lock);
                if (g_shared.SapiAudioOutputIndex == -2) return 0;
                outputs = g_shared.SapiAudioOutputs;
            }
            std::int32_t defaultIndex = -1;
            const int count = EnumerateSapiAudioOutputs(outputs, &defaultIndex);
            std::lock_guard<std::mutex> lock(g_lock);
            g_shared.SapiAudioOutputs = outputs;
            g_shared.SapiAudioOutputCount = count;
            if (count < 1) {
                g_shared.SapiAudioOutputIndex = -2;
                return 0;
            }
            for (int i = 0; i < count; ++i) {
                g_shared.SapiAudioOutputNames[static_cast<std::size_t>(i)] =
                    outputs[static_cast<std::size_t>(i)].Description;
            }
            return 1;
        },
        0);
}

int SapiObjectModel(int mode, int value) {
    std::lock_guard<std::mutex> lock(g_lock);
    if (mode == 1) {
        g_shared.SapiObjectModelValue = value;
        return 1;
    }
    if (mode == -1) return g_shared.SapiObjectModelValue;
    return 0;
}

int SetSapiObjectModel(int mode, int value) { return SapiObjectModel(mode, value); }

int GetSapiObjectModel(int) { return SapiObjectModel(-1, 0); }

// ---- Shared values -----------------------------------------------------------

std::vector<std::u16string> GetSapiVoiceNames() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiVoiceNames;
}

std::int32_t GetSapiVoiceCount() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiVoiceCount;
}

std::int32_t GetSapiVoiceIndex() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiVoiceIndex;
}

std::u16string GetSapiVoiceName() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiVoiceName;
}

std::vector<std::u16string> GetSapiAudioOutputNames() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiAudioOutputNames;
}

std::vector<SapiAudioOutputEntry> GetSapiAudioOutputs() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiAudioOutputs;
}

std::int32_t GetSapiAudioOutputCount() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiAudioOutputCount;
}

std::int32_t GetSapiAudioOutputIndex() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_shared.SapiAudioOutputIndex;
}

void SetSapiAudioOutputIndex(std::int32_t index) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_shared.SapiAudioOutputIndex = index;
}

// ---- For the speech output service ------------------------------------------

void StoreSapiListing(const std::vector<SapiVoiceEntry>& voices, std::int32_t count, bool keepChoice) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_shared.SapiVoiceCount = count;
    if (count < 1) return;
    g_shared.SapiVoiceNames.clear();
    for (std::int32_t i = 0; i < count; ++i) g_shared.SapiVoiceNames.push_back(voices[static_cast<std::size_t>(i)].Name);
    g_shared.SapiVoiceIndex = 0;
    g_shared.SapiVoiceName = voices.front().Name;
    if (!keepChoice) return;
    const auto wanted = std::find(g_shared.SapiVoiceNames.begin(), g_shared.SapiVoiceNames.end(),
                                  g_shared.WantedVoiceName);
    if (g_shared.WantedVoiceName.empty() || wanted == g_shared.SapiVoiceNames.end()) return;
    g_shared.SapiVoiceIndex = static_cast<std::int32_t>(wanted - g_shared.SapiVoiceNames.begin());
    g_shared.SapiVoiceName = *wanted;
}

}  // namespace core
