// The portable part of starting programs: waiting on the program's clock.
#include "platform/clock.h"
#include "platform/processes.h"

#include <utility>

namespace platform {

namespace {
constexpr std::int64_t kProcessPollMs = 20;
}

StartedProcess::~StartedProcess() { Close(); }

StartedProcess::StartedProcess(StartedProcess&& other) noexcept
    : handle_(std::exchange(other.handle_, 0)),
      processId_(std::exchange(other.processId_, 0)),
      started_(std::exchange(other.started_, false)) {}

StartedProcess& StartedProcess::operator=(StartedProcess&& other) noexcept {
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, 0);
        processId_ = std::exchange(other.processId_, 0);
        started_ = std::exchange(other.started_, false);
    }
    return *this;
}

bool StartedProcess::WaitForEnd(std::int64_t limitMs) const {
    if (!Kept()) return false;
    return WaitFor([this] { return !Running(); }, limitMs < 0 ? 0 : limitMs, kProcessPollMs);
}

}  // namespace platform
