// The recognition job: capture of the foreground window, the worker, the
// bounded wait and the bitmap's end.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gui.h"
#include "platform/processes.h"
#include "platform/screen_capture.h"
#include "screenreading/ocr_job.h"
#ifndef _WIN32
#include "screen_fixture.h"
#endif

namespace {

using screenreading::GetOCRTextOfForegroundWindow;

#ifndef _WIN32
using namespace screenreading_test;
namespace host = platform::host;

// Only the foreground window, the menu, is read: its recognised lines come back each ended by CR
// LF with the empty line dropped, and the dialog's lines never appear.
TEST_F(ScreenReading, TheForegroundWindowsLinesComeBackAndItsBitmapIsGone) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Play", u"", u"Hide", u"Edit"});
    host::SetRecognizedLines(kScreenVdjDialog, {u"Not this one"});
    std::intptr_t captured = 0;
    // The observer is told each captured bitmap's handle, kept so that after the call the test can
    // ask whether the bitmap still exists.
    platform::SetScreenCaptureObserver([&](std::intptr_t bitmap) { captured = bitmap; });

    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"Play\r\nHide\r\nEdit\r\n");
    platform::SetScreenCaptureObserver(nullptr);

    std::int32_t width = 0, height = 0;
    EXPECT_FALSE(platform::ScreenBitmapSize(captured, width, height)) << "the bitmap outlived the call";
    // Twenty more readings, one recognition each on top of the first for 21, leave no bitmap
    // alive.
    for (int i = 0; i < 20; ++i) GetOCRTextOfForegroundWindow();
    EXPECT_EQ(host::LiveScreenBitmaps(), 0u);
    EXPECT_EQ(host::RecognitionsRun(), 21u);
}

// A capture happens whenever width and height are both above zero, wherever the window lies,
// negative coordinates included; a zero or negative size skips capture and recognition and gives
// the empty text.
TEST_F(ScreenReading, ForegroundRectanglesDecideWhetherAnythingIsCaptured) {
    struct Case {
        const char* what;
        platform::WindowRect rect;
        bool captured;
    };
    const Case cases[] = {
        {"at the screen origin (a maximised VirtualDJ)", {0, 0, 1920, 1080}, true},
        {"on a monitor left of the main one", {-1600, 100, -1000, 500}, true},
        {"partly off the screen", {1800, 900, 2400, 1300}, true},
        {"a single pixel", {5, 5, 6, 6}, true},
        {"empty", {0, 0, 0, 0}, false},
        {"no height", {10, 10, 200, 10}, false},
        {"negative width", {300, 10, 200, 100}, false},
        {"negative height", {10, 300, 200, 100}, false},
    };
    for (const Case& c : cases) {
        // SetWindowRect scripts the dialog with this case's rectangle and brings it to the front.
        SetWindowRect(kScreenVdjDialog, c.rect);
        host::SetRecognizedLines(kScreenVdjDialog, {u"Security"});
        // Counting recognitions around the call shows whether one ran at all, not only what came
        // back.
        const std::size_t before = host::RecognitionsRun();
        EXPECT_EQ(GetOCRTextOfForegroundWindow(), c.captured ? u"Security\r\n" : u"") << c.what;
        EXPECT_EQ(host::RecognitionsRun() - before, c.captured ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(host::LiveScreenBitmaps(), 0u);
}

// Each early exit (nothing in front, a failed capture, a worker that cannot start) returns at
// once: no recognition runs and the manual clock still reads 1'000'000.
TEST_F(ScreenReading, NoForegroundNoBitmapAndNoWorkerEachGiveTheEmptyTextAtOnce) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Hide"});

    host::CloseScriptedWindow(kScreenVdjMenu);  // the foreground closes: none is in front
    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"");

    host::SetForegroundWindow(kScreenVdjDialog);
    host::FailScreenCaptures(true);
    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"");
    // Capture failures are switched off again so that only the thread start fails in the next
    // step.
    host::FailScreenCaptures(false);

    platform::FailThreadStarts(true);
    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"");
    EXPECT_EQ(host::LiveScreenBitmaps(), 0u) << "the caller deletes the bitmap no worker took";

    EXPECT_EQ(host::RecognitionsRun(), 0u);
    EXPECT_EQ(clock_.Now(), 1'000'000) << "nothing waited";
}

// The hook advances the clock by the whole limit and then blocks, so the caller's wait runs out
// and it returns the empty text while the worker still holds its bitmap; once released, the worker
// deletes the bitmap itself.
TEST_F(ScreenReading, AWorkerHeldPastTheLimitIsLeftBehindAndCleansUpAfterItself) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Hide"});
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    host::SetRecognitionHook([&](std::intptr_t) {
        clock_.Advance(screenreading::kOcrJobLimitMs);
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return release; });
    });

    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"");
    EXPECT_EQ(host::LiveScreenBitmaps(), 1u) << "the worker still owns its bitmap";

    {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
    }
    changed.notify_all();
    // The worker runs on its own thread, so its end is awaited in real time rather than on the
    // manual clock.
    EXPECT_TRUE(WaitUntil([] { return host::LiveScreenBitmaps() == 0; }));

    // The next call is not disturbed by the one left behind.
    host::SetRecognitionHook(nullptr);
    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"Hide\r\n");
}

// One millisecond under the limit the caller still takes the result, so the wait gives up only
// once the full kOcrJobLimitMs has passed.
TEST_F(ScreenReading, AWorkerJustInsideTheLimitIsWaitedFor) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Hide"});
    host::SetRecognitionHook([&](std::intptr_t) { clock_.Advance(screenreading::kOcrJobLimitMs - 1); });
    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"Hide\r\n");
}

