// The Windows side of the window automation under Wine: typed keys reach the
// focused control of a toolkit window, and the timed box closes itself.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/text.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/window_automation.h"
#include "support/test_env.h"

namespace {

using namespace platform;

std::vector<WPARAM> g_keysDown;
WNDPROC g_editProc = nullptr;

// The edit control takes every key itself, so the dialog navigation of the
// toolkit does not turn Tab into a focus move before it arrives.
LRESULT CALLBACK RecordingEdit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN) g_keysDown.push_back(wParam);
    return CallWindowProcW(g_editProc, hwnd, message, wParam, lParam);
}

TEST(WindowAutomationWin32, TypedKeysReachTheFocusedControl) {
    ASSERT_TRUE(OpenWindow({.number = 741, .title = u"Keys check", .width = 300, .height = 120}));
    ASSERT_TRUE(CreateControl(741, {.number = 7411, .kind = ControlKind::Edit, .x = 10, .y = 10, .width = 200,
                                    .height = 24, .text = u""}));
    HWND edit = reinterpret_cast<HWND>(ControlHandle(7411));
    g_keysDown.clear();
    g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingEdit)));
    SetFocusedControl(7411);
    ASSERT_TRUE(WindowActivateBySpec(core::NumberToText(WindowHandle(741))));
    WaitEvent(50);

    ASSERT_TRUE(KeyboardSendKeys(u"{TAB} {ENTER}"));
    // Every key arrives; the bound only ends a test that would hang.
    const std::int64_t deadline = NowMs() + 60000;
    while (g_keysDown.size() < 3 && NowMs() < deadline) WaitEvent(50);
    EXPECT_EQ(g_keysDown, (std::vector<WPARAM>{VK_TAB, VK_SPACE, VK_RETURN}));

    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_editProc));
    CloseWindow(741);
    while (WaitEvent(0).kind != EventKind::None) {
    }
}

TEST(WindowAutomationWin32, TheTimedBoxClosesItselfOnTheProgramsClock) {
    testsupport::ManualClock clock;
    std::atomic<bool> finished{false};
    std::atomic<bool> sawBox{false};
    // Moves the clock past the time-out once the box is on the screen.
    std::thread helper([&] {
        while (!finished.load()) {
            if (FindWindowW(L"#32770", L"Timed box check")) {
                sawBox = true;
                AdvanceClockMs(2000);
                return;
            }
            std::this_thread::yield();
        }
    });
    const int answer = MessageBoxShowTimeout(0x50000, u"Timed box check", u"This box closes itself.", 2, 0);
    finished = true;
    helper.join();
    EXPECT_TRUE(sawBox.load());
    EXPECT_EQ(answer, kAnswerTimedOut);
    EXPECT_FALSE(FindWindowW(L"#32770", L"Timed box check"));
}

}  // namespace
#endif
