#include "core/speech_thread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/speech_engine.h"

namespace core::speechthread {
namespace {

// How long a caller waits for the speech thread before it goes on without it.
// A channel call that never returns (a screen reader that hangs inside its
// own call) must not freeze the main window or keep the program from ending.
constexpr std::int64_t kCallLimitMs = 20000;
constexpr std::int64_t kStopLimitMs = 5000;
// Requests waiting for a thread that is stuck in a channel call: beyond this
// many the oldest are dropped, so the queue cannot grow for ever.
constexpr std::size_t kQueueLimit = 4096;

struct Worker {
    std::mutex lock;
    // The speech thread is a single-threaded apartment: it waits for requests
    // while it dispatches the messages that COM and the channel objects post
    // to it.
    platform::ApartmentSignal wake;
    std::condition_variable idle;  // also told when a thread has ended
    std::deque<std::function<void()>> queue;
    bool busy = false;
    bool accepting = false;
    bool stopping = false;
    bool alive = false;  // a thread runs, also one that a stop has left behind
    std::thread thread;
    std::thread::id id;
};

// Never destroyed: a thread left behind in a channel call that does not
// return may still reach it while the process ends.
Worker& W() {
    static Worker* worker = new Worker;
    return *worker;
}

// Waits on the worker's `idle` signal until `ready` holds or `limitMs` have
// passed on the program's clock, serving the messages sent to the caller's
// windows meanwhile (without the lock, as a window may speak).
template <class Ready>
bool WaitWithLimit(std::unique_lock<std::mutex>& hold, Ready ready, std::int64_t limitMs) {
    const std::int64_t deadline = platform::NowMs() + limitMs;
    while (!ready()) {
        if (platform::NowMs() >= deadline) return false;
        W().idle.wait_for(hold, std::chrono::milliseconds(20));
        hold.unlock();
        platform::ServeSentMessages();
        hold.lock();
    }
    return true;
}

void StopNow(std::function<void()> last) {
    Worker& w = W();
    std::unique_lock<std::mutex> hold(w.lock);
    if (!w.thread.joinable()) return;
    if (last) w.queue.push_back(std::move(last));
    w.accepting = false;
    w.stopping = true;
    w.wake.Notify();
    const bool onSpeechThread = std::this_thread::get_id() == w.id;
    // After the limit a thread stuck in a channel call is left to itself; it
    // ends on its own once the call returns, because `stopping` stays set.
    const bool ended = !onSpeechThread && WaitWithLimit(hold, [&w] { return !w.alive; }, kStopLimitMs);
    std::thread thread = std::move(w.thread);
    w.id = {};
    hold.unlock();
    if (ended) {
        thread.join();
    } else {
        thread.detach();
    }
}

// At the end of the process what is still queued would be heard by no one:
// it is dropped, and the thread releases the channel objects.
struct EndOfProcess {
    ~EndOfProcess() {
        {
            std::lock_guard<std::mutex> hold(W().lock);
            W().queue.clear();
        }
        StopNow({});
    }
} g_endOfProcess;

void Run(const std::function<void()>& first, const std::function<void()>& cleanup) {
    Worker& w = W();
    {
        platform::ComApartment com;
        if (first) first();
        std::deque<std::function<void()>> batch;
        std::unique_lock<std::mutex> hold(w.lock);
        for (;;) {
            if (w.queue.empty() && !w.stopping) {
                hold.unlock();
                w.wake.Wait();
                hold.lock();
                continue;
            }
            if (w.queue.empty()) break;
            // Everything queued is taken at once, so the callers that queue
            // meet the lock held only for a swap.
            batch.swap(w.queue);
            w.busy = true;
            hold.unlock();
            for (std::function<void()>& request : batch) request();
            batch.clear();
            hold.lock();
            w.busy = false;
            if (w.queue.empty()) w.idle.notify_all();
        }
        hold.unlock();
        // The channel objects go before COM closes on this thread.
        if (cleanup) cleanup();
    }
    std::lock_guard<std::mutex> hold(w.lock);
    w.busy = false;
    w.alive = false;
    w.idle.notify_all();
}

}  // namespace

void Start(std::function<void()> first, std::function<void()> cleanup) {
    StopNow({});
    Worker& w = W();
    std::unique_lock<std::mutex> hold(w.lock);
    // A thread that an earlier stop left behind finishes before a new one
    // takes over the queue and the channel objects.
    w.idle.wait(hold, [&w] { return !w.alive; });
    w.queue.clear();
    w.busy = false;
    w.stopping = false;
    w.accepting = true;
    w.alive = true;
    // The first task runs before any request; a caller that queues right away
    // waits behind it.
    w.thread = std::thread([first = std::move(first), cleanup = std::move(cleanup)] { Run(first, cleanup); });
    w.id = w.thread.get_id();
}

void Stop(std::function<void()> last) { StopNow(std::move(last)); }

bool IsRunning() {
    std::lock_guard<std::mutex> hold(W().lock);
    return W().accepting;
}

bool IsSpeechThread() {
    std::lock_guard<std::mutex> hold(W().lock);
    return W().thread.joinable() && std::this_thread::get_id() == W().id;
}

bool Post(std::function<void()> request) {
    Worker& w = W();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        if (!w.accepting) return false;
        if (w.queue.size() >= kQueueLimit) w.queue.pop_front();
        w.queue.push_back(std::move(request));
    }
    w.wake.Notify();
    return true;
}

void WaitIdle() {
    if (IsSpeechThread()) return;
    Worker& w = W();
    std::unique_lock<std::mutex> hold(w.lock);
    WaitWithLimit(
        hold, [&w] { return (w.queue.empty() && !w.busy) || !w.thread.joinable(); }, kCallLimitMs);
}

bool AwaitCall(const std::function<bool()>& readyAfterBriefWait) {
    const std::int64_t deadline = platform::NowMs() + kCallLimitMs;
    for (;;) {
        platform::ServeSentMessages();
        if (readyAfterBriefWait()) return true;
        if (platform::NowMs() >= deadline) return false;
    }
}

}  // namespace core::speechthread
