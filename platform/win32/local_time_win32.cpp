// Windows side of the local time: GetLocalTime.
#include <windows.h>

#include "platform/local_time.h"

namespace platform {

LocalDateTime SystemNowLocal() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace platform
