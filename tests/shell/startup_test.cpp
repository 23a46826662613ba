/*
 * Runs the program's start-up against a scripted host and checks what it does, in what order, and
 * what it leaves behind. The tests script windows, queued dialog answers, the Windows version and
 * the DJ program that start-up looks for (through the fixture's vdj member). They then read back
 * the boxes, sounds, files and a journal of the steps start-up took. Start runs SetupProgram and
 * InitApplication and turns a thrown EndedProgram into false, so a test can check a start-up that
 * ends the program as well as one that finishes. Tests with several cases call TearDown and SetUp
 * before each case, so every case begins from a fresh fixture.
 */
#include "shell_fixture.h"

#ifndef _WIN32

#include "core/settings_file.h"
#include "localization/named_texts.h"
#include "platform/host/windows_version_host.h"
#include "shell/change_log.h"
#include "shell/startup.h"
#include "vdjlink/command_table.h"

namespace {

using shelltest::EndedProgram;

class StartUp : public shelltest::ShellTest {
protected:
    // The body's start state, then start-up; false when start-up ended the
    // program.
    bool Start() {
        // An EndedProgram from either call stops the attempt here. Whatever the calls changed
        // before throwing stays in place for the test to inspect.
        try {
            shell::SetupProgram();
            shell::InitApplication();
        } catch (const EndedProgram&) {
            return false;
        }
        return true;
    }

    // The files below a folder, as paths relative to it.
    std::vector<std::string> FilesIn(std::u16string_view folder) {
        std::vector<std::string> files;
        const std::filesystem::path root = folders->Native(folder);
        // The walk is recursive and keeps only regular files. Each file is given relative to the
        // folder with forward slashes, so "Languages/readme.txt" is a file one folder down.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        }
        // Sorting makes the comparison independent of the order the directory iterator yields.
        std::sort(files.begin(), files.end());
        return files;
    }

    // A settings file as build `build` saved it (a save stores the running
    // build as the last version); the start-up then reads it afresh.
    // Once the update check that start-up began has ended, an update is
    // known (published late in start-up, so the check cannot clear it).
    void OfferUpdateLateInStartUp() {
        // This seam fills the audio-device step. In the start-up journal that step is the last one
        // recorded, so the offer appears just before start-up finishes.
        shell::seams::UpdateStoredAudioDevicesFromDebugLog.Fill([](std::u16string_view) {
            shell::StopUpdateCheck();
            shell::UpdateInfo offer;
            offer.UpdateAvailable = true;
            offer.WebVersion = u"2601290";
            shell::PublishUpdateInfo(offer);
        });
    }

    // Creates an empty readme.txt in a subfolder of Docs(), points the identity at Docs() with the
    // given build, stores the language and saves. ResetSettings then drops the copy in memory, so
    // Start has to read the file. A failed ASSERT_TRUE here returns only from this helper, and the
    // calling test still goes on.
    void SaveSettingsOfBuild(std::int64_t build, std::u16string_view language = u"en") {
        folders->Write(Docs() + u"\\Corvalen\\readme.txt", "");
        core::Identity().VDJDocsPath = Docs();
        core::Identity().CurrentBuild = static_cast<std::int32_t>(build);
        core::WithSettings([&](core::Settings& s) { s.LanguageID = std::u16string(language); });
        ASSERT_TRUE(core::SaveSettings());
        core::ResetSettings();
    }
};

TEST_F(StartUp, ASecondCopyGivesTheThreeSoundsAndNothingElse) {
    // A window with the program's own title stands open, so start-up treats this run as a second
    // copy. The title is in lower case here and in mixed case in the next test, and both are
    // recognised.
    platform::host::SetScriptedWindows({{.handle = 0x7001, .title = u"corvalen vdj vellisto (X64) 260128", .processId = 4242}});
    EXPECT_TRUE(RunProgram());
    // Three sounds, numbered 0, 0 and 1, are expected 100 ms apart on the test clock. No box,
    // speech, journal entry, window or file beyond the language readme is expected.
    EXPECT_EQ(PlayedSoundNumbers(), (std::vector<int>{0, 0, 1}));
    const auto played = platform::host::PlayedSounds();
    EXPECT_EQ(played[1].atMs - played[0].atMs, 100);
    EXPECT_EQ(played[2].atMs - played[1].atMs, 100);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Spoken().empty());
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(platform::host::OpenWindows().empty());
    EXPECT_EQ(FilesIn(Docs()), std::vector<std::string>{"Languages/readme.txt"});
}

