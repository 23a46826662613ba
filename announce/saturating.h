// Sums that stop at the limits of 64 bits instead of wrapping: a deadline
// made of any hold stays a deadline, and a counter never turns negative.
#pragma once

#include <cstdint>
#include <limits>

namespace announce {

inline std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace announce
