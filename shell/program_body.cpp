#include "shell/program_body.h"

#include <atomic>

#include "announce/engine_state.h"
#include "core/crash_report.h"
#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/gui_thread_work.h"
#include "core/program_end.h"
#include "core/program_identity.h"
#include "core/settings_file.h"
#include "core/speech.h"
#include "core/text.h"
#include "core/window_lookup.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/threads.h"
#include "shell/change_log.h"
#include "shell/main_window.h"
#include "shell/shell_seams.h"
#include "shell/startup.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"
#include "vdjlink/window_refusal.h"

namespace shell {
namespace {

// The body writes its exit lines whenever diagnostics are on.
constexpr bool kTraceProgramMain = true;

void Log(std::u16string_view line) { core::DebugLog(kTraceProgramMain, line); }

// Set while the exit sequence runs for the end of the Windows session (GUI
// thread).
bool g_sessionEnding = false;

// Whether this run has shown the box about a thread the system refused.
std::atomic<bool> g_refusedThreadShown{false};

// A thread that the system would not start: a line in the diagnostics log
// each time, and the box once per run (a starved system refuses many). The
// report comes on the thread that asked, which may hold the speech worker's
// or the update check's lock, or be the MIDI engine: it must not wait there
// for the user, so the box goes to the GUI thread, which shows it at its
// next turn.
void ReportRefusedThread(std::u16string_view what) {
    core::DebugLog(kTraceProgramMain, u"    No thread could be started for: " + std::u16string(what));
    if (g_refusedThreadShown.exchange(true)) return;
    core::QueueGuiThreadWork([] {
        platform::ShowSystemMessageBox(localization::LangError(), localization::LangErrorStartingThread(),
                                       platform::kMessageBoxOk | platform::kMessageBoxIconError);
    });
}

std::u16string DocumentsFile(std::u16string_view name) {
    return platform::JoinPath(platform::GetKnownFolder(platform::KnownFolder::Documents), name);
}

// The settings file of an installed copy: the roaming application-data
// folder's "Roaming\" becomes "Local\Programs\Corvalen VDJ Vellisto\VDJvlt.bin".
// The known folder comes without its trailing separator, which is added
// first so that "Roaming\" is found at its end.
std::u16string InstalledCopySettingsPathOf(std::u16string_view appData) {
    std::u16string folder(appData);
    if (folder.empty() || folder.back() != u'\\') folder += u'\\';
    return core::ReplaceAll(folder, u"Roaming\\", u"Local\\Programs\\Corvalen VDJ Vellisto\\VDJvlt.bin");
}

// The portable edition offers to take over the settings of an installed copy
// when it has none of its own. The copy is written whole to a temporary file
// that then replaces the target in one step, so a failed copy never leaves
// half a settings file for LoadSettings to read; the user is told of it.
void OfferPortableImport() {
    const std::u16string ownSettings = core::ProgramFolder() + u"VDJvlt.bin";
    const std::u16string& installed = Program().InstalledCopySettingsPath;
    if (platform::FileSize(ownSettings) >= 0 || platform::FileSize(installed) <= 0) return;
    const int answer = platform::ShowMessageBox(
        u"Portable Edition.",
        u"We have noticed your using a portable edition of the speech software, and you also have a version "
        u"installed. would you like to import the settings from the installed version?",
        platform::kBoxYesNo);
    if (answer != platform::kAnswerYes) return;
    const std::optional<std::string> bytes = platform::ReadFileBytes(installed);
    if (!bytes || !platform::ReplaceFileContents(ownSettings, *bytes)) {
        // The portable edition then starts with its default settings.
        platform::ShowMessageBox(localization::LangError(), localization::LangCopyFailed(), platform::kBoxOk);
    }
}

void DeleteOldLogs() {
    platform::DeleteFileAt(DocumentsFile(u"Corvalen Midi.log"));
    // Without a data folder the name alone would be taken in the current
    // folder: that deletion is skipped.
    const std::u16string appFolder = core::GetVDJAppFolder();
    if (!appFolder.empty()) platform::DeleteFileAt(appFolder + u"VDJ Speech Errors.log");
    platform::DeleteFileAt(DocumentsFile(u"VDJ Speech Errors.log"));
    platform::DeleteFileForced(core::ProgramFolder() + u"CorvalenDebugData.dbl");
}

}  // namespace

std::atomic<bool> SoundAvailable{false};

ProgramState& Program() {
    static ProgramState state;
    return state;
}

void OnCrashCleanUp() {}

// ---- Sounds -----------------------------------------------------------------

void LoadNotificationSounds() {
    if (!platform::StartSoundOutput()) {
        SoundAvailable = false;
        return;
    }
    // The loads' results are not examined: a sound that did not load plays
    // as silence.
    platform::LoadSound(0, embedded::DataText("shell/sound0.ogg"));
    platform::LoadSound(1, embedded::DataText("shell/sound1.ogg"));
    SoundAvailable = true;
    // The beat clicks of the MIDI input play them too.
    vdjlink::SetNotificationSoundPlayer([](int sound) { platform::PlaySound(sound); });
}

void PlayNotificationSound(int sound) {
    if (SoundAvailable) platform::PlaySound(sound);
}

void PlayRefusalSignal() {
    for (int sound : {0, 0, 1}) {
        PlayNotificationSound(sound);
        platform::SleepMs(100);
    }
}

void FreeNotificationSounds() {
    vdjlink::SetNotificationSoundPlayer(nullptr);
    Log(u"    Close Sound Routines.");
    platform::FreeSound(0);
    Log(u"    Freeing up Sound Memory 0");
    platform::FreeSound(1);
    Log(u"    Freeing up Sound Memory 1");
}

// ---- Start-up -----------------------------------------------------------------

void SetupProgram() {
    ProgramState& program = Program();
    program = ProgramState{};
    // From the first thread on (the speech thread), a refused start is the
    // program's own error, not an exception.
    g_refusedThreadShown = false;
    platform::SetThreadStartFailureReporter(ReportRefusedThread);

    // Identity and modes.
    core::SetupProgramIdentity();
    program.CurrentAppVersion = std::u16string(core::CurrentAppVersion);
    program.InternalSoftwareID = u"vdjvlt";
    // A file of any size counts, a folder of that name does not (-2).
    program.AdminMode = platform::FileSize(core::ProgramFolder() + u"admin.flag") >= 0 ? 1 : 0;
    program.InstalledCopySettingsPath =
        InstalledCopySettingsPathOf(platform::GetKnownFolder(platform::KnownFolder::AppData));
    if (core::Identity().IsPortable) OfferPortableImport();
    program.InternalSoftwareID += core::Identity().IsPortable ? u"PP" : u"PC";
    program.InternalSoftwareID += u"64";

    LoadNotificationSounds();
    core::InitSpeech();
    core::InitDiagnostics();
    core::InstallErrorHandler();
    core::SetCrashCleanUp(OnCrashCleanUp);
    core::BindPsapi();  // ends the program with its box when psapi.dll is missing

    // The start state of the modules that the subsystems above keep.
    seams::LoadQuickSelectSamplerBankTable();
    seams::LoadQuickSelectPadPageTable();
    seams::InitAudioTables();

    program.ChangeLogText = ChangeLogText();
    DeleteOldLogs();
}

[[noreturn]] void ProgramMain() {
    SetupProgram();
    InitApplication();
    if (MainWindowAndEvent() != 0) {
        // Without its main window nothing of the program can be reached.
        // Start-up opened the MIDI ports and wrote VirtualDJ's files: the exit
        // sequence closes and removes them as after a quit.
        vdjlink::ReportRefusedWindow(u"the main window");
        RunExitSequence();
        core::EndProgram(core::kExitCodeNoWindow);
    }
    RunExitSequence();
    core::EndProgram();
}

// ---- Exit -------------------------------------------------------------------

void RunExitSequence() {
    const bool sessionEnding = g_sessionEnding;
    // VirtualDJ started by the program more than 10 seconds ago and never
    // heard from in this run: the virtual MIDI port is likely muted.
    Log(u"    Check if received any midi data from VDJ.");
    const std::int64_t sessionStart = announce::VDJSessionStart.load();
    if (!sessionEnding && announce::VDJConnected.load() == 0 && announce::VDJWasConnected.load() == 0 &&
        sessionStart > 0 && platform::NowMs() > sessionStart + 10000) {
        Log(u"    Error. VDJ was Started, but no Midi Data was received.");
        announce::VDJSessionStart = 0;
        core::Speak(localization::LangNoMidiDataReceived(), 1, u"");
        platform::SleepMs(5000);
    }

    if (!Program().DontSaveSettingsAtExit) {
        core::SaveSettings();
        Log(u"    Settings Saved.");
    }

    Log(u"    Close Midi Ports.");
    vdjlink::CloseMidiPorts();
    Log(u"    Midi Ports Closed.");

    core::Speak(localization::LangSpeechSystemClosed(), 1, u"");
    if (!sessionEnding) platform::SleepMs(2000);
    core::ShutdownSpeech();

    if (SoundAvailable) FreeNotificationSounds();

    // VirtualDJ's own log grows without end; only a plain file in a known
    // documents folder is deleted.
    const std::u16string docs = core::Identity().VDJDocsPath;
    if (!docs.empty()) {
        const std::u16string logReport = docs + std::u16string(PathSeparator) + u"Log Report.txt";
        if (platform::FileSize(logReport) > 30000) {
            Log(u"    VDJ Log File is getting large. deleting.");
            platform::DeleteFileForced(logReport);
        }
    }

    // A previous copy of settings.xml (or of another file the program
    // replaces) that could not be removed during the run goes now, once
    // nothing of the program writes those files any more: left until the next
    // start, it would come back in the place of a file that the user deletes
    // meanwhile. Only a copy beside a file that stands goes.
    for (const std::u16string& left : platform::RemoveLeftoversOfThisRun()) {
        Log(u"    A previous copy could not be removed: " + left);
    }

    Log(u"    Now Exiting!");
    core::WriteDebugReport(u"");
    seams::RemoveVDJMappingFiles();
}

void EndSession() {
    // Windows sends the message to each of the program's top-level windows:
    // one that comes while the exit sequence runs returns at once, and the
    // first one ends the program.
    if (g_sessionEnding) return;
    g_sessionEnding = true;
    struct Ended {
        // Only where the end of the program is observed (tests) does it return.
        ~Ended() { g_sessionEnding = false; }
    } ended;
    Log(u"    Windows ends the session.");
    RunExitSequence();
    core::EndProgram();
}

}  // namespace shell
