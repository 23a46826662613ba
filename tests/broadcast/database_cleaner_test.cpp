// The database cleaner's run through the headless windows: which databases
// it finds, backups, the question, the workers behind the Cancel window, the
// refusals and the final box.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "broadcast/database_cleaner.h"
#include "broadcast/database_generator.h"
#include "broadcast/services.h"
#include "broadcast_fixture.h"
#include "core/modal_windows.h"
#include "core/text.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/host/path_probe_host.h"
#include "shell/main_window.h"
#include "shell/menu_events.h"

namespace {

using namespace broadcast;

// Tests run the cleaner through VDJDatabaseToolsXML. The fixture's documents folder, probe hooks
// and scripted processes control what the cleaner sees.
class DatabaseCleaner : public broadcasttest::WindowTest {
protected:
    // With no probe answer set, the probes look at the files the test itself wrote, which is why
    // Make writes out each present song.
    void SetUp() override {
        WindowTest::SetUp();
        docs = folders.Documents() + u"\\VirtualDJ";
        core::SetVDJDocsPathLookup([this] { return docs; });
        platform::host::SetPathProbeAnswer(nullptr);
    }
    // Each hook is cleared before the base teardown, so no test's hold or probe answer carries
    // over into the next test.
    void TearDown() override {
        platform::host::SetPathProbeHold(nullptr);
        platform::host::SetPathProbeAnswer(nullptr);
        core::SetVDJDocsPathLookup(nullptr);
        WindowTest::TearDown();
    }
    // A generated database at `path` whose present songs lie in `music`.
    databasegen::Database Make(std::u16string_view path, const std::string& music, std::size_t songs = 60) {
        // The generator decides which songs are present and which are missing. Only the present
        // songs are written as files, so only the missing ones should be removed.
        databasegen::Options options;
        options.songs = songs;
        options.musicFolder = music;
        options.missingEvery = 4;
        databasegen::Database db = databasegen::Generate(options);
        for (const std::string& song : db.present) folders.Write(core::FromUtf8(song), "mp3");
        folders.Write(path, db.bytes);
        return db;
    }
    // Removes each listed song's element from its leading " <Song FilePath=" through
    // "</Song>\r\n". That closing text is 7 + 2 = 9 characters, hence the +9. A song that cannot
    // be found is skipped.
    static std::string Without(std::string bytes, const std::vector<std::string>& songs) {
        for (const std::string& song : songs) {
            const std::size_t begin = bytes.find(" <Song FilePath=\"" + databasegen::Escaped(song) + "\"");
            if (begin == std::string::npos) continue;
            bytes.erase(begin, bytes.find("</Song>\r\n", begin) + 9 - begin);
        }
        return bytes;
    }
    void RunCleaner(std::vector<std::function<void()>> steps) { Run(std::move(steps), [] { VDJDatabaseToolsXML(); }); }
    // Joins each box as "title|text", so a single comparison checks both fields.
    static std::vector<std::u16string> BoxTexts() {
        std::vector<std::u16string> texts;
        for (const auto& box : Boxes()) texts.push_back(box.title + u"|" + box.text);
        return texts;
    }
    // The cleaner's window lasts only as long as its workers: each worker's
    // look at a song waits until step `n` has looked at the window.
    static void HoldWorkersUntilStep(std::size_t n) {
        // The hold runs before every probe, so no worker can finish before step n has inspected
        // the open window.
        platform::host::SetPathProbeHold([n](std::u16string_view) { testsupport::AwaitStep(n); });
    }
    void VirtualDJRuns() {
        // The second scripted window belongs to process 777, whose executable is the VirtualDJ
        // program, so the cleaner finds VirtualDJ running.
        platform::host::SetScriptedWindows({{0x5000, u"NVDA", 4242}, {0x6000, u"VirtualDJ 2025", 777}});
        platform::host::SetScriptedProcesses({{777, u"C:\\Program Files\\VirtualDJ\\VirtualDJ.exe"}});
    }

