// The wake-up that the MIDI driver's callback gives the MIDI input's threads:
// never lost, whether it comes before the wait or while another thread waits.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/wake_signal.h"

namespace {

using namespace std::chrono_literals;

TEST(WakeSignal, NotifyEndsTheWaitAndIsKeptForAWaitStillToCome) {
    platform::WakeSignal signal;
    signal.Notify();
    signal.Wait();  // returns at once: the wake-up came first
    std::promise<void> woke;
    std::thread waiter([&] {
        signal.Wait();
        woke.set_value();
    });
    signal.Notify();
    EXPECT_EQ(woke.get_future().wait_for(60s), std::future_status::ready);
    waiter.join();
}

// The waiter's way: test the condition, wait only while it does not hold. A
// wake-up that falls between the test and the wait must end the wait.
TEST(WakeSignal, AWaiterThatTestsFirstMissesNoWakeUp) {
    constexpr int kRounds = 100000;
    platform::WakeSignal signal;
    std::atomic<int> given{0};
    std::promise<int> seen;
    std::thread waiter([&] {
        int taken = 0;
        while (taken < kRounds) {
            const int now = given.load();
            if (now > taken) {
                taken = now;
            } else {
                signal.Wait();
            }
        }
        seen.set_value(taken);
    });
    for (int i = 0; i < kRounds; ++i) {
        given.fetch_add(1);
        signal.Notify();
    }
    auto result = seen.get_future();
    // A missed wake-up leaves the waiter asleep for good; the bound only ends
    // that test, and leaves the rounds all the time a loaded machine needs.
    ASSERT_EQ(result.wait_for(300s), std::future_status::ready) << "the waiter missed a wake-up";
    EXPECT_EQ(result.get(), kRounds);
    waiter.join();
}

}  // namespace
