// Starting VirtualDJ with the program's files in its folders, and taking the
// program's device files out again when the program ends.
#pragma once

#include <functional>
#include <string_view>

namespace vdjsettings {

// Starts VirtualDJ for a run, on the GUI thread: the screen reading takes
// VirtualDJ's interface language, VirtualDJ's pending update and change list
// are cleared from its cache folder, and unless VirtualDJ already runs or no
// executable is known: a missing settings.xml gets the built-in one
// (EnsureVDJSettingsFile), the start is announced, the program's device and
// mapper files are written, VirtualDJ 8.1's own update check is suspended,
// and the executable ("64": VDJexePath, or the 32-bit one when it is the
// only one known; "32": the 32-bit one, or the only one) starts in VirtualDJ's
// documents folder. Then it waits for VirtualDJ's window: 15 polls of 500 ms
// ("64") or 200 ms ("32"). 1 when the window was seen, else 0. It blocks the
// GUI thread for up to about 8.6 seconds.
//
// When the program's files cannot be written into VirtualDJ's folders the
// writer has told the user why, and the program ends (core::EndProgram), as
// at start-up: VirtualDJ would not report to it.
int LaunchVDJ(std::u16string_view mode);

// Deletes the program's device definition and device mapper ("Corvalen.xml"
// in "Devices" and in "Mappers" of VirtualDJ's documents folder), read-only
// or not; the last step of the normal exit. Failures are ignored.
void RemoveVDJMappingFiles();

// The screen reading's LoadOCRMatchTexts, which sets the texts of VirtualDJ's
// dialogs for the interface language VirtualDJ uses; registered by the screen
// reading at start. Until then a launch goes without it.
void SetLoadOCRMatchTexts(std::function<void()> load);

}  // namespace vdjsettings
