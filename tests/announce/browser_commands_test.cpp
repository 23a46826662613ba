// The commands that work VirtualDJ's browser: its context menu through
// keystrokes and the menu search, and the copy of the browsed song.
#ifndef _WIN32

#include <chrono>
#include <filesystem>
#include <thread>

#include "announce/browser_commands.h"
#include "announce/tag_cleaner.h"
#include "engine_fixture.h"
#include "core/gui_thread_work.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "platform/host/file_replace_host.h"
#include "platform/host/path_probe_host.h"
#include "platform/host/window_automation_host.h"

namespace enginetest {
namespace {

namespace host = platform::host;

constexpr std::intptr_t kVirtualDJWindow = 0x7100;
constexpr std::intptr_t kOtherWindow = 0x7200;
constexpr std::uint32_t kVirtualDJProcess = 77;
constexpr std::uint32_t kOtherProcess = 88;

class BrowserCommandTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        localization::LoadLanguage(u"en");
        host::ResetAutomation();
        host::SetScriptedWindows({{0x5000, u"NVDA", 4242},
                                  {kVirtualDJWindow, u"VirtualDJ", kVirtualDJProcess},
                                  {kOtherWindow, u"Notepad", kOtherProcess}});
        host::SetScriptedProcesses({{kVirtualDJProcess, u"C:\\Program Files\\VirtualDJ\\VirtualDJ.exe"},
                                    {kOtherProcess, u"C:\\Windows\\notepad.exe"}});
        host::SetForegroundWindow(kVirtualDJWindow);
        announce::SetIsVDJRunning([] { return kVirtualDJWindow; });
        Connect();
        clock.Advance(10'000);
    }
    void TearDown() override {
        host::ResetAutomation();
        host::ResetGui();
        EngineTest::TearDown();
    }

    static void Token(std::u16string_view token) { Send(vdjlink::SPEECHOUT, token); }

    // The keys sent, each with the milliseconds since `start`.
    static std::vector<std::u16string> Keys(std::int64_t start) {
        std::vector<std::u16string> keys;
        for (const host::AutomationCall& call : host::AutomationCalls()) {
            if (call.kind != host::AutomationKind::SendKeys) continue;
            keys.push_back(core::NumberToText(call.timeMs - start) + u" " + call.text);
        }
        return keys;
    }
};

TEST_F(BrowserCommandTest, KeysGoOnlyToVirtualDJ) {
    struct Case {
        std::uint32_t linkedProcess;  // what the link found at connection
        std::intptr_t foreground;
        std::u16string executable;    // of VirtualDJ's process
        bool keysSent;
    };
    const Case cases[] = {
        {kVirtualDJProcess, kVirtualDJWindow, u"C:\\VirtualDJ\\VirtualDJ.exe", true},
        {kVirtualDJProcess, kOtherWindow, u"C:\\VirtualDJ\\VirtualDJ.exe", false},
        {kVirtualDJProcess, 0, u"C:\\VirtualDJ\\VirtualDJ.exe", false},
        // Before the link knows VirtualDJ's process: by its executable.
        {0, kVirtualDJWindow, u"D:\\Apps\\virtualdj8.EXE", true},
        {0, kVirtualDJWindow, u"C:\\VirtualDJ\\VirtualDJ.exe", true},
        {0, kVirtualDJWindow, u"C:\\Tools\\NotVirtualDJ.exe", false},
        {0, kOtherWindow, u"C:\\VirtualDJ\\VirtualDJ.exe", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.executable));
        announce::VDJProcessID = c.linkedProcess;
        host::SetScriptedProcesses({{kVirtualDJProcess, c.executable}, {kOtherProcess, u"C:\\Windows\\notepad.exe"}});
        host::SetForegroundWindow(c.foreground);
        EXPECT_EQ(announce::ForegroundIsVirtualDJ(), c.keysSent);
        host::ResetAutomation();
        const std::int64_t start = clock.Now();
        Token(u"@ContextMenu@");
        if (c.keysSent) {
            EXPECT_EQ(Keys(start), Lines({u"0 {APPSKEY}"}));
            EXPECT_EQ(Record(), Lines({u"speak Context Menu Open, please use your screen reader OCR to navigate."}));
            EXPECT_EQ(clock.Now() - start, 500);
        } else {
            EXPECT_TRUE(Keys(start).empty());
            EXPECT_EQ(Record(), Lines({u"speak " + localization::LangSorryCommandNotAvailable()}));
        }
        Forget();
    }
}

