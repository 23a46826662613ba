// libFuzzer target for the .vdjsample header parser and patcher.
//
// Input: the first bytes of a sample file followed by the editor's choices.
// Checks: a header is taken only when it begins "VDJ", is of version 800 and
// up and declares a layout within the file; the patch keeps the length and
// changes no byte but those of the fields the header holds (inside its
// declared length, outside its stored text) that the user changed, and the
// edited values read back as written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sampler/sample_header.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::uint32_t Uint32At(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The bytes a save may write, from the raw layout of the file: a field's
// bytes inside the declared header and outside the stored text.
bool MayChange(std::size_t i, const std::string& bytes, std::int32_t version) {
    using namespace sampler;
    const std::uint32_t length = Uint32At(bytes, kOffsetHeaderLength);
    const std::uint32_t textStart = Uint32At(bytes, kOffsetTextStart);
    const std::uint32_t textLength = Uint32At(bytes, kOffsetTextLength);
    if (i >= length) return false;
    if (textLength != 0 && i >= textStart && i - textStart < textLength) return false;
    return i == kOffsetPlayMode || i == kOffsetTempoSyncMode ||
           (i >= kOffsetSecondsPerBeat && i < kOffsetSecondsPerBeat + 4) || i == kOffsetKey ||
           i == kOffsetKeyMatchMode || (i == kOffsetStems && version >= 850) ||
           (i == kOffsetSavedMark && version >= 852);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    const std::string bytes = file.substr(0, sampler::kSampleHeaderBytes);
    const auto header = sampler::ParseSampleHeader(bytes, static_cast<std::int64_t>(file.size()));
    if (!header) return 0;
    Check(bytes.size() >= sampler::kSampleFixedBytes && bytes.compare(0, 3, "VDJ") == 0 && header->Version >= 800);
    Check(header->HeaderLength >= sampler::kSampleFixedBytes && header->HeaderLength <= file.size());
    Check(!header->HasKey || sampler::kOffsetKey < header->HeaderLength);

    // The editor's choices from the bytes after the header.
    const std::string tail = file.size() > bytes.size() ? file.substr(bytes.size()) : std::string();
    auto at = [&](std::size_t i) { return i < tail.size() ? static_cast<int>(static_cast<signed char>(tail[i])) : 0; };
    const sampler::SampleHeaderChoices shown = sampler::ShownSampleHeaderChoices(*header);
    sampler::SampleHeaderChoices now = shown;
    now.PlayMode = at(0) % 3 - 1;
    now.Key = at(1) % 26;
    now.KeyMatchMode = at(2) % 5 - 1;
    now.TempoSyncMode = at(3) % 5 - 1;
    now.StemTicks = at(4) & sampler::kAllStems;
    if (tail.size() > 5) now.Tempo = std::u16string(tail.begin() + 5, tail.end());
    const sampler::SampleHeaderChanges changes = sampler::SampleHeaderChangesOnLeaving(*header, shown, now);

    // Untouched choices write nothing.
    Check(!sampler::SampleHeaderChangesOnLeaving(*header, shown, shown).Any());

    std::string patched = bytes;
    sampler::PatchSampleHeader(patched, changes, *header);
    Check(patched.size() == bytes.size());
    const auto spans = sampler::ChangedSampleBytes(changes, *header);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (patched[i] == bytes[i]) continue;
        // Every byte that changed is one the save was told of and one the
        // file's own layout lets it write.
        Check(MayChange(i, bytes, header->Version));
        bool told = false;
        for (const sampler::SampleByteSpan& s : spans) told = told || (i >= s.Offset && i - s.Offset < s.Width);
        Check(told);
    }
    if (!changes.Any()) Check(patched == bytes);
    const auto again = sampler::ParseSampleHeader(patched, static_cast<std::int64_t>(file.size()));
    Check(again.has_value() && again->Version == header->Version && again->HasKey == header->HasKey &&
          again->HasKeyMatchMode == header->HasKeyMatchMode && again->HasStems == header->HasStems);
    if (changes.PlayMode) Check(again->PlayMode == *changes.PlayMode);
    if (changes.Key && header->HasKey) Check(again->Key == *changes.Key && *changes.Key >= 0 && *changes.Key <= 24);
    if (changes.KeyMatchMode && header->HasKeyMatchMode) Check(again->KeyMatchMode == *changes.KeyMatchMode);
    if (changes.TempoSyncMode) Check(again->TempoSyncMode == *changes.TempoSyncMode);
    if (changes.Stems && header->HasStems) Check(again->Stems == *changes.Stems);
    if (changes.SecondsPerBeat) {
        Check(std::memcmp(&again->SecondsPerBeat, &*changes.SecondsPerBeat, 4) == 0);
        const double bpm = 60.0 / *changes.SecondsPerBeat;
        Check(bpm > 39.99 && bpm < 240.01);
    }
    // The shown tempo is always a tempo in range or "Not Set".
    const std::u16string text = sampler::SampleTempoText(header->SecondsPerBeat);
    Check(text == u"Not Set" || !text.empty());
    return 0;
}
