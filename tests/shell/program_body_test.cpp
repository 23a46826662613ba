#include "shell_fixture.h"

#ifndef _WIN32

#include <thread>

#include "core/program_end.h"
#include "core/settings_file.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/code_signature.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/folders.h"
#include "shell/main_window.h"
#include "shell/menu_events.h"
#include "shell/program_body.h"
#include "platform/host/process_start_host.h"
#include "platform/host/windows_version_host.h"
#include "platform/processes.h"
#include "platform/threads.h"
#include "vdjlink/midi_port_chooser.h"

namespace {

using shelltest::EndedProgram;

class ProgramBody : public shelltest::ShellTest {
protected:
    // Moves the program folder to `folder` (below the test's profile).
    void PlaceProgramIn(std::u16string_view folder) {
        const std::u16string path = folders->Profile() + u"\\" + std::u16string(folder);
        folders->Write(path + u"\\VDJvlt.exe", "MZ");
        platform::OverrideKnownFolder(platform::KnownFolder::Program, path);
    }
    std::u16string ProgramFile(std::u16string_view name) { return core::ProgramFolder() + std::u16string(name); }
    bool Exists(std::u16string_view path) { return std::filesystem::exists(folders->Native(path)); }

    static std::vector<std::u16string> LogLines() {
        std::vector<std::u16string> lines;
        for (const std::u16string& line : core::SplitLines(core::LogBuffer())) {
            // Lines are indented by the traced procedures still running.
            if (line.starts_with(u"    ")) lines.push_back(std::u16string(core::TrimLeft(line)));
        }
        return lines;
    }
};

TEST_F(ProgramBody, TheProgramFolderAndItsMarkerFileGiveTheModes) {
    struct Case {
        const char* name;
        const char16_t* folder;
        const char* adminFlag;  // nullptr none, "dir" a folder, else the file's content
        bool portable;
        std::int32_t admin;
    };
    for (const Case& c : {Case{"installed", u"Apps\\Corvalen VDJ Vellisto", nullptr, false, 0},
                          Case{"portable", u"Stick\\VDJvlt Portable", nullptr, true, 0},
                          Case{"lower-case portable", u"Stick\\VDJvlt portable", nullptr, false, 0},
                          Case{"empty admin.flag", u"Apps\\VDJvlt", "", false, 1},
                          Case{"admin.flag as a folder", u"Apps\\VDJvlt", "dir", false, 0}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PlaceProgramIn(c.folder);
        if (c.adminFlag && std::string(c.adminFlag) == "dir") {
            std::filesystem::create_directories(folders->Native(ProgramFile(u"admin.flag")));
        } else if (c.adminFlag) {
            folders->Write(ProgramFile(u"admin.flag"), c.adminFlag);
        }
        shell::SetupProgram();
        EXPECT_EQ(core::Identity().IsPortable, c.portable);
        EXPECT_EQ(shell::Program().InternalSoftwareID, c.portable ? u"vdjvltPP64" : u"vdjvltPC64");
        EXPECT_EQ(shell::Program().AdminMode, c.admin);
        EXPECT_EQ(core::Identity().CurrentBuild, 2601281);
        EXPECT_EQ(shell::Program().CurrentAppVersion, u"260128");
        EXPECT_EQ(shell::Program().InstalledCopySettingsPath,
                  folders->Profile() + u"\\AppData\\Local\\Programs\\Corvalen VDJ Vellisto\\VDJvlt.bin");
        EXPECT_EQ(shell::Program().ChangeLogText.substr(0, 12), u"Change Log\r\n");
    }
}

TEST_F(ProgramBody, TheNotificationSoundsReachTheBeatClicksOnlyWhenTheyPlay) {
    shell::SetupProgram();
    EXPECT_TRUE(shell::SoundAvailable);
    ASSERT_TRUE(vdjlink::SoundAvailable());
    EXPECT_EQ(platform::host::LoadedSound(0)->frames, 2786u);
    EXPECT_EQ(platform::host::LoadedSound(1)->frames, 2799u);
    vdjlink::PlayNotificationSound(1);
    EXPECT_EQ(PlayedSoundNumbers(), (std::vector<int>{1}));

    TearDown();
    SetUp();
    platform::host::SetSoundDeviceAvailable(false);
    shell::SetupProgram();
    EXPECT_FALSE(shell::SoundAvailable);
    EXPECT_FALSE(vdjlink::SoundAvailable());
}

TEST_F(ProgramBody, ThePortableEditionOffersTheInstalledCopysSettingsOnce) {
    const std::u16string installed =
        folders->Profile() + u"\\AppData\\Local\\Programs\\Corvalen VDJ Vellisto\\VDJvlt.bin";
    struct Case {
        const char* name;
        const char* installedBytes;  // nullptr: none
        bool ownSettings;
        int answer;
        bool asked;
        bool copied;
    };
    for (const Case& c : {Case{"answered Yes", "QL1\r\nsettings", false, platform::kAnswerYes, true, true},
                          Case{"answered No", "QL1\r\nsettings", false, platform::kAnswerNo, true, false},
                          Case{"own settings already", "QL1\r\nsettings", true, platform::kAnswerYes, false, false},
                          Case{"installed copy of 0 bytes", "", false, platform::kAnswerYes, false, false},
                          Case{"no installed copy", nullptr, false, platform::kAnswerYes, false, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PlaceProgramIn(u"Stick\\VDJvlt Portable");
        if (c.installedBytes) folders->Write(installed, c.installedBytes);
        if (c.ownSettings) folders->Write(ProgramFile(u"VDJvlt.bin"), "own");
        platform::host::QueueAnswer(c.answer);
        shell::SetupProgram();
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes[0].title, u"Portable Edition.");
            EXPECT_EQ(boxes[0].flags, platform::kBoxYesNo);
        }
        const bool present = Exists(ProgramFile(u"VDJvlt.bin"));
        EXPECT_EQ(present, c.copied || c.ownSettings);
        if (c.copied) {
            EXPECT_EQ(folders->Read(ProgramFile(u"VDJvlt.bin")), c.installedBytes);
        }
        if (c.ownSettings) {
            EXPECT_EQ(folders->Read(ProgramFile(u"VDJvlt.bin")), "own");
        }
    }
}

TEST_F(ProgramBody, TheLogsOfThePreviousRunAreDeletedAtStart) {
    const std::u16string docs = folders->Documents();
    const std::vector<std::u16string> logs = {docs + u"\\Corvalen Midi.log", Docs() + u"\\Corvalen\\VDJ Speech Errors.log",
                                              docs + u"\\VDJ Speech Errors.log",
                                              folders->Program() + u"\\CorvalenDebugData.dbl"};
    for (const auto& log : logs) folders->Write(log, "old");
    std::filesystem::permissions(folders->Native(logs[3]), std::filesystem::perms::owner_read);
    const std::u16string keep = docs + u"\\Corvalen Crash.log";
    folders->Write(keep, "kept");
    shell::SetupProgram();
    for (const auto& log : logs) EXPECT_FALSE(Exists(log)) << core::ToUtf8(log);
    EXPECT_TRUE(Exists(keep));
}

TEST_F(ProgramBody, WithoutTheProcessStatusLibraryOnlyTheWarningIsShown) {
    platform::host::SetProcessStatusLibraryAvailable(false);
    EXPECT_TRUE(RunProgram());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"Warning");
    EXPECT_EQ(boxes[0].text, u"Can not load Psapi.dll");
    EXPECT_TRUE(platform::host::OpenWindows().empty());
    EXPECT_TRUE(Spoken().empty());
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(Exists(Docs() + u"\\Corvalen\\VDJvlt.bin"));
}

TEST_F(ProgramBody, ARunStartsShowsTheWindowAndEndsInOrderAfterAClose) {
    for (const bool outputs : {false, true}) {
        SCOPED_TRACE(outputs ? "layout B" : "layout A");
        TearDown();
        SetUp();
        if (outputs) {
            platform::host::ScriptSpeechWorld(
                [](platform::host::SpeechWorld& w) { w.audioOutputs = {{u"Speakers", u"id1"}}; });
        }
        bool looked = false;
        OnMainWindowIdle = [&] {
            looked = true;
            EXPECT_EQ(shell::CurrentLayout(), outputs ? shell::MainWindowLayout::B : shell::MainWindowLayout::A);
            EXPECT_EQ(platform::ControlExists(core::kOutputList), outputs);
            EXPECT_TRUE(WasSpoken(localization::LangSpeechSystemready() + u" " + localization::LangYouRUsingInternal()));
            EXPECT_TRUE(VDJFilesWritten());
            EXPECT_FALSE(Journaled(u"RemoveVDJMappingFiles"));
            // The exit sequence's lines are written to the diagnostics log.
            core::SetDebugMode(1);
            core::SetLogToBuffer(true);
        };
        CloseWhenReady();
        EXPECT_TRUE(RunProgram());
        EXPECT_TRUE(looked);

        const std::vector<std::u16string> exitLines = {
            u"Check if received any midi data from VDJ.", u"Settings Saved.", u"Close Midi Ports.",
            u"Midi Ports Closed.", u"Close Sound Routines.", u"Freeing up Sound Memory 0",
            u"Freeing up Sound Memory 1", u"Now Exiting!"};
        std::vector<std::u16string> lines = LogLines();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const std::u16string& l) {
                                       return std::find(exitLines.begin(), exitLines.end(), l) == exitLines.end();
                                   }),
                    lines.end());
        EXPECT_EQ(lines, exitLines);
        EXPECT_EQ(Journal().back(), u"RemoveVDJMappingFiles after the last line");
        EXPECT_TRUE(Exists(Docs() + u"\\Corvalen\\VDJvlt.bin"));
        EXPECT_TRUE(Exists(folders->Documents() + u"\\Corvalen debugLog.dbs"));
        const auto spoken = Spoken();
        ASSERT_FALSE(spoken.empty());
        EXPECT_EQ(spoken.back(), localization::LangSpeechSystemClosed());
        EXPECT_FALSE(platform::host::LoadedSound(0).has_value());
        EXPECT_FALSE(platform::host::LoadedSound(1).has_value());
        EXPECT_EQ(core::EndProgramExitCode(), 0);
    }
}

