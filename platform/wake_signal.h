// A wake-up that one thread waits for and another gives without ever waiting
// itself: the MIDI driver's callback wakes the MIDI input's engine and buffer
// threads with it. Giving it takes no lock and allocates nothing (an
// auto-reset event on Windows, SetEvent being one of the few calls a winmm
// callback may make; a futex word on Linux), so it may be given from a
// driver's callback.
//
// It is a wake-up, not a count: several notifications before a wait end that
// one wait only. The waiter tests its own condition after every wait.
#pragma once

#include <memory>

namespace platform {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // Any thread, never blocks: ends the current wait, or the next one when
    // none runs now.
    void Notify();
    // One thread at a time: waits until notified. A wait for an event, not
    // for a time: it has no time-out, and the clock plays no part in it.
    void Wait();
    // Drops a notification that no wait has taken yet; true when there was
    // one. For a waiter that starts afresh and must not be woken by what was
    // given before it.
    bool Clear();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// One turn of a short poll: tells the processor that the caller waits for
// another thread's write, without giving the processor up (a thread that
// gives it up may wait a whole time slice on a busy machine before it runs
// again). Some tens of nanoseconds.
inline void PollPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace platform