// The entry's line number is the number of Down presses; a line beyond any
// context menu counts as not found.
TEST_F(BrowserCommandTest, MenuEntriesAreChosenByTheirRecognisedLine) {
    std::int32_t line = 0;
    std::vector<std::u16string> texts;
    announce::SetGetPositionOfTextInOCRList([&](std::u16string_view a, std::u16string_view b, std::u16string_view c,
                                                std::u16string_view d, std::u16string_view e) {
        texts = {std::u16string(a), std::u16string(b), std::u16string(c), std::u16string(d), std::u16string(e)};
        return line;
    });
    struct Case {
        std::u16string_view token;
        std::int32_t line;
        std::vector<std::u16string> keys;
        std::int64_t took;
        std::u16string_view words;
    };
    const Case cases[] = {
        {u"@HideFolder@", 2, Lines({u"0 {APPSKEY}", u"100 {DOWN}", u"100 {DOWN}", u"100 {ENTER}"}), 1100,
         u"Folder has now been hidden."},
        {u"@HideFolder@", 0, Lines({u"0 {APPSKEY}", u"200 {ESCAPE}"}), 300, u"Sorry, this folder could Not be hidden."},
        {u"@RemoveFavoriteFolder@", 0, Lines({u"0 {APPSKEY}", u"200 {ESCAPE}"}), 700,
         u"Could not remove favorite folder, this might be because this is not a favorite folder."},
        {u"@RemoveFavoriteFolder@", 1, Lines({u"0 {APPSKEY}", u"100 {DOWN}", u"100 {ENTER}"}), 1100,
         u"Favorite Folder Removed."},
        {u"@SavePrepareStems@", 40, {}, 200,
         u"Saving Prepared Stems. This might take some time. you can check on its status by pressing 'Control + Alt "
         u"+ space bar."},
        {u"@SavePrepareStems@", 41, Lines({u"0 {APPSKEY}", u"200 {ESCAPE}"}), 300,
         u"Sorry, this command is not currently availble for this track"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.token) + " " + std::to_string(c.line));
        line = c.line;
        host::ResetAutomation();
        const std::int64_t start = clock.Now();
        Token(c.token);
        if (c.line == 40) {
            const std::vector<std::u16string> keys = Keys(start);
            ASSERT_EQ(keys.size(), 42u);
            EXPECT_EQ(keys.back(), u"100 {ENTER}");
        } else {
            EXPECT_EQ(Keys(start), c.keys);
        }
        EXPECT_EQ(clock.Now() - start, c.took);
        // Apostrophes never reach the channel.
        EXPECT_EQ(Record(), Lines({u"speak " + core::ReplaceAll(c.words, u"'", u"")}));
        EXPECT_FALSE(Engine().LastMidiHeader == announce::NOSPEECHREQUIRED);
        Forget();
    }
    EXPECT_EQ(texts, Lines({u"Save Stems||Save Prepared Stems||Recompute Stems",
                            u"Preparar Separaci\u00f6n de Pistas||Reprocesar pistas (stems)",
                            u"speichert vorbereitete Stems||Stems neu berechnen", u"", u""}));
}

