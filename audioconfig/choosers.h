// The two choice windows of the sound setup editor. Each holds one list with
// the keyboard focus and returns the chosen entry's text, "" when the user
// cancels (Escape, close box). The title is the prompt; neither speaks.
// GUI thread only; each runs its own event loop until it closes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "audioconfig/config_store.h"

namespace audioconfig {

constexpr int kDeviceChooserWindow = 3210;
constexpr int kDeviceChooserList = 3211;
constexpr int kDeviceChooserLabel = 3212;
constexpr int kConfigChooserWindow = 3220;
constexpr int kConfigChooserList = 3221;

constexpr int kChooserAcceptEvent = 3241;
constexpr int kChooserCancelEvent = 3242;
constexpr int kChooserHelpEvent = 3243;

// Mode 1 the sources, 2 the detected devices that fit `source`, 3 the channel
// choices, with `defaultName` preselected (modes 2 and 3). In mode 2 the
// entry of `ownDevice` (a place in VDJAudioDevices) is preselected when it is
// listed, so that of two devices of one name the row's own stays chosen; else
// the last of `defaultName`. `chosenDevice` (when given) receives the place
// in VDJAudioDevices of the chosen device (mode 2), -1 otherwise.
std::u16string AddorEditAudioDevice(std::int32_t mode, std::u16string_view defaultName, std::u16string_view source,
                                    int* chosenDevice = nullptr, int ownDevice = -1);
// "select": every configuration; "delete": all but the shown one and, while
// protected, VirtualDJ's own. Shows the names decoded, returns the name as it
// stands in the settings text.
std::u16string SelectAudioConfig(std::u16string_view store, std::u16string_view current, std::u16string_view mode);

// ---- What the windows list (tests use them) --------------------------------

struct ChooserList {
    std::vector<std::u16string> Entries;
    std::vector<int> Devices;  // mode 2: each entry's place in VDJAudioDevices
    int Selected = -1;
};
ChooserList AudioChooserEntries(std::int32_t mode, std::u16string_view defaultName, std::u16string_view source,
                                int ownDevice = -1);
// The detected device a row stands for, as a place in VDJAudioDevices: the
// device of the row's name with its hardware identifier (and its type where
// two share the identifier) when the row has one; else the device the row
// was completed from in this run; else the first of its name and type, or of
// its name. -1 when none is detected.
int RowsDetectedDevice(const AudioConfigRow& row);
// The configuration names the chooser offers, as they stand in the text.
std::vector<std::u16string> ConfigChooserNames(std::u16string_view store, std::u16string_view current,
                                               std::u16string_view mode);
// Whether the "delete" chooser may offer (and the editor delete) the name.
bool MayDeleteConfig(std::u16string_view name, std::u16string_view shown);

}  // namespace audioconfig
