// The accessible editor of VirtualDJ's broadcast options: a drop-down list of
// the four broadcast modes and a two-column list of the chosen mode's
// settings. Return on a row asks for its new value (a cancelled question
// changes nothing); Shift+B saves (after a question) and backs up the
// broadcast block, Shift+R restores it.
//
// The editor works on its own copy of settings.xml and writes it, through
// the atomic settings writer, only after the user agrees at closing or
// before a backup. It writes under the settings-file lock; when the file
// changed meanwhile, only its broadcast block goes into the file as it
// stands then. It speaks nothing itself.
#pragma once

#include <string>

namespace broadcast {

inline constexpr int kBroadcastWindow = 570;
inline constexpr int kBroadcastHelpLabel = 571;
inline constexpr int kBroadcastModeLabel = 572;
inline constexpr int kBroadcastModeList = 573;
// The settings list is kBroadcastSettingsList (broadcast_list.h).

// Event numbers of the window's shortcuts.
inline constexpr int kBroadcastBackupEvent = 661;   // Shift+B
inline constexpr int kBroadcastRestoreEvent = 662;  // Shift+R
inline constexpr int kBroadcastQuietEvent = 663;    // Space, Alt+S, F1: taken, no action

// Opens the editor over the main window and returns when it closes: "REOPEN"
// after a successful restore (the caller opens it once more), else "".
std::u16string OpenBroadcastSetting();

}  // namespace broadcast
