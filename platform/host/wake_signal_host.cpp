// Linux side of the wake-up (platform/wake_signal.h): a futex word, 1 while a
// notification waits for its waiter.
#include "platform/wake_signal.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>

namespace platform {

struct WakeSignal::State {
    std::atomic<std::uint32_t> word{0};
};

namespace {

// The futex calls on the word's own address.
std::uint32_t* Address(std::atomic<std::uint32_t>& word) { return reinterpret_cast<std::uint32_t*>(&word); }

}  // namespace

WakeSignal::WakeSignal() : state_(std::make_unique<State>()) {
    static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));
}
WakeSignal::~WakeSignal() = default;

void WakeSignal::Notify() {
    if (state_->word.exchange(1) == 0) {
        syscall(SYS_futex, Address(state_->word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
}

bool WakeSignal::Clear() { return state_->word.exchange(0) != 0; }

void WakeSignal::Wait() {
    while (state_->word.exchange(0) == 0) {
        // Sleeps only while the word is still 0: a notification between the
        // exchange and this call makes it return at once.
        syscall(SYS_futex, Address(state_->word), FUTEX_WAIT_PRIVATE, 0, nullptr, nullptr, 0);
    }
}

}  // namespace platform
