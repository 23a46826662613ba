#include "sampler/sample_header.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"

namespace sampler {
namespace {

std::int8_t ByteAt(std::string_view bytes, std::size_t offset) { return static_cast<std::int8_t>(bytes[offset]); }

void PutByte(std::string& bytes, std::size_t offset, std::int8_t value) { bytes[offset] = static_cast<char>(value); }

float FloatAt(std::string_view bytes, std::size_t offset) {
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(bytes[offset + i]);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t Uint32At(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

void PutFloat(std::string& bytes, std::size_t offset, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

bool IsSelection(int value, int count) { return value >= 0 && value < count; }

// Copies, checks and reads back in blocks of this size.
constexpr std::size_t kBlock = 1 << 20;

bool InSpans(std::size_t offset, const std::vector<SampleByteSpan>& spans) {
    for (const SampleByteSpan& span : spans) {
        if (offset >= span.Offset && offset - span.Offset < span.Width) return true;
    }
    return false;
}

// True when the file at `copyPath` is as long as the held file, holds the
// patched header's bytes in the changed spans and the held file's bytes
// everywhere else.
bool CopyMatches(std::u16string_view copyPath, const platform::ExclusiveFile& held, std::string_view header,
                 const std::vector<SampleByteSpan>& changed, std::int64_t size) {
    platform::File written(copyPath, platform::File::Mode::Read);
    if (!written.IsOpen() || written.Size() != size) return false;
    std::vector<char> block(kBlock);
    std::vector<char> original(kBlock);
    for (std::int64_t offset = 0; offset < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, kBlock));
        if (written.Read(block.data(), want) != want || held.ReadAt(offset, original.data(), want) != want) return false;
        std::size_t from = 0;
        if (offset == 0) {
            // The header's bytes one by one: the changed ones hold the patch.
            for (; from < std::min(want, header.size()); ++from) {
                const char expected = InSpans(from, changed) ? header[from] : original[from];
                if (block[from] != expected) return false;
            }
        }
        if (std::memcmp(block.data() + from, original.data() + from, want - from) != 0) return false;
        offset += static_cast<std::int64_t>(want);
    }
    return true;
}

}  // namespace

std::optional<VDJSampleHeader> ParseSampleHeader(std::string_view bytes, std::int64_t fileSize) {
    if (bytes.size() < kSampleFixedBytes || fileSize < static_cast<std::int64_t>(bytes.size())) return std::nullopt;
    if (bytes[0] != 'V' || bytes[1] != 'D' || bytes[2] != 'J') return std::nullopt;
    VDJSampleHeader header;
    header.Version = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[kOffsetVersion]) |
                                               (static_cast<unsigned char>(bytes[kOffsetVersion + 1]) << 8));
    if (header.Version < 800) return std::nullopt;
    // The declared layout must be one the editor can trust: a header that
    // holds at least the fixed part and lies within the file, and a stored
    // text after the fixed part that ends within the file.
    header.HeaderLength = Uint32At(bytes, kOffsetHeaderLength);
    header.TextStart = Uint32At(bytes, kOffsetTextStart);
    header.TextLength = Uint32At(bytes, kOffsetTextLength);
    if (header.HeaderLength < kSampleFixedBytes || header.HeaderLength > fileSize) return std::nullopt;
    if (header.TextLength != 0 &&
        (header.TextStart < kSampleFixedBytes ||
         static_cast<std::int64_t>(header.TextStart) + header.TextLength > fileSize)) {
        return std::nullopt;
    }
    auto holds = [&](std::size_t offset) {
        const bool inHeader = offset < header.HeaderLength && offset < bytes.size();
        const bool inText = header.TextLength != 0 && offset >= header.TextStart &&
                            offset - header.TextStart < header.TextLength;
        return inHeader && !inText;
    };
    header.HasKey = holds(kOffsetKey);
    header.HasKeyMatchMode = holds(kOffsetKeyMatchMode);
    header.HasStems = header.Version >= 850 && holds(kOffsetStems);
    header.PlayMode = ByteAt(bytes, kOffsetPlayMode);
    header.TempoSyncMode = ByteAt(bytes, kOffsetTempoSyncMode);
    header.SecondsPerBeat = FloatAt(bytes, kOffsetSecondsPerBeat);
    if (header.HasKey) header.Key = ByteAt(bytes, kOffsetKey);
    if (header.HasKeyMatchMode) header.KeyMatchMode = ByteAt(bytes, kOffsetKeyMatchMode);
    if (header.HasStems) header.Stems = ByteAt(bytes, kOffsetStems);
    return header;
}

bool SampleHeaderChanges::Any() const {
    return PlayMode || TempoSyncMode || SecondsPerBeat || Key || KeyMatchMode || Stems;
}