    testsupport::ManualClock clock;
    std::u16string docs;
};

TEST_F(DatabaseCleaner, CleansEveryDatabaseAfterABackup) {
    const std::u16string docsDb = docs + u"\\database.xml";
    const databasegen::Database a = Make(docsDb, "C:\\Music");
    const databasegen::Database e = Make(u"E:\\VirtualDJ\\database.xml", "D:\\Songs");
    // The drive database's songs are looked for on its own drive.
    for (const std::string& song : e.present) folders.Write(u"E" + core::FromUtf8(song).substr(1), "mp3");
    // Answers Yes to the "Found 2 ... Continue?" question; without a queued answer the question is
    // answered No.
    platform::host::QueueAnswer(platform::kAnswerYes);
    HoldWorkersUntilStep(1);
    RunCleaner({[&] {
        const auto window = platform::host::WindowInfo(kDatabaseCleanerWindow);
        ASSERT_TRUE(window.has_value());
        EXPECT_EQ(window->layout.title, u"Corvalen VDJ Vellisto (x64) 260128 : Processing VDJ Databases");
        // The main window is hidden while the cleaner runs and is shown again afterwards.
        EXPECT_FALSE(platform::IsWindowShown(core::kMainWindow));
        EXPECT_TRUE(platform::IsControlEnabled(kDatabaseCleanerCancel));
    }});
    EXPECT_TRUE(platform::IsWindowShown(core::kMainWindow));
    EXPECT_FALSE(platform::IsWindowOpen(kDatabaseCleanerWindow));
    // Each database loses exactly its missing songs, and each backup holds that database's
    // original bytes.
    EXPECT_EQ(folders.Read(docsDb), Without(a.bytes, a.missing));
    EXPECT_EQ(folders.Read(u"E:\\VirtualDJ\\database.xml"), Without(e.bytes, e.missing));
    EXPECT_EQ(folders.Read(docs + u"\\database.vltbackup"), a.bytes);
    EXPECT_EQ(folders.Read(u"E:\\VirtualDJ\\database.vltbackup"), e.bytes);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"FYI|Found 2 Virtual DJ Databases.\r\nContinue?",
                                                       u"Finished|Processing Complete"}));
    EXPECT_EQ(Spoken(), std::vector<std::u16string>{localization::LangPleaseWaitCleaningDatabase()});
}

TEST_F(DatabaseCleaner, ListsEachDatabaseOnceAndNoDocumentsDatabaseWithoutAFolder) {
    folders.Write(u"E:\\VirtualDJ\\database.xml", "<VirtualDJ_Database/>");
    folders.Write(u"G:\\VirtualDJ\\database.xml", "");  // empty: not listed
    const struct {
        std::u16string docs;
        std::size_t count;
    } cases[] = {
        {u"E:\\VirtualDJ", 1}, {u"e:/virtualdj/", 1}, {u"E:\\Other\\..\\VirtualDJ\\.", 1}, {u"", 1},
        {u"C:\\Users\\tester\\Documents\\VirtualDJ", 2},
    };
    for (const auto& c : cases) {
        const std::vector<DatabaseEntry> entries = ListDatabases(c.docs);
        EXPECT_EQ(entries.size(), c.count) << core::ToUtf8(c.docs);
    }
    // The documents folder's listing comes first and is kept: its paths are probed as stored.
    EXPECT_EQ(ListDatabases(u"e:/virtualdj/")[0].drive, 0);
    const std::vector<DatabaseEntry> two = ListDatabases(u"C:\\Users\\tester\\Documents\\VirtualDJ");
    EXPECT_EQ(two[0].drive, 0);
    // A drive entry's backup sits beside its database, with the .vltbackup extension.
    EXPECT_EQ(two[1].path, u"E:\\VirtualDJ\\database.xml");
    EXPECT_EQ(two[1].backupPath, u"E:\\VirtualDJ\\database.vltbackup");
    EXPECT_EQ(two[1].drive, u'E');
}

// An empty card reader or DVD drive among the letters: the scan asks for no
// disk and lists the drives that have their database.
TEST_F(DatabaseCleaner, TheDriveScanShowsNoDiskBoxes) {
    folders.Write(u"E:\\VirtualDJ\\database.xml", "<VirtualDJ_Database/>");
    platform::host::SetDrivesWithoutMedium((1u << 3) | (1u << 5));  // D: and F:
    const std::vector<DatabaseEntry> entries = ListDatabases(docs);
    // The count is read before the media are restored, because the reset might otherwise show a
    // box that this test should not count.
    const std::uint64_t boxes = platform::host::DiskBoxesShown();
    platform::host::SetDrivesWithoutMedium(0);
    EXPECT_EQ(boxes, 0u);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].drive, u'E');
}

