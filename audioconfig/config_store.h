// The sound setups in the audioConfig block of VirtualDJ's settings.xml,
// read and changed by plain text search on the settings store (the whole
// file as one text), never through an XML parser.
//
// The block's layout (each line ended by CR LF):
//     TAB <audioConfig current="NAME">
//     TAB TAB <setup name="CONFIG">
//     TAB TAB TAB <audio soundcard="VALUE" leftChannel="1" rightChannel="2" source="master" />
//     TAB TAB </setup>
//     TAB </audioConfig>
// A configuration without rows may also stand as one empty element,
// TAB TAB <setup name="CONFIG" />; every operation takes both forms, reads a
// name up to its closing quote wherever the name attribute stands in the start
// tag, and leaves the other configurations as they stand. A configuration
// whose start tag holds no usable name is one the program cannot read: no
// operation lists, finds or writes it. Every "<audio soundcard=" element of a configuration is a row. What the
// program does not change stays as it was: a row the user did not touch is
// written back as read, an edited row keeps the sound card it was read with
// unless another device was chosen, and other text inside a configuration
// stays after its rows. Names and values are kept as they stand in the file
// (entities included); the row fields hold them decoded, and a rebuilt row
// escapes & < > and the double quote.
//
// No operation reads or writes a file, shows or speaks anything: each takes a
// store and returns a result or a new store. Every scan advances and ends on
// any text. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vdjsettings/settings_text.h"

namespace audioconfig {

using vdjsettings::VDJSettingsStore;

struct AudioConfigRow {
    std::u16string Source;
    std::u16string DeviceName;  // "default", "internal", "defaultin" or the name; sles: + " (Alt)"
    std::u16string HardwareID;
    std::u16string DeviceType;  // "wasapi", "wasapiin", "asio", "coreaudio", "sles" or ""
    std::u16string MonoChannel;
    std::u16string LeftChannel;   // empty when MonoChannel is set
    std::u16string RightChannel;  // likewise
    std::u16string SoundCard;     // the sound card value as it stands in the file
    std::u16string OriginalLine;  // the whole element as read
    std::int32_t SortIndex = 0;
    // The place in VDJAudioDevices of the device the row was completed from
    // in this run, -1 when it was read from the file.
    int DetectedDevice = -1;
    bool operator==(const AudioConfigRow&) const = default;
};

// The rows of the configuration being edited and the protection of
// VirtualDJ's own configurations ("config " names). GUI thread only.
struct AudioConfigState {
    std::vector<AudioConfigRow> AudioConfigList;
    int Current = -1;  // the current row of AudioConfigList, -1 for none
    bool AllowDefaultAudioConfigEdit = false;
};
AudioConfigState& AudioState();

// True for a name protected while AllowDefaultAudioConfigEdit is off.
bool IsSafetyConfigName(std::u16string_view name);

std::u16string GetCurrentAudioConfigNumber(std::u16string_view store);
VDJSettingsStore SetCurrentAudioConfigNumber(VDJSettingsStore store, std::u16string_view name);
bool DoesAudioConfigBlockExist(std::u16string_view store, std::u16string_view name);
bool DoesAudioConfigExist(std::u16string_view store, std::u16string_view name);
std::int32_t GetNextAvailableConfigNumber(std::u16string_view store);
// Refills AudioConfigList with the rows of the configuration (the current one
// for an empty name), in file order; the last row read is current.
void GetVDJAudioConfig(std::u16string_view store, std::u16string_view name);
void SortAudioConfigList();
// Writes AudioConfigList as the configuration's rows (a new configuration
// goes after the last one). The store comes back unchanged for a protected
// name, when nothing changed, and when there is no place for a new block.
VDJSettingsStore UpdateAudioConfig(VDJSettingsStore store, std::u16string_view name);
// Removes the configuration's element with its line.
VDJSettingsStore DeleteAudioConfig(VDJSettingsStore store, std::u16string_view name);

// ---- Pieces the operations are made of (tests use them too) ----------------

// The names of the block's configurations, each once, in block order; the
// listing stops at a configuration with an empty name.
std::vector<std::u16string> AudioConfigNames(std::u16string_view store);
// True when the program can read every configuration of the block (each
// start tag whole and named); also for a store without the block.
bool EveryConfigReadable(std::u16string_view store);
// The rows of a configuration's body and the text that is not a row, as
// whole lines (each ended by CR LF).
struct ConfigBody {
    std::vector<AudioConfigRow> Rows;
    std::u16string Other;
};
ConfigBody ReadConfigBody(std::u16string_view body);
// A row element: OriginalLine when the row is as read, else rebuilt.
std::u16string RowElement(const AudioConfigRow& row);
// The sound card value built from the device fields.
std::u16string SoundCardValue(const AudioConfigRow& row);
// A typed name that may become a configuration's name: not empty, and no
// & < > " or control character.
bool IsAcceptableConfigName(std::u16string_view name);
// The whole number at the start of a text: blanks and tabs skipped, an
// optional sign, decimal digits up to the first other character (0 without
// any), saturating at the 64-bit limits.
std::int64_t LeadingDecimal(std::u16string_view text);
// Text as shown: the five entities and character references decoded.
std::u16string DecodeAttribute(std::u16string_view value);

}  // namespace audioconfig
