// The start-up of the main program: makes sure it may run (no second copy,
// VirtualDJ not yet running, VirtualDJ installed), loads the settings and the
// language, starts the update check, finds VirtualDJ, builds the command
// table, opens the MIDI ports, puts VirtualDJ's options and the program's
// files in VirtualDJ's folders in place and handles the first run after an
// update. Every refusal or failure ends the program at once (nothing saved).
#pragma once

#include <string>
#include <string_view>

namespace shell {

// Runs once, on the GUI thread, between the body's start state and the main
// window. Returns when start-up is complete.
void InitApplication();

// True when VirtualDJ's settings.xml mentions the program: its text holds the
// word "Corvalen" (case-sensitive) anywhere.
bool IsOwnMapperInVDJSettings();

// The program's font: face "Arial" at 18 points.
inline constexpr std::u16string_view kProgramFontFace = u"Arial";
inline constexpr int kProgramFontPoints = 18;

// Windows 10, 11 or a newer Windows this build does not know: the Windows
// whose text recognition reads VirtualDJ's pop-up windows. On older ones the
// pop-ups are kept quiet through VirtualDJ's options instead.
bool RunsWindowsWithTextRecognition();

// The title suffix of a diagnostics run: " (Debug and Midi Logging Enabled)",
// " (Debug Logging Enabled)", " (Midi Logging Enabled)" or "".
std::u16string LoggingSuffix(bool debugMode, bool midiLog);

}  // namespace shell
