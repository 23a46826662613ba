// The local date and time of day (wall clock), for time stamps in the
// diagnostics log and the crash report. Time-outs never use it: they use
// platform/clock.h.
#pragma once

#include <optional>

namespace platform {

struct LocalDateTime {
    int year = 1970;  // four digits
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;
    int second = 0;
};

LocalDateTime NowLocal();

// Test control: NowLocal() returns `fixed` from now on; nothing restores the
// system's answer.
void SetLocalTimeForTests(std::optional<LocalDateTime> fixed);

}  // namespace platform
