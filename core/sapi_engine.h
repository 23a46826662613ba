// The Windows speech engine (SAPI 5): the installed voices, the chosen voice,
// speaking and stopping for the speech output service, and the audio outputs
// the user can send the speech to.
//
// The procedures that take a voice list call the engine and run on the speech
// thread (core/speech.h); SapiVoices() is that thread's list. The names, counts
// and indexes that the main window and the settings read are kept apart under
// a lock and may be read from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/speech_engine.h"

namespace core {

// One installed voice.
struct SapiVoiceEntry {
    std::u16string Name;        // the token's description: what the user sees and `Voice` stores
    std::u16string Language;    // the token's attribute "Language"
    std::int32_t Index = 0;     // position in the engine's voice list
    std::int32_t Rate = 0;      // rate last applied for this voice; 0 after a listing
    std::int32_t Volume = 0;    // volume last applied; 100 after a listing
    platform::SapiVoiceRef VoiceObject;  // one object shared by every entry of a listing
};

// One audio output of the category below.
struct SapiAudioOutputEntry {
    std::u16string Description;
    std::int32_t Index = 0;
    std::u16string TokenId;
};

constexpr std::u16string_view kSapiAudioOutputCategory =
    u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\AudioOutput";
constexpr std::size_t kSapiVoiceCapacity = 31;
constexpr std::size_t kSapiAudioOutputSlots = 11;

// The start values of everything below (the voice list of 31 empty entries,
// 11 empty outputs, no output choice offered).
void ResetSapiState();

// The speech thread's voice list.
std::vector<SapiVoiceEntry>& SapiVoices();

// Lists the voices of the class family (1 "SAPI.SpVoice", 2 "Speech.SpVoice")
// into `voices`, after releasing the voice of an earlier listing; the list is
// sized to the engine's voice count. Returns the number listed (the last
// readable position + 1), -1 for another family, -2 when the voice object
// cannot be created.
int EnumerateSapiVoices(std::vector<SapiVoiceEntry>& voices, int objectModel);

// Speaks `text` (speech markup; "&", "<" and ">" of plain words must be
// escaped by the caller) with the voice at `voiceIndex`. rate -10..10 or -20
// for the entry's recorded rate; volume 0..100 or -1 for the recorded volume.
// flags 1: asynchronously, giving 2 when the voice was selected, 1 when not, 0
// when refused; 0 and 2 (2 drops queued speech first) speak synchronously and
// give 0; any other value speaks nothing.
int SapiSpeak(std::vector<SapiVoiceEntry>& voices, std::int32_t voiceIndex, std::u16string_view text,
              std::int32_t* streamNumberOut, std::int32_t rate, std::int32_t volume, std::int32_t flags);

// Drops everything the engine has queued. 1 when accepted.
int SapiStop(std::vector<SapiVoiceEntry>& voices);

// Pauses and releases the listing's voice object. 1 when there was one.
int ReleaseSapiVoice(std::vector<SapiVoiceEntry>& voices);

// The engine's running state, -1 without a voice object or on failure.
std::int32_t GetSapiRunningState(std::vector<SapiVoiceEntry>& voices);

// Makes the listed voice of exactly that name the chosen voice. 1 when found.
int SetSapiVoice(std::u16string_view name);

// Lists the audio outputs (at most outputs.size(), and at most 11) into
// `outputs`; `defaultIndexOut` (when given) receives the entry of the
// category's default output. Returns the number of descriptions read.
int EnumerateSapiAudioOutputs(std::vector<SapiAudioOutputEntry>& outputs, std::int32_t* defaultIndexOut);

// Sends the voice's speech to the output at `outputIndex`. 1 when set.
int SetSapiAudioOutput(std::vector<SapiVoiceEntry>& voices, std::int32_t outputIndex);

// Lists the audio outputs anew into the shared output names; 0 while no
// output choice is offered (index -2) and when none is found, which then stops
// offering the choice. Runs on the speech thread; the caller waits.
int RefreshAudioOutputs();

// The family of class names in use (mode 1 stores `value`, mode -1 reads).
int SapiObjectModel(int mode, int value);
int SetSapiObjectModel(int mode, int value);
int GetSapiObjectModel(int ignored);

// What the main window and the settings read and set.
std::vector<std::u16string> GetSapiVoiceNames();
std::int32_t GetSapiVoiceCount();
std::int32_t GetSapiVoiceIndex();
std::u16string GetSapiVoiceName();
std::vector<std::u16string> GetSapiAudioOutputNames();
std::vector<SapiAudioOutputEntry> GetSapiAudioOutputs();
std::int32_t GetSapiAudioOutputCount();
// -2: no output choice offered; -1: the system's default; 0 or more: an entry.
std::int32_t GetSapiAudioOutputIndex();
void SetSapiAudioOutputIndex(std::int32_t index);

}  // namespace core
