// Linux stand-in for the sound output: the sounds are decoded as on Windows
// and kept; every play is recorded with the time on the program's clock
// instead of being heard.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::host {

// Frees every sound, stops the output, clears the record and gives the world
// an output device again.
void ResetSound();

// Whether the system has an output device (true at start and after a reset);
// without one StartSoundOutput fails.
void SetSoundDeviceAvailable(bool available);

bool SoundOutputStarted();

// A loaded sound as decoded.
struct LoadedSoundInfo {
    int channels = 0;
    int sampleRate = 0;
    std::size_t frames = 0;
};
std::optional<LoadedSoundInfo> LoadedSound(int number);

struct PlayedSound {
    int number = 0;
    std::int64_t atMs = 0;  // the program's clock when it started
};
std::vector<PlayedSound> PlayedSounds();

}  // namespace platform::host
