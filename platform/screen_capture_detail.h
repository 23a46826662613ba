// What both sides of the screen capture share inside the platform layer.
#pragma once

#include <cstdint>

namespace platform::screen_capture_detail {

// Hands a new bitmap to the test's capture observer, when one is set.
void NotifyCaptured(std::intptr_t bitmap);

}  // namespace platform::screen_capture_detail
