// The settings file: every setting of the program, loaded once at start and
// saved whole whenever a change is to be kept.
//
// Where it lives: "VDJvlt.bin" in the folder "Corvalen" under VirtualDJ's
// documents folder; the portable edition keeps it beside the program, and so
// does every edition while no documents folder is known. Written as a "QL1"
// record of the settings store (core/settings_store.h). Two older forms are
// still read: "VDJvlt.bin" without the header (a key/value text enciphered
// whole, deciphered in memory only) and the plain key/value file
// "VDJvlt.prefs".
#pragma once

#include <string_view>

namespace core {

inline constexpr std::u16string_view SettingsFileName = u"VDJvlt.bin";
inline constexpr std::u16string_view PlainSettingsFileName = u"VDJvlt.prefs";
// Where releases before this one deciphered the oldest form; deleted by every
// load, since it held the settings in the clear.
inline constexpr std::u16string_view OldDecipheredFileName = u"xkd445454klalk64542456.esf";

// Fills every settings variable (core/settings.h) from the settings file,
// with the default of each setting that the file lacks (all of them when
// there is no file). A save that was cut short between the two renames of
// its replacement (nothing under the file's name, the previous file under
// "VDJvlt.bin.bak", the new one under "VDJvlt.bin.tmp") is first undone: the
// previous file is put back. Hands the speech settings to the speech service (the
// channel first) and sets up diagnostics mode for the run. Called once at
// start, after the program identity and the quick-select lists are set up.
// Writes nothing but that put-back and the deletions of old diagnostics logs
// and of OldDecipheredFileName. Returns 0.
int LoadSettings();

// Writes every setting into a new settings file, which replaces the old one
// in one step (the old one kept as "VDJvlt.bin.bak"). False when the file
// could not be written; the previous file then stays as it was. After a
// successful save in VirtualDJ's "Corvalen" folder, an older "VDJvlt.bin"
// directly in VirtualDJ's documents folder is deleted (not by the portable
// edition, which leaves an installed copy's files alone).
bool SaveSettings();

}  // namespace core