TEST_F(StartUp, ASecondCopyWithoutSoundIsSilentAndStillEnds) {
    platform::host::SetSoundDeviceAvailable(false);
    platform::host::SetScriptedWindows({{.handle = 0x7001, .title = u"Corvalen VDJ Vellisto (x64) 260128", .processId = 4242}});
    const std::int64_t before = clock.Now();
    // Start returns false, so the second copy still ends even though it cannot make a sound.
    EXPECT_FALSE(Start());
    EXPECT_FALSE(shell::SoundAvailable);
    EXPECT_TRUE(platform::host::PlayedSounds().empty());
    EXPECT_EQ(clock.Now() - before, 300);  // the signal's pauses stay
}

TEST_F(StartUp, ARunningVirtualDJIsRefusedBeforeAnythingOfItIsTouched) {
    // A running DJ program window is scripted. Start-up must refuse before it reads or changes
    // anything of that program.
    vdj.runningWindow = 0x9000;
    EXPECT_TRUE(RunProgram());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, localization::LangVDJAlreadyRunningTitle());
    // As in the other boxes of this file, each "^" of the localised text becomes a carriage
    // return.
    EXPECT_EQ(boxes[0].text, core::ReplaceAll(localization::LangVDJAlreadyRunning(), u"^", u"\r"));
    EXPECT_EQ(PlayedSoundNumbers(), (std::vector<int>{0, 0, 1}));
    // No command table, no ports, no option changed, no file written in
    // VirtualDJ's folders (the program's own data folder may stand there).
    EXPECT_TRUE(Journal().empty());
    // An empty command table shows that the refusal came before the table was loaded.
    EXPECT_TRUE(vdjlink::CommandData()->VDJData.empty());
    EXPECT_EQ(FilesIn(Docs()), std::vector<std::string>{"Languages/readme.txt"});
}

TEST_F(StartUp, FindsVirtualDJAndPutsEverythingInPlaceInOrder) {
    // With Windows 10 and default settings XML, no version-dependent option changes join the fixed
    // six (see the next test).
    platform::host::SetWindowsVersion(platform::WindowsVersion::Windows10);
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::Identity().VDJDocsPath, Docs());
    EXPECT_TRUE(WasSpoken(localization::LangCheckingForUpdates()));
    // More than 900 command entries show that the command table was loaded.
    EXPECT_GT(vdjlink::CommandData()->VDJData.size(), 900u);
    // The expected order is: the executable lookups (an empty argument, then "32", done twice),
    // the custom mapper folder, the settings file, the six fixed option changes, and the
    // audio-device step last.
    EXPECT_EQ(Journal(), (std::vector<std::u16string>{
                             u"GetVDJexePath ", u"GetVDJexePath 32", u"GetVDJexePath ", u"GetVDJexePath 32",
                             u"CustomMapperFolder", u"EnsureVDJSettingsFile",
                             u"ChangeVDJSettings CoverFlowOff", u"ChangeVDJSettings BrowseFirstLetterOff",
                             u"ChangeVDJSettings showTutorials", u"ChangeVDJSettings showTipOfTheDay",
                             u"ChangeVDJSettings controllersNotification", u"ChangeVDJSettings DontShowAgain",
                             u"UpdateStoredAudioDevicesFromDebugLog"}));
    EXPECT_TRUE(Boxes().empty());
    // The first run asks about loopMIDI's port, opens both ends and keeps the
    // choice; then VirtualDJ's files are written.
    EXPECT_TRUE(PortsOpened());
    // The port kept in the settings is the vdjlink port constant that the first run chose.
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.MidiInPort; }), vdjlink::kLoopMidiPort);
    EXPECT_TRUE(VDJFilesWritten());
}

