#include "platform/host/sound_host.h"

#include <map>
#include <mutex>

#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/sound_decode.h"

namespace platform {
namespace {

struct World {
    std::mutex lock;
    bool deviceAvailable = true;
    bool started = false;
    std::map<int, DecodedSound> sounds;
    std::vector<host::PlayedSound> played;
};

World& W() {
    static auto* world = new World;
    return *world;
}

}  // namespace

bool StartSoundOutput() {
    std::lock_guard<std::mutex> hold(W().lock);
    if (!W().deviceAvailable) return false;
    W().started = true;
    return true;
}

bool LoadSound(int number, std::string_view oggVorbisData) {
    {
        std::lock_guard<std::mutex> hold(W().lock);
        if (!W().started) return false;
    }
    std::optional<DecodedSound> sound = DecodeOggVorbis(oggVorbisData);
    std::lock_guard<std::mutex> hold(W().lock);
    if (!sound || !W().started) return false;
    W().sounds[number] = std::move(*sound);
    return true;
}

bool PlaySound(int number) {
    const std::int64_t now = NowMs();
    std::lock_guard<std::mutex> hold(W().lock);
    if (!W().started || W().sounds.count(number) == 0) return false;
    W().played.push_back({number, now});
    return true;
}

void FreeSound(int number) {
    std::lock_guard<std::mutex> hold(W().lock);
    W().sounds.erase(number);
}

void StopSoundOutput() {
    std::lock_guard<std::mutex> hold(W().lock);
    W().sounds.clear();
    W().started = false;
}

namespace host {

void ResetSound() {
    std::lock_guard<std::mutex> hold(W().lock);
    W().sounds.clear();
    W().played.clear();
    W().started = false;
    W().deviceAvailable = true;
}

void SetSoundDeviceAvailable(bool available) {
    std::lock_guard<std::mutex> hold(W().lock);
    W().deviceAvailable = available;
}

bool SoundOutputStarted() {
    std::lock_guard<std::mutex> hold(W().lock);
    return W().started;
}

std::optional<LoadedSoundInfo> LoadedSound(int number) {
    std::lock_guard<std::mutex> hold(W().lock);
    const auto it = W().sounds.find(number);
    if (it == W().sounds.end()) return std::nullopt;
    return LoadedSoundInfo{it->second.channels, it->second.sampleRate, it->second.Frames()};
}

std::vector<PlayedSound> PlayedSounds() {
    std::lock_guard<std::mutex> hold(W().lock);
    return W().played;
}

}  // namespace host
}  // namespace platform