// A previous copy of settings.xml that another program held when start-up
// looked at the file stays through the run; the exit sequence removes it once
// it is free, so that a settings.xml the user deletes before the next start
// gives way to VirtualDJ's defaults, not to that older copy. One still held
// at the end stays, written to the diagnostics log, and goes at the next
// start's look.
TEST_F(ProgramBody, APreviousCopyThatStartUpCouldNotRemoveGoesAtTheEnd) {
    for (const bool heldToTheEnd : {false, true}) {
        SCOPED_TRACE(heldToTheEnd ? "held to the end" : "free before the end");
        TearDown();
        SetUp();
        const std::u16string xml = Docs() + u"\\settings.xml";
        const std::u16string kept = platform::KeptPreviousPath(xml);
        const std::string own = "<settings>\r\n<checkUpdates>no</checkUpdates>\r\n</settings>\r\n";
        const std::string older = "<settings>\r\n<checkUpdates>older</checkUpdates>\r\n</settings>\r\n";
        folders->Write(xml, own);
        folders->Write(kept, older);
        platform::HeldFile held = platform::HoldFile(kept);
        ASSERT_TRUE(held.IsHeld());
        OnMainWindowIdle = [&] {
            EXPECT_TRUE(Journaled(u"EnsureVDJSettingsFile"));
            EXPECT_EQ(folders->Read(kept), older) << "start-up could not remove it";
            if (!heldToTheEnd) held.Release();
            core::SetDebugMode(1);
            core::SetLogToBuffer(true);
        };
        CloseWhenReady();
        EXPECT_TRUE(RunProgram());
        EXPECT_EQ(folders->Read(xml), own);
        const std::vector<std::u16string> lines = LogLines();
        const bool reported = std::find(lines.begin(), lines.end(),
                                        u"A previous copy could not be removed: " + kept) != lines.end();
        EXPECT_EQ(reported, heldToTheEnd);
        if (!heldToTheEnd) {
            EXPECT_FALSE(Exists(kept));
            // The user deletes settings.xml; the next start makes VirtualDJ's defaults.
            ASSERT_TRUE(platform::DeleteFileForced(xml));
            vdjsettings::EnsureVDJSettingsFile();
            EXPECT_EQ(folders->Read(xml), embedded::DataText("vdjsettings/DefaultVDJSettings.xml"));
        } else {
            EXPECT_EQ(folders->Read(kept), older);
            held.Release();
            vdjsettings::EnsureVDJSettingsFile();
            EXPECT_FALSE(Exists(kept)) << "the next start's look removes it";
        }
        EXPECT_TRUE(platform::RemoveLeftoversOfThisRun().empty());
    }
}

