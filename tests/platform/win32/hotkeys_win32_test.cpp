// The Windows side of the hot keys under Wine: RegisterHotKey for a toolkit
// window, and a posted hot key message dispatched outside the event wait.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "platform/gui.h"
#include "platform/hotkeys.h"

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

}  // namespace
#endif