// No key reaches a window that is not VirtualDJ's, also when the focus moves
// away while the menu is read.
TEST_F(BrowserCommandTest, MenuEntryKeysStopWhenVirtualDJLosesTheFocus) {
    announce::SetGetPositionOfTextInOCRList(
        [](std::u16string_view, std::u16string_view, std::u16string_view, std::u16string_view, std::u16string_view) {
            host::SetForegroundWindow(kOtherWindow);
            return 2;
        });
    std::int64_t start = clock.Now();
    Token(u"@HideFolder@");
    EXPECT_EQ(Keys(start), Lines({u"0 {APPSKEY}"}));
    EXPECT_EQ(Record(), Lines({u"speak Sorry, this folder could Not be hidden."}));
    Forget();

    // Nothing found while the focus moved: no Escape either.
    announce::SetGetPositionOfTextInOCRList(
        [](std::u16string_view, std::u16string_view, std::u16string_view, std::u16string_view, std::u16string_view) {
            host::SetForegroundWindow(kOtherWindow);
            return 0;
        });
    host::SetForegroundWindow(kVirtualDJWindow);
    host::ResetAutomation();
    start = clock.Now();
    Token(u"@HideFolder@");
    EXPECT_EQ(Keys(start), Lines({u"0 {APPSKEY}"}));
    EXPECT_EQ(Record(), Lines({u"speak Sorry, this folder could Not be hidden."}));
    Forget();

    // Another window in front from the start: no key at all.
    host::ResetAutomation();
    Token(u"@SavePrepareStems@");
    EXPECT_TRUE(host::AutomationCalls().empty());
    EXPECT_EQ(Record(), Lines({u"speak Sorry, this command is not currently availble for this track"}));
}

