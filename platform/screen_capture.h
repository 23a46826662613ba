// Copies of the screen: a bitmap of one screen area, owned by ScreenBitmap.
//
// Coordinates are screen pixels as the program sees them (the program is
// DPI-aware, so window rectangles and the screen copy use the same pixels);
// an area may lie partly off the screen or on a monitor left of or above the
// main one (negative coordinates). The Windows side copies the screen with
// GDI into a bitmap compatible with the screen; the Linux stand-in makes a
// token that names the window whose rectangle was copied
// (platform/host/screen_reading_host.h).
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Deletes a bitmap that CaptureScreenArea made (nothing for 0).
void DeleteScreenBitmap(std::intptr_t bitmap);

// Owns one captured bitmap and deletes it when it goes.
class ScreenBitmap {
public:
    ScreenBitmap() = default;
    explicit ScreenBitmap(std::intptr_t handle) : handle_(handle) {}
    ~ScreenBitmap() { Reset(); }
    ScreenBitmap(ScreenBitmap&& other) noexcept : handle_(other.handle_) { other.handle_ = 0; }
    ScreenBitmap& operator=(ScreenBitmap&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = other.handle_;
            other.handle_ = 0;
        }
        return *this;
    }
    ScreenBitmap(const ScreenBitmap&) = delete;
    ScreenBitmap& operator=(const ScreenBitmap&) = delete;

    std::intptr_t Get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }
    void Reset() {
        if (handle_ != 0) DeleteScreenBitmap(handle_);
        handle_ = 0;
    }

private:
    std::intptr_t handle_ = 0;
};

// A bitmap of `width` x `height` pixels holding the screen from (x, y) on, as
// the screen shows it now; an empty one when no bitmap can be made (a width
// or height of 0 or less among the causes).
ScreenBitmap CaptureScreenArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

// The size of a live bitmap; false once it is deleted (or never existed).
bool ScreenBitmapSize(std::intptr_t bitmap, std::int32_t& width, std::int32_t& height);

// Test control: called on the capturing thread with every new bitmap.
void SetScreenCaptureObserver(std::function<void(std::intptr_t bitmap)> observer);

}  // namespace platform
