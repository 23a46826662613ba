/*
 * Tests the diagnostics log: indented entry and exit lines of traced procedures, the duration
 * format of exit lines, when lines reach the in-memory buffer, and where reports are stored. A
 * fixture resets the diagnostics state and fixes the local time and a manual clock, so the text is
 * exact. In a diagnostics run each report is appended as one enciphered record to the .dbs file.
 * Otherwise a report long enough goes to the crash log. Two helpers that take a switch,
 * GetStringBetweenTwoStrings and IsFolderEmpty, are checked for the trace lines they write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/line_cipher.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "platform/local_time.h"
#include "support/test_env.h"

namespace {

using namespace core;

constexpr bool kOn = true;

// Every test starts from the program's start values and leaves them behind.
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the mode, buffer and indent, and fixes the time to 09:05:07, which every entry
        // line shows.
        InitDiagnostics();
        platform::SetLocalTimeForTests(platform::LocalDateTime{2026, 1, 28, 9, 5, 7});
    }
    void TearDown() override {
        InitDiagnostics();
        platform::SetLocalTimeForTests(std::nullopt);
    }
    // Applying the stored value 1 is what turns on logging to the buffer.
    static void DiagnosticsRun() { ApplyStoredDebugSwitch(1); }

    testsupport::TestFolders folders_;
    // The durations in exit lines come from this clock; left alone, every procedure takes 0 ms.
    testsupport::ManualClock clock_;
};

// The records of the .dbs file, deciphered.
std::vector<std::u16string> Records(const testsupport::TestFolders& folders) {
    std::vector<std::u16string> records;
    // Each line of the .dbs file is one enciphered report, deciphered with LogPassword.
    for (const std::u16string& line : SplitLines(FromWtf8(folders.Read(DebugBufferPath())))) {
        records.push_back(DecodeLine(line, LogPassword()));
    }
    return records;
}

TEST_F(Diagnostics, TracedProceduresWriteIndentedEntryAndExitLines) {
    DiagnosticsRun();
    {
        ProcedureTrace outer(kOn, u"LoadSettings");
        DebugLog(kOn, u"    Reading settings");
        {
            ProcedureTrace inner(kOn, u"GetVDJDocsPath");
            clock_.Advance(1234);
            DebugLog(kOn, [] { return u"    Found: " + NumberToText(2); });
            DebugLog(false, u"    never written");
        }
        // Inside one traced procedure the indent is two blanks; entry and exit lines use the
        // indent outside the procedure, logged text the one inside.
        EXPECT_EQ(LogIndent(), u"  ");
        clock_.Advance(5);
    }
    EXPECT_EQ(LogIndent(), u"");
    // Inner took 1234 ms and shows 1.23 secs; outer took 1234 + 5 = 1239 ms and shows 1.24 secs.
    EXPECT_EQ(LogBuffer(),
              u"**  Procedure: LoadSettings (TIMER STARTED)  * Started At: 09:05:07\r\n"
              u"      Reading settings\r\n"
              u"  **  Procedure: GetVDJDocsPath (TIMER STARTED)  * Started At: 09:05:07\r\n"
              u"        Found: 2\r\n"
              u"  **  ExitProcedure: GetVDJDocsPath (Time Taken = 1.23 secs)  **\r\n"
              u"**  ExitProcedure: LoadSettings (Time Taken = 1.24 secs)  **\r\n");
}

TEST_F(Diagnostics, NothingIsLoggedOutsideADiagnosticsRun) {
    // Before the settings are loaded: DebugMode 1 without the buffer. The
    // indentation still follows the procedures.
    {
        ProcedureTrace t(kOn, u"InitApplication");
        DebugLog(kOn, u"    dropped");
        EXPECT_EQ(LogIndent(), u"  ");
    }
    EXPECT_EQ(LogIndent(), u"");
    // A switch that is off, and DebugMode 0, touch nothing.
    DiagnosticsRun();
    {
        ProcedureTrace t(false, u"Quiet");
        DebugLog(false, u"    dropped");
        EXPECT_EQ(LogIndent(), u"");
    }
    SetDebugMode(0);
    {
        bool built = false;
        ProcedureTrace t(kOn, u"Off");
        DebugLog(kOn, [&] {
            built = true;
            return std::u16string(u"x");
        });
        // With DebugMode 0 the lambda form never builds its text.
        EXPECT_FALSE(built);
        EXPECT_EQ(LogIndent(), u"");
    }
    EXPECT_EQ(LogBuffer(), u"");
}

TEST_F(Diagnostics, ExitLineDurations) {
    const struct {
        std::int64_t ms;
        const char16_t* ending;
    } cases[] = {
        {0, u"0 ms)  **"},
        {999, u"999 ms)  **"},
        {1000, u"1.00 secs)  **"},
        {1005, u"1.01 secs)  **"},
        {59999, u"60.00 secs)  **"},
        {60000, u"1.00 mins)  **"},
        {90000, u"1.50 mins)  **"},
        {3599999, u"60.00 mins)  **"},
        {3600000, u"1.00 Hour`s)  **"},
        {215999999, u"60.00 Hour`s)  **"},
        {216000000, nullptr},
        {-1, nullptr},
    };
    // Whole milliseconds up to 999, then seconds with two decimals: 1005 ms gives 1.01 secs and
    // 59999 ms gives 60.00 secs. From 60000 ms minutes are used (90000 gives 1.50), from 3600000
    // hours. From 216000000, which is sixty hours, and for negative times the text is empty.
    for (const auto& c : cases) {
        const std::u16string line = ExitLineText(u"P", c.ms);
        if (c.ending) {
            EXPECT_EQ(line, u"**  ExitProcedure: P (Time Taken = " + std::u16string(c.ending)) << c.ms;
        } else {
            EXPECT_EQ(line, u"") << c.ms;
        }
    }
    // Sixty hours or more: no exit line, but the indentation shrinks.
    DiagnosticsRun();
    {
        ProcedureTrace t(kOn, u"Long");
        clock_.Advance(216000000);
    }
    EXPECT_EQ(LogIndent(), u"");
    // Only the entry line remains, since the exit text is empty.
    EXPECT_EQ(SplitLines(LogBuffer()).size(), 1u);
}

TEST_F(Diagnostics, ExitWithEmptyIndentLeavesItEmpty) {
    SetDebugMode(0);
    ProcedureTrace* t = new ProcedureTrace(kOn, u"Toggled");  // entered while off
    SetDebugMode(1);
    // Entered while off, so nothing was added to the indent; leaving while on must not take it
    // below empty.
    delete t;  // left while on
    EXPECT_EQ(LogIndent(), u"");
}

TEST_F(Diagnostics, ReportInANormalRunGoesToTheCrashLog) {
    SetDebugMode(0);
    const std::u16string crashLog = CrashLogPath();
    // With DebugMode 0 the report still replaces the buffer, as the text plus CRLF.
    EXPECT_EQ(WriteDebugReport(u""), 0);
    EXPECT_EQ(LogBuffer(), u"\r\n");
    WriteDebugReport(u"12345678");
    // An eight-character report writes no crash log; the nine-character one below does, replacing
    // the whole older file.
    EXPECT_FALSE(FileExists(crashLog));

    folders_.Write(crashLog, "an older, longer report\r\n");
    WriteDebugReport(u"123456789");
    EXPECT_EQ(folders_.Read(crashLog), "123456789\r\n");
    EXPECT_EQ(LogBuffer(), u"123456789\r\n");
    EXPECT_FALSE(FileExists(DebugBufferPath()));
}

// A crash before the settings are loaded, or in the updater, still leaves
// the report in "Corvalen Crash.log".
TEST_F(Diagnostics, ReportWithoutTheBufferStillGoesToTheCrashLog) {
    // In the start state nothing logged reaches the buffer, but reports do and build up one after
    // another.
    DebugLog(kOn, u"    dropped");
    WriteDebugReport(u"short");
    EXPECT_FALSE(FileExists(CrashLogPath()));
    WriteDebugReport(u"A program error was detected:");
    EXPECT_EQ(folders_.Read(CrashLogPath()), "A program error was detected:\r\n");
    EXPECT_EQ(LogBuffer(), u"short\r\nA program error was detected:\r\n");
    EXPECT_FALSE(FileExists(DebugBufferPath()));
}

TEST_F(Diagnostics, DiagnosticsRunAppendsOneEncipheredRecordPerReport) {
    DiagnosticsRun();
    DebugLog(kOn, u"    first line");
    WriteDebugReport(u"");
    DebugLog(kOn, u"    Über \xFF00 line");
    WriteDebugReport(u"A program error was detected:");

    const std::vector<std::u16string> records = Records(folders_);
    ASSERT_EQ(records.size(), 2u);
    // The buffer is not cleared by a report, so each record holds everything logged so far.
    EXPECT_EQ(records[0], u"    first line\r\n\r\n");
    // Text outside ASCII survives the round trip through WTF-8 and the cipher.
    EXPECT_EQ(records[1], records[0] + u"    Über \xFF00 line\r\nA program error was detected:\r\n");
    EXPECT_FALSE(FileExists(CrashLogPath()));
    // The file holds no readable log text.
    EXPECT_EQ(folders_.Read(DebugBufferPath()).find("first line"), std::string::npos);
}

TEST_F(Diagnostics, UnwritableFilesAreSkipped) {
    std::filesystem::remove_all(folders_.Native(folders_.Documents()));
    DiagnosticsRun();
    DebugLog(kOn, u"    kept");
    // A failed write is ignored: the result is still 0 and the buffer keeps its text.
    EXPECT_EQ(WriteDebugReport(u""), 0);
    EXPECT_EQ(LogBuffer(), u"    kept\r\n\r\n");
    SetDebugMode(0);
    EXPECT_EQ(WriteDebugReport(u"A program error was detected:"), 0);
}

TEST_F(Diagnostics, StoredSwitchDecidesTheRun) {
    const std::u16string docs = folders_.Documents();
    const struct {
        std::int64_t stored;
        bool logs;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (const auto& c : cases) {
        InitDiagnostics();
        folders_.Write(docs + u"\\Corvalen debugLog.dbs", "old");
        folders_.Write(docs + u"\\Corvalen debugLog.dbl", "old");
        ApplyStoredDebugSwitch(c.stored);
        EXPECT_EQ(DebugMode(), c.stored);
        EXPECT_EQ(LogToBuffer(), c.logs);
        EXPECT_EQ(FileExists(docs + u"\\Corvalen debugLog.dbs"), c.logs) << c.stored;
        EXPECT_EQ(FileExists(docs + u"\\Corvalen debugLog.dbl"), c.logs) << c.stored;
        DebugLog(kOn, u"    line");
        EXPECT_EQ(LogBuffer().empty(), !c.logs) << c.stored;
    }
}

TEST_F(Diagnostics, TwoThreadsTracingKeepEveryLineWhole) {
    DiagnosticsRun();
    constexpr int kCalls = 2000;
    auto work = [](const char16_t* name) {
        for (int i = 0; i < kCalls; ++i) {
            ProcedureTrace t(kOn, name);
            DebugLog(kOn, [&] { return u"    " + std::u16string(name) + u" step " + NumberToText(i); });
        }
    };
    std::thread a(work, u"ThreadA");
    std::thread b(work, u"ThreadB");
    a.join();
    b.join();
    EXPECT_EQ(LogIndent(), u"");
    const std::vector<std::u16string> lines = SplitLines(LogBuffer());
    // Each call writes three lines (entry, step, exit), so 2 threads × 3 × 2000 = 12000 whole
    // lines must come back.
    ASSERT_EQ(lines.size(), 2u * 3u * kCalls);
    int entries = 0, exits = 0, steps = 0;
    for (const std::u16string& line : lines) {
        const std::u16string_view body = TrimLeft(line);
        // Indentation is whole pairs of blanks, at most two procedures deep.
        const std::size_t indent = line.size() - body.size();
        // Any line torn by the other thread would break this indent or the three patterns below.
        ASSERT_TRUE(indent % 2 == 0 && indent <= 8) << ToUtf8(line);
        if (Contains(body, u"(TIMER STARTED)  * Started At: 09:05:07")) {
            ++entries;
        } else if (Contains(body, u"(Time Taken = 0 ms)  **")) {
            ++exits;
        } else {
            ASSERT_TRUE(body.starts_with(u"ThreadA step ") || body.starts_with(u"ThreadB step ")) << ToUtf8(line);
            ++steps;
        }
    }
    EXPECT_EQ(entries, 2 * kCalls);
    EXPECT_EQ(exits, 2 * kCalls);
    EXPECT_EQ(steps, 2 * kCalls);
}

TEST_F(Diagnostics, GetStringBetweenTwoStringsTraceLines) {
    DiagnosticsRun();
    const struct {
        std::u16string text, start, end;
        int occurrence;
        const char16_t* outcome;
    } cases[] = {
        {u"<a>x</a>", u"<a>", u"</a>", 1, u"    Found: x"},
        {u"<a>x</a>", u"<a>", u"</a>", 2, u"    Count mismatch to offseet."},
        {u"", u"<a>", u"</a>", 1, u"    Count mismatch to offseet."},
        {u"<a>x</a>", u"<a>", u"</a>", 0, u"    Start of Start string not found."},
        {u"<a></a>", u"<a>", u"</a>", 1, u"    End string Not found."},
        {u"<a>x", u"<a>", u"", 1, u"    End string Not found."},
    };
    for (const auto& c : cases) {
        InitDiagnostics();
        DiagnosticsRun();
        GetStringBetweenTwoStrings(c.text, c.start, c.end, c.occurrence, kOn);
        const std::vector<std::u16string> lines = SplitLines(LogBuffer());
        // Entry line, four lines of passed variables, one outcome line and the exit line.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], u"**  Procedure: GetStringBetweenTwoStrings (TIMER STARTED)  * Started At: 09:05:07");
        EXPECT_EQ(lines[1], u"      *** Passed Varibles ***");
        EXPECT_EQ(lines[2], u"      First String: " + c.start);
        EXPECT_EQ(lines[3], u"      end string: " + c.end);
        EXPECT_EQ(lines[4], u"      ");
        // The outcome is logged inside the procedure, so it gets two more blanks than its own
        // four.
        EXPECT_EQ(lines[5], u"  " + std::u16string(c.outcome));
        EXPECT_EQ(lines[6], u"**  ExitProcedure: GetStringBetweenTwoStrings (Time Taken = 0 ms)  **");
    }
    // Its fixed switch is off.
    InitDiagnostics();
    DiagnosticsRun();
    // Called without the switch, the helper logs nothing even in a diagnostics run.
    EXPECT_EQ(GetStringBetweenTwoStrings(u"<a>x</a>", u"<a>", u"</a>", 1), u"x");
    EXPECT_EQ(LogBuffer(), u"");
}

TEST_F(Diagnostics, IsFolderEmptyTraceLines) {
    DiagnosticsRun();
    const std::u16string dir = folders_.Documents() + u"\\bank";
    folders_.Write(dir + u"\\sub\\x.txt", "x");
    folders_.Write(dir + u"\\a.vdjsample", "x");
    // A folder holding a subfolder and a file is not empty, and a missing folder also gives false,
    // after logging that it could not be examined.
    EXPECT_FALSE(IsFolderEmpty(dir, kOn));
    EXPECT_FALSE(IsFolderEmpty(dir + u"\\missing", kOn));
    const std::u16string log = LogBuffer();
    EXPECT_TRUE(Contains(log, u"      Passed data: " + dir + u"\r\n"));
    EXPECT_TRUE(Contains(log, u"      sub Folder Found.\r\n"));
    EXPECT_TRUE(Contains(log, u"      File Found: a.vdjsample\r\n"));
    EXPECT_TRUE(Contains(log, u"      Could not examine foler.\r\n"));
    EXPECT_EQ(CountOf(log, u"      Returned Result: 0\r\n"), 2u);
    // The "." entry of the listing is not reported as a subfolder.
    EXPECT_FALSE(Contains(log, u". Folder Found."));
    EXPECT_EQ(CountOf(log, u"**  ExitProcedure: IsFolderEmpty (Time Taken = 0 ms)  **\r\n"), 2u);
}

}  // namespace
