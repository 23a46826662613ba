// The accessible editor of VirtualDJ's options: a list of every option of the
// built-in table that settings.xml holds, with its current value, plus six of
// the program's own settings. The user filters the list, hears an option's
// help and changes its value through the value chooser.
//
// Changes of VirtualDJ's options are kept in order and applied, when the
// window closes, to a fresh read of settings.xml under the settings-file lock,
// so that a change made to the file meanwhile (by the MIDI thread or VirtualDJ)
// survives. Changes of the program's own settings take effect at once; at the
// close the talkover level and time go into the maps in "Mappers". A write of
// settings.xml or of a map that fails is shown in one box.
#pragma once

#include <string>
#include <string_view>

namespace vdjsettings {

inline constexpr int kOptionsWindow = 560;
inline constexpr int kOptionsFilterLabel = 561;
inline constexpr int kOptionsFilter = 562;
inline constexpr int kOptionsList = 564;
inline constexpr int kOptionsDone = 565;

// Event numbers of the window's shortcuts.
inline constexpr int kOptionsSearchEvent = 83;  // Alt+S
inline constexpr int kOptionsResetEvent = 53;   // Ctrl+Alt+R

// Opens the options window (owned by the main window) and returns when it has
// closed; GUI thread.
void OpenSettingsPanel();

// Adds a row (name, line feed, value) for every table entry whose name
// contains the filter, letter case ignored, and that settings.xml holds (the
// program's own six always); values shown with the predefined entities
// decoded. Returns the number of rows added.
int PopulateVDJSettingsList(std::u16string_view filter, std::u16string_view working);

// settings.xml without every option that the table covers: what the window
// does not offer. A secret option's value that is left (the option standing
// twice, or in a form whose value was not read) is masked, one asterisk per
// character.
std::u16string UncoveredSettingsText(std::u16string_view settings);

// Writes "Missing settings.txt" into VirtualDJ's documents folder (admin mode):
// the options of settings.xml that the table does not cover. A file that cannot
// be written shows an error.
void CheckVDJSettingsCoverage();

// The help text of an option: the first entry of the option help whose key is
// "!" + name + "!"; "" when there is none.
std::u16string OptionHelpText(std::u16string_view name);

// The value shown for one of the program's own six options; nothing for another name.
bool IsOwnOption(std::u16string_view name);
std::u16string OwnOptionValue(std::u16string_view name);

}  // namespace vdjsettings