// While the screen reading's spoken question waits, its hot keys would take
// the keys: the menu commands type none and say that they failed, also when
// the question comes while the menu is read.
TEST_F(BrowserCommandTest, NoKeysWhileTheSpokenQuestionWaits) {
    bool questionDuringSearch = false;
    announce::SetGetPositionOfTextInOCRList(
        [&](std::u16string_view, std::u16string_view, std::u16string_view, std::u16string_view, std::u16string_view) {
            if (questionDuringSearch) announce::QuestionWaiting = 1;
            return 2;
        });
    struct Case {
        const char* what;
        std::u16string_view token;
        bool questionFirst;
        std::vector<std::u16string> keys;
        std::vector<std::u16string> record;
    };
    const Case cases[] = {
        {"a menu entry", u"@HideFolder@", true, {}, Lines({u"speak Sorry, this folder could Not be hidden."})},
        {"the context menu", u"@ContextMenu@", true, {},
         Lines({u"speak Sorry, this command is not currently availble for this track"})},
        {"a question while the menu is read", u"@HideFolder@", false, Lines({u"0 {APPSKEY}"}),
         Lines({u"speak Sorry, this folder could Not be hidden."})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::ResetAutomation();
        announce::QuestionWaiting = c.questionFirst ? 1 : 0;
        questionDuringSearch = !c.questionFirst;
        const std::int64_t start = clock.Now();
        Token(c.token);
        EXPECT_EQ(Keys(start), c.keys);
        EXPECT_EQ(Record(), c.record);
        Forget();
    }
    announce::QuestionWaiting = 0;
}

// Without the screen reading registered the search finds nothing.
TEST_F(BrowserCommandTest, WithoutTheMenuSearchTheMenuIsClosed) {
    const std::int64_t start = clock.Now();
    Token(u"@RemoveFavoriteFolder@");
    EXPECT_EQ(Keys(start), Lines({u"0 {APPSKEY}", u"200 {ESCAPE}"}));
}

TEST(BrowserCommandPaths, PlainFileNames) {
    for (std::u16string_view name : {u"a.mp3", u"Song (Live) - 2020.flac", u"..a", u"a..", u"con song.mp3",
                                      u"COM10.mp3", u"LPT.mp3", u"nullify.wav", u"\u00c9t\u00e9.mp3"}) {
        EXPECT_TRUE(announce::IsPlainFileName(name)) << core::ToUtf8(name);
    }
    for (std::u16string_view name :
         {u"", u".", u"..", u"...", u" ", u". .", u"a:b", u"a.mp3:stream", u"a\u0001.mp3", u"a\t.mp3", u"CON", u"con",
          u"nul.mp3", u"NUL .mp3", u"Aux.", u"prn", u"COM1", u"com9.mp3", u"LPT1", u"COM\u00b9", u"a\\b", u"a/b"}) {
        EXPECT_FALSE(announce::IsPlainFileName(name)) << core::ToUtf8(name);
    }
}

TEST(BrowserCommandPaths, ComparablePathsAndDevicePaths) {
    const std::pair<std::u16string_view, std::u16string_view> same[] = {
        {u"D:\\Music\\a.mp3", u"d:/music/A.MP3"},
        {u"D:\\Music\\a.mp3", u"D:\\Music\\sub\\..\\.\\a.mp3"},
        {u"D:\\Music\\a.mp3", u"D:\\\\Music\\a.mp3"},
        {u"\\\\Server\\Share\\a.mp3", u"//server/share/x/../a.mp3"},
    };
    for (const auto& [a, b] : same) EXPECT_EQ(announce::ComparablePath(a), announce::ComparablePath(b));
    EXPECT_NE(announce::ComparablePath(u"D:\\Music\\a.mp3"), announce::ComparablePath(u"E:\\Music\\a.mp3"));
    EXPECT_NE(announce::ComparablePath(u"\\\\s\\share1\\a"), announce::ComparablePath(u"\\\\s\\share2\\a"));
    // ".." never climbs above the drive.
    EXPECT_EQ(announce::ComparablePath(u"D:\\..\\..\\a.mp3"), u"d:\\a.mp3");

    for (std::u16string_view path : {u"\\\\.\\C:\\a.mp3", u"\\\\?\\C:\\a.mp3", u"//./PhysicalDrive0", u"\\\\?/x"}) {
        EXPECT_TRUE(announce::IsDevicePath(path)) << core::ToUtf8(path);
    }
    for (std::u16string_view path : {u"\\\\server\\share\\a.mp3", u"\\Music\\a.mp3", u"C:\\a.mp3", u"\\\\"}) {
        EXPECT_FALSE(announce::IsDevicePath(path)) << core::ToUtf8(path);
    }
}

// ---- The copy of the browsed song ------------------------------------------

class CopyFileTest : public BrowserCommandTest {
protected:
    void SetUp() override {
        BrowserCommandTest::SetUp();
        // A copy of an earlier test may have left the drive it tried for the
        // next request; a request outside the songs list takes it over
        // without a dialog, so each test starts from what it browses.
        Browse(u"", u"");
        Copy();
        host::ClearShownDialogs();
        Browse(u"PA:Songs List", u"FP:\\Music\\a.mp3");
    }

    void TearDown() override {
        host::HoldFileCopies(false);
        GuiThreadTurns();
        BrowserCommandTest::TearDown();
    }

    // The command as the program runs it: the engine's part, then the GUI
    // thread's turns until the copy has shown its result.
    static void Copy() {
        Token(u"@CopyFile@");
        GuiThreadTurns();
    }
    static void GuiThreadTurns() {
        // The bound only ends a test whose copy would never end.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            core::RunQueuedGuiThreadWork();
            if (!announce::FileCopiesUnfinished() || host::FileCopiesWaiting() > 0) return;
            ASSERT_LT(std::chrono::steady_clock::now(), limit) << "the copy did not end";
            std::this_thread::yield();
        }
    }

    static void Browse(std::u16string_view panel, std::u16string_view path) {
        announce::TagCleaner().BrowserPanel = std::u16string(panel);
        announce::TagCleaner().BrowserFilePath = std::u16string(path);
    }

    // The dialogs shown, one line each: "folder <title> | <start>" or
    // "box <flags> <title> | <text>".
    static std::vector<std::u16string> Dialogs() {
        std::vector<std::u16string> lines;
        for (const host::ShownDialog& d : host::ShownDialogs()) {
            if (d.kind == host::DialogKind::Folder) {
                lines.push_back(u"folder " + d.title + u" | " + d.defaultText);
            } else {
                lines.push_back(u"box " + core::NumberToText(d.flags) + u" " + d.title + u" | " + d.text);
            }
        }
        return lines;
    }

    // Every file below the folder, with its content: "name=content".
    std::vector<std::u16string> Files(std::u16string_view folder) const {
        std::vector<std::u16string> files;
        const std::filesystem::path root = folders.Native(folder);
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
            if (!entry.is_regular_file()) continue;
            const std::u16string name = core::FromUtf8(entry.path().lexically_relative(root).string());
            files.push_back(name + u"=" + core::FromUtf8(folders.Read(std::u16string(folder) + u"\\" + name)));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::u16string Music() const { return folders.Profile() + u"\\Music"; }
};

constexpr unsigned kOkBox = platform::kBoxOk | platform::kBoxSetForeground;
constexpr unsigned kQuestion = platform::kBoxYesNo | platform::kBoxSetForeground;

TEST_F(CopyFileTest, FindsTheSongOnADriveAndCopiesItWithItsCompanion) {
    folders.Write(u"D:\\Music\\a.mp3", "song");
    folders.Write(u"D:\\Music\\a.cdg", "graphics");
    folders.Write(u"E:\\Music\\a.mp3", "other drive");
    host::QueueAnswer(u"C:\\Target");
    std::filesystem::create_directories(folders.Native(u"C:\\Target"));
    Copy();
    EXPECT_EQ(Dialogs(), Lines({u"folder Select Location To copy to | " + Music(),
                                u"box " + core::NumberToText(kOkBox) + u"  | file successfully copied."}));
    EXPECT_EQ(Files(u"C:\\Target"), Lines({u"a.cdg=graphics", u"a.mp3=song"}));
    EXPECT_TRUE(Record().empty());
    EXPECT_FALSE(Engine().LastMidiHeader == announce::NOSPEECHREQUIRED);
    // The drive where the song was found is the browsed path from the next
    // request on (this one cancelled).
    Copy();
    EXPECT_EQ(announce::TagCleaner().BrowserFilePath, u"D:\\Music\\a.mp3");

    // An empty companion stays behind; a path given with its drive is taken
    // as it stands.
    folders.Write(u"E:\\Music\\a.cdg", "");
    Browse(u"PA:Songs List", u"FP:E:\\Music\\a.mp3");
    host::QueueAnswer(u"C:\\Second\\");
    std::filesystem::create_directories(folders.Native(u"C:\\Second"));
    Copy();
    EXPECT_EQ(Files(u"C:\\Second"), Lines({u"a.mp3=other drive"}));
}

TEST_F(CopyFileTest, NothingHappensOutsideTheSongsList) {
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"PA:Sidelist Panel", u"FP:\\Music\\a.mp3"},
        {u"PA:songs list", u"FP:\\Music\\a.mp3"},
        {u"PA:Songs List", u""},
        {u"PA:Songs List", u"FP:"},
        {u"", u"FP:\\Music\\a.mp3"},
    };
    for (const auto& [panel, path] : cases) {
        Browse(panel, path);
        Copy();
    }
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_TRUE(Record().empty());

    Browse(u"PA:Songs List", u"ONLINE");
    Copy();
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_EQ(Record(),
              Lines({u"speak Sorry. This file appears to be on an online content provider, and cannot be copied."}));
    EXPECT_TRUE(Engine().LastMidiHeader == announce::NOSPEECHREQUIRED);
}

