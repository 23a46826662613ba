// The local date and time of day (wall clock), for time stamps in the
// diagnostics log and the crash report. Time-outs never use it: they use
// platform/clock.h.
#pragma once

#include <cstdint>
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

// A local date and time as seconds since 1970-01-01 00:00:00 local time (the
// proleptic Gregorian calendar), the program's date clock; and NowLocal() on
// that scale.
std::int64_t LocalSeconds(const LocalDateTime& t);
std::int64_t LocalSecondsNow();

// Test control: NowLocal() returns `fixed` from now on; nothing restores the
// system's answer.
void SetLocalTimeForTests(std::optional<LocalDateTime> fixed);

}  // namespace platform
