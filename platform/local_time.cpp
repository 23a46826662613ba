#include "platform/local_time.h"

#include <mutex>

namespace platform {

// Implemented by each side: the system's local time.
LocalDateTime SystemNowLocal();

namespace {
std::mutex g_lock;
std::optional<LocalDateTime> g_fixed;
}  // namespace

LocalDateTime NowLocal() {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_fixed) return *g_fixed;
    }
    return SystemNowLocal();
}

std::int64_t LocalSeconds(const LocalDateTime& t) {
    // Days from the civil date.
    const int y = t.year - (t.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (t.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + t.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::int64_t LocalSecondsNow() { return LocalSeconds(NowLocal()); }

void SetLocalTimeForTests(std::optional<LocalDateTime> fixed) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_fixed = fixed;
}

}  // namespace platform
