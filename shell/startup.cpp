#include "shell/startup.h"

#include "announce/services.h"
#include "core/diagnostics.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/program_end.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/speech.h"
#include "core/text.h"
#include "core/window_lookup.h"
#include "localization/command_templates.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "localization/test_language.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/windows_version.h"
#include "shell/change_log.h"
#include "shell/program_body.h"
#include "shell/shell_seams.h"
#include "shell/update_check.h"
#include "shell/update_download.h"
#include "vdjlink/command_table.h"
#include "vdjlink/midi_ports.h"
#include "vdjlink/vdj_files.h"

namespace shell {
namespace {

constexpr bool kTraceInitApplication = true;

void Log(std::u16string_view line) { core::DebugLog(kTraceInitApplication, line); }

// "^" marks a line break in the texts of these boxes.
std::u16string WithLineBreaks(std::u16string_view text) { return core::ReplaceAll(text, u"^", u"\r"); }

// Every refusal and failure of start-up ends the program here, saving
// nothing.
[[noreturn]] void EndStartUp() { core::EndProgram(); }

[[noreturn]] void Refuse() {
    PlayRefusalSignal();
    EndStartUp();
}

std::u16string DocumentsFolder() { return platform::GetKnownFolder(platform::KnownFolder::Documents); }

// VirtualDJ's executables, the 32-bit one emptied when it names the same file
// (Windows paths do not tell case apart).
void FindVDJExecutables() {
    const std::u16string exe = seams::GetVDJexePath(u"");
    std::u16string exe32 = seams::GetVDJexePath(u"32");
    if (core::EqualsNoCase(exe, exe32)) exe32.clear();
    seams::SetVDJexePaths(exe, exe32);
}

void DownloadVDJOrSayItFailed(std::u16string_view version) {
    if (seams::DownloadVDJ(version) == 0) {
        platform::ShowMessageBox(localization::LangError(), localization::LangErrorDownloadingVDJ());
    }
}

void DeleteOldDebugLogs() {
    const std::u16string program = core::ProgramFolder();
    platform::DeleteFileForced(program + u"Corvalen Debug.log");
    platform::DeleteFileForced(platform::JoinPath(DocumentsFolder(), u"Corvalen Debug.log"));
    platform::DeleteFileForced(program + u"Debug.log");
}

}  // namespace

bool RunsWindowsWithTextRecognition() {
    const platform::WindowsVersion version = platform::RunningWindowsVersion();
    return version == platform::WindowsVersion::Windows10 || version == platform::WindowsVersion::Windows11 ||
           version == platform::WindowsVersion::Unrecognised;
}

std::u16string LoggingSuffix(bool debugMode, bool midiLog) {
    if (debugMode && midiLog) return u" (Debug and Midi Logging Enabled)";
    if (debugMode) return u" (Debug Logging Enabled)";
    if (midiLog) return u" (Midi Logging Enabled)";
    return u"";
}

bool IsOwnMapperInVDJSettings() { return core::Contains(seams::ReadVDJSettings(), u"Corvalen"); }

void InitApplication() {
    core::ProcedureTrace trace(kTraceInitApplication, u"InitApplication");
    ProgramState& program = Program();

    // The program's font, the default of every control made from now on.
    platform::LoadFont(core::kProgramFont, kProgramFontFace, kProgramFontPoints);
    platform::SetDefaultFont(core::kProgramFont);

    // One copy at a time: the refusal signal alone says so.
    if (core::IsAppRunning(ProgramTitle, 0, u"") != 0) {
        Log(u"    App is already running. closing.");
        Refuse();
    }

    // The settings (which also choose the speech output), then the update
    // check and the language files.
    core::LoadSettings();
    // The update check runs on a thread of its own; start-up does not wait
    // for it.
    SetUpdateIdentity(program.InternalSoftwareID, core::Identity().CurrentBuild, program.AdminMode);
    StartUpdateCheck();
    localization::ExtractLanguageFiles(1, 0);

    // The language's error log goes before the language loads; a language
    // that fails to load leaves English.
    const std::u16string appFolder = core::GetVDJAppFolder();
    if (!appFolder.empty()) platform::DeleteFileAt(appFolder + u"VDJ Speech Errors.log");
    const std::u16string language = core::WithSettings([](core::Settings& s) { return s.LanguageID; });
    if (!localization::LoadLanguage(language)) {
        core::WithSettings([](core::Settings& s) { s.LanguageID = u"en"; });
    }

    // VirtualDJ must start after the program.
    core::Identity().VDJDocsPath = core::GetVDJDocsPath();
    if (announce::IsVDJRunning() != 0) {
        Log(u"    VDJ is Currently Open. Display Warning, and exit.");
        platform::ShowMessageBox(localization::LangVDJAlreadyRunningTitle(),
                                 WithLineBreaks(localization::LangVDJAlreadyRunning()));
        Refuse();
    }

    // The user hears that updates are checked; VirtualDJ's executables are
    // looked for, and without any trace of VirtualDJ the user is offered to
    // download and install it.
    core::Speak(localization::LangCheckingForUpdates(), 1, u"");
    FindVDJExecutables();
    const std::u16string settingsXml =
        core::Identity().VDJDocsPath + std::u16string(PathSeparator) + u"settings.xml";
    if (seams::VDJexePath().empty() && seams::VDJexePath32().empty() && platform::FileSize(settingsXml) < 0) {
        if (platform::ShowMessageBox(u"", WithLineBreaks(localization::LangInstall81()), platform::kBoxYesNo) ==
            platform::kAnswerYes) {
            DownloadVDJOrSayItFailed(u"81");
        } else if (platform::ShowMessageBox(u"", WithLineBreaks(localization::LangInstallLatest()),
                                            platform::kBoxYesNo) == platform::kAnswerYes) {
            DownloadVDJOrSayItFailed(u"latest");
        }
    }
    FindVDJExecutables();
    core::Identity().VDJDocsPath = core::GetVDJDocsPath();
    const std::u16string exe = seams::VDJexePath();
    const std::u16string exe32 = seams::VDJexePath32();
    const std::u16string docs = core::Identity().VDJDocsPath;
    Log(u"    VDJ32 Exe Path: " + exe32);
    Log(u"    VDJ Exe Path: " + exe);
    Log(u"    VDJ Docs Path: " + docs);

    // Without VirtualDJ there is nothing to do.
    if (exe.empty() && exe32.empty() && docs.empty()) {
        platform::ShowMessageBox(u"", localization::LangNoVDJInstalled());
        EndStartUp();
    }
    if (docs.empty()) {
        platform::ShowMessageBox(localization::LangError(), WithLineBreaks(localization::LangNoVDJDataFolder()));
        EndStartUp();
    }

    // The command table before the ports and VirtualDJ's files.
    if (!vdjlink::SetupCommandData()) {
        platform::ShowMessageBox(localization::LangError(), u"Cannot create Command data. please try to run again.");
        EndStartUp();
    }
    Log(u"    Check CustomMapper and add any custom speech commands.");
    seams::CustomMapperFolder();
    vdjlink::MIDIinit(0);

    // VirtualDJ that has met the program before. A VirtualDJ that has not
    // written its settings yet gets the built-in ones first: start-up is one
    // of the two places that make them.
    seams::EnsureVDJSettingsFile();
    if (IsOwnMapperInVDJSettings()) {
        seams::ChangeVDJSettings(u"createMidiLogON");
        seams::ExtractPadPages(1);
        DeleteOldDebugLogs();
    }

    // Keyboard maps, once the keyboard-map subsystem is in the build.
    if (seams::GetIDFromCustomKeymap.Filled()) {
        if (announce::GetCurrentKeymapName() == u"Not Set") {
            Log(u"    Current Keyboard Map Not Set.");
            seams::ChangeVDJSettings(u"Controller");
        }
        const std::u16string keymapId = seams::GetIDFromCustomKeymap();
        Log(u"    Current Keymap ID: " + keymapId);
        if (keymapId == u"thpkm") seams::UpdateCustomKeymapFromServer(u"thpkm");
    }

    // The command table's speech templates in the user's language, VirtualDJ's
    // options that the program needs, and the audio devices VirtualDJ logged.
    localization::LoadLanguageCommandData(core::WithSettings([](core::Settings& s) { return s.LanguageID; }));
    if (!RunsWindowsWithTextRecognition()) {
        seams::ChangeVDJSettings(u"loadSecurity");
        seams::ChangeVDJSettings(u"CheckUpdatesOff");
    }
    for (const std::u16string_view action : {u"CoverFlowOff", u"BrowseFirstLetterOff", u"showTutorials",
                                             u"showTipOfTheDay", u"controllersNotification", u"DontShowAgain"}) {
        seams::ChangeVDJSettings(action);
    }
    seams::UpdateStoredAudioDevicesFromDebugLog(u"");

    // The first run of a new build.
    const std::int64_t lastVersion = core::WithSettings([](core::Settings& s) { return s.LastVersion; });
    if (lastVersion < core::Identity().CurrentBuild) {
        seams::ChangeVDJSettings(u"createMidiLogON");
        seams::ExtractPadPages(1);
        core::SetLessVerbosity(0);
        seams::ReinstallBuiltInKeymapIfNewer();
        core::ShowTextWindow(kChangeLogTitle, program.ChangeLogText, 0);
        DeleteOldDebugLogs();
        platform::DeleteFileForced(docs + u"\\CustomMappers\\KEYBOARD - AccessKeysPC.xml");
    }
    if (lastVersion < 210501) {
        core::SetLessVerbosity(0);
        core::WithSettings([](core::Settings& s) { s.WarningNotifications = true; });
    }

    // The program's files in VirtualDJ's folders; without them VirtualDJ
    // cannot reach the program, and the failure has been shown.
    if (!vdjlink::XtractVDJFiles(false, false)) EndStartUp();

    // The version text names the logs that run, and a known update is
    // downloaded before the main window opens.
    const bool midiLog = core::WithSettings([](core::Settings& s) { return core::MidiLogging(s); });
    program.CurrentAppVersion += LoggingSuffix(core::DebugMode() != 0, midiLog);
    if (UpdateAvailable()) DownloadUpdate();
}

}  // namespace shell
