// VirtualDJ 8.1's own update check, switched off for the run of a VirtualDJ
// 8.1 that the program launches and put back when VirtualDJ reports its end.
#pragma once

#include <string_view>

namespace vdjsettings {

// "start" (on the GUI thread, right before the executable is started): an
// executable larger than 100,000,000 bytes is a later VirtualDJ (isVDJ81 0);
// any other, a missing one included, is taken for 8.1 (isVDJ81 1), and when
// its option checkUpdates is "yes" the "yes" is kept in the program's
// settings, saved at once, and only then the option set to "no" in
// settings.xml (a failed save leaves the option as it is).
// "end" (on the MIDI callback thread, at VirtualDJ's exit message): a kept
// "yes" is written back; it stays kept until it is, so a VirtualDJ that ended
// without its exit message loses nothing. Other modes do nothing.
void Check81SaveUpdateSetting(std::u16string_view mode, std::u16string_view executable);

// True while the VirtualDJ launched last is taken for 8.1; the dialog watch
// answers no dialog then.
bool IsVDJ81();

}  // namespace vdjsettings
