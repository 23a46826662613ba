// The speech thread's wake-ups: a request never waits for a thread that was
// told to expect it, whichever of the two comes first, and a wake-up given
// while no thread runs is ignored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/speech_thread.h"

namespace {

using namespace std::chrono_literals;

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
        ASSERT_EQ(done.get_future().wait_for(10s), std::future_status::ready) << "round " << round;
    }
    EXPECT_EQ(ran.load(), kRounds);

    // An expectation without a request: the thread looks a while, sleeps
    // again and is woken by the next request as usual.
    LetItSleep();
    core::speechthread::ExpectRequests();
    std::this_thread::sleep_for(5ms);
    std::promise<void> later;
    ASSERT_TRUE(core::speechthread::Post([&later] { later.set_value(); }));
    EXPECT_EQ(later.get_future().wait_for(10s), std::future_status::ready);

    core::speechthread::Stop({});
    // No thread runs: nothing to wake, nothing to wait for.
    core::speechthread::ExpectRequests();
    EXPECT_FALSE(core::speechthread::IsRunning());
}

}  // namespace
