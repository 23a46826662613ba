// The program's one monotonic millisecond clock.
//
// Every time-out, quiet period and pause of the program reads this clock, so
// a test can switch it to manual mode and move time by hand: then NowMs()
// returns the manual time and SleepMs() advances it at once instead of
// waiting. Nothing in a test ever sleeps for real.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary fixed start; never goes backwards.
std::int64_t NowMs();

// Microseconds since an arbitrary fixed start, for bounds too short for the
// millisecond clock (a poll of some microseconds); never goes backwards. The
// system's finest monotonic reading: CLOCK_MONOTONIC on Linux,
// QueryPerformanceCounter on Windows.
std::int64_t NowUs();

// Pauses the calling thread for the given milliseconds (0 or less yields).
void SleepMs(std::int64_t ms);

// Polls `done` every `intervalMs` until it returns true or `timeoutMs` have
// passed on the clock. Returns true when `done` returned true. The condition
// is always tested at least once, and once more at the deadline.
bool WaitFor(const std::function<bool()>& done, std::int64_t timeoutMs, std::int64_t intervalMs);

// Test control. In manual mode the clock stands still until AdvanceClockMs()
// or a SleepMs() call moves it; SleepMs() also calls the sleep observer (when
// one is set) with the new time, so a test can change the world while the code
// under test "waits".
void SetManualClock(bool manual, std::int64_t startMs = 1'000'000);
bool IsManualClock();
void AdvanceClockMs(std::int64_t ms);
void SetSleepObserver(std::function<void(std::int64_t nowMs)> observer);

// Test control of the microsecond reading, apart from the millisecond clock's:
// in its manual mode NowUs() returns the manual time, which only
// AdvanceFineClockUs() moves, and counts its readings. The millisecond
// clock's manual mode leaves it running: the polls it bounds last some
// microseconds, and a test that holds the millisecond clock still must not
// keep a thread polling.
void SetManualFineClock(bool manual, std::int64_t startUs = 1'000'000'000);
void AdvanceFineClockUs(std::int64_t us);
// How many times NowUs() was read in manual mode since it was set.
std::uint64_t ManualFineClockReads();

}  // namespace platform
