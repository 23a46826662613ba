#include "platform/sound_decode.h"

#include <algorithm>
#include <cstring>

#include <vorbis/vorbisfile.h>

namespace platform {
namespace {

// vorbisfile reads through these callbacks from the bytes in memory.
struct MemoryReader {
    std::string_view data;
    std::size_t position = 0;
};

std::size_t Read(void* buffer, std::size_t size, std::size_t count, void* source) {
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const std::size_t wanted = size * count;
    const std::size_t left = reader->data.size() - reader->position;
    const std::size_t taken = std::min(wanted, left) / size * size;
    std::memcpy(buffer, reader->data.data() + reader->position, taken);
    reader->position += taken;
    return taken / size;
}

int Seek(void* source, ogg_int64_t offset, int whence) {
    auto* reader = static_cast<MemoryReader*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader->position);
    if (whence == SEEK_END) base = static_cast<ogg_int64_t>(reader->data.size());
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(reader->data.size())) return -1;
    reader->position = static_cast<std::size_t>(target);
    return 0;
}

long Tell(void* source) { return static_cast<long>(static_cast<MemoryReader*>(source)->position); }

}  // namespace

std::optional<DecodedSound> DecodeOggVorbis(std::string_view data) {
    MemoryReader reader{data, 0};
    OggVorbis_File file;
    const ov_callbacks callbacks{Read, Seek, nullptr, Tell};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return std::nullopt;

    std::optional<DecodedSound> result;
    const vorbis_info* info = ov_info(&file, -1);
    if (info != nullptr && info->channels > 0 && info->rate > 0) {
        DecodedSound sound;
        sound.channels = info->channels;
        sound.sampleRate = static_cast<int>(info->rate);
        char buffer[4096];
        int section = 0;
        bool broken = false;
        for (;;) {
            // Little-endian, 16-bit, signed: the samples as they lie in memory here.
            const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
            if (got == 0) break;
            if (got < 0) {
                broken = true;
                break;
            }
            const std::size_t count = static_cast<std::size_t>(got) / 2;
            const std::size_t at = sound.samples.size();
            sound.samples.resize(at + count);
            std::memcpy(sound.samples.data() + at, buffer, count * 2);
        }
        if (!broken && sound.Frames() > 0) result = std::move(sound);
    }
    ov_clear(&file);
    return result;
}

}  // namespace platform