// Without its main window (a refused window, a display without a driver) the
// program cannot be used: it says why, closes what start-up opened, and ends
// with a code that tells whoever started it, never as a successful run.
TEST_F(ProgramBody, AMainWindowThatCannotOpenIsReportedAndTheRunEndsWithItsOwnCode) {
    platform::host::FailWindowOpens(true);
    EXPECT_TRUE(RunProgram());
    EXPECT_EQ(core::EndProgramExitCode(), core::kExitCodeNoWindow);
    EXPECT_TRUE(platform::host::OpenWindows().empty());

    const auto spoken = Spoken();
    const auto said = std::find(spoken.begin(), spoken.end(), localization::LangErrorOpeningWindow());
    ASSERT_NE(said, spoken.end());
    EXPECT_EQ(std::find(spoken.begin(), spoken.end(), localization::LangSpeechSystemready() + u" " +
                                                         localization::LangYouRUsingInternal()),
              spoken.end());
    // The exit sequence ran after the report: the ports closed, VirtualDJ's
    // files removed, the closing words last.
    EXPECT_EQ(spoken.back(), localization::LangSpeechSystemClosed());
    EXPECT_LT(said, spoken.end() - 1);
    EXPECT_TRUE(PortsOpened());
    EXPECT_FALSE(platform::host::MidiCallsOf(platform::host::MidiCall::InClose).empty());
    EXPECT_FALSE(platform::host::MidiCallsOf(platform::host::MidiCall::OutClose).empty());
    EXPECT_EQ(Journal().back(), u"RemoveVDJMappingFiles");
}