// The menu's job is held inside recognition while the foreground changes to the dialog and a
// second call runs to its end, so each call must keep the window and bitmap it captured itself.
TEST_F(ScreenReading, TwoCallersAtOnceEachGetTheWindowThatWasInFrontWhenTheyCaptured) {
    host::SetRecognizedLines(kScreenVdjMenu, {u"Hide", u"Edit"});
    host::SetRecognizedLines(kScreenVdjDialog, {u"Security", u"Allow"});
    std::mutex lock;
    std::condition_variable changed;
    bool menuRunning = false;
    bool dialogRunning = false;
    // The menu's recognition is held until the dialog's runs too: both jobs
    // are under way at the same moment.
    host::SetRecognitionHook([&](std::intptr_t window) {
        std::unique_lock<std::mutex> hold(lock);
        if (window == kScreenVdjMenu) {
            menuRunning = true;
            changed.notify_all();
            changed.wait(hold, [&] { return dialogRunning; });
        } else {
            dialogRunning = true;
            changed.notify_all();
        }
    });

    std::u16string menuText;
    std::thread midi([&] { menuText = GetOCRTextOfForegroundWindow(); });
    {
        std::unique_lock<std::mutex> hold(lock);
        // Waiting until the menu's recognition has started guarantees the menu was captured before
        // the dialog comes to the front.
        changed.wait(hold, [&] { return menuRunning; });
    }
    host::SetForegroundWindow(kScreenVdjDialog);
    const std::u16string dialogText = GetOCRTextOfForegroundWindow();
    // The menu's hook is only released by the dialog's recognition, so the join comes after the
    // dialog's call.
    midi.join();

    EXPECT_EQ(menuText, u"Hide\r\nEdit\r\n");
    EXPECT_EQ(dialogText, u"Security\r\nAllow\r\n");
    EXPECT_EQ(host::LiveScreenBitmaps(), 0u);
}

#endif  // !_WIN32

// The last two arguments of CaptureScreenArea are width and height, 123 by 45 here even with the
// area starting left of the screen; ScreenBitmap owns the handle, a move hands it over and leaves
// the source empty, and the handle stops existing when its owner leaves scope.
TEST(ScreenCapture, TheBitmapHasTheAreasSizeAndGoesWithItsOwner) {
    std::intptr_t handle = 0;
    {
        platform::ScreenBitmap bitmap = platform::CaptureScreenArea(-40, 20, 123, 45);
        ASSERT_TRUE(bitmap);
        handle = bitmap.Get();
        std::int32_t width = 0, height = 0;
        ASSERT_TRUE(platform::ScreenBitmapSize(handle, width, height));
        EXPECT_EQ(width, 123);
        EXPECT_EQ(height, 45);
        platform::ScreenBitmap moved = std::move(bitmap);
        EXPECT_FALSE(bitmap);
        EXPECT_EQ(moved.Get(), handle);
    }
    std::int32_t width = 0, height = 0;
    EXPECT_FALSE(platform::ScreenBitmapSize(handle, width, height));
    // A zero width or a negative height gives no bitmap.
    EXPECT_FALSE(platform::CaptureScreenArea(0, 0, 0, 10));
    EXPECT_FALSE(platform::CaptureScreenArea(0, 0, 10, -1));
}

#ifdef _WIN32
// Wine has no text recognition: the entry points load, the classes are not
// registered, so a reading ends with the empty text as soon as the
// activation fails, and the window's copy is gone afterwards.
TEST(ScreenCapture, TheForegroundWindowIsCopiedAndItsBitmapDeletedWhereRecognitionIsMissing) {
    ASSERT_TRUE(platform::OpenWindow({.number = 731, .title = u"Capture", .x = 40, .y = 30, .width = 320,
                                      .height = 200, .flags = platform::kWindowSystemMenu}));
    platform::ActivateWindow(731);
    const std::intptr_t window = platform::WindowHandle(731);
    // Pending events are drained so the activation has taken effect before the foreground is
    // checked.
    for (platform::Event e = platform::WaitEvent(0); e.kind != platform::EventKind::None;
         e = platform::WaitEvent(0)) {
    }
    if (platform::ForegroundWindow() != window) {
        platform::CloseWindow(731);
        GTEST_SKIP() << "the window did not come to the foreground";
    }
    platform::WindowRect rect;
    ASSERT_TRUE(platform::WindowRectangle(window, rect));
    std::intptr_t captured = 0;
    std::int32_t width = 0, height = 0;
    // The size is read inside the observer, while the bitmap still exists.
    platform::SetScreenCaptureObserver([&](std::intptr_t bitmap) {
        captured = bitmap;
        platform::ScreenBitmapSize(bitmap, width, height);
    });

    EXPECT_EQ(GetOCRTextOfForegroundWindow(), u"");
    platform::SetScreenCaptureObserver(nullptr);
    platform::CloseWindow(731);

    ASSERT_NE(captured, 0);
    // The copy has exactly the size of the window's rectangle.
    EXPECT_EQ(width, rect.right - rect.left);
    EXPECT_EQ(height, rect.bottom - rect.top);
    std::int32_t w = 0, h = 0;
    EXPECT_FALSE(platform::ScreenBitmapSize(captured, w, h)) << "the bitmap outlived the call";
}
#endif

}  // namespace