TEST_F(CopyFileTest, ReplacesOnlyWithTheUsersConsent) {
    folders.Write(u"D:\\Music\\a.mp3", "new song");
    folders.Write(u"D:\\Music\\a.cdg", "new graphics");
    folders.Write(u"C:\\Target\\a.mp3", "old song");
    folders.Write(u"C:\\Target\\a.cdg", "old graphics");

    // Cancelled chooser, then No: nothing changes and nothing more is shown.
    Copy();
    host::QueueAnswer(u"C:\\Target\\");
    host::QueueAnswer(platform::kAnswerNo);
    Copy();
    EXPECT_EQ(Dialogs(), Lines({u"folder Select Location To copy to | " + Music(),
                                u"folder Select Location To copy to | " + Music(),
                                u"box " + core::NumberToText(kQuestion) + u"  | File already exists, Do you want to replace?"}));
    EXPECT_EQ(Files(u"C:\\Target"), Lines({u"a.cdg=old graphics", u"a.mp3=old song"}));

    host::ClearShownDialogs();
    host::QueueAnswer(u"C:\\Target\\");
    host::QueueAnswer(platform::kAnswerYes);
    Copy();
    EXPECT_EQ(Files(u"C:\\Target"), Lines({u"a.cdg=new graphics", u"a.mp3=new song"}));
    EXPECT_EQ(Dialogs().back(), u"box " + core::NumberToText(kOkBox) + u"  | file successfully copied.");

    // A companion already there without the song: no question is asked, and
    // it stays.
    folders.Write(u"C:\\Third\\a.cdg", "kept");
    host::QueueAnswer(u"C:\\Third\\");
    Browse(u"PA:Songs List", u"FP:\\Music\\a.mp3");
    Copy();
    EXPECT_EQ(Files(u"C:\\Third"), Lines({u"a.cdg=kept", u"a.mp3=new song"}));
}