TEST_F(ProgramBody, TheRestoreItemsQuitSavesNothingYetRunsTheRestOfTheExit) {
    // The settings file that start-up wrote (with the MIDI port) stays as it
    // is, though a setting changed since.
    const std::u16string file = Docs() + u"\\Corvalen\\VDJvlt.bin";
    std::string before;
    OnMainWindowIdle = [&] {
        before = folders->Read(file);
        core::WithSettings([](core::Settings& s) { s.MidiLog = !s.MidiLog; });
        shell::Program().DontSaveSettingsAtExit = true;
    };
    CloseWhenReady();
    EXPECT_TRUE(RunProgram());
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(folders->Read(file), before);
    EXPECT_EQ(Journal().back(), u"RemoveVDJMappingFiles");
    EXPECT_EQ(Spoken().back(), localization::LangSpeechSystemClosed());
}

// Windows logs off or shuts down: the session's end runs the exit sequence at
// once, without the quit question while VirtualDJ runs and without the pauses;
// a session that does not end changes nothing.
TEST_F(ProgramBody, TheEndOfTheWindowsSessionRunsTheExitSequenceWithinItsTime) {
    constexpr std::intptr_t kLogoff = static_cast<std::intptr_t>(0x80000000u);
    for (const bool vdjRuns : {false, true}) {
        SCOPED_TRACE(vdjRuns ? "VirtualDJ runs" : "VirtualDJ closed");
        TearDown();
        SetUp();
        std::int64_t endedAt = 0;
        int turns = 0;
        platform::host::SetIdleHandler([&] {
            if (platform::host::ActiveWindow() == core::kModalWindow) {
                platform::host::PressKey(platform::kKeyReturn);
                return;
            }
            if (!platform::IsWindowOpen(core::kMainWindow)) return;
            const std::intptr_t main = platform::WindowHandle(core::kMainWindow);
            ++turns;
            if (turns == 1) {
                vdj.runningWindow = vdjRuns ? 0x9000 : 0;
                // VirtualDJ started long ago and never spoke: a quit would warn.
                announce::VDJSessionStart = clock.Now() - 60'000;
                core::WithSettings([](core::Settings& s) { s.MidiLog = !s.MidiLog; });
                // Another program refused the end: nothing happens.
                platform::host::QueueWindowMessage({main, platform::kMessageQueryEndSession, 0, kLogoff});
                platform::host::QueueWindowMessage({main, platform::kMessageEndSession, 0, kLogoff});
            } else if (turns == 3) {
                EXPECT_FALSE(Journaled(u"RemoveVDJMappingFiles"));
                endedAt = clock.Now();
                platform::host::QueueWindowMessage({main, platform::kMessageQueryEndSession, 0, kLogoff});
                platform::host::QueueWindowMessage({main, platform::kMessageEndSession, 1, kLogoff});
            } else if (turns > 10) {
                ADD_FAILURE() << "the program went on after the session ended";
                vdj.runningWindow = 0;
                platform::host::RequestClose(core::kMainWindow);
            }
        });
        EXPECT_TRUE(RunProgram());
        EXPECT_TRUE(Boxes().empty()) << "no question and no warning";
        EXPECT_EQ(clock.Now() - endedAt, 0) << "no pause on the way out";
        EXPECT_FALSE(WasSpoken(localization::LangNoMidiDataReceived()));
        EXPECT_EQ(Spoken().back(), localization::LangSpeechSystemClosed());
        EXPECT_EQ(Journal().back(), u"RemoveVDJMappingFiles");
        const bool midiLog = core::WithSettings([](core::Settings& s) { return s.MidiLog; });
        core::ResetSettings();
        core::LoadSettings();
        EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.MidiLog; }), midiLog) << "the settings were saved";
        EXPECT_FALSE(platform::host::LoadedSound(0).has_value());
    }
}

