// What each side of the platform layer gives the clock (platform/clock.h).
#pragma once

#include <cstdint>

namespace platform::clock_detail {

// The system's finest monotonic reading, in microseconds.
std::int64_t RealNowUs();

}  // namespace platform::clock_detail