std::vector<SampleByteSpan> ChangedSampleBytes(const SampleHeaderChanges& changes, const VDJSampleHeader& header) {
    std::vector<SampleByteSpan> spans;
    if (changes.PlayMode) spans.push_back({kOffsetPlayMode, 1});
    if (changes.TempoSyncMode) spans.push_back({kOffsetTempoSyncMode, 1});
    if (changes.SecondsPerBeat) spans.push_back({kOffsetSecondsPerBeat, 4});
    if (changes.Key && header.HasKey) spans.push_back({kOffsetKey, 1});
    if (changes.KeyMatchMode && header.HasKeyMatchMode) spans.push_back({kOffsetKeyMatchMode, 1});
    if (changes.Stems && header.HasStems) spans.push_back({kOffsetStems, 1});
    if (!spans.empty() && header.Version >= 852) {
        spans.insert(std::find_if(spans.begin(), spans.end(),
                                  [](const SampleByteSpan& s) { return s.Offset > kOffsetSavedMark; }),
                     SampleByteSpan{kOffsetSavedMark, 1});
    }
    return spans;
}

void PatchSampleHeader(std::string& bytes, const SampleHeaderChanges& changes, const VDJSampleHeader& header) {
    const std::vector<SampleByteSpan> spans = ChangedSampleBytes(changes, header);
    for (const SampleByteSpan& span : spans) {
        if (span.Offset + span.Width > bytes.size()) return;
    }
    for (const SampleByteSpan& span : spans) {
        switch (span.Offset) {
            case kOffsetPlayMode: PutByte(bytes, span.Offset, *changes.PlayMode); break;
            case kOffsetTempoSyncMode: PutByte(bytes, span.Offset, *changes.TempoSyncMode); break;
            case kOffsetSecondsPerBeat: PutFloat(bytes, span.Offset, *changes.SecondsPerBeat); break;
            case kOffsetSavedMark: bytes[span.Offset] = static_cast<char>(0x80); break;
            case kOffsetKey: PutByte(bytes, span.Offset, *changes.Key); break;
            case kOffsetKeyMatchMode: PutByte(bytes, span.Offset, *changes.KeyMatchMode); break;
            case kOffsetStems: PutByte(bytes, span.Offset, *changes.Stems); break;
            default: break;
        }
    }
}

std::u16string FormatSampleBpm(float secondsPerBeat) {
    const float bpm = static_cast<float>((1.0 / static_cast<double>(secondsPerBeat)) * 60.0);
    char text[512];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bpm));
    const std::string plain(text);
    // "," between the thousands of the whole part.
    std::size_t start = (!plain.empty() && plain[0] == '-') ? 1 : 0;
    std::size_t point = plain.find('.');
    if (point == std::string::npos) point = plain.size();
    std::string grouped = plain.substr(0, start);
    for (std::size_t i = start; i < point; ++i) {
        if (i > start && (point - i) % 3 == 0) grouped += ',';
        grouped += plain[i];
    }
    grouped += plain.substr(point);
    return std::u16string(grouped.begin(), grouped.end());
}

std::u16string SampleTempoText(float secondsPerBeat) {
    const double bpm = static_cast<float>((1.0 / static_cast<double>(secondsPerBeat)) * 60.0);
    if (!std::isfinite(bpm)) return u"Not Set";
    const double shown = std::round(bpm * 100.0) / 100.0;
    if (shown < 40.0 || shown > 240.0) return u"Not Set";
    return FormatSampleBpm(secondsPerBeat);
}

std::optional<float> TypedSampleTempo(std::u16string_view text) {
    std::string ascii;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
    for (; i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u'.'); ++i) {
        ascii += static_cast<char>(text[i]);
    }
    double number = 0;
    const char* first = ascii.data();
    if (!ascii.empty() && ascii[0] == '+') ++first;
    const auto result = std::from_chars(first, ascii.data() + ascii.size(), number, std::chars_format::fixed);
    if (result.ec != std::errc()) number = 0;
    if (!(number > 40.0 && number < 240.0)) return std::nullopt;
    return static_cast<float>(1.0 / (number / 60.0));
}

int KeyMatchChoiceCount(std::int32_t version) { return version >= 851 ? 4 : 3; }

