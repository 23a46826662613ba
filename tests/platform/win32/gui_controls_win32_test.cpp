// The Windows controls as the eye finds them: a push button shows its
// caption's line breaks.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include "platform/gui.h"

namespace {

using namespace platform;

HWND Hwnd(int control) { return reinterpret_cast<HWND>(ControlHandle(control)); }

TEST(GuiControlsWin32, APushButtonShowsTheLineBreaksOfItsCaption) {
    ASSERT_TRUE(OpenWindow({.number = 765, .title = u"Button", .width = 400, .height = 120,
                            .flags = kWindowCentred | kWindowSystemMenu}));
    ASSERT_TRUE(CreateControl(765, {.number = 766, .kind = ControlKind::Button, .x = 10, .y = 10, .width = 380,
                                    .height = 80, .text = u"Make a Donation.\r\nIf you find this useful"}));
    EXPECT_NE(GetWindowLongW(Hwnd(766), GWL_STYLE) & BS_MULTILINE, 0);
    CloseWindow(765);
    while (WaitEvent(0).kind != EventKind::None) {
    }
}

}  // namespace
#endif
