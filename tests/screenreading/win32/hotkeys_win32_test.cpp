// The program's hot keys on the Windows side under Wine: a named key is
// registered with the system for a toolkit window, and its posted message
// reaches the registry through the toolkit's window callback.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/gui.h"
#include "screenreading/hotkeys.h"

namespace {

using namespace screenreading;

TEST(HotKeysWin32, APostedPressReachesTheRegistryThroughTheToolkit) {
    ResetHotKeyRegistry();
    ASSERT_TRUE(platform::OpenWindow({.number = 100, .title = u"Hot key registry check", .width = 200, .height = 80}));
    platform::SetWindowCallback(HotKeyCallBack);

    EXPECT_EQ(SetHotKeyFromFriendlyName(100, u"SHIFT + CTRL + F9", 150), 1);
    EXPECT_EQ(SetHotKeyFromFriendlyName(100, u"CTRL + SHIFT + F9", 150), 0);
    ASSERT_EQ(HotKeys().size(), 1u);
    const HotKeyEntry entry = HotKeys()[0];

    PostMessageW(reinterpret_cast<HWND>(entry.WindowHandle), WM_HOTKEY, static_cast<WPARAM>(entry.ID),
                 MAKELPARAM(MOD_CONTROL | MOD_SHIFT, VK_F9));
    platform::DispatchWindowMessages(100);
    EXPECT_EQ(GetKeys(), u"CTRL + SHIFT + F9");
    EXPECT_EQ(GetKeys(), u"");

    RemoveHotkey(-1);
    EXPECT_TRUE(HotKeys().empty());
    // Given up with the system too: the combination is free again.
    EXPECT_EQ(SetHotKeyFromFriendlyName(100, u"CTRL + SHIFT + F9", 150), 1);
    RemoveHotkey(-1);

    platform::SetWindowCallback(nullptr);
    platform::CloseWindow(100);
    while (platform::WaitEvent(0).kind != platform::EventKind::None) {
    }
    ResetHotKeyRegistry();
}

}  // namespace
#endif
