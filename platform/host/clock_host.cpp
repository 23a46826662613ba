// Linux side of the microsecond reading (platform/clock.h).
#include <time.h>

#include "platform/clock_detail.h"

namespace platform::clock_detail {

std::int64_t RealNowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1'000;
}

}  // namespace platform::clock_detail
