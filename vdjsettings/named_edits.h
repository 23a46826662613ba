// Named edits of VirtualDJ's settings.xml: one read, one edit, and one write
// only when the text changed.
#pragma once

#include <string_view>

namespace vdjsettings {

// Applies the edit that the action names (compared exactly, letter case
// significant; an unknown name does nothing):
//   "loadSecurity"          loadSecurity = "silent"
//   "createMidiLogON"       createMidiLog = "yes"
//   "createMidiLogOFF"      createMidiLog = "no"
//   "midiLogLevelALL"       midiLogLevel = "all"
//   "CheckUpdatesOff"       checkUpdates = "no"
//   "samplerRootFolder"     samplerRootFolder = "Sampler"
//   "BrowseFirstLetterOff"  browserSearchByFirstLetter = "no"
//   "CheckUpdatesOn"        checkUpdates = "yes"
//   "exclusiveAudioAccess"  exclusiveAudioAccess = "no"
//   "FixSkin"               skin = "Default:Pro"
//   "showTipOfTheDay"       showTipOfTheDay = "no"
//   "showTutorials"         showTutorials = "no"
//   "SideView"              every "<sideView />" becomes "<sideView>automix</sideView>"
//   "HideSongInfo"          every "<hideSongInfo>yes</hideSongInfo>" gets "no"
//   "dontLoginYes"          dontLogin = "yes"
//   "Controller"            the keyboard controller on "KEYBOARD - AccessKeys",
//                           after the user agreed (see below)
//   "CustomController"      the same with "KEYBOARD - CustomAccessKeys"
//   "CoverFlowOff"          coverFlow = "no"
//   "DontShowAgain"         the program's nine pop-up keys added to dontShowAgain
//   "ClearRecordSettings"   recordFile emptied
//   "controllersNotification"  "CorvalenVellisto" added to controllersNotification
// An option that settings.xml does not hold is never added. "Controller" and
// "CustomController" ask their question on the first read, without holding
// the settings-file lock, and apply the agreed edit to a fresh read only when
// that read still calls for the same edit.
void ChangeVDJSettings(std::u16string_view action);

}  // namespace vdjsettings
