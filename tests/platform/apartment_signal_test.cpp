// A thread waiting on an ApartmentSignal (the speech thread, a COM
// single-threaded apartment) goes on dispatching the messages posted to it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/gui.h"
#include "platform/speech_engine.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;

TEST(ApartmentSignal, NotifyEndsTheWaitAndIsKeptForAWaitStillToCome) {
    ApartmentSignal signal;
    signal.Notify();
    signal.Wait();  // returns at once: the notice came first
    std::promise<void> woke;
    std::thread waiter([&] {
        signal.Wait();
        woke.set_value();
    });
    signal.Notify();
    EXPECT_EQ(woke.get_future().wait_for(60s), std::future_status::ready);
    waiter.join();
}

#ifdef _WIN32
// The waiting thread owns a window; a change that another thread makes to it
// is posted to the waiting thread, which must dispatch it while it waits (the
// window callback sees the title arrive there).
TEST(ApartmentSignal, AWaitingThreadDispatchesWhatIsPostedToIt) {
    ApartmentSignal signal;
    std::promise<bool> opened;
    std::promise<void> titled;
    std::thread waiter([&] {
        ComApartment com;
        // The test goes on only once it knows whether the window stands: a
        // window that could not open ends the thread, and the test with it.
        if (!OpenWindow({.number = 731, .title = u"Apartment", .width = 200, .height = 100,
                         .flags = kWindowInvisible})) {
            opened.set_value(false);
            return;
        }
        bool seen = false;
        SetWindowCallback([&](const WindowMessage& m) {
            if (m.message == 0x000C /* WM_SETTEXT */ && !seen) {
                seen = true;
                titled.set_value();
            }
        });
        opened.set_value(true);
        signal.Wait();
        SetWindowCallback(nullptr);
        CloseWindow(731);
    });
    if (!opened.get_future().get()) {
        waiter.join();
        FAIL() << "the waiting thread's window did not open";
    }
    SetWindowTitle(731, u"Changed");
    EXPECT_EQ(titled.get_future().wait_for(60s), std::future_status::ready);
    signal.Notify();
    waiter.join();
}
#endif

}  // namespace
