// Windows side of the screen capture: GDI copies the screen into a bitmap
// compatible with the screen.
#include <windows.h>

#include "platform/screen_capture.h"
#include "platform/screen_capture_detail.h"

namespace platform {

void DeleteScreenBitmap(std::intptr_t bitmap) {
    if (bitmap != 0) DeleteObject(reinterpret_cast<HBITMAP>(bitmap));
}

ScreenBitmap CaptureScreenArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return ScreenBitmap();
    HDC screen = GetDC(nullptr);
    if (!screen) return ScreenBitmap();
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    if (bitmap) {
        if (HDC memory = CreateCompatibleDC(screen)) {
            HGDIOBJ previous = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
            // The bitmap leaves the memory context before the context goes, so
            // that it can be handed to other code and deleted on its own.
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
    }
    ReleaseDC(nullptr, screen);
    if (!bitmap) return ScreenBitmap();
    const auto handle = reinterpret_cast<std::intptr_t>(bitmap);
    screen_capture_detail::NotifyCaptured(handle);
    return ScreenBitmap(handle);
}

bool ScreenBitmapSize(std::intptr_t bitmap, std::int32_t& width, std::int32_t& height) {
    HGDIOBJ object = reinterpret_cast<HGDIOBJ>(bitmap);
    if (bitmap == 0 || GetObjectType(object) != OBJ_BITMAP) return false;
    BITMAP info{};
    if (GetObjectW(object, sizeof(info), &info) == 0) return false;
    width = info.bmWidth;
    height = info.bmHeight;
    return true;
}

}  // namespace platform