// Only older Windows adds loadSecurity and CheckUpdatesOff, while Windows 11 and an unrecognised
// version add nothing. Settings XML that holds the program's name with its capital letter, as in
// the mapper path, adds createMidiLogON. The same word in lower case adds nothing.
TEST_F(StartUp, VirtualDJsOptionsFollowTheWindowsVersionAndTheProgramsFormerVisits) {
    struct Case {
        const char* name;
        platform::WindowsVersion version;
        const char16_t* settingsXml;
        std::vector<std::u16string> before;  // the option changes before the fixed six
    };
    const Case cases[] = {
        {"Windows 11", platform::WindowsVersion::Windows11, u"<settings/>", {}},
        {"unrecognised", platform::WindowsVersion::Unrecognised, u"<settings/>", {}},
        {"older Windows", platform::WindowsVersion::Other, u"<settings/>",
         {u"ChangeVDJSettings loadSecurity", u"ChangeVDJSettings CheckUpdatesOff"}},
        {"settings naming the program", platform::WindowsVersion::Windows10,
         u"<mapper>C:\\Users\\x\\Documents\\VirtualDJ\\Mappers\\Corvalen.xml</mapper>",
         {u"ChangeVDJSettings createMidiLogON"}},
        {"lower case is another word", platform::WindowsVersion::Windows10, u"<a>corvalen</a>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the fixture by hand gives each case fresh host state. SCOPED_TRACE names the
        // case in any failure.
        TearDown();
        SetUp();
        platform::host::SetWindowsVersion(c.version);
        vdj.settingsXml = c.settingsXml;
        ASSERT_TRUE(Start());
        std::vector<std::u16string> expected = c.before;
        for (const char16_t* action : {u"CoverFlowOff", u"BrowseFirstLetterOff", u"showTutorials", u"showTipOfTheDay",
                                       u"controllersNotification", u"DontShowAgain"}) {
            expected.push_back(u"ChangeVDJSettings " + std::u16string(action));
        }
        EXPECT_EQ(JournalOf(u"ChangeVDJSettings"), expected);
        // "ExtractPadPages 1" is expected exactly when the case's extra change is createMidiLogON.
        EXPECT_EQ(Journaled(u"ExtractPadPages 1"), c.before == std::vector<std::u16string>{
                                                                 u"ChangeVDJSettings createMidiLogON"});
    }
}

// With vdj.exe cleared, no executable is found. Each case scripts whether a documents folder and a
// settings.xml exist, the answers to the install questions, and the download's result. It then
// expects the boxes, the downloads and whether start-up goes on. Two No answers end the program
// only when no documents folder exists. A failed 8.1 download shows the error box and then the
// no-install box. A settings.xml without an executable asks nothing and goes on.
TEST_F(StartUp, WithoutVirtualDJItOffersTheInstallersAndEndsWhenNoneIsThere) {
    struct Case {
        const char* name;
        bool documents;
        bool settingsXml;
        std::vector<int> answers;           // the install questions
        std::int32_t downloadResult;
        std::vector<std::u16string> downloads;
        bool starts;
        std::vector<std::u16string> boxTexts;
    };
    // The expected texts are built as start-up builds them: "^" becomes "\r" in three of them,
    // while the download error and no-install texts stay unchanged.
    const std::u16string ask81 = core::ReplaceAll(localization::LangInstall81(), u"^", u"\r");
    const std::u16string askLatest = core::ReplaceAll(localization::LangInstallLatest(), u"^", u"\r");
    const std::u16string failed = localization::LangErrorDownloadingVDJ();
    const std::u16string none = localization::LangNoVDJInstalled();
    const std::u16string noFolder = core::ReplaceAll(localization::LangNoVDJDataFolder(), u"^", u"\r");
    const Case cases[] = {
        {"both answered No, nothing at all", false, false, {7, 7}, 0, {}, false, {ask81, askLatest, none}},
        {"both answered No, a documents folder", true, false, {7, 7}, 0, {}, true, {ask81, askLatest}},
        {"8.1 fails to download", false, false, {6}, 0, {u"DownloadVDJ 81"}, false, {ask81, failed, none}},
        {"latest installs", true, false, {7, 6}, 1, {u"DownloadVDJ latest"}, true, {ask81, askLatest}},
        {"settings.xml but no executable: no offer", true, true, {}, 0, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        vdj.exe.clear();
        vdj.documents = c.documents;
        vdj.downloadResult = c.downloadResult;
        if (c.settingsXml) folders->Write(Docs() + u"\\settings.xml", "<settings/>");
        // The answers are queued before start-up, and each install question takes the next one in
        // order.
        for (int answer : c.answers) platform::host::QueueAnswer(answer);
        EXPECT_EQ(Start(), c.starts);
        std::vector<std::u16string> texts;
        for (const auto& box : Boxes()) texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxTexts);
        EXPECT_EQ(JournalOf(u"DownloadVDJ"), c.downloads);
    }
    // An executable without a documents folder: the folder's box.
    TearDown();
    // The default executable stays, but there is no documents folder. Start-up shows the error box
    // for the missing data folder and ends before any port is opened.
    SetUp();
    vdj.documents = false;
    EXPECT_FALSE(Start());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].title, localization::LangError());
    EXPECT_EQ(Boxes()[0].text, noFolder);
    EXPECT_FALSE(PortsOpened());
}