TEST_F(CopyFileTest, NeverCopiesASongOntoItself) {
    folders.Write(u"D:\\Music\\a.mp3", "song");
    std::filesystem::create_directories(folders.Native(u"D:\\Elsewhere"));
    std::filesystem::create_hard_link(folders.Native(u"D:\\Music\\a.mp3"), folders.Native(u"D:\\Elsewhere\\a.mp3"));
    // The song's own folder in other spellings, and a second name of the
    // very file.
    for (std::u16string_view chosen : {u"D:\\Music\\", u"d:/music/sub/../", u"D:\\Elsewhere\\"}) {
        SCOPED_TRACE(core::ToUtf8(chosen));
        Browse(u"PA:Songs List", u"FP:\\Music\\a.mp3");
        host::ClearShownDialogs();
        host::QueueAnswer(chosen);
        host::QueueAnswer(platform::kAnswerYes);
        Copy();
        EXPECT_EQ(Dialogs(),
                  Lines({u"folder Select Location To copy to | " + Music(),
                         u"box " + core::NumberToText(kQuestion) + u"  | File already exists, Do you want to replace?",
                         u"box " + core::NumberToText(kOkBox) + u" Error | The source and destination files are the same.",
                         u"box " + core::NumberToText(kOkBox) + u"  | File copy failed."}));
        EXPECT_EQ(folders.Read(u"D:\\Music\\a.mp3"), "song");
    }
    EXPECT_EQ(Files(u"D:\\Music"), Lines({u"a.mp3=song"}));
}

// Empty card readers and DVD drives before the song's drive: the search asks
// for no disk and copies the song from the drive that has it.
TEST_F(CopyFileTest, TheDriveSearchShowsNoDiskBoxes) {
    folders.Write(u"E:\\Music\\a.mp3", "song");
    std::filesystem::create_directories(folders.Native(u"C:\\Target"));
    host::SetDrivesWithoutMedium((1u << 3) | (1u << 5));  // D: and F:
    host::QueueAnswer(u"C:\\Target");
    Copy();
    const std::uint64_t boxes = host::DiskBoxesShown();
    host::SetDrivesWithoutMedium(0);
    EXPECT_EQ(boxes, 0u);
    EXPECT_EQ(Files(u"C:\\Target"), Lines({u"a.mp3=song"}));
}