// A thread the system refuses to start is the program's own error: one box,
// and the program goes on without that thread where it can; without its MIDI
// road it says so and ends, as when the input cannot start.
TEST_F(ProgramBody, AThreadTheSystemRefusesIsReportedAndTheProgramGoesOn) {
    struct Case {
        const char16_t* thread;
        bool goesOn;
    };
    for (const Case& c : {Case{u"update check", true}, Case{u"speech", true}, Case{u"MIDI engine", false},
                          Case{u"MIDI buffer return", false}}) {
        SCOPED_TRACE(core::ToUtf8(c.thread));
        TearDown();
        SetUp();
        platform::FailThreadStartsOf(c.thread);
        bool looked = false;
        OnMainWindowIdle = [&] { looked = true; };
        CloseWhenReady();
        const bool ended = RunProgram();
        platform::FailThreadStartsOf(u"");
        EXPECT_TRUE(ended);
        EXPECT_EQ(looked, c.goesOn);
        std::vector<std::u16string> boxes;
        for (const platform::host::ShownDialog& box : Boxes()) boxes.push_back(box.title + u" | " + box.text);
        std::vector<std::u16string> expected = {localization::LangError() + u" | " +
                                                localization::LangErrorStartingThread()};
        if (!c.goesOn) {
            expected.push_back(localization::LangError() + u" | " + localization::LangErrorStartingMIDIIn());
            EXPECT_FALSE(platform::host::IsMidiInputOpen());
        }
        EXPECT_EQ(boxes, expected);
    }
}

// The refusal is reported on the thread that asked, which may hold the
// speech worker's or the update check's lock, or be the MIDI engine: that
// thread goes on at once, and the GUI thread shows the box at its turn, once
// however many starts are refused.
TEST_F(ProgramBody, ARefusedThreadsBoxIsShownByTheGuiThread) {
    std::size_t boxesWhenRefused = 0;
    OnMainWindowIdle = [&] {
        platform::FailThreadStartsOf(u"text recognition");
        std::thread asker([] {
            for (int i = 0; i < 3; ++i) EXPECT_FALSE(platform::StartDetachedThread(u"text recognition", [] {}));
        });
        asker.join();
        platform::FailThreadStartsOf(u"");
        boxesWhenRefused = Boxes().size();
    };
    CloseWhenReady();
    EXPECT_TRUE(RunProgram());
    EXPECT_EQ(boxesWhenRefused, 0u) << "the thread that asked showed the box";
    std::vector<std::u16string> boxes;
    for (const platform::host::ShownDialog& box : Boxes()) boxes.push_back(box.title + u" | " + box.text);
    EXPECT_EQ(boxes, std::vector<std::u16string>{localization::LangError() + u" | " +
                                                 localization::LangErrorStartingThread()});
}