TEST_F(StartUp, TheSameExecutableTwiceIsOneBuild) {
    // The two paths differ only in letter case, so they count as one file: the 64-bit path is kept
    // and the 32-bit one is reported empty.
    vdj.exe = u"C:\\Program Files\\VirtualDJ\\VirtualDJ.exe";
    vdj.exe32 = u"c:\\program files\\virtualdj\\virtualdj.EXE";
    ASSERT_TRUE(Start());
    EXPECT_EQ(shell::seams::VDJexePath(), vdj.exe);
    EXPECT_EQ(shell::seams::VDJexePath32(), u"");

    TearDown();
    SetUp();
    // A 32-bit executable in another folder is kept as it is.
    vdj.exe32 = u"C:\\Program Files (x86)\\VirtualDJ\\VirtualDJ.exe";
    ASSERT_TRUE(Start());
    EXPECT_EQ(shell::seams::VDJexePath32(), vdj.exe32);
}

TEST_F(StartUp, ALanguageThatDoesNotLoadLeavesEnglish) {
    // A stored language "xx" that cannot load is replaced by "en". A stored "de" stays, so a
    // language that loads is not reset.
    SaveSettingsOfBuild(core::Identity().CurrentBuild, u"xx");
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.LanguageID; }), u"en");

    TearDown();
    SetUp();
    SaveSettingsOfBuild(core::Identity().CurrentBuild, u"de");
    ASSERT_TRUE(Start());
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.LanguageID; }), u"de");
}

TEST_F(StartUp, TheFirstRunOfANewBuildShowsTheChangeLog) {
    struct Case {
        const char* name;
        std::int64_t lastVersion;  // 0: no settings file at all
        bool changeLog;
        bool oldUser;
    };
    // The cases are: no settings file, the same build, a build ten below the current one, and
    // build 210500. Only the last two count as a new build and show the change log.
    const std::int64_t current = core::Identity().CurrentBuild;
    const Case cases[] = {
        {"first installation", 0, false, false},
        {"the same build", current, false, false},
        {"an older build", current - 10, true, false},
        {"an old user", 210500, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.lastVersion != 0) SaveSettingsOfBuild(c.lastVersion);
        core::WithSettings([](core::Settings& s) { s.WarningNotifications = false; });
        std::vector<std::u16string> shownTitles;
        // The idle handler records the modal window's title, checks that its text is the change
        // log and that the main window is not yet open, then presses Return to close it. A log
        // that appeared after the main window would fail this check.
        platform::host::SetIdleHandler([&] {
            if (platform::host::ActiveWindow() == core::kModalWindow) {
                shownTitles.push_back(platform::GetWindowTitle(core::kModalWindow));
                EXPECT_EQ(platform::GetControlText(core::kModalText), shell::ChangeLogText());
                EXPECT_FALSE(platform::IsWindowOpen(core::kMainWindow));
                platform::host::PressKey(platform::kKeyReturn);
            }
        });
        // An old keyboard mapper file is placed before start-up. It is expected to be gone exactly
        // when the change log shows.
        folders->Write(Docs() + u"\\CustomMappers\\KEYBOARD - AccessKeysPC.xml", "old");
        // The reinstall seam only writes to the journal, so the test can tell whether the step
        // ran.
        shell::seams::ReinstallBuiltInKeymapIfNewer.Fill([this] { Note(u"ReinstallBuiltInKeymapIfNewer"); });
        ASSERT_TRUE(Start());
        EXPECT_EQ(shownTitles, c.changeLog ? std::vector<std::u16string>{u"Change Log"}
                                           : std::vector<std::u16string>{});
        EXPECT_EQ(Journaled(u"ChangeVDJSettings createMidiLogON"), c.changeLog);
        EXPECT_EQ(Journaled(u"ReinstallBuiltInKeymapIfNewer"), c.changeLog);
        EXPECT_NE(std::filesystem::exists(folders->Native(Docs() + u"\\CustomMappers\\KEYBOARD - AccessKeysPC.xml")),
                  c.changeLog);
        if (c.changeLog) {
            EXPECT_EQ(core::GetLessVerbosity(), 0);
        }
        // LoadSettings gave WarningNotifications its stored value; only an old
        // user gets it switched on again.
        if (c.oldUser) {
            EXPECT_TRUE(core::WithSettings([](core::Settings& s) { return s.WarningNotifications; }));
        }
    }
}