// Paths that name no song, or that must never be opened, fail without
// writing anything.
TEST_F(CopyFileTest, BadPathsFailAndWriteNothing) {
    folders.Write(u"D:\\Music\\a.mp3", "song");
    std::filesystem::create_directories(folders.Native(u"D:\\Music\\folder.mp3"));
    std::filesystem::create_directories(folders.Native(u"C:\\Target"));
    std::u16string huge = u"FP:\\";
    huge.append(32'760, u'x');
    const std::u16string_view paths[] = {
        u"FP:\\Nowhere\\a.mp3",    u"FP:\\Music\\folder.mp3", u"FP:\\\\.\\D:\\Music\\a.mp3",
        u"FP:\\\\?\\D:\\Music\\a.mp3", u"FP:\\Music\\CON",      u"FP:\\Music\\nul.mp3",
        u"FP:\\Music\\a.mp3:x",    u"FP:\\Music\\..",         u"FP:\\Music\\",
        huge,
    };
    for (std::u16string_view path : paths) {
        Browse(u"PA:Songs List", path);
        host::ClearShownDialogs();
        host::QueueAnswer(u"C:\\Target\\");
        Copy();
        const std::vector<std::u16string> dialogs = Dialogs();
        ASSERT_EQ(dialogs.size(), 2u) << core::ToUtf8(path.substr(0, 40));
        EXPECT_EQ(dialogs.back(), u"box " + core::NumberToText(kOkBox) + u"  | File copy failed.");
    }
    EXPECT_TRUE(Files(u"C:\\Target").empty());
    // The last drive tried stays as the browsed path (taken over at the next
    // request, whose chooser is cancelled).
    Browse(u"PA:Songs List", u"FP:\\Nowhere\\a.mp3");
    host::QueueAnswer(u"C:\\Target\\");
    Copy();
    Copy();
    EXPECT_EQ(announce::TagCleaner().BrowserFilePath, u"Z:\\Nowhere\\a.mp3");

    // A relative path is looked for from each drive's root.
    Browse(u"PA:Songs List", u"FP:Music\\a.mp3");
    host::ClearShownDialogs();
    host::QueueAnswer(u"C:\\Target\\");
    Copy();
    EXPECT_EQ(Files(u"C:\\Target"), Lines({u"a.mp3=song"}));
}

// The engine hands the copy on and goes on with VirtualDJ's next messages;
// the song copied is the one browsed when the command came, a second request
// waits for the first copy, and a song browsed meanwhile stays the browsed
// path.
TEST_F(CopyFileTest, TheEngineGoesOnWhileTheSongIsCopied) {
    folders.Write(u"D:\\Music\\a.mp3", "song");
    folders.Write(u"D:\\Music\\b.mp3", "other song");
    host::HoldFileCopies(true);
    host::QueueAnswer(u"C:\\Target\\");
    std::filesystem::create_directories(folders.Native(u"C:\\Target"));
    std::filesystem::create_directories(folders.Native(u"C:\\Second"));
    Copy();
    ASSERT_EQ(host::FileCopiesWaiting(), 1u);
    // VirtualDJ browses to another song meanwhile.
    Browse(u"PA:Songs List", u"FP:\\Music\\b.mp3");
    Copy();
    EXPECT_EQ(Dialogs().size(), 1u) << "the second chooser waits for the first copy";
    EXPECT_TRUE(Files(u"C:\\Target").empty());

    // The dialogs' answers in the order they come: the first copy's result,
    // then the second chooser.
    host::QueueAnswer(platform::kAnswerOk);
    host::QueueAnswer(u"C:\\Second\\");
    host::HoldFileCopies(false);
    GuiThreadTurns();
    EXPECT_FALSE(announce::FileCopiesUnfinished());
    EXPECT_EQ(Files(u"C:\\Target"), Lines({u"a.mp3=song"}));
    EXPECT_EQ(Files(u"C:\\Second"), Lines({u"b.mp3=other song"}));
    const std::vector<std::u16string> dialogs = Dialogs();
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[1], u"box " + core::NumberToText(kOkBox) + u"  | file successfully copied.");
    EXPECT_EQ(dialogs[2].substr(0, 7), u"folder ");
    // The drive a copy found is not taken over once VirtualDJ has reported
    // another song (the next request's chooser is cancelled).
    Browse(u"PA:Songs List", u"FP:\\Music\\c.mp3");
    Copy();
    EXPECT_EQ(announce::TagCleaner().BrowserFilePath, u"FP:\\Music\\c.mp3");
}

}  // namespace
}  // namespace enginetest

#endif
