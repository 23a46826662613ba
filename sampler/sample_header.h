// The header of VirtualDJ's .vdjsample files: the playback settings the
// sample editor shows and changes, read from and patched into the file's
// first bytes. Parsing and patching are plain functions on bytes; saving
// writes a checked copy and puts it in place in one step, so a sample is
// never left half-written.
//
// All values are little-endian, at these offsets:
//   0  "VDJ"            24 play mode        28 tempo-sync mode
//   4  version (int16)  32 seconds per beat (float)
//   8  the header's length (uint32): where the media, or a stored text, begins
//   84 set to 0x80 on a save of version 852 and higher
//   92, 96 where a stored text (the sample's name or source path) begins and
//          its length (uint32 each); a length of 0 means no text
//   112 key  116 key-match mode  120 stems to swap (version 850 and higher)
// The last three lie inside the header only in some files: VirtualDJ's own
// built-in samples have a header of 112 bytes followed at once by the media,
// and a sample's stored name or path may begin at 112 or 120. A field exists
// only where its byte lies inside the declared header and outside the stored
// text; a field that does not exist is never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class ExclusiveFile;
}

namespace sampler {

// Every header the editor takes holds at least this fixed part (up to and
// including the stored text's length); it reads at most kSampleHeaderBytes
// (up to and including the stems byte).
inline constexpr std::size_t kSampleFixedBytes = 100;
inline constexpr std::size_t kSampleHeaderBytes = 121;

inline constexpr std::size_t kOffsetVersion = 4;
inline constexpr std::size_t kOffsetHeaderLength = 8;
inline constexpr std::size_t kOffsetPlayMode = 24;
inline constexpr std::size_t kOffsetTempoSyncMode = 28;
inline constexpr std::size_t kOffsetSecondsPerBeat = 32;
inline constexpr std::size_t kOffsetSavedMark = 84;
inline constexpr std::size_t kOffsetTextStart = 92;
inline constexpr std::size_t kOffsetTextLength = 96;
inline constexpr std::size_t kOffsetKey = 112;
inline constexpr std::size_t kOffsetKeyMatchMode = 116;
inline constexpr std::size_t kOffsetStems = 120;

// The stem bits in the order the editor lists them: vocal, instruments, bass,
// hi hats, kick. A stored 0 means all five.
inline constexpr std::uint8_t kStemBits[5] = {0x02, 0x10, 0x08, 0x04, 0x20};
inline constexpr int kAllStems = 0x3E;

struct VDJSampleHeader {
    std::int32_t Version = 0;
    std::int8_t PlayMode = 0;
    std::int8_t TempoSyncMode = 0;
    float SecondsPerBeat = 0;
    std::int8_t Key = 0;
    std::int8_t KeyMatchMode = 0;
    std::int8_t Stems = 0;
    std::uint32_t HeaderLength = 0;
    std::uint32_t TextStart = 0;   // the stored text, when TextLength is not 0
    std::uint32_t TextLength = 0;
    // Which of the optional fields the header holds (a missing one reads 0).
    bool HasKey = false;
    bool HasKeyMatchMode = false;
    bool HasStems = false;  // also only from version 850
};

// The header of a file of `fileSize` bytes from its first bytes (at least
// kSampleHeaderBytes of them, or the whole file when it is shorter). Nothing
// when the bytes do not begin "VDJ", the version is below 800, the declared
// length is shorter than the fixed part or longer than the file, or a stored
// text is declared that begins inside the fixed part or ends beyond the file.
std::optional<VDJSampleHeader> ParseSampleHeader(std::string_view bytes, std::int64_t fileSize);

// The values a save writes; a field left empty keeps its stored bytes.
struct SampleHeaderChanges {
    std::optional<std::int8_t> PlayMode;
    std::optional<std::int8_t> TempoSyncMode;
    std::optional<float> SecondsPerBeat;
    std::optional<std::int8_t> Key;
    std::optional<std::int8_t> KeyMatchMode;
    std::optional<std::int8_t> Stems;
    bool Any() const;
};

// One run of bytes that a save writes.
struct SampleByteSpan {
    std::size_t Offset = 0;
    std::size_t Width = 0;
    bool operator==(const SampleByteSpan&) const = default;
};
// The bytes a save of the changes writes, in offset order: each changed
// field that the header holds, and byte 84 (version 852 and higher) when
// anything is written at all.
std::vector<SampleByteSpan> ChangedSampleBytes(const SampleHeaderChanges& changes, const VDJSampleHeader& header);

// Writes the changes into the header bytes (the bytes the header was parsed
// from); only the bytes of ChangedSampleBytes change and the length stays.
void PatchSampleHeader(std::string& bytes, const SampleHeaderChanges& changes, const VDJSampleHeader& header);

// The tempo of a beat length: 60 / seconds, rounded to a float, with two
// decimals, "." as decimal point and "," between thousands ("120.00").
std::u16string FormatSampleBpm(float secondsPerBeat);
// The tempo as the editor shows it: FormatSampleBpm when the tempo, to two
// decimals, lies from 40 to 240; otherwise (NaN, infinite, 0 or negative
// beat lengths included) "Not Set".
std::u16string SampleTempoText(float secondsPerBeat);
// A typed tempo: the number at the start of the text ("." as decimal point,
// what follows ignored); the beat length to store when it lies strictly
// between 40 and 240, else nothing.
std::optional<float> TypedSampleTempo(std::u16string_view text);

// What the editor's controls hold when it is left. A selection of -1 means
// the drop-down has none; `StemTicks` is the sum of the ticked stem bits.
struct SampleHeaderChoices {
    int PlayMode = -1;
    int Key = -1;
    std::u16string Tempo;
    int KeyMatchMode = -1;
    int TempoSyncMode = -1;
    int StemTicks = 0;
};

// What the editor shows for a header when it opens; a field the header does
// not hold shows its one "Not Set" entry (selection 0, no stem ticked).
SampleHeaderChoices ShownSampleHeaderChoices(const VDJSampleHeader& header);
// The number of key-match choices the editor offers for a version.
int KeyMatchChoiceCount(std::int32_t version);

// The changes to save when the editor is left with `now`, against what it
// showed at opening: only a field the header holds and whose choice differs
// from the one shown is written, so a stored value that the list shows
// otherwise (a key of 25 shown as "Not Set", a key-match mode of 7 shown as
// "Do Not Match Key") stays while the user leaves it; a drop-down without a
// selection writes nothing, and a tempo is written only when its text
// changed to a tempo strictly between 40 and 240.
SampleHeaderChanges SampleHeaderChangesOnLeaving(const VDJSampleHeader& stored, const SampleHeaderChoices& shown,
                                                const SampleHeaderChoices& now);

// Reads the header of a held sample file into `headerBytes` (its first
// kSampleHeaderBytes, or all of a shorter file): nothing when it is no
// sample the editor takes.
std::optional<VDJSampleHeader> ReadHeldSampleHeader(const platform::ExclusiveFile& held, std::string& headerBytes);

// The steps of a save, for tests that make one of them fail.
enum class SampleSaveStep { None, CreateCopy, CopyBytes, Flush, ReadBack, Replace };

// Saves the patched header: streams a copy of the held file beside it with
// the new header, flushes it, reads it back (the bytes of `changed` must
// hold the patch, every other byte of the file its old value), ends the hold
// and puts the copy in the file's place in one step. False, with the file as
// it was and no copy left, when any step fails (or is `failAt`). The hold
// ends in every case.
bool SaveSampleHeader(std::u16string_view path, platform::ExclusiveFile& held, std::string_view patchedHeader,
                      const std::vector<SampleByteSpan>& changed, SampleSaveStep failAt = SampleSaveStep::None);

}  // namespace sampler
