// Windows side of the microsecond reading (platform/clock.h): the performance
// counter, whose frequency is fixed at boot.
#include <windows.h>

#include "platform/clock_detail.h"

namespace platform::clock_detail {

std::int64_t RealNowUs() {
    static const std::int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? static_cast<std::int64_t>(f.QuadPart) : 1;
    }();
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    // Whole seconds and the rest apart, so the product cannot overflow.
    const std::int64_t ticks = count.QuadPart;
    return ticks / frequency * 1'000'000 + ticks % frequency * 1'000'000 / frequency;
}

}  // namespace platform::clock_detail
