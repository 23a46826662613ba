#include <map>
#include <memory>
#include <mutex>

#include "miniaudio/miniaudio.h"
#include "platform/sound.h"
#include "platform/sound_decode.h"

namespace platform {
namespace {

// One decoded sound: its samples, the buffer that reads them and the engine's
// sound over that buffer. Kept at a fixed address (miniaudio points into it).
struct LoadedSound {
    DecodedSound decoded;
    ma_audio_buffer buffer{};
    ma_sound sound{};
    bool bufferReady = false;
    bool soundReady = false;

    ~LoadedSound() {
        if (soundReady) ma_sound_uninit(&sound);
        if (bufferReady) ma_audio_buffer_uninit(&buffer);
    }
};

struct Output {
    std::mutex lock;
    bool started = false;
    ma_context context{};
    ma_engine engine{};
    std::map<int, std::unique_ptr<LoadedSound>> sounds;
};

Output& O() {
    static auto* output = new Output;
    return *output;
}

}  // namespace

bool StartSoundOutput() {
    std::lock_guard<std::mutex> hold(O().lock);
    if (O().started) return true;
    // Real devices only: miniaudio's silent null device would make a
    // machine without sound look as if it had some.
    const ma_backend backends[] = {ma_backend_wasapi, ma_backend_dsound, ma_backend_winmm};
    if (ma_context_init(backends, 3, nullptr, &O().context) != MA_SUCCESS) return false;
    ma_engine_config config = ma_engine_config_init();
    config.pContext = &O().context;
    if (ma_engine_init(&config, &O().engine) != MA_SUCCESS) {
        ma_context_uninit(&O().context);
        return false;
    }
    O().started = true;
    return true;
}

bool LoadSound(int number, std::string_view oggVorbisData) {
    std::optional<DecodedSound> decoded = DecodeOggVorbis(oggVorbisData);
    std::lock_guard<std::mutex> hold(O().lock);
    if (!O().started || !decoded) return false;
    auto loaded = std::make_unique<LoadedSound>();
    loaded->decoded = std::move(*decoded);
    ma_audio_buffer_config config =
        ma_audio_buffer_config_init(ma_format_s16, static_cast<ma_uint32>(loaded->decoded.channels),
                                    loaded->decoded.Frames(), loaded->decoded.samples.data(), nullptr);
    // The engine converts from the sound's own rate to the device's.
    config.sampleRate = static_cast<ma_uint32>(loaded->decoded.sampleRate);
    if (ma_audio_buffer_init(&config, &loaded->buffer) != MA_SUCCESS) return false;
    loaded->bufferReady = true;
    if (ma_sound_init_from_data_source(&O().engine, &loaded->buffer, MA_SOUND_FLAG_NO_SPATIALIZATION, nullptr,
                                       &loaded->sound) != MA_SUCCESS) {
        return false;
    }
    loaded->soundReady = true;
    O().sounds[number] = std::move(loaded);
    return true;
}

bool PlaySound(int number) {
    std::lock_guard<std::mutex> hold(O().lock);
    const auto it = O().sounds.find(number);
    if (!O().started || it == O().sounds.end()) return false;
    ma_sound* sound = &it->second->sound;
    ma_sound_seek_to_pcm_frame(sound, 0);
    return ma_sound_start(sound) == MA_SUCCESS;
}

void FreeSound(int number) {
    std::lock_guard<std::mutex> hold(O().lock);
    O().sounds.erase(number);
}

void StopSoundOutput() {
    std::lock_guard<std::mutex> hold(O().lock);
    O().sounds.clear();
    if (O().started) {
        ma_engine_uninit(&O().engine);
        ma_context_uninit(&O().context);
        O().started = false;
    }
}

}  // namespace platform
