// The speech thread's wake-ups: a request never waits for a thread that was
// told to expect it, whichever of the two comes first, a wake-up given while
// no thread runs is ignored, and one given to an ended thread never reaches
// the next.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/speech_thread.h"
#include "platform/clock.h"
#include "platform/host/speech_host.h"

namespace {

using namespace std::chrono_literals;

// How long a wait may last before the test calls the thread hung: a bound that
// only ends a broken run, generous for a loaded machine and a sanitizer build.
constexpr auto kHangGuard = 60s;

// Lets the thread finish its looks after the last request and fall asleep.
void LetItSleep() { std::this_thread::sleep_for(300us); }

TEST(SpeechThreadWakeUps, ARequestAndAnExpectationInAnyOrderNeverLeaveTheThreadAsleep) {
    core::speechthread::Start({}, {});
    std::atomic<int> ran{0};
    constexpr int kRounds = 1500;
    for (int round = 1; round <= kRounds; ++round) {
        LetItSleep();
        std::promise<void> done;
        const auto post = [&] {
            ASSERT_TRUE(core::speechthread::Post([&ran, &done] {
                ran.fetch_add(1);
                done.set_value();
            }));
        };
        switch (round % 3) {
        case 0:  // the message's wake-up first, then its request
            core::speechthread::ExpectRequests();
            post();
            break;
        case 1:  // a request that needed no announcement, then a late one
            post();
            core::speechthread::ExpectRequests();
            break;
        default: {  // both at once, from two threads
            std::thread expect([] { core::speechthread::ExpectRequests(); });
            post();
            expect.join();
            break;
        }
        }
        ASSERT_EQ(done.get_future().wait_for(kHangGuard), std::future_status::ready) << "round " << round;
    }
    EXPECT_EQ(ran.load(), kRounds);

    // An expectation without a request: the thread looks a while, sleeps
    // again and is woken by the next request as usual.
    LetItSleep();
    core::speechthread::ExpectRequests();
    std::this_thread::sleep_for(5ms);
    std::promise<void> later;
    ASSERT_TRUE(core::speechthread::Post([&later] { later.set_value(); }));
    EXPECT_EQ(later.get_future().wait_for(kHangGuard), std::future_status::ready);

    core::speechthread::Stop({});
    // No thread runs: nothing to wake, nothing to wait for.
    core::speechthread::ExpectRequests();
    EXPECT_FALSE(core::speechthread::IsRunning());
}

// Polls `holds` until it does, for the hang guard's time at most.
template <class Holds>
bool Eventually(Holds holds) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// After a message's wake-up the thread looks for its request for a time on
// the program's clock, however many looks that takes, and then sleeps.
TEST(SpeechThreadWakeUps, AnExpectationKeepsTheThreadLookingForItsTimeOnTheClock) {
    struct HeldClock {
        HeldClock() { platform::SetManualFineClock(true); }
        ~HeldClock() {
            platform::SetManualFineClock(false);
            core::speechthread::Stop({});
        }
    } held;
    core::speechthread::Start({}, {});
    // A sleep that a wake-up given before it ends at once is over before
    // the expectation comes: only one that the expectation itself ended
    // counts, and the thread then looks until its time is up.
    ASSERT_TRUE(Eventually([] { return core::speechthread::IsAsleep() && core::speechthread::ExpectRequests(); }));

    // With the clock held, far more looks than any count would allow.
    ASSERT_TRUE(Eventually([] { return platform::ManualFineClockReads() > 200'000; }));
    EXPECT_FALSE(core::speechthread::IsAsleep());
    // Short of its time it still looks; at its time it sleeps.
    platform::AdvanceFineClockUs(20);
    const std::uint64_t reads = platform::ManualFineClockReads();
    ASSERT_TRUE(Eventually([reads] { return platform::ManualFineClockReads() > reads + 100'000; }));
    EXPECT_FALSE(core::speechthread::IsAsleep());
    platform::AdvanceFineClockUs(1000);
    EXPECT_TRUE(Eventually([] { return core::speechthread::IsAsleep(); }));

    // Asleep again, it is woken by the next request as usual.
    std::promise<void> done;
    ASSERT_TRUE(core::speechthread::Post([&done] { done.set_value(); }));
    EXPECT_EQ(done.get_future().wait_for(kHangGuard), std::future_status::ready);
}

// A stop that reaches the thread while it works leaves its wake-up unused;
// the next thread's first wait must not end on it, or that thread would run
// a turn that nothing asked for. The Linux stand-in counts how the waits of
// the thread's signal ended; Windows gives no such count.
#ifndef _WIN32
TEST(SpeechThreadWakeUps, AStopGivenWhileTheThreadWorksDoesNotWakeTheNextThread) {
    core::speechthread::Start({}, {});
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> working{false};
    ASSERT_TRUE(core::speechthread::Post([&working, released] {
        working.store(true);
        released.wait();
    }));
    ASSERT_TRUE(Eventually([&working] { return working.load(); }));
    std::thread stopper([] { core::speechthread::Stop({}); });
    // The stop is given, with its wake-up, under the lock that IsRunning
    // takes: once it says "not running", the wake-up was given.
    ASSERT_TRUE(Eventually([] { return !core::speechthread::IsRunning(); }));
    release.set_value();
    stopper.join();

    const platform::host::SpeechCounters before = platform::host::Counters();
    core::speechthread::Start({}, {});
    ASSERT_TRUE(Eventually([&before] { return platform::host::Counters().apartmentWaits > before.apartmentWaits; }));
    EXPECT_EQ(platform::host::Counters().apartmentWaitsEndedAtOnce, before.apartmentWaitsEndedAtOnce)
        << "the new thread's first wait ended on the earlier thread's wake-up";

    // It sleeps until a request wakes it.
    std::promise<void> done;
    ASSERT_TRUE(core::speechthread::Post([&done] { done.set_value(); }));
    EXPECT_EQ(done.get_future().wait_for(kHangGuard), std::future_status::ready);
    core::speechthread::Stop({});
}
#endif

}  // namespace
