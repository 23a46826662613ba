#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "core/diagnostics.h"
#include "core/program_end.h"
#include "core/text.h"
#include "core/window_lookup.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "support/test_env.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#endif

namespace {

// A name no other run of the tests uses at the same time.
std::u16string UniqueName(std::u16string_view base) {
    static std::atomic<int> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::u16string(base) + core::NumberToText(now) + u"-" + core::NumberToText(counter++);
}

std::u16string FileName(std::u16string_view path) {
    const auto cut = path.find_last_of(u"\\/");
    return std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
}

// Opens a hidden window of this program with the given title; its handle, or 0.
std::intptr_t OpenHiddenWindow(int number, const std::u16string& title) {
    const bool opened = platform::OpenWindow(
        {.number = number, .title = title, .width = 200, .height = 100, .flags = platform::kWindowInvisible});
    return opened ? platform::WindowHandle(number) : 0;
}

TEST(IsMutexTaken, SecondClaimOfANameInOneProcessFindsItTaken) {
    testsupport::TestFolders folders;
    const std::u16string name = UniqueName(u"qlupdater-test-");
    EXPECT_EQ(core::IsMutexTaken(name), 0);
    EXPECT_EQ(core::IsMutexTaken(name), 1);
    EXPECT_EQ(core::IsMutexTaken(name + u"-other"), 0);
}

// The program's own window, found the way the start-up refuses a second copy
// and the way the screen reading finds VirtualDJ: by title part and by title
// part with the executable's file name.
TEST(IsAppRunning, FindsAnOpenWindowOfThisProgramByTitleAndExecutable) {
    testsupport::TestFolders folders;
    const std::u16string title = UniqueName(u"Corvalen VDJ Vellisto (x64) test ");
    const std::intptr_t handle = OpenHiddenWindow(4000, title);
    ASSERT_NE(handle, 0);

    const std::u16string exe = core::ExeFromHandle(handle);
    EXPECT_TRUE(core::EqualsNoCase(FileName(exe), FileName(platform::ProgramFilePath())))
        << core::ToUtf8(exe);
    EXPECT_EQ(core::IsAppRunning(core::ToUpper(title.substr(8)), 0, u""), handle);
    EXPECT_EQ(core::IsAppRunning(title, 1, u""), handle);
    EXPECT_EQ(core::IsAppRunning(title.substr(3), 5, core::ToUpper(FileName(exe))), handle);
    EXPECT_EQ(core::IsAppRunning(title, 0, u"other.exe"), 0);
    EXPECT_EQ(core::IsAppRunning(title, 2, u""), 0);
    platform::CloseWindow(4000);
    EXPECT_EQ(core::IsAppRunning(title, 0, u""), 0);
    EXPECT_EQ(core::ExeFromHandle(0), u"");
}

// The announcements ask whether VirtualDJ runs from the MIDI thread while the
// GUI thread may be busy (a long job, the exit sequence closing the MIDI
// ports). The walk reads the program's own window titles too, and must do so
// without waiting for the GUI thread to answer.
TEST(IsAppRunning, AnotherThreadReadsTheOwnWindowsWithoutWaitingForTheGuiThread) {
    testsupport::TestFolders folders;
    const std::u16string title = UniqueName(u"Corvalen VDJ Vellisto (x64) busy ");
    const std::intptr_t handle = OpenHiddenWindow(4001, title);
    ASSERT_NE(handle, 0);

    // This thread stands for the busy GUI thread: it handles no messages
    // until the other thread is done. A lookup that waited for this thread
    // would never finish, so the bound only ends a test that would hang.
    auto lookup = std::async(std::launch::async, [&] {
        return core::IsAppRunning(title.substr(5), 0, u"");
    });
    const bool answered = lookup.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    while (lookup.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        platform::WaitEvent(0);  // let a blocked lookup finish before the test ends
    }
    EXPECT_TRUE(answered);
    EXPECT_EQ(lookup.get(), handle);
    platform::CloseWindow(4001);
}

#ifndef _WIN32
namespace host = platform::host;

class ScriptedWindows : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetGui();
        // From the top of the Z order.
        host::SetScriptedWindows({
            {0x110, u"", 10},
            {0x120, u"Notes - virtualdj setlist", 11},
            {0x130, u"VirtualDJ", 12},
            {0x140, u"VirtualDJ", 13},
            {0x150, u"loopMIDI", 14},
            {0x160, u"VirtualDJ 2026 - Browser", 15},
        });
        host::SetScriptedProcesses({
            {10, u"C:\\Windows\\explorer.exe", true},
            {11, u"C:\\Windows\\notepad.exe", true},
            {12, u"C:\\Program Files\\VirtualDJ\\VirtualDJ.exe", false},  // higher rights
            {13, u"C:\\Program Files\\VirtualDJ\\VIRTUALDJ8.EXE", true},
            {14, u"C:\\Program Files (x86)\\Tobias Erichsen\\loopMIDI\\loopMIDI.exe", true},
            {15, u"C:/Program Files/VirtualDJ/virtualdj.exe", true},
        });
    }
    void TearDown() override { host::ResetGui(); }
};

