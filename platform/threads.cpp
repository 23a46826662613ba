// Worker threads, the same on both sides (the standard library's threads over
// the system's).
#include <atomic>
#include <system_error>
#include <thread>

#include "platform/threads.h"

namespace platform {
namespace {

std::atomic<bool> g_failStarts{false};

}  // namespace

bool StartDetachedThread(std::function<void()> body) {
    if (g_failStarts.load() || !body) return false;
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void FailThreadStarts(bool fail) { g_failStarts.store(fail); }

}  // namespace platform
