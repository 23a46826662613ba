#include "core/speech_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/speech_engine.h"

namespace core::speechthread {
namespace {

struct Worker {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> queue;
    bool busy = false;
    bool accepting = false;
    bool stopping = false;
    std::thread thread;
    std::thread::id id;

    // At the end of the process what is still queued would be heard by no
    // one: it is dropped, and the thread releases the channel objects.
    ~Worker() {
        {
            std::lock_guard<std::mutex> hold(lock);
            queue.clear();
        }
        StopNow({});
    }

    void StopNow(std::function<void()> last) {
        {
            std::unique_lock<std::mutex> hold(lock);
            if (!thread.joinable()) return;
            if (last) queue.push_back(std::move(last));
            accepting = false;
            stopping = true;
        }
        wake.notify_all();
        if (std::this_thread::get_id() == id) {
            thread.detach();
        } else {
            thread.join();
        }
        std::lock_guard<std::mutex> hold(lock);
        id = {};
        stopping = false;
    }
};

Worker g_worker;

void Run(const std::function<void()>& first, const std::function<void()>& cleanup) {
    platform::ComApartment com;
    if (first) first();
    std::deque<std::function<void()>> batch;
    std::unique_lock<std::mutex> hold(g_worker.lock);
    for (;;) {
        g_worker.wake.wait(hold, [] { return !g_worker.queue.empty() || g_worker.stopping; });
        if (g_worker.queue.empty()) break;
        // Everything queued is taken at once, so the callers that queue meet
        // the lock held only for a swap.
        batch.swap(g_worker.queue);
        g_worker.busy = true;
        hold.unlock();
        for (std::function<void()>& request : batch) request();
        batch.clear();
        hold.lock();
        g_worker.busy = false;
        if (g_worker.queue.empty()) g_worker.idle.notify_all();
    }
    hold.unlock();
    // The channel objects go before COM closes on this thread.
    if (cleanup) cleanup();
    hold.lock();
    g_worker.idle.notify_all();
}

}  // namespace

void Start(std::function<void()> first, std::function<void()> cleanup) {
    g_worker.StopNow({});
    std::lock_guard<std::mutex> hold(g_worker.lock);
    g_worker.queue.clear();
    g_worker.busy = false;
    g_worker.stopping = false;
    g_worker.accepting = true;
    // The first task runs before any request; a caller that queues right away
    // waits behind it.
    g_worker.thread = std::thread([first = std::move(first), cleanup = std::move(cleanup)] { Run(first, cleanup); });
    g_worker.id = g_worker.thread.get_id();
}

void Stop(std::function<void()> last) { g_worker.StopNow(std::move(last)); }

bool IsRunning() {
    std::lock_guard<std::mutex> hold(g_worker.lock);
    return g_worker.accepting;
}

bool IsSpeechThread() {
    std::lock_guard<std::mutex> hold(g_worker.lock);
    return g_worker.thread.joinable() && std::this_thread::get_id() == g_worker.id;
}

bool Post(std::function<void()> request) {
    {
        std::lock_guard<std::mutex> hold(g_worker.lock);
        if (!g_worker.accepting) return false;
        g_worker.queue.push_back(std::move(request));
    }
    g_worker.wake.notify_one();
    return true;
}

void WaitIdle() {
    if (IsSpeechThread()) return;
    std::unique_lock<std::mutex> hold(g_worker.lock);
    g_worker.idle.wait(hold, [] {
        return (g_worker.queue.empty() && !g_worker.busy) || !g_worker.thread.joinable();
    });
}

}  // namespace core::speechthread