TEST_F(ScriptedWindows, TitleAndExecutableTestsFollowTheCallersRules) {
    struct Case {
        const char16_t* title;
        int mode;
        const char16_t* exe;
        std::intptr_t expected;
    } cases[] = {
        {u"", 0, u"", 0},                           // every title contains "", yet no match
        {u"", 1, u"", 0x110},                       // the system's exact lookup of ""
        {u"loopmidi", 0, u"", 0x150},
        {u"VirtualDJ", 0, u"", 0x120},              // the topmost title containing it
        {u"VirtualDJ", 1, u"", 0x130},
        {u"VirtualDJ", 2, u"", 0},                  // unknown mode looks at nothing
        // The executable test matches the title by part whatever the mode. The
        // process of 0x130 cannot be read, so it does not count.
        {u"VirtualDJ", 1, u"VirtualDJ.exe", 0x160},
        {u"VirtualDJ", 1, u"VirtualDJ8.exe", 0x140},
        {u"VirtualDJ", 0, u"notepad.exe", 0x120},
        {u"Browser", 0, u"loopMIDI.exe", 0},
        {u"", 0, u"explorer.exe", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::IsAppRunning(c.title, c.mode, c.exe), c.expected)
            << core::ToUtf8(c.title) << " mode " << c.mode << " " << core::ToUtf8(c.exe);
    }
    EXPECT_EQ(core::ExeFromHandle(0x130), u"");
    EXPECT_EQ(core::ExeFromHandle(0x999), u"");
    EXPECT_EQ(core::ExeFromHandle(0x150),
              u"C:\\Program Files (x86)\\Tobias Erichsen\\loopMIDI\\loopMIDI.exe");
}

TEST_F(ScriptedWindows, TheProgramsOwnWindowsLieAboveOtherPrograms) {
    testsupport::TestFolders folders;
    ASSERT_TRUE(platform::OpenWindow({.number = 100,
                                      .title = u"Corvalen VDJ Vellisto (x64) 260128 - VirtualDJ helper",
                                      .width = 630,
                                      .height = 380}));
    EXPECT_EQ(core::IsAppRunning(u"virtualdj", 0, u""), platform::WindowHandle(100));
    EXPECT_EQ(core::IsAppRunning(u"virtualdj", 0, u"vdjvlt.exe"), platform::WindowHandle(100));
    EXPECT_EQ(core::IsAppRunning(u"virtualdj", 0, u"virtualdj.exe"), 0x160);
}

TEST_F(ScriptedWindows, TheTraceNamesOnlyTheWindowsThatMatch) {
    core::InitDiagnostics();
    core::SetLogToBuffer(true);
    EXPECT_EQ(core::IsAppRunning(u"VirtualDJ", 1, u"VirtualDJ8.exe"), 0x140);
    EXPECT_EQ(core::IsAppRunning(u"Corvalen VDJ", 1, u""), 0);
    const std::u16string log = core::LogBuffer();
    core::InitDiagnostics();
    // In this order, each line once; the indentation is the log's own.
    const char16_t* expected[] = {
        u"Procedure: IsAppRunning",
        u"Looking for: VirtualDJ",
        u"Passed Filename: virtualdj8.exe",
        u"Desktop window hwnd: 272",
        u"App Name: Notes - virtualdj setlist",
        u"App Found, hwnd: 288",
        u"app Filename: notepad.exe",
        u"App Found, hwnd: 304",
        u"app Filename: \r\n",  // the process that cannot be read
        u"App Found, hwnd: 320",
        u"app Filename: VIRTUALDJ8.EXE",
        u"ExitProcedure: IsAppRunning",
        u"Return Result: 320",
        u"Looking for: Corvalen VDJ",
        u"No Window Open with the Title Corvalen VDJ",
        u"Return Result: 0",
    };
    std::size_t at = 0;
    for (const char16_t* want : expected) {
        const std::size_t found = core::Find(log, want, at);
        ASSERT_NE(found, core::npos) << core::ToUtf8(want) << "\n" << core::ToUtf8(log);
        at = found + 1;
    }
    // Other programs' window titles that do not match are never written.
    EXPECT_FALSE(core::Contains(log, u"loopMIDI"));
    EXPECT_FALSE(core::Contains(log, u"Browser"));
}

struct PsapiEnded {};

TEST_F(ScriptedWindows, AMissingProcessLibraryShowsTheWarningAndEndsTheProgram) {
    core::BindPsapi();
    EXPECT_TRUE(host::ShownDialogs().empty());

    host::SetProcessStatusLibraryAvailable(false);
    int ends = 0;
    core::SetEndProgramHandler([&] {
        ++ends;
        throw PsapiEnded{};
    });
    EXPECT_THROW(core::BindPsapi(), PsapiEnded);
    core::SetEndProgramHandler(nullptr);
    EXPECT_EQ(ends, 1);
    const auto shown = host::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, u"Warning");
    EXPECT_EQ(shown[0].text, u"Can not load Psapi.dll");
    EXPECT_EQ(shown[0].flags, 0x30u);
}
#endif

}  // namespace
