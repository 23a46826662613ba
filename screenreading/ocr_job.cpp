// The recognition job: capture on the calling thread, recognition on a
// worker, a bounded wait in between.
#include "screenreading/ocr_job.h"

#include <chrono>

#include "platform/clock.h"
#include "platform/late_turns.h"
#include "platform/processes.h"
#include "platform/speech_engine.h"
#include "platform/text_recognition.h"
#include "platform/threads.h"

namespace screenreading {

void OcrJob(const std::shared_ptr<OcrJobRecord>& job) {
    // The bitmap is only read here; the caller no longer touches it once the
    // worker runs.
    std::u16string text;
    if (job->Bitmap) text = platform::OcrFromBitmap(job->Bitmap.Get());
    job->Bitmap.Reset();
    platform::LateThreadTurn();
    {
        std::lock_guard<std::mutex> lock(job->lock);
        job->BitmapText = std::move(text);
        job->done = true;
    }
    job->ended.notify_all();
}

platform::ScreenBitmap CaptureForegroundWindow() {
    const std::intptr_t window = platform::ForegroundWindow();
    if (window == 0) return platform::ScreenBitmap();
    platform::WindowRect rect;
    if (!platform::WindowRectangle(window, rect)) return platform::ScreenBitmap();
    // Computed in 64 bits: a rectangle's corners can lie far apart.
    const std::int64_t width = std::int64_t{rect.right} - rect.left;
    const std::int64_t height = std::int64_t{rect.bottom} - rect.top;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) return platform::ScreenBitmap();
    return platform::CaptureScreenArea(rect.left, rect.top, static_cast<std::int32_t>(width),
                                       static_cast<std::int32_t>(height));
}

std::u16string GetOCRTextOfForegroundWindow() {
    platform::ScreenBitmap bitmap = CaptureForegroundWindow();
    if (!bitmap) return u"";
    auto job = std::make_shared<OcrJobRecord>();
    job->Bitmap = std::move(bitmap);
    // The limit counts from before the worker starts: a worker that runs at
    // once must not push the caller's deadline out.
    const std::int64_t deadline = platform::NowMs() + kOcrJobLimitMs;
    // Without a worker the record, and with it the bitmap, goes with this call.
    if (!platform::StartDetachedThread(u"text recognition", [job] { OcrJob(job); })) return u"";

    std::unique_lock<std::mutex> lock(job->lock);
    while (!job->done) {
        if (platform::NowMs() >= deadline) return u"";
        job->ended.wait_for(lock, std::chrono::milliseconds(10));
        lock.unlock();
        platform::LateGuiTurn();
        platform::ServeSentMessages();
        lock.lock();
    }
    return job->BitmapText;
}

}  // namespace screenreading
