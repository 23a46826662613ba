#include <gtest/gtest.h>

#include "platform/local_time.h"

namespace {

TEST(LocalTime, SecondsSince1970OnTheCalendar) {
    const struct {
        platform::LocalDateTime t;
        std::int64_t seconds;
    } cases[] = {
        {{1970, 1, 1, 0, 0, 0}, 0},
        {{1969, 12, 31, 23, 59, 59}, -1},
        {{2000, 3, 1, 0, 0, 0}, 951868800},
        {{2024, 2, 29, 12, 34, 56}, 1709210096},
        {{2038, 1, 19, 3, 14, 8}, 2147483648LL},  // past the 32-bit range
    };
    for (const auto& c : cases) EXPECT_EQ(platform::LocalSeconds(c.t), c.seconds) << c.t.year;

    platform::SetLocalTimeForTests(platform::LocalDateTime{2024, 2, 29, 12, 34, 56});
    EXPECT_EQ(platform::LocalSecondsNow(), 1709210096);
    platform::SetLocalTimeForTests(std::nullopt);
}

}  // namespace
