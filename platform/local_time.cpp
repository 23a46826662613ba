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

void SetLocalTimeForTests(std::optional<LocalDateTime> fixed) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_fixed = fixed;
}

}  // namespace platform
