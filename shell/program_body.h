// The main program's body: who the program is, the start state of every
// module, the hand-over to start-up and the main window, and the exit
// sequence after the user quits.
//
// Every end of the program reaches one final step, core::EndProgram (exit
// code 0, or core::kExitCodeNoWindow). Only a quit from the main loop, a main
// window that could not be opened and the end of the Windows session run the
// exit sequence first; the
// refusals of start-up, fatal errors, the crash handler and the hand-over to
// the updater end at once and save nothing they did not save themselves.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// The program's title: the main window's title begins with it, and a window
// whose title contains it marks a copy of the program that runs already.
inline constexpr std::u16string_view ProgramTitle = u"Corvalen VDJ Vellisto (x64)";

// The identity and modes that the body fixes at start, beside core's
// (core::Identity(): CurrentBuild, IsPortable, VDJDocsPath). Set on the GUI
// thread before anything else reads them.
struct ProgramState {
    // core::CurrentAppVersion, and the diagnostics suffix that start-up adds.
    std::u16string CurrentAppVersion;
    // "vdjvlt", then "PP" for the portable edition or "PC", then "64".
    std::u16string InternalSoftwareID;
    // 1 when a file "admin.flag" lies in the program folder.
    std::int32_t AdminMode = 0;
    // The settings file of an installed copy, offered to the portable edition.
    std::u16string InstalledCopySettingsPath;
    // The restore-backup-and-exit item sets it; the exit sequence then saves nothing.
    bool DontSaveSettingsAtExit = false;
    // The change log, built at start.
    std::u16string ChangeLogText;
};
ProgramState& Program();

// On when the sound output started and the two notification sounds loaded
// (read by the MIDI thread's beat clicks too).
extern std::atomic<bool> SoundAvailable;

// The separator with which every Part joins folder and file names.
inline constexpr std::u16string_view PathSeparator = u"\\";

// The entry procedure of the main program on the GUI thread. Never returns:
// the process ends through the final step with exit code 0.
[[noreturn]] void ProgramMain();

// The main program's crash clean-up: the crash report runs it before it
// stores and shows the report. It has nothing to do.
void OnCrashCleanUp();

// ---- The steps of ProgramMain, for tests ------------------------------------

// The program's start before InitApplication: identity and modes (with the
// portable edition's import offer), sounds, speech, diagnostics and crash
// handler, the process status library, the start state of the other modules,
// the change log and the deletion of the logs of the previous run.
void SetupProgram();

// The exit sequence: a warning when VirtualDJ was started but never heard
// from, settings saved, MIDI ports closed, speech shut down after the closing
// announcement, sounds freed, VirtualDJ's large log deleted, the previous
// copies of replaced files that could not be removed during the run removed
// (platform::RemoveLeftoversOfThisRun), the diagnostics log written and the
// program's files taken out of VirtualDJ's folders.
// Ending the process is the caller's.
void RunExitSequence();

// ---- Sounds ---------------------------------------------------------------------

// Starts the sound output and loads the two built-in notification sounds
// (numbers 0 and 1); sets SoundAvailable when the output started.
void LoadNotificationSounds();

// Plays built-in sound 0 or 1 without waiting, when sounds are available.
void PlayNotificationSound(int sound);

// The refusal signal of start-up: sound 0, 100 ms, sound 0, 100 ms, sound 1,
// 100 ms (silence when sounds are not available; the pauses stay).
void PlayRefusalSignal();

// Frees both sounds (part of the exit sequence).
void FreeNotificationSounds();

// ---- The end of the Windows session --------------------------------------------

// Windows ends the session (log off, shut down; GUI thread, from the window
// callback, also while an editor or a box is open): the exit sequence runs as
// for a quit from the menu, without a question and without the pauses that
// only serve the ear (the warning about a silent VirtualDJ is not given, and
// the closing announcement is not waited for), so that it ends well within
// the time Windows gives; then the program ends. A call that comes while the
// first runs returns at once.
void EndSession();

}  // namespace shell
