#include "platform/clock.h"

#include "platform/clock_detail.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace platform {
namespace {

std::atomic<bool> g_manual{false};
std::atomic<std::int64_t> g_manualNow{0};
std::mutex g_observerLock;
std::function<void(std::int64_t)> g_observer;
std::atomic<bool> g_manualFine{false};
std::atomic<std::int64_t> g_manualFineNow{0};
std::atomic<std::uint64_t> g_manualFineReads{0};

std::int64_t RealNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::int64_t NowMs() {
    return g_manual.load(std::memory_order_acquire) ? g_manualNow.load(std::memory_order_acquire)
                                                    : RealNowMs();
}

std::int64_t NowUs() {
    if (!g_manualFine.load(std::memory_order_acquire)) return clock_detail::RealNowUs();
    g_manualFineReads.fetch_add(1, std::memory_order_relaxed);
    return g_manualFineNow.load(std::memory_order_acquire);
}

void SleepMs(std::int64_t ms) {
    if (g_manual.load(std::memory_order_acquire)) {
        std::int64_t now = g_manualNow.fetch_add(ms > 0 ? ms : 0) + (ms > 0 ? ms : 0);
        std::function<void(std::int64_t)> observer;
        {
            std::lock_guard<std::mutex> lock(g_observerLock);
            observer = g_observer;
        }
        if (observer) observer(now);
        std::this_thread::yield();
        return;
    }
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool WaitFor(const std::function<bool()>& done, std::int64_t timeoutMs, std::int64_t intervalMs) {
    const std::int64_t deadline = NowMs() + timeoutMs;
    if (intervalMs < 1) intervalMs = 1;
    for (;;) {
        if (done()) return true;
        const std::int64_t now = NowMs();
        if (now >= deadline) return false;
        SleepMs(deadline - now < intervalMs ? deadline - now : intervalMs);
    }
}

void SetManualClock(bool manual, std::int64_t startMs) {
    g_manualNow.store(startMs, std::memory_order_release);
    g_manual.store(manual, std::memory_order_release);
    if (!manual) SetSleepObserver(nullptr);
}

bool IsManualClock() { return g_manual.load(std::memory_order_acquire); }

void AdvanceClockMs(std::int64_t ms) {
    if (ms > 0) g_manualNow.fetch_add(ms, std::memory_order_acq_rel);
}

void SetSleepObserver(std::function<void(std::int64_t)> observer) {
    std::lock_guard<std::mutex> lock(g_observerLock);
    g_observer = std::move(observer);
}

void SetManualFineClock(bool manual, std::int64_t startUs) {
    g_manualFineNow.store(startUs, std::memory_order_release);
    g_manualFineReads.store(0, std::memory_order_relaxed);
    g_manualFine.store(manual, std::memory_order_release);
}

void AdvanceFineClockUs(std::int64_t us) {
    if (us > 0) g_manualFineNow.fetch_add(us, std::memory_order_acq_rel);
}

std::uint64_t ManualFineClockReads() { return g_manualFineReads.load(std::memory_order_relaxed); }

}  // namespace platform
