// Ogg Vorbis decoding into memory, shared by both sides of platform/sound.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

struct DecodedSound {
    int channels = 0;
    int sampleRate = 0;
    // 16-bit samples, channels interleaved; frames = samples / channels.
    std::vector<std::int16_t> samples;
    std::size_t Frames() const { return channels > 0 ? samples.size() / channels : 0; }
};

// The whole sound, or nothing when the data is not Ogg Vorbis, is cut short
// or holds no sample at all. Decodes from memory, without a file.
std::optional<DecodedSound> DecodeOggVorbis(std::string_view data);

}  // namespace platform
