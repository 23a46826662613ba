// Windows side of the wake-up (platform/wake_signal.h): an auto-reset event.
#include <windows.h>

#include "platform/wake_signal.h"

namespace platform {

struct WakeSignal::State {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ~State() {
        if (event != nullptr) CloseHandle(event);
    }
};

WakeSignal::WakeSignal() : state_(std::make_unique<State>()) {}
WakeSignal::~WakeSignal() = default;

void WakeSignal::Notify() {
    if (state_->event != nullptr) SetEvent(state_->event);
}

void WakeSignal::Wait() {
    if (state_->event != nullptr) {
        WaitForSingleObject(state_->event, INFINITE);
    } else {
        // No event could be made: the waiter polls its condition instead.
        Sleep(1);
    }
}

bool WakeSignal::Clear() {
    // A wait that does not wait takes the auto-reset event when it is set.
    return state_->event != nullptr && WaitForSingleObject(state_->event, 0) == WAIT_OBJECT_0;
}

}  // namespace platform
