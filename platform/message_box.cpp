#include "platform/message_box.h"

#include <mutex>

namespace platform {

// Implemented by each side: the system's box (Windows) or the recorded,
// scripted one (Linux).
int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type,
                     std::intptr_t owner);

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

int ShowSystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type) {
    return ShowMessageBox(title, text, type, kNoOwner);
}

void SetMessageBoxStandIn(MessageBoxStandIn standIn) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_standIn = std::move(standIn);
}

}  // namespace platform
