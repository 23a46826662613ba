// Reading the text of the foreground window: a copy of its screen rectangle
// goes to the text recognition on a worker thread of its own while the
// calling thread waits.
//
// Two callers may read at the same time (the dialog watch on the GUI thread,
// the menu search on the MIDI thread); each call has its own job, bitmap and
// worker. Nothing here is shown, spoken or logged.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/screen_capture.h"

namespace screenreading {

// How long a caller waits for its worker; after that it returns the empty
// text and the worker finishes on its own.
constexpr std::int64_t kOcrJobLimitMs = 5000;

// One recognition job, shared by the caller and its worker: whichever of
// them lets go last frees it, so a worker that outlives its caller's wait
// still writes into a live record. The bitmap is deleted when the job ends
// (by the worker, or by the caller when no worker started).
struct OcrJobRecord {
    platform::ScreenBitmap Bitmap;
    std::u16string BitmapText;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

// The worker's body: recognises the bitmap, stores the text and deletes the
// bitmap.
void OcrJob(const std::shared_ptr<OcrJobRecord>& job);

// A copy of the foreground window's whole rectangle (frame included), or
// none: no foreground window, a rectangle that cannot be read or whose width
// or height is not positive, or no bitmap to be had. A window at the screen
// origin or on a monitor left of the main one is captured like any other.
platform::ScreenBitmap CaptureForegroundWindow();

// The recognised text of the foreground window (every line followed by
// CR LF), or the empty text when nothing was captured, no worker started,
// the recognition failed or the worker took longer than kOcrJobLimitMs. The
// wait serves the messages sent to the calling thread's windows.
std::u16string GetOCRTextOfForegroundWindow();

}  // namespace screenreading
