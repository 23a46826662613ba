// The Windows speech engine (SAPI 5) through its automation interfaces, and
// COM on the calling thread.
//
// Every object here belongs to the thread that created it: the program's
// speech thread creates, calls and releases them all, after a ComApartment has
// been opened on it. The Linux stand-in is a scripted engine that records
// what it is asked to say (platform/host/speech_host.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// COM initialised on the calling thread (single-threaded apartment) for the
// life of the object.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Wakes a thread that waits while it dispatches its own messages, as a thread
// of a single-threaded apartment must: COM, the speech engine and JAWS's
// automation object post messages to the thread that created their objects
// and stall until it dispatches them. The Windows side waits with
// MsgWaitForMultipleObjectsEx and dispatches every message that arrives; the
// Linux stand-in has no messages and only waits.
class ApartmentSignal {
public:
    ApartmentSignal();
    ~ApartmentSignal();
    ApartmentSignal(const ApartmentSignal&) = delete;
    ApartmentSignal& operator=(const ApartmentSignal&) = delete;

    // Any thread: ends the current wait, or the next one if none runs now.
    void Notify();
    // Waits until notified, dispatching the calling thread's messages meanwhile.
    void Wait();
    // Drops a notification that no wait has taken yet (while no thread
    // waits): the next wait lasts until the next notification.
    void Clear();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Serves the messages that other threads have sent to the calling thread's
// windows, leaving posted messages queued. A thread that waits for the speech
// thread calls it, so that a sender (a screen reader asking a window for its
// text or accessible object, or the speech thread itself) is not held up by
// the wait.
void ServeSentMessages();

// Flags of the engine's Speak call.
constexpr std::uint32_t kSapiSpeakAsync = 1;         // return at once
constexpr std::uint32_t kSapiSpeakPurgeBefore = 2;   // drop all queued speech first
constexpr std::uint32_t kSapiSpeakIsXml = 8;         // the text is speech markup

// The engine's voice object (ISpeechVoice); released when the last reference
// goes.
struct SapiVoiceObject;
using SapiVoiceRef = std::shared_ptr<SapiVoiceObject>;

// One token of a token list (a voice or an audio output). `present` is false
// when the list's Item call failed for this position; each text comes with a
// flag telling whether the engine gave it.
struct SapiToken {
    bool present = false;
    bool hasDescription = false;
    std::u16string description;   // GetDescription with locale 0
    bool hasLanguage = false;
    std::u16string language;      // the attribute "Language" (voices)
    bool hasId = false;
    std::u16string id;            // the token's identifier (audio outputs)
};

// Creates the voice object of the class name (such as "SAPI.SpVoice") in
// process, asking for the interface whose id is given in text form. Null when
// the class, the interface id or the creation fails.
SapiVoiceRef CreateSapiVoice(std::u16string_view className, std::u16string_view interfaceId);

// The installed voices (GetVoices without required or optional attributes),
// every position of the list in order. False when the list cannot be had.
bool ListSapiVoiceTokens(SapiVoiceObject& voice, std::vector<SapiToken>& tokens);

// Makes the voice at `index` of the engine's voice list the voice that speaks.
bool SelectSapiVoice(SapiVoiceObject& voice, std::int32_t index);

bool PutSapiVolume(SapiVoiceObject& voice, std::int32_t volume);
bool PutSapiRate(SapiVoiceObject& voice, std::int32_t rate);

// The engine's Speak with its own flags; the stream number goes to
// `streamNumber` when one is given. False when the engine refuses the text.
bool SapiSpeakText(SapiVoiceObject& voice, std::u16string_view text, std::uint32_t flags,
                   std::int32_t* streamNumber);

bool PauseSapiVoice(SapiVoiceObject& voice);

// The engine's running state (ISpeechVoiceStatus RunningState), -1 on failure.
std::int32_t SapiRunningState(SapiVoiceObject& voice);

// A token category (such as the audio outputs): created from its class name,
// set to `categoryId` without creating it, its default token's identifier and
// its tokens (at most `maxTokens` positions are read).
struct SapiCategoryList {
    bool ok = false;              // category created, set and enumerated
    bool hasDefault = false;
    std::u16string defaultId;
    std::vector<SapiToken> tokens;
};
SapiCategoryList ListSapiCategoryTokens(std::u16string_view className, std::u16string_view interfaceId,
                                        std::u16string_view categoryId, std::int32_t maxTokens);

// Sends the voice's speech to the token at `index` of the category, read anew.
bool SetSapiVoiceAudioOutput(SapiVoiceObject& voice, std::u16string_view className,
                             std::u16string_view interfaceId, std::u16string_view categoryId,
                             std::int32_t index);

}  // namespace platform
