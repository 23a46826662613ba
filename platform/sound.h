// Sound output: short built-in sounds, decoded once and played on request.
//
// The program carries its notification sounds as Ogg Vorbis data. Each is
// decoded into memory when it is loaded under a number of the program's
// choice, so playing it costs no decoding. Playing never waits for the sound
// to end; playing a sound that still sounds starts it again from its
// beginning. Any thread may play a sound (the MIDI thread plays the beat
// clicks); loading and freeing happen on the GUI thread.
//
// The Windows side plays through miniaudio on the system's default output
// device. The Linux side decodes the same way and records every play with the
// time on the program's clock (platform/host/sound_host.h).
#pragma once

#include <string_view>

namespace platform {

// Starts the sound output; false when there is no output device (then every
// load and play below fails). Starting it again while it runs does nothing.
bool StartSoundOutput();

// Decodes the Ogg Vorbis data and keeps the sound under `number`, replacing a
// sound of that number. False when the output is not started or the data is
// not a sound that can be decoded.
bool LoadSound(int number, std::string_view oggVorbisData);

// Starts the sound from its beginning without waiting for its end. False for
// a number without a sound.
bool PlaySound(int number);

// Stops and forgets the sound; nothing happens for a number without one.
void FreeSound(int number);

// Frees every sound and closes the output device.
void StopSoundOutput();

}  // namespace platform