TEST_F(ProgramBody, VirtualDJsOwnLogIsDeletedOnlyPastItsLimitAndOnlyAsAFile) {
    struct Case {
        const char* name;
        std::size_t size;  // 0: a folder of that name
        bool deleted;
    };
    for (const Case& c : {Case{"30000 bytes", 30000, false}, Case{"30001 bytes", 30001, true},
                          Case{"a folder", 0, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::u16string log = Docs() + u"\\Log Report.txt";
        if (c.size == 0) {
            std::filesystem::create_directories(folders->Native(log) / "inside");
        } else {
            folders->Write(log, std::string(c.size, 'x'));
        }
        CloseWhenReady();
        EXPECT_TRUE(RunProgram());
        EXPECT_NE(Exists(log), c.deleted);
    }
}

TEST_F(ProgramBody, AVirtualDJThatNeverSpokeIsReportedAtTheExit) {
    struct Case {
        const char* name;
        std::int64_t startedAgoMs;  // 0: the program did not start VirtualDJ
        bool connected;
        bool wasConnected;
        bool warned;
    };
    for (const Case& c : {Case{"started 9 seconds ago", 9000, false, false, false},
                          Case{"started 11 seconds ago", 11000, false, false, true},
                          Case{"connected once and gone", 11000, false, true, false},
                          Case{"connected now", 11000, true, true, false},
                          Case{"never started", 0, false, false, false}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        shell::SetupProgram();
        core::LoadSettings();  // chooses the speech output
        core::Identity().VDJDocsPath = Docs();
        announce::VDJSessionStart = c.startedAgoMs ? clock.Now() - c.startedAgoMs : 0;
        announce::VDJConnected = c.connected ? 1 : 0;
        announce::VDJWasConnected = c.wasConnected ? 1 : 0;
        // The warning comes before the settings are saved, which waits 5 seconds.
        std::int64_t savedAt = 0;
        platform::SetSleepObserver([&](std::int64_t now) {
            if (savedAt == 0 && Exists(Docs() + u"\\Corvalen\\VDJvlt.bin")) savedAt = now;
        });
        const std::int64_t before = clock.Now();
        shell::RunExitSequence();
        platform::SetSleepObserver(nullptr);
        EXPECT_EQ(WasSpoken(localization::LangNoMidiDataReceived()), c.warned);
        EXPECT_EQ(clock.Now() - before, c.warned ? 7000 : 2000);
        // Saved after the warning's pause, before the closing announcement's.
        EXPECT_EQ(savedAt - before, c.warned ? 7000 : 2000);
        if (c.warned) {
            EXPECT_EQ(announce::VDJSessionStart.load(), 0);
        }
        const auto spoken = Spoken();
        ASSERT_FALSE(spoken.empty());
        EXPECT_EQ(spoken.back(), localization::LangSpeechSystemClosed());
    }
}

// ---- The main loop ------------------------------------------------------------

class MainLoop : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        core::InitSpeech();
        ASSERT_TRUE(platform::OpenWindow({.number = core::kMainWindow, .title = u"main", .width = 630, .height = 380}));
    }
    // Runs turns until the loop would leave or `turns` have passed; true when
    // it would leave.
    static bool RunTurns(int turns) {
        bool quit = false;
        for (int i = 0; i < turns && !quit; ++i) shell::MainLoopTurn(quit);
        return quit;
    }
    static void Menu(int event) {
        platform::host::PostEvent({platform::EventKind::Menu, core::kMainWindow, event, 0});
    }
    static void Close() { platform::host::RequestClose(core::kMainWindow); }
};

TEST_F(MainLoop, QuittingAsksOnlyWhileVirtualDJRuns) {
    struct Case {
        const char* name;
        std::function<void()> request;
        bool vdjRuns;
        std::vector<int> answers;
        bool quits;
        std::size_t questions;
    };
    const Case cases[] = {
        {"Ctrl+Alt+Q, VirtualDJ closed", [] { Menu(shell::kQuitShortcut); }, false, {}, true, 0},
        {"Ctrl+Alt+Q answered No", [] { Menu(shell::kQuitShortcut); }, true, {platform::kAnswerNo}, false, 1},
        {"Ctrl+Alt+Q answered Yes", [] { Menu(shell::kQuitShortcut); }, true, {platform::kAnswerYes}, true, 1},
        {"Exit answered No", [] { Menu(shell::ExitItem); }, true, {platform::kAnswerNo}, false, 1},
        {"Exit, VirtualDJ closed", [] { Menu(shell::ExitItem); }, false, {}, true, 0},
        {"close box answered Yes", [] { Close(); }, true, {platform::kAnswerYes}, true, 1},
        {"close box answered No", [] { Close(); }, true, {platform::kAnswerNo}, false, 1},
        {"close box, VirtualDJ never started", [] { Close(); }, false, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ClearShownDialogs();
        vdj.runningWindow = c.vdjRuns ? 0x9000 : 0;
        for (int answer : c.answers) platform::host::QueueAnswer(answer);
        c.request();
        EXPECT_EQ(RunTurns(3), c.quits);
        const auto boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.questions);
        if (c.questions > 0) {
            EXPECT_EQ(boxes[0].text, localization::LangVDJisStillOpenDoYouWantToExit());
            EXPECT_EQ(boxes[0].title, u"");
            EXPECT_EQ(boxes[0].flags, platform::kBoxYesNo);
        }
    }
}

TEST_F(MainLoop, VirtualDJGoneWithoutItsExitMessageIsReportedOnceAtTheClose) {
    announce::VDJConnected = 1;  // linked, but its window is gone
    Close();
    EXPECT_TRUE(RunTurns(3));
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, localization::LangVDJClosedButNoDiscoonectCommand());
    EXPECT_EQ(boxes[0].flags, platform::kBoxOk);
}

