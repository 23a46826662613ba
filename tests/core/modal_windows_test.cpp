// The text window and the progress notice, driven through the GUI model.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <functional>

#include "core/modal_windows.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"

namespace {

using namespace platform;
namespace host = platform::host;

class ModalWindows : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetGui();
        ASSERT_TRUE(OpenWindow({.number = 100, .title = u"Main", .width = 630, .height = 380}));
        while (host::PendingEvents()) WaitEvent(0);
    }
    void TearDown() override { host::ResetGui(); }

    // Runs ShowTextWindow; `whileOpen` runs once the window waits, looks at
    // it and queues what the user does.
    static void ShowAndAnswer(std::u16string_view text, const std::function<void()>& whileOpen) {
        bool ran = false;
        host::SetIdleHandler([&] {
            if (ran) return;
            ran = true;
            whileOpen();
        });
        core::ShowTextWindow(u"Help", text, 100);
        host::SetIdleHandler(nullptr);
        EXPECT_TRUE(ran);
    }
};

TEST_F(ModalWindows, TextWindowShowsTheTextReadOnlyWithTheFocusOnIt) {
    ShowAndAnswer(u"Keyboard Shortcuts.^^Press 'A' to Add.^Press 'DEL' to Delete.", [] {
        const auto window = host::WindowInfo(core::kModalWindow);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->layout.title, u"Help");
        EXPECT_EQ(window->layout.width, 800);
        EXPECT_EQ(window->layout.height, 600);
        EXPECT_EQ(window->layout.ownerWindow, 100);
        // Centred, title bar only: no system menu, hence no close box.
        EXPECT_EQ(window->layout.flags, unsigned{kWindowCentred});
        EXPECT_EQ(host::ActiveWindow(), core::kModalWindow);
        EXPECT_EQ(FocusedControl(), core::kModalText);
        EXPECT_EQ(GetControlText(core::kModalText),
                  u"Keyboard Shortcuts.\r\n\r\nPress 'A' to Add.\r\nPress 'DEL' to Delete.");
        const auto box = host::ControlInfo(core::kModalText);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->layout.kind, ControlKind::TextBox);
        EXPECT_EQ(box->layout.flags, unsigned{kReadOnly | kWordWrap});
        EXPECT_EQ(GetControlText(core::kModalButton), u"OK");
        host::PressKey(kKeyEscape);
    });
    EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
    EXPECT_EQ(host::ActiveWindow(), 100);
}

TEST_F(ModalWindows, EachWayOfClosingEndsTheTextWindowAndOtherEventsDoNot) {
    const std::function<void()> closers[] = {
        [] { host::PressKey(kKeyReturn); },
        [] { host::PressKey(kKeyEscape); },
        [] { host::Click(core::kModalButton); },
        [] { host::RequestClose(core::kModalWindow); },
        [] { host::RequestClose(100); },  // a close request of any window ends it
    };
    for (const auto& close : closers) {
        ShowAndAnswer(u"One paragraph without breaks, wrapped to the box.", [&] {
            EXPECT_EQ(GetControlText(core::kModalText),
                      u"One paragraph without breaks, wrapped to the box.");
            // Taken and ignored: a key without shortcut, another menu event,
            // a focus change and a click on the text box.
            host::PressKey('X');
            host::PostEvent({EventKind::Menu, 100, 117, 0});
            host::Click(core::kModalText);
            close();
        });
        EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
        // Only the main window's return to the front is left for its loop.
        const Event left = WaitEvent(0);
        EXPECT_EQ(left.kind, EventKind::ActivateWindow);
        EXPECT_EQ(left.window, 100);
        EXPECT_EQ(host::PendingEvents(), 0u);
    }
}

TEST_F(ModalWindows, TextWindowThatCannotOpenReturnsAtOnce) {
    host::FailWindowOpens(true);
    core::ShowTextWindow(u"Change Log", u"text", 0);  // no event is queued: must not wait
    host::FailWindowOpens(false);
    EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
}

TEST_F(ModalWindows, ProgressNoticeIsAToolWindowOnlyWithAnOwner) {
    const std::intptr_t owner = WindowHandle(100);
    core::ShowProgressWindow(u"Please Wait", u"Cleaning", owner);
    auto notice = host::WindowInfo(core::kModalWindow);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->layout.width, 800);
    EXPECT_EQ(notice->layout.height, 100);
    EXPECT_EQ(notice->layout.ownerHandle, owner);
    EXPECT_EQ(notice->layout.flags, unsigned{kWindowCentred | kWindowTool});
    EXPECT_EQ(host::ControlInfo(core::kModalText)->layout.flags, unsigned{kLabelCentred});
    core::ShowProgressWindow(u"", u"", 0);

    // Without an owner: a plain window with a normal title bar.
    core::ShowProgressWindow(u"Please Wait", u"again", 0);
    notice = host::WindowInfo(core::kModalWindow);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->layout.flags, unsigned{kWindowCentred});
    EXPECT_EQ(notice->layout.ownerHandle, 0);
    core::ShowProgressWindow(u"", u"", 0);
    EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
}

TEST_F(ModalWindows, AFailedProgressNoticeIsNotOpenedByTheCallThatEndsTheJob) {
    host::FailWindowOpens(true);
    core::ShowProgressWindow(u"Please Wait", u"Cleaning", 0);  // job starts: cannot show
    host::FailWindowOpens(false);
    core::ShowProgressWindow(u"Please Wait", u"Cleaning", 0);  // job ends
    EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
    core::ShowProgressWindow(u"Please Wait", u"Cleaning", 0);  // next job shows it
    EXPECT_TRUE(IsWindowOpen(core::kModalWindow));
    core::ShowProgressWindow(u"Please Wait", u"Cleaning", 0);
    EXPECT_FALSE(IsWindowOpen(core::kModalWindow));
}

}  // namespace
#endif
