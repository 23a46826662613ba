// Window queries (foreground, rectangle, existence, parent or owner) and the
// Windows version, on whichever side is built.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/gui.h"
#include "platform/processes.h"
#include "platform/windows_version.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#include "platform/host/windows_version_host.h"
#endif

namespace {

using namespace platform;

// TearDown closes the owned window 712 before its owner 711, and runs even after failed
// assertions, so later tests can reuse the numbers. It also runs for windows a test already closed
// or never opened.
class WindowQueries : public ::testing::Test {
protected:
    void TearDown() override {
        CloseWindow(712);
        CloseWindow(711);
    }
};

TEST_F(WindowQueries, ProgramWindowsReportTheirOwnerRectangleAndEnd) {
    ASSERT_TRUE(OpenWindow({.number = 711, .title = u"Owner", .x = 40, .y = 50, .width = 300, .height = 200}));
    ASSERT_TRUE(OpenWindow({.number = 712, .title = u"Owned", .x = 60, .y = 70, .width = 200, .height = 100,
                            .ownerWindow = 711}));
    const std::intptr_t owner = WindowHandle(711);
    const std::intptr_t owned = WindowHandle(712);

    // ParentOrOwnerWindow gives the owner's handle for an owned window, and 0 for a top-level
    // window or for handle 0.
    EXPECT_EQ(ParentOrOwnerWindow(owned), owner);
    EXPECT_EQ(ParentOrOwnerWindow(owner), 0);
    EXPECT_EQ(ParentOrOwnerWindow(0), 0);

    WindowRect rect;
    ASSERT_TRUE(WindowRectangle(owner, rect));
    // The frame and the DPI scaling make the outer size at least the inner one.
    EXPECT_GE(rect.right - rect.left, 300);
    EXPECT_GE(rect.bottom - rect.top, 200);

    EXPECT_TRUE(WindowExists(owned));
    CloseWindow(712);
    EXPECT_FALSE(WindowExists(owned));
    // The sentinel 1, 2, 3, 4 shows that a failed WindowRectangle leaves its output as it was.
    const WindowRect untouched{1, 2, 3, 4};
    rect = untouched;
    EXPECT_FALSE(WindowRectangle(owned, rect));
    EXPECT_EQ(rect.left, 1);
    EXPECT_EQ(rect.bottom, 4);
    // Handle 0 never exists and has no rectangle.
    EXPECT_FALSE(WindowExists(0));
    EXPECT_FALSE(WindowRectangle(0, rect));
}

// FocusWindow reports the native handle of the focused control, not of its window. Once the window
// closes, that handle is no longer reported.
TEST_F(WindowQueries, TheFocusWindowIsTheControlWithTheKeyboardFocus) {
    ASSERT_TRUE(OpenWindow({.number = 711, .title = u"Focus", .width = 300, .height = 200}));
    ControlLayout edit;
    edit.number = 7111;
    edit.kind = ControlKind::Edit;
    edit.width = 200;
    edit.height = 30;
    ASSERT_TRUE(CreateControl(711, edit));
    SetFocusedControl(7111);
    const std::intptr_t control = ControlHandle(7111);
    ASSERT_NE(control, 0);
    EXPECT_EQ(FocusWindow(), control);
    CloseWindow(711);
    EXPECT_NE(FocusWindow(), control);
}

// The 6.x cases come out Other. 10.0 is Windows10 through build 21999 and Windows11 from build
// 22000, so the boundary lies between those two builds. 10.1 and major 11 are Unrecognised.
TEST(WindowsVersion, NumbersAreClassified) {
    struct Case {
        std::uint32_t major, minor, build;
        WindowsVersion expected;
    };
    const Case cases[] = {
        {6, 1, 7601, WindowsVersion::Other},          // 7
        {6, 3, 9600, WindowsVersion::Other},          // 8.1
        {10, 0, 10240, WindowsVersion::Windows10},
        {10, 0, 19045, WindowsVersion::Windows10},
        {10, 0, 21999, WindowsVersion::Windows10},
        {10, 0, 22000, WindowsVersion::Windows11},
        {10, 0, 26100, WindowsVersion::Windows11},
        {10, 1, 0, WindowsVersion::Unrecognised},
        {11, 0, 30000, WindowsVersion::Unrecognised},
    };
    for (const Case& c : cases) {
        // The streamed text labels a failing case with its dotted version.
        EXPECT_EQ(ClassifyWindowsVersion(c.major, c.minor, c.build), c.expected)
            << c.major << "." << c.minor << "." << c.build;
    }
}

#ifdef _WIN32
TEST(WindowsVersion, TheRunningSystemIsAKnownOne) {
    // Every system the tests run on (Wine 8 reports Windows 7 by default,
    // Windows 10, Windows 11) is known to this build: a misread version
    // number would come out as newer than any known one.
    EXPECT_NE(RunningWindowsVersion(), WindowsVersion::Unrecognised);
}
#else
TEST(WindowsVersion, TheHostReportsTheScriptedVersion) {
    // With nothing scripted the host reports Windows10. The test sets that value back at the end,
    // so later tests see the same starting value.
    EXPECT_EQ(RunningWindowsVersion(), WindowsVersion::Windows10);
    host::SetWindowsVersion(WindowsVersion::Other);
    EXPECT_EQ(RunningWindowsVersion(), WindowsVersion::Other);
    host::SetWindowsVersion(WindowsVersion::Windows10);
}

TEST_F(WindowQueries, ScriptedWindowsHaveRectanglesOwnersAndCanBeTheForegroundUntilTheyClose) {
    // ResetGui clears any earlier scripted windows before this test installs its own.
    host::ResetGui();
    host::SetScriptedWindows({
        {.handle = 0x501, .title = u"VirtualDJ", .processId = 77, .rect = {-1920, 0, 0, 1080}},
        {.handle = 0x502, .title = u"Login", .processId = 77, .rect = {10, 20, 410, 320}, .parentOrOwner = 0x501},
    });
    // ForegroundWindow stays 0 until a scripted window is made foreground, because no program
    // window is open yet.
    EXPECT_EQ(ForegroundWindow(), 0);  // no window of the program is active

    host::SetForegroundWindow(0x502);
    EXPECT_EQ(ForegroundWindow(), 0x502);
    EXPECT_EQ(WindowProcessId(ForegroundWindow()), 77u);
    EXPECT_EQ(ParentOrOwnerWindow(0x502), 0x501);
    WindowRect rect;
    ASSERT_TRUE(WindowRectangle(0x501, rect));
    EXPECT_EQ(rect.left, -1920);
    EXPECT_EQ(rect.right, 0);

    // Closing a scripted window removes it from existence checks, from the foreground and from
    // owner lookups at once.
    host::CloseScriptedWindow(0x502);
    EXPECT_FALSE(WindowExists(0x502));
    EXPECT_EQ(ForegroundWindow(), 0);
    EXPECT_EQ(ParentOrOwnerWindow(0x502), 0);

    // Without a scripted foreground the program's active window is in front.
    host::SetForegroundWindow(0);
    // With the scripted foreground set to 0, opening a program window makes it the one reported in
    // front.
    ASSERT_TRUE(OpenWindow({.number = 711, .title = u"Own", .width = 100, .height = 100}));
    EXPECT_EQ(ForegroundWindow(), WindowHandle(711));
    // Resetting here clears the scripted windows before TearDown and later tests run.
    host::ResetGui();
}
#endif

}  // namespace