SampleHeaderChoices ShownSampleHeaderChoices(const VDJSampleHeader& header) {
    SampleHeaderChoices shown;
    shown.PlayMode = IsSelection(header.PlayMode, 2) ? header.PlayMode : -1;
    shown.Key = (header.HasKey && header.Key >= 1 && header.Key <= 24) ? header.Key : 0;
    shown.Tempo = SampleTempoText(header.SecondsPerBeat);
    if (!header.HasKeyMatchMode) {
        shown.KeyMatchMode = 0;
    } else if (header.KeyMatchMode >= 0 && header.KeyMatchMode <= 3) {
        shown.KeyMatchMode = IsSelection(header.KeyMatchMode, KeyMatchChoiceCount(header.Version)) ? header.KeyMatchMode : -1;
    } else {
        shown.KeyMatchMode = 0;
    }
    shown.TempoSyncMode = IsSelection(header.TempoSyncMode, 4) ? header.TempoSyncMode : -1;
    if (header.HasStems) {
        shown.StemTicks = (header.Stems == 0 || header.Stems >= 62) ? kAllStems : (header.Stems & kAllStems);
    }
    return shown;
}

SampleHeaderChanges SampleHeaderChangesOnLeaving(const VDJSampleHeader& stored, const SampleHeaderChoices& shown,
                                                const SampleHeaderChoices& now) {
    SampleHeaderChanges changes;
    if (stored.HasStems && (now.StemTicks & kAllStems) != shown.StemTicks) {
        changes.Stems = static_cast<std::int8_t>(now.StemTicks & kAllStems);
    }
    if (now.Tempo != shown.Tempo) changes.SecondsPerBeat = TypedSampleTempo(now.Tempo);
    if (IsSelection(now.PlayMode, 2) && now.PlayMode != shown.PlayMode) {
        changes.PlayMode = static_cast<std::int8_t>(now.PlayMode);
    }
    if (stored.HasKeyMatchMode && IsSelection(now.KeyMatchMode, KeyMatchChoiceCount(stored.Version)) &&
        now.KeyMatchMode != shown.KeyMatchMode) {
        changes.KeyMatchMode = static_cast<std::int8_t>(now.KeyMatchMode);
    }
    if (stored.HasKey && IsSelection(now.Key, 25) && now.Key != shown.Key) changes.Key = static_cast<std::int8_t>(now.Key);
    if (IsSelection(now.TempoSyncMode, 4) && now.TempoSyncMode != shown.TempoSyncMode) {
        changes.TempoSyncMode = static_cast<std::int8_t>(now.TempoSyncMode);
    }
    return changes;
}

std::optional<VDJSampleHeader> ReadHeldSampleHeader(const platform::ExclusiveFile& held, std::string& headerBytes) {
    headerBytes.clear();
    const std::int64_t size = held.Size();
    if (size < static_cast<std::int64_t>(kSampleFixedBytes)) return std::nullopt;
    headerBytes.resize(static_cast<std::size_t>(std::min<std::int64_t>(size, kSampleHeaderBytes)));
    if (held.ReadAt(0, headerBytes.data(), headerBytes.size()) != headerBytes.size()) {
        headerBytes.clear();
        return std::nullopt;
    }
    return ParseSampleHeader(headerBytes, size);
}

bool SaveSampleHeader(std::u16string_view path, platform::ExclusiveFile& held, std::string_view patchedHeader,
                      const std::vector<SampleByteSpan>& changed, SampleSaveStep failAt) {
    const std::int64_t size = held.Size();
    if (size < static_cast<std::int64_t>(patchedHeader.size()) ||
        patchedHeader.size() != static_cast<std::size_t>(std::min<std::int64_t>(size, kSampleHeaderBytes))) {
        held.Release();
        return false;
    }
    platform::StreamedReplacement copy(path);
    auto fail = [&] {
        copy.Abandon();
        held.Release();
        return false;
    };
    if (failAt == SampleSaveStep::CreateCopy || !copy.IsOpen()) return fail();

    // The new header, then the rest of the file as it is.
    if (!copy.Write(patchedHeader)) return fail();
    std::vector<char> block(kBlock);
    for (std::int64_t offset = static_cast<std::int64_t>(patchedHeader.size()); offset < size;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size - offset, kBlock));
        if (held.ReadAt(offset, block.data(), want) != want) return fail();
        if (failAt == SampleSaveStep::CopyBytes || !copy.Write(std::string_view(block.data(), want))) return fail();
        offset += static_cast<std::int64_t>(want);
    }
    if (failAt == SampleSaveStep::Flush || !copy.Finish()) return fail();

    // The copy must hold the patch in the changed bytes and the original's
    // value in every other byte; it is closed again before it can be removed.
    if (failAt == SampleSaveStep::ReadBack || !CopyMatches(copy.TemporaryPath(), held, patchedHeader, changed, size)) {
        return fail();
    }

    // The hold ends only now, for the one-step replacement.
    held.Release();
    if (failAt == SampleSaveStep::Replace) return fail();
    return copy.Commit();
}

}  // namespace sampler
