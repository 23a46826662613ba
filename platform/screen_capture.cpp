// The capture observer, shared by both sides.
#include <mutex>

#include "platform/screen_capture.h"
#include "platform/screen_capture_detail.h"

namespace platform {
namespace {

std::mutex g_lock;
std::function<void(std::intptr_t)> g_observer;

}  // namespace

void SetScreenCaptureObserver(std::function<void(std::intptr_t bitmap)> observer) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_observer = std::move(observer);
}

namespace screen_capture_detail {

void NotifyCaptured(std::intptr_t bitmap) {
    std::function<void(std::intptr_t)> observer;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        observer = g_observer;
    }
    if (observer) observer(bitmap);
}

}  // namespace screen_capture_detail
}  // namespace platform