// A card pulled while the question waits: the cleaner's own look at the
// database listed on it asks for no disk either.
TEST_F(DatabaseCleaner, ACardPulledWhileTheQuestionWaitsShowsNoDiskBox) {
    const databasegen::Database e = Make(u"E:\\VirtualDJ\\database.xml", "E:\\Songs");
    // Removes E:'s medium only once the question appears, which is after the listing but before
    // the cleaner reads the database.
    platform::host::SetDialogObserver([](const platform::host::ShownDialog& box) {
        if (box.title == u"FYI") platform::host::SetDrivesWithoutMedium(1u << 4);  // E:
    });
    platform::host::QueueAnswer(platform::kAnswerYes);
    RunCleaner({});
    platform::host::SetDialogObserver(nullptr);
    const std::uint64_t boxes = platform::host::DiskBoxesShown();
    platform::host::SetDrivesWithoutMedium(0);
    EXPECT_EQ(boxes, 0u);
    // The database could not be read, so it is left exactly as generated.
    EXPECT_EQ(folders.Read(u"E:\\VirtualDJ\\database.xml"), e.bytes);
}

TEST_F(DatabaseCleaner, NoRefreshesTheBackupsAndChangesNothing) {
    const std::u16string docsDb = docs + u"\\database.xml";
    const databasegen::Database a = Make(docsDb, "C:\\Music");
    folders.Write(docs + u"\\database.vltbackup", "an old backup");
    // No answer is queued, so the question gets No. The backup is still refreshed from the current
    // database, which itself stays unchanged.
    RunCleaner({});
    EXPECT_EQ(folders.Read(docsDb), a.bytes);
    EXPECT_EQ(folders.Read(docs + u"\\database.vltbackup"), a.bytes);
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"FYI|Found 1 Virtual DJ Databases.\r\nContinue?",
                                                       u"Finished|Processing Complete"}));
    // An empty database never replaces a backup.
    folders.Write(docsDb, "");
    RunCleaner({});
    EXPECT_EQ(folders.Read(docs + u"\\database.vltbackup"), a.bytes);
}

TEST_F(DatabaseCleaner, RefusedWhileVirtualDJRunsBeforeAnyBackup) {
    const databasegen::Database a = Make(docs + u"\\database.xml", "C:\\Music");
    VirtualDJRuns();
    RunCleaner({});
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"Error|" + localization::LangCloseVDJBeforeDatabaseClean()});
    // FileSize returns -1 for a missing file, which shows that no backup was made before the
    // refusal.
    EXPECT_EQ(platform::FileSize(docs + u"\\database.vltbackup"), -1);
    EXPECT_EQ(folders.Read(docs + u"\\database.xml"), a.bytes);
}

TEST_F(DatabaseCleaner, CancelKeepsTheRemovalsSoFar) {
    const databasegen::Database a = Make(docs + u"\\database.xml", "C:\\Music");
    // The worker's first probe waits until the user has pressed Cancel and
    // the window has been seen with Cancel greyed.
    std::atomic<int> probes{0};
    // Only the first missing song is reported as absent. Every other path is reported as found.
    platform::host::SetPathProbeAnswer([&](std::u16string_view path) {
        if (probes++ == 0) {
            testsupport::AwaitStep(2);
            EXPECT_TRUE(DatabaseCleanCancelled.load());
        }
        return path == core::FromUtf8(a.missing[0]) ? platform::PathProbe::NotFound : platform::PathProbe::Found;
    });
    platform::host::QueueAnswer(platform::kAnswerYes);
    RunCleaner({[&] {
                    while (probes.load() == 0) std::this_thread::yield();
                    platform::host::Click(kDatabaseCleanerCancel);
                },
                [] { EXPECT_FALSE(platform::IsControlEnabled(kDatabaseCleanerCancel)); }});
    // Exactly one probe ran, so Cancel stopped the workers before they reached a second song.
    EXPECT_EQ(probes.load(), 1);
    EXPECT_EQ(folders.Read(docs + u"\\database.xml"), a.bytes);  // the first song was present: nothing removed
    EXPECT_EQ(BoxTexts().back(), u"Finished|Process was Canceled.");
}

