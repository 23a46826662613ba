// Linux stand-in: how tests script the screen capture and the text
// recognition.
//
// A captured bitmap is a token that names the window whose rectangle was
// copied: the foreground window when its rectangle is the area, else the
// first window (platform/host/gui_host.h's scripted windows, from the top)
// with that rectangle, else no window. Recognising a bitmap gives the lines
// scripted for its window, joined as the real engine's result is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::host {

// Forgets the scripted lines, the hook and the failure switch, and counts
// recognitions from 0 again. Live bitmaps stay counted until deleted.
void ResetScreenReading();

// While set, CaptureScreenArea makes no bitmap.
void FailScreenCaptures(bool fail);
// Bitmaps made and not yet deleted.
std::size_t LiveScreenBitmaps();
// The window a live bitmap names; 0 for none or a deleted bitmap.
std::intptr_t CapturedWindow(std::intptr_t bitmap);

// The lines the engine recognises in the window (replacing earlier ones).
void SetRecognizedLines(std::intptr_t window, std::vector<std::u16string> lines);
// Runs on the recognising thread with the bitmap's window, before the text is
// made, e.g. to hold the recognition or move the manual clock.
void SetRecognitionHook(std::function<void(std::intptr_t window)> hook);
// Recognitions started since the last reset.
std::size_t RecognitionsRun();

}  // namespace platform::host
