// The speech output service: the program's one way to speak.
//
// Every announcement ends in Speak. The service hides which channel speaks:
// NVDA, JAWS (the screen reader the user runs) or the Windows speech engine
// with the program's own voice, rate, pitch and volume. It keeps the speech
// parameters, the braille and less-verbosity switches, the texts waiting to be
// spoken in front of the next one, and a hold during which stops are ignored.
//
// One speech thread owns every channel object: it opens COM, creates JAWS's
// automation object and the speech engine's voice, loads NVDA's library, and
// runs the Speak and StopSpeech requests in the order they were made. Speak
// and StopSpeech decide at once (pending text, hold, less verbosity) on the
// calling thread and only queue the channel call, so the MIDI thread and the
// GUI thread never wait for speech. Operations that give a channel's answer
// (choosing the channel, detections, the audio output list) run on the speech
// thread while the caller waits for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// Start values of the service and the Windows speech engine, then the speech
// thread with COM and JAWS's automation object. Called once at program start,
// before the settings are read; calling it again starts afresh.
void InitSpeech();

// Speaks `text`. flags: 1 asynchronously (what every caller passes); on the
// Windows speech engine 0 speaks synchronously, 2 drops queued speech first,
// any other value speaks nothing; on JAWS 2 lets the text follow the current
// speech. mode: empty, or "waitfornext" in any case to keep the text for the
// front of the next text spoken. A text of spaces only does nothing.
void Speak(std::u16string_view text, std::int32_t flags, std::u16string_view mode);

// Stops the current speech, unless a hold is running or less verbosity is on
// and `force` (its lowest byte) is 0. A positive `holdTimeMs` starts a hold of
// that length instead of stopping anything.
void StopSpeech(std::int32_t force, std::int64_t holdTimeMs);

// Who asks for a channel: the settings at start, or the user from the menu.
// With no usable voice of the Windows speech engine, the start shows
// "No Compatible Voices found." and ends the program; the menu shows the
// same message and keeps the channel that was in use.
enum class SpeechHandlerCaller { Start, Menu };

// Chooses the channel: "automatic", "nvda", "jaws" or "internal" in any case;
// any other name gives the Windows speech engine. Returns 1 when the Windows
// speech engine is the channel afterwards with its voices listed, else 0.
// The choice runs on the speech thread; when that thread is stuck in a
// channel call for long, the caller goes on with 0 and the choice is made once
// the thread goes on. Such a late choice keeps the voice and the rate that
// were set meanwhile, and shows a missing voice itself, once (it does not end
// the program, which has gone on without it).
int SetSpeechHandler(std::u16string_view name, SpeechHandlerCaller caller = SpeechHandlerCaller::Start);

// Makes `name` (upper-cased) the channel without detecting anything.
void SetActiveSpeechHandler(std::u16string_view name);
// "NVDA", "JAWS", "INTERNAL" or a name set through SetActiveSpeechHandler.
std::u16string GetSpeechHandler();
// 1 when the channel came from automatic detection (saved as "automatic").
std::uint8_t GetSpeechAutoDetect();

std::uint8_t GetBraille();
void SetBraille(std::uint8_t on);
std::uint8_t GetLessVerbosity();
void SetLessVerbosity(std::uint8_t on);

// Rate and pitch on the user's scale 0 to 20; volume 0 to 100.
std::int32_t GetSpeechRate();
int SetSpeechRate(std::int32_t rate);          // 0 and no change outside 0..20
int IncreaseSpeechRate(std::int32_t step);     // 0 when already at the top
int DecreaseSpeechRate(std::int32_t step);     // 0 when already at the bottom
std::int32_t GetSpeechPitch();
void SetSpeechPitch(std::int32_t pitch);       // clamped to 0..20
std::int32_t GetSpeechVolume();
int SetSpeechVolume(std::int32_t volume);      // 0 and no change outside 0..100
int IncreaseSpeechVolume(std::int32_t step);
int DecreaseSpeechVolume(std::int32_t step);

// The texts waiting for the next text spoken ("waitfornext").
std::u16string GetPendingSpeechText();

// Releases the speech engine's voice after everything queued has run, then
// ends the speech thread, which releases the channel objects and closes COM.
// Waits a few seconds at most: a thread stuck in a channel call is left to
// end by itself. Speak does nothing afterwards until InitSpeech runs again.
void ShutdownSpeech();

// Returns when every request queued so far has reached its channel. The exit
// sequence and the tests use it; it never sleeps on the clock.
void WaitForSpeechIdle();

}  // namespace core