TEST_F(DatabaseCleaner, ACloseRequestCancelsAndWaitsForTheWorkers) {
    const databasegen::Database a = Make(docs + u"\\database.xml", "C:\\Music");
    // The worker's first probe waits until the close request has been made
    // and the window has been seen after it.
    std::atomic<int> probes{0};
    platform::host::SetPathProbeAnswer([&](std::u16string_view path) {
        if (probes++ == 0) {
            testsupport::AwaitStep(2);
            EXPECT_TRUE(DatabaseCleanCancelled.load());
        }
        // The first present song is reported as absent, so that the probe made before the cancel
        // removes something visible.
        return path == core::FromUtf8(a.present[0]) ? platform::PathProbe::NotFound : platform::PathProbe::Found;
    });
    platform::host::QueueAnswer(platform::kAnswerYes);
    RunCleaner({[&] {
                    while (probes.load() == 0) std::this_thread::yield();
                    platform::host::RequestClose(kDatabaseCleanerWindow);
                },
                [] { EXPECT_TRUE(platform::IsControlEnabled(kDatabaseCleanerCancel)); }});
    // The song probed before the cancel is removed and saved.
    EXPECT_EQ(folders.Read(docs + u"\\database.xml"), Without(a.bytes, {a.present[0]}));
    EXPECT_EQ(Spoken().back(), localization::LangCanceling());
    EXPECT_EQ(BoxTexts().back(), u"Finished|Process was Canceled.");
}

TEST_F(DatabaseCleaner, TheFinalBoxNamesEachDatabaseLeftUnchanged) {
    folders.Write(docs + u"\\database.xml", "not a database");
    const databasegen::Database e = Make(u"E:\\VirtualDJ\\database.xml", "E:\\Music");
    // A folder already sits where the backup file would go, so writing the backup fails and that
    // database is not cleaned.
    platform::CreateFolder(u"E:\\VirtualDJ\\database.vltbackup");  // the backup cannot be written
    const databasegen::Database f = Make(u"F:\\VirtualDJ\\database.xml", "F:\\Music");
    // VirtualDJ starts while the drive F: database is read.
    platform::host::SetPathProbeAnswer([&](std::u16string_view path) {
        if (path.substr(0, 1) != u"F") return platform::PathProbe::Found;
        // VirtualDJ starts during the first probe of a song on F:, so the F: database is left
        // unchanged even though the probe reports that song as missing.
        VirtualDJRuns();
        return platform::PathProbe::NotFound;
    });
    platform::host::QueueAnswer(platform::kAnswerYes);
    RunCleaner({});
    // The final box lists one line for each database left unchanged, in listing order, after
    // "Processing Complete".
    EXPECT_EQ(BoxTexts().back(), u"Finished|Processing Complete\r\n" + docs +
                                     u"\\database.xml: could not be read as a Virtual DJ database.\r\n"
                                     u"E:\\VirtualDJ\\database.xml: Backup failed.\r\n"
                                     u"F:\\VirtualDJ\\database.xml: was not cleaned and is unchanged.");
    EXPECT_EQ(folders.Read(u"E:\\VirtualDJ\\database.xml"), e.bytes);
    EXPECT_EQ(folders.Read(u"F:\\VirtualDJ\\database.xml"), f.bytes);
}

TEST_F(DatabaseCleaner, TheMenuEntryAsksFirst) {
    broadcast::RegisterServices();
    const databasegen::Database a = Make(docs + u"\\database.xml", "C:\\Music");
    bool quit = false;
    // No answer is queued, so the menu's question is answered No and the cleaner never starts.
    Run({}, [&] { shell::HandleMenuEvent(shell::DatabaseCleanerItem, quit); });  // No
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{localization::LangFYI() + u"|" + localization::LangAskDatabaseUtil()});
    EXPECT_EQ(platform::FileSize(docs + u"\\database.vltbackup"), -1);
    platform::host::ClearShownDialogs();
    // The first Yes answers the menu's question and the second answers the cleaner's "Found ...
    // Continue?".
    platform::host::QueueAnswer(platform::kAnswerYes);
    platform::host::QueueAnswer(platform::kAnswerYes);
    HoldWorkersUntilStep(1);
    Run({[] { EXPECT_TRUE(platform::IsWindowOpen(core::kModalWindow)); }},
        [&] { shell::HandleMenuEvent(shell::DatabaseCleanerItem, quit); });
    EXPECT_FALSE(platform::IsWindowOpen(core::kModalWindow));
    // Three boxes appear: the menu's question, the cleaner's count question and the final box.
    EXPECT_EQ(BoxTexts().size(), 3u);
    EXPECT_EQ(folders.Read(docs + u"\\database.xml"), Without(a.bytes, a.missing));
}

}  // namespace

#endif