TEST_F(MainLoop, OnlyVirtualDJsPopUpWindowsGoToTheScreenReading) {
    constexpr std::intptr_t kVDJ = 0x9000, kDialog = 0x9100, kControl = 0x9110, kOther = 0x7000;
    constexpr std::uint32_t kVDJProcess = 3300;
    platform::host::SetScriptedWindows({
        {.handle = kVDJ, .title = u"VirtualDJ", .processId = kVDJProcess},
        {.handle = kDialog, .title = u"Login", .processId = kVDJProcess, .parentOrOwner = kVDJ},
        {.handle = kControl, .title = u"", .processId = 4400, .parentOrOwner = kDialog},
        {.handle = kOther, .title = u"Notepad", .processId = 5500},
    });
    std::vector<std::intptr_t> checked;
    announce::SetCheckOCRWindow([&](std::intptr_t window, std::int32_t clear) {
        EXPECT_EQ(clear, 0);
        checked.push_back(window);
    });
    // The chain of parents and owners, as the screen reading follows it.
    shell::seams::IsWindowChildOf.Fill([](std::intptr_t window, std::intptr_t ancestor) {
        for (std::intptr_t w = platform::ParentOrOwnerWindow(window); w != 0; w = platform::ParentOrOwnerWindow(w)) {
            if (w == ancestor) return true;
        }
        return false;
    });
    struct Case {
        const char* name;
        bool ocr;
        platform::WindowsVersion version;
        bool linked;
        std::intptr_t foreground;  // 0: the program's own window
        bool handed;
    };
    const auto win10 = platform::WindowsVersion::Windows10;
    const Case cases[] = {
        {"a VirtualDJ dialog", true, win10, true, kDialog, true},
        {"Windows 11", true, platform::WindowsVersion::Windows11, true, kDialog, true},
        {"a Windows this build does not know", true, platform::WindowsVersion::Unrecognised, true, kDialog, true},
        {"an older Windows", true, platform::WindowsVersion::Other, true, kDialog, false},
        {"reading switched off", false, win10, true, kDialog, false},
        {"VirtualDJ not linked", true, win10, false, kDialog, false},
        {"VirtualDJ's main window", true, win10, true, kVDJ, false},
        {"inside VirtualDJ, another process", true, win10, true, kControl, false},
        {"another program", true, win10, true, kOther, false},
        {"the program's own window", true, win10, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        checked.clear();
        core::WithSettings([&](core::Settings& s) { s.OCR = c.ocr; });
        platform::host::SetWindowsVersion(c.version);
        announce::VDJWindowHandle = c.linked ? kVDJ : 0;
        announce::VDJProcessID = c.linked ? kVDJProcess : 0;
        platform::host::SetForegroundWindow(c.foreground);
        EXPECT_FALSE(RunTurns(2));
        const std::vector<std::intptr_t> expected =
            c.handed ? std::vector<std::intptr_t>{c.foreground, c.foreground} : std::vector<std::intptr_t>{};
        EXPECT_EQ(checked, expected);
    }
    platform::host::SetWindowsVersion(platform::WindowsVersion::Windows10);
}

TEST_F(MainLoop, AnUpdateIsOfferedOnceAfterVirtualDJCloses) {
    // An offer this build cannot act on (it has no update server): looking
    // at it clears it, so each offer is looked at once.
    shell::UpdateInfo offer;
    offer.UpdateAvailable = true;
    offer.WebVersion = u"2601290";
    shell::PublishUpdateInfo(offer);
    core::SetDebugMode(1);
    core::SetLogToBuffer(true);
    vdj.runningWindow = 0x9000;
    EXPECT_FALSE(RunTurns(5));
    EXPECT_TRUE(shell::UpdateAvailable());
    vdj.runningWindow = 0;
    EXPECT_FALSE(RunTurns(5));
    EXPECT_FALSE(shell::UpdateAvailable());
    const std::u16string log = core::LogBuffer();
    EXPECT_NE(log.find(u"The offer is not valid."), std::u16string::npos);
    EXPECT_EQ(log.find(u"The offer is not valid.", log.find(u"The offer is not valid.") + 1), std::u16string::npos);
}

TEST_F(MainLoop, EachTurnRunsTheQueuedWorkThatIsReady) {
    bool linked = true;
    core::QueueGuiThreadWork([&] { Note(u"rebuild"); }, [&] { return !linked; });
    core::QueueGuiThreadWork([&] { Note(u"at once"); });
    EXPECT_FALSE(RunTurns(1));
    EXPECT_EQ(Journal(), (std::vector<std::u16string>{u"at once"}));
    EXPECT_FALSE(RunTurns(3));
    EXPECT_EQ(core::QueuedGuiThreadWork(), 1u);
    linked = false;
    EXPECT_FALSE(RunTurns(1));
    EXPECT_EQ(Journal(), (std::vector<std::u16string>{u"at once", u"rebuild"}));
    EXPECT_EQ(core::QueuedGuiThreadWork(), 0u);
}

// Queued work never runs inside another handler, not even on the program's
// way out: the change of MIDI port chosen from the menu ends the program when
// its restart fails, and leaves unrun what was queued meanwhile (what the end
// drops, the next start makes again; what must be kept was saved first).
TEST_F(MainLoop, AChangeOfMidiPortWhoseRestartFailsEndsWithoutRunningQueuedWork) {
    platform::host::ScriptMidiWorld([](platform::host::MidiWorld& w) {
        w.inputs = {u"Controller", std::u16string(vdjlink::kLoopMidiPort)};
        w.outputs = w.inputs;
    });
    core::WithSettings([](core::Settings& s) { s.MidiInPort = s.MidiOutPort = vdjlink::kLoopMidiPort; });
    // The updater that would restart the program cannot start.
    platform::host::SetProcessStartScript([](const platform::host::ProcessStartRecord&) {
        return platform::host::ScriptedProcessRun{.start = platform::host::ScriptedProcessRun::Start::NotAtAll};
    });
    // Work is queued while the port chooser waits for the user, who then
    // picks the other port, the first one listed.
    bool queued = false;
    platform::host::SetIdleHandler([&] {
        if (queued || !platform::IsWindowOpen(vdjlink::kMidiPortWindow)) return;
        queued = true;
        core::QueueGuiThreadWork([this] { Note(u"queued work"); });
        platform::host::PressKey(platform::kKeyReturn);
    });
    Menu(shell::ChangeMidiPortItem);
    EXPECT_THROW(RunTurns(3), EndedProgram);
    platform::host::SetIdleHandler(nullptr);
    platform::host::SetProcessStartScript(nullptr);
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.MidiInPort; }), u"Controller");
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back().text, localization::LangRestartRequired()) << "the restart failed";
    EXPECT_FALSE(Journaled(u"queued work")) << "the queued work ran inside the menu's handler";
    EXPECT_EQ(core::QueuedGuiThreadWork(), 1u);
}

TEST_F(MainLoop, MenuEventsReachTheirSeamsAndAnEmptyOneSaysItIsNotInThisBuild) {
    int runs = 0;
    shell::FillMenuSeam(shell::VDJOptionsItem, [&] { ++runs; });
    Menu(shell::VDJOptionsItem);
    Menu(shell::VDJAudioConfigItem);  // empty: the one box, nothing else
    Menu(9998);                       // no handler: ignored
    EXPECT_FALSE(RunTurns(4));
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, localization::LangNotInThisBuild());
}

}  // namespace

#endif
