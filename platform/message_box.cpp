#include "platform/message_box.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "platform/window_automation.h"

namespace platform {

// Implemented by each side: the system's box (Windows) or the recorded,
// scripted one (Linux).
int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type,
                     std::intptr_t owner);
// The same box, closed when `timeoutMs` have passed on the program's clock
// (kAnswerTimedOut then); 0 or less: never.
int SystemMessageBoxTimeout(std::u16string_view title, std::u16string_view text, unsigned type,
                            std::intptr_t owner, std::int64_t timeoutMs);

namespace {
std::mutex g_lock;
MessageBoxStandIn g_standIn;
}  // namespace

int ShowMessageBox(std::u16string_view title, std::u16string_view text, unsigned flags,
                   std::intptr_t owner) {
    MessageBoxStandIn standIn;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        standIn = g_standIn;
    }
    return standIn ? standIn(title, text, flags) : SystemMessageBox(title, text, flags, owner);
}

int MessageBoxShowTimeout(unsigned flags, std::u16string_view title, std::u16string_view text,
                          std::int64_t timeoutSeconds, std::intptr_t owner) {
    MessageBoxStandIn standIn;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        standIn = g_standIn;
    }
    if (standIn) return standIn(title, text, flags);
    const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 1000;
    const std::int64_t timeoutMs = timeoutSeconds <= 0 ? 0 : std::min(timeoutSeconds, limit) * 1000;
    return SystemMessageBoxTimeout(title, text, flags, owner, timeoutMs);
}

int ShowSystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type) {
    return ShowMessageBox(title, text, type, kNoOwner);
}

void SetMessageBoxStandIn(MessageBoxStandIn standIn) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_standIn = std::move(standIn);
}

}  // namespace platform