TEST_F(StartUp, TheKeyboardMapStepWaitsForTheKeyboardMaps) {
    // Without the keyboard-map subsystem nothing of the step runs.
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Journaled(u"ChangeVDJSettings Controller"));

    TearDown();
    SetUp();
    // A keymap name and a custom keymap ID turn the step on. The journal must then show the mapper
    // folder, the Controller option change, the server update for ID "thpkm", and the fixed option
    // changes, in that order.
    announce::SetGetCurrentKeymapName([] { return std::u16string(u"Not Set"); });
    shell::seams::GetIDFromCustomKeymap.Fill([] { return std::u16string(u"thpkm"); });
    shell::seams::UpdateCustomKeymapFromServer.Fill(
        [this](std::u16string_view id) { Note(u"UpdateCustomKeymapFromServer " + std::u16string(id)); });
    ASSERT_TRUE(Start());
    const auto journal = Journal();
    // Returns an iterator into the journal. Comparing iterators compares positions, and a missing
    // entry yields end(), which is never less than a found entry.
    const auto at = [&](std::u16string_view entry) { return std::find(journal.begin(), journal.end(), entry); };
    ASSERT_NE(at(u"ChangeVDJSettings Controller"), journal.end());
    EXPECT_LT(at(u"CustomMapperFolder"), at(u"ChangeVDJSettings Controller"));
    EXPECT_LT(at(u"ChangeVDJSettings Controller"), at(u"UpdateCustomKeymapFromServer thpkm"));
    EXPECT_LT(at(u"UpdateCustomKeymapFromServer thpkm"), at(u"ChangeVDJSettings CoverFlowOff"));
}

TEST_F(StartUp, EndsWhenVirtualDJsFilesCannotBeWritten) {
    // A file where VirtualDJ's "Devices" folder belongs; an update is known.
    folders->Write(Docs() + u"\\Devices", "");
    OfferUpdateLateInStartUp();
    // Start-up ends with the box for the missing device folder, before the published offer is
    // looked at.
    EXPECT_FALSE(Start());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, localization::LangVDJDeviceFolderNotFound());
    EXPECT_TRUE(shell::UpdateAvailable());  // never offered
}

TEST_F(StartUp, TheTitleTellsWhichLogsAreWritten) {
    // The suffix names the debug log, the MIDI log or both, and is empty when neither log is
    // written.
    EXPECT_EQ(shell::LoggingSuffix(true, true), u" (Debug and Midi Logging Enabled)");
    EXPECT_EQ(shell::LoggingSuffix(true, false), u" (Debug Logging Enabled)");
    EXPECT_EQ(shell::LoggingSuffix(false, true), u" (Midi Logging Enabled)");
    EXPECT_EQ(shell::LoggingSuffix(false, false), u"");

    // MidiLog is set before the save, so the stored file carries it. After start-up, the program's
    // version text is the build's version plus the suffix for the current debug mode with MIDI
    // logging on.
    core::WithSettings([](core::Settings& s) { s.MidiLog = true; });
    SaveSettingsOfBuild(core::Identity().CurrentBuild);
    ASSERT_TRUE(Start());
    ASSERT_TRUE(core::WithSettings([](core::Settings& s) { return s.MidiLog; }));
    const std::u16string expected = std::u16string(core::CurrentAppVersion) +
                                    shell::LoggingSuffix(core::DebugMode() != 0, true);
    EXPECT_EQ(shell::Program().CurrentAppVersion, expected);
}

TEST_F(StartUp, AnUpdateKnownBeforeTheEndIsOfferedAtOnce) {
    OfferUpdateLateInStartUp();
    ASSERT_TRUE(Start());
    // The offer (not a valid one: this build has no update server) was looked
    // at and cleared; a start-up that ends earlier leaves it (above).
    EXPECT_FALSE(shell::UpdateAvailable());
}

}  // namespace

#endif
