#include "platform/message_box.h"

#include <mutex>

namespace platform {

// Implemented by each side: the system's box.
int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type);

namespace {
std::mutex g_lock;
MessageBoxStandIn g_standIn;
}  // namespace

int ShowSystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type) {
    MessageBoxStandIn standIn;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        standIn = g_standIn;
    }
    return standIn ? standIn(title, text, type) : SystemMessageBox(title, text, type);
}

void SetMessageBoxStandIn(MessageBoxStandIn standIn) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_standIn = std::move(standIn);
}

}  // namespace platform
