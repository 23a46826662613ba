// Linux stand-in for the screen capture and the text recognition: bitmaps are
// tokens naming a window, and the engine gives the lines a test scripted.
#include <map>
#include <mutex>

#include "platform/host/screen_reading_host.h"
#include "platform/processes.h"
#include "platform/screen_capture.h"
#include "platform/screen_capture_detail.h"
#include "platform/text_recognition.h"

namespace platform {
namespace {

struct CapturedArea {
    std::intptr_t window = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct State {
    std::mutex lock;
    std::map<std::intptr_t, CapturedArea> bitmaps;
    std::intptr_t nextBitmap = 0x7100;
    bool failCaptures = false;
    std::map<std::intptr_t, std::vector<std::u16string>> lines;
    std::function<void(std::intptr_t)> hook;
    std::size_t recognitions = 0;
};

State& S() {
    static State state;
    return state;
}

bool Covers(std::intptr_t window, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    WindowRect rect;
    return window != 0 && WindowRectangle(window, rect) && rect.left == x && rect.top == y &&
           rect.right - rect.left == width && rect.bottom - rect.top == height;
}

// The window whose rectangle is the area, the foreground first.
std::intptr_t WindowAt(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (const std::intptr_t front = ForegroundWindow(); Covers(front, x, y, width, height)) return front;
    for (std::intptr_t window : TopLevelWindows()) {
        if (Covers(window, x, y, width, height)) return window;
    }
    return 0;
}

}  // namespace

void DeleteScreenBitmap(std::intptr_t bitmap) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().bitmaps.erase(bitmap);
}

ScreenBitmap CaptureScreenArea(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    if (width <= 0 || height <= 0) return ScreenBitmap();
    const std::intptr_t window = WindowAt(x, y, width, height);
    std::intptr_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(S().lock);
        if (S().failCaptures) return ScreenBitmap();
        handle = S().nextBitmap++;
        S().bitmaps[handle] = CapturedArea{window, width, height};
    }
    screen_capture_detail::NotifyCaptured(handle);
    return ScreenBitmap(handle);
}

bool ScreenBitmapSize(std::intptr_t bitmap, std::int32_t& width, std::int32_t& height) {
    std::lock_guard<std::mutex> lock(S().lock);
    const auto it = S().bitmaps.find(bitmap);
    if (it == S().bitmaps.end()) return false;
    width = it->second.width;
    height = it->second.height;
    return true;
}

std::u16string OcrFromBitmap(std::intptr_t bitmap) {
    std::function<void(std::intptr_t)> hook;
    std::intptr_t window = 0;
    {
        std::lock_guard<std::mutex> lock(S().lock);
        const auto it = S().bitmaps.find(bitmap);
        if (it == S().bitmaps.end()) return u"";
        window = it->second.window;
        hook = S().hook;
        ++S().recognitions;
    }
    if (hook) hook(window);
    std::lock_guard<std::mutex> lock(S().lock);
    const auto it = S().lines.find(window);
    return it == S().lines.end() || window == 0 ? u"" : JoinRecognizedLines(it->second);
}

namespace host {

void ResetScreenReading() {
    std::lock_guard<std::mutex> lock(S().lock);
    S().failCaptures = false;
    S().lines.clear();
    S().hook = nullptr;
    S().recognitions = 0;
}

void FailScreenCaptures(bool fail) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().failCaptures = fail;
}

std::size_t LiveScreenBitmaps() {
    std::lock_guard<std::mutex> lock(S().lock);
    return S().bitmaps.size();
}

std::intptr_t CapturedWindow(std::intptr_t bitmap) {
    std::lock_guard<std::mutex> lock(S().lock);
    const auto it = S().bitmaps.find(bitmap);
    return it == S().bitmaps.end() ? 0 : it->second.window;
}

void SetRecognizedLines(std::intptr_t window, std::vector<std::u16string> lines) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().lines[window] = std::move(lines);
}

void SetRecognitionHook(std::function<void(std::intptr_t window)> hook) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().hook = std::move(hook);
}

std::size_t RecognitionsRun() {
    std::lock_guard<std::mutex> lock(S().lock);
    return S().recognitions;
}

}  // namespace host
}  // namespace platform
