// The Windows side of the hot keys under Wine: RegisterHotKey for a toolkit
// window, a posted hot key message dispatched outside the event wait, and the
// program's own keystrokes told from others'.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/hotkeys.h"
#include "platform/window_automation.h"

namespace {

using namespace platform;

TEST(HotKeysWin32, RegistersForAToolkitWindowOnceAndDispatchesThePostedMessage) {
    ASSERT_TRUE(OpenWindow({.number = 752, .title = u"Hot key check", .width = 200, .height = 80}));
    const std::intptr_t window = WindowHandle(752);
    std::vector<WindowMessage> seen;
    SetWindowCallback([&](const WindowMessage& m) {
        if (m.message == kMessageHotKey) seen.push_back(m);
    });

    EXPECT_TRUE(RegisterSystemHotKey(window, 1, kHotKeyControl | kHotKeyShift | kHotKeyNoRepeat, VK_F9));
    EXPECT_FALSE(RegisterSystemHotKey(window, 2, kHotKeyControl | kHotKeyShift, VK_F9));
    EXPECT_FALSE(RegisterSystemHotKey(window, 0xC000, 0, VK_F10));

    PostMessageW(reinterpret_cast<HWND>(window), WM_HOTKEY, 1, MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F9));
    DispatchWindowMessages(100);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].window, window);
    EXPECT_EQ(seen[0].wParam, 1u);

    EXPECT_TRUE(UnregisterSystemHotKey(window, 1));
    EXPECT_FALSE(UnregisterSystemHotKey(window, 1));
    EXPECT_TRUE(RegisterSystemHotKey(window, 3, kHotKeyControl | kHotKeyShift, VK_F9));
    EXPECT_TRUE(UnregisterSystemHotKey(window, 3));

    SetWindowCallback(nullptr);
    CloseWindow(752);
    while (WaitEvent(0).kind != EventKind::None) {
    }
}

// A hot key press that the program's own keystrokes caused is told from one
// of another program's (injected without the program's mark) while a watch
// lives, and only then.
TEST(HotKeysWin32, TheProgramsOwnKeysAreToldFromOthersWhileWatched) {
    ASSERT_TRUE(OpenWindow({.number = 753, .title = u"Own keys check", .width = 200, .height = 80}));
    const std::intptr_t window = WindowHandle(753);
    std::vector<bool> own;
    SetWindowCallback([&](const WindowMessage& m) {
        if (m.message == kMessageHotKey) own.push_back(TakeOwnHotKeyPress(HIWORD(static_cast<LPARAM>(m.lParam))));
    });
    ASSERT_TRUE(RegisterSystemHotKey(window, 5, 0, VK_F8));
    const auto waitFor = [&own](std::size_t presses) {
        // Every press arrives; the bound only ends a test that would hang.
        const std::int64_t deadline = NowMs() + 60000;
        while (own.size() < presses && NowMs() < deadline) DispatchWindowMessages(20);
    };
    const auto pressAsAnotherProgram = [] {
        INPUT input[2] = {};
        for (INPUT& i : input) {
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = VK_F8;
        }
        input[1].ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(2, input, sizeof(INPUT));
    };
    {
        OwnKeyWatch watch;
        ASSERT_TRUE(KeyboardSendKeys(u"{F8}"));
        waitFor(1);
        pressAsAnotherProgram();
        waitFor(2);
        ASSERT_TRUE(KeyboardSendKeys(u"{F8}"));
        waitFor(3);
        EXPECT_EQ(own, (std::vector<bool>{true, false, true}));
    }
    ASSERT_TRUE(KeyboardSendKeys(u"{F8}"));
    waitFor(4);
    EXPECT_EQ(own, (std::vector<bool>{true, false, true, false})) << "no watch: no press is told apart";

    EXPECT_TRUE(UnregisterSystemHotKey(window, 5));
    SetWindowCallback(nullptr);
    CloseWindow(753);
    while (WaitEvent(0).kind != EventKind::None) {
    }
}

}  // namespace
#endif
