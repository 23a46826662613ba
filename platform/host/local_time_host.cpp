// Linux side of the local time: the C library's local time zone.
#include <ctime>

#include "platform/local_time.h"

namespace platform {

LocalDateTime SystemNowLocal() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace platform
