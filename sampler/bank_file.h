// VirtualDJ's sampler bank files: the one reader and the one writer that the
// bank editor, the bank manager and the pack export all use, and the records
// that name a bank and its samples.
//
// A bank file is UTF-8 text with CR LF lines:
//   <?xml version="1.0" encoding="UTF-8"?>
//   <samplerbank locked="yes" stemswap="yes">
//   	<sample path="Drums\kick.wav" group="A" color="..." filesize="..." slot="0" col="0" />
//   </samplerbank>
// The reader takes every <sample element wherever it stands (several on one
// line, on the bank's own line, in either quote style) and keeps what the
// program does not model: the other attributes of each sample and of the bank,
// byte for byte and in their order, and the bank's other elements. The writer
// puts them back after its own, so a bank that is read and written again
// loses nothing, and a file in the writer's own form stays byte for byte.
//
// A sample's place on VirtualDJ's pads is its own: `slot` and `col` (a row of
// pads) or `col` and `row` (a grid, as in VirtualDJ's instruments bank) are
// kept attributes like any other, and the writer never renumbers them, so a
// grid stays a grid. Only a sample without any of them gets a place, the
// first free one in the layout the bank uses. The bank editor's list commands
// (sample_rules.h) hand the places on in list order, so that the sample on
// row n of the editor's list sits on the bank's n-th place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sampler {

// One bank: where its file lies and its two flags. Folders are relative to
// the sampler root and end in "\" when not empty; the bank file's path is
// root + BankFolder + BankFile. A legacy bank keeps its samples in a folder
// of its own (SampleFolder differs from BankFolder); a bank-folder bank
// ("X.bank\bank.xml") keeps them beside its file.
struct SampleBankEntry {
    std::u16string Name;          // "X" (legacy) or "X.bank"
    std::u16string BankFolder;    // "" (legacy) or "X.bank\"
    std::u16string BankFile;      // "X.xml" (legacy) or the bank folder's ".xml" file
    std::u16string SampleFolder;  // "X\" (legacy) or "X.bank\"
    std::uint8_t StemSwap = 0;
    std::uint8_t Locked = 0;
    std::int32_t SampleCount = 0;  // filled by the bank manager
};

// One sample of a bank, as the bank file names it.
struct SampleEntry {
    std::u16string FileName;     // with its extension
    std::int32_t Version = 0;    // the .vdjsample header's version, as last read
    std::u16string Folder;       // "" or ending in "\"; absolute when it holds ":\"
    std::u16string FileSize;     // the attribute values, decoded, as read
    std::u16string Group;
    std::u16string Color;
    // The sample element's attributes that the program does not model, each
    // exactly as it stood in the file ("name="value""), in their order. A
    // value with no name that follows a kept name with no value is joined to
    // it ("name ="value""), as the written tag reads.
    std::vector<std::u16string> OtherAttributes;

    bool operator==(const SampleEntry&) const = default;
};

// The content of a bank file.
struct SamplerBankFile {
    bool Locked = false;
    bool StemSwap = false;
    std::vector<SampleEntry> Samples;
    // The bank element's other attributes, as they stood.
    std::vector<std::u16string> BankAttributes;
    // Elements, comments and text other than samples, as they stood: before
    // the bank element, inside it, and after its end.
    std::vector<std::u16string> Before;
    std::vector<std::u16string> Inside;
    std::vector<std::u16string> After;

    bool operator==(const SamplerBankFile&) const = default;
};

// Bank files over this size are not read.
inline constexpr std::int64_t kMaxBankFileBytes = 16 * 1024 * 1024;

// The path with every "/" replaced by "\".
std::u16string NormalizeSamplePath(std::u16string_view path);

// An attribute value as the writer puts it between double quotes: "&", "<",
// ">" and the double quote escaped.
std::u16string EscapeBankAttribute(std::u16string_view value);
// An attribute value as read: the five predefined entities and character
// references decoded; a "&" that begins neither stays as it is.
std::u16string DecodeBankAttribute(std::u16string_view value);

// Gives each sample that has no slot, col or row attribute the first free
// place, in list order, in the layout the other samples use: a grid when any
// sample has a row (its width that of the widest row), else a row of pads
// numbered from 0 with the names the bank uses (slot and col when it uses
// none). The new attributes go first among the sample's kept ones.
void PlaceNewSamples(std::vector<SampleEntry>& samples);

// A sample's place: its slot, col and row attributes, exactly as they stand
// among its kept attributes and in their order (empty for a sample without a
// place).
using PadPlaceAttributes = std::vector<std::u16string>;
PadPlaceAttributes PlaceAttributesOf(const SampleEntry& sample);
// Gives the sample the place `place` instead of its own; every other
// attribute stays. The new place stands where the old one began, or first
// among the kept attributes when the sample had none.
void SetPlaceAttributes(SampleEntry& sample, const PadPlaceAttributes& place);

// Reads the text of a bank file (a byte-order mark is passed over).
SamplerBankFile ParseSamplerBankFile(std::u16string_view text);
// The text of the bank file for the content, every line ended by CR LF; the
// samples without a place are placed as PlaceNewSamples does.
std::u16string FormatSamplerBankFile(const SamplerBankFile& bank);

// Reads and parses the bank file; nothing when it cannot be read or is over
// kMaxBankFileBytes. Bytes that are not UTF-8 survive a read and a write.
std::optional<SamplerBankFile> ReadSamplerBankFile(std::u16string_view path);
// The file's bytes for the content.
std::string SamplerBankFileBytes(const SamplerBankFile& bank);

enum class BankWrite { Unchanged, Written, Failed };
// Writes the bank file whole (temporary file, then one-step replacement),
// only when its bytes differ from the file's. On failure the old file stays.
BankWrite WriteSamplerBankFile(std::u16string_view path, const SamplerBankFile& bank);

// Splits a sample path (already normalized) into its folder, up to and
// including the last "\", and its file name.
void SplitSamplePath(std::u16string_view path, std::u16string& folder, std::u16string& fileName);

}  // namespace sampler
