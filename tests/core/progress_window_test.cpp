// The progress notice on whichever side is built (real windows under Wine).
#include <gtest/gtest.h>

#include "core/modal_windows.h"
#include "platform/gui.h"

namespace {

using namespace platform;

TEST(ProgressWindow, CallsAlternateBetweenShowingAndRemovingTheNotice) {
    ASSERT_TRUE(OpenWindow({.number = 100, .title = u"Main", .width = 630, .height = 380}));
    const std::intptr_t owner = WindowHandle(100);

    core::ShowProgressWindow(u"Please Wait", u"Cleaning VDJ Database files.^This could take some time.",
                             owner);
    ASSERT_TRUE(IsWindowOpen(core::kModalWindow));
    EXPECT_EQ(GetWindowTitle(core::kModalWindow), u"Please Wait");
    EXPECT_EQ(GetControlText(core::kModalText),
              u"Cleaning VDJ Database files.\r\nThis could take some time.");

    core::ShowProgressWindow(u"ignored", u"ignored", 12345);  // whatever its arguments
    EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
    EXPECT_TRUE(IsWindowOpen(100));

    core::ShowProgressWindow(u"Please Wait", u"Again", 0);  // a third call shows it again
    EXPECT_TRUE(IsWindowOpen(core::kModalWindow));
    EXPECT_EQ(GetControlText(core::kModalText), u"Again");
    core::ShowProgressWindow(u"", u"", 0);
    EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
    CloseWindow(100);
}

}  // namespace
