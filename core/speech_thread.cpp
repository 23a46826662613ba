#include "core/speech_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/late_turns.h"
#include "platform/speech_engine.h"
#include "platform/threads.h"
#include "platform/wake_signal.h"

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
// An announcement reaches the thread as a stop and a text, one right after
// the other, and messages from VirtualDJ often come in bursts: after its work
// the thread looks this many times for more before it goes to sleep, so that
// such requests find it awake and need no wake-up. It keeps the processor
// meanwhile: a thread that gave it up would, on a busy machine, wait behind
// the others for its next turn while requests wait for it, awake but not
// running, and a sleeping one is woken at once. A count, not a time (some
// microseconds): it costs the same under the tests' clock.
constexpr int kLooksBeforeSleep = 256;
// After a wake-up that only announced requests to come (ExpectRequests), the
// thread looks for the request this long on the program's clock: about the
// time that the engine thread, woken with it, takes to run and do its work.
// A time, not a count: a pause lasts ten times longer on one processor than
// on another, and the thread keeps a processor all that while.
constexpr std::int64_t kLookWhenExpectingUs = 50;

// One queued request: a call, or a channel request carried in place.
struct Queued {
    std::function<void()> call;
    ChannelRequest channel;

    void Run() const {
        if (call) {
            call();
        } else if (channel.run) {
            channel.run(channel);
        }
    }
};

struct Worker {
    std::mutex lock;
    // The speech thread is a single-threaded apartment: it waits for requests
    // while it dispatches the messages that COM and the channel objects post
    // to it.
    platform::ApartmentSignal wake;
    std::condition_variable idle;  // also told when a thread has ended
    // The caller fills one list while the thread works through the other;
    // the two swap, keeping their room, so queuing allocates nothing once
    // they have grown.
    std::vector<Queued> queue;
    // Set by every request queued, cleared when the thread takes the queue:
    // what the thread looks at, without the lock, before it sleeps.
    std::atomic<bool> queued{false};
    // The thread waits for `wake`: set by the thread under the lock, turned
    // back by whoever wakes it (a request under the lock, or ExpectRequests
    // without it); whoever turns it from true to false gives the one wake-up.
    std::atomic<bool> asleep{false};
    // Set by ExpectRequests when it woke the thread: the thread then looks
    // longer for the request before it sleeps again.
    std::atomic<bool> expecting{false};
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
    if (last) w.queue.push_back(Queued{std::move(last), {}});
    w.accepting = false;
    w.stopping = true;
    // A thread that looks for a request sees the stop as one. The wake-up
    // stays given when the thread was not waiting; the next Start drops it.
    w.queued.store(true, std::memory_order_release);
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
    platform::RaiseThreadPriority();
    Worker& w = W();
    {
        platform::ComApartment com;
        if (first) first();
        std::vector<Queued> batch;
        std::unique_lock<std::mutex> hold(w.lock);
        for (;;) {
            if (w.queue.empty() && !w.stopping) {
                hold.unlock();
                if (w.expecting.exchange(false)) {
                    const std::int64_t until = platform::NowUs() + kLookWhenExpectingUs;
                    while (!w.queued.load(std::memory_order_acquire) && platform::NowUs() < until) {
                        platform::PollPause();
                    }
                } else {
                    for (int look = 0; look < kLooksBeforeSleep && !w.queued.load(std::memory_order_acquire);
                         ++look) {
                        platform::PollPause();
                    }
                }
                hold.lock();
                if (w.queue.empty() && !w.stopping) {
                    w.asleep.store(true);
                    hold.unlock();
                    w.wake.Wait();
                    hold.lock();
                    w.asleep.store(false);
                }
                continue;
            }
            if (w.queue.empty()) {
                w.queued.store(false, std::memory_order_relaxed);  // the stop, seen
                break;
            }
            // Everything queued is taken at once, so the callers that queue
            // meet the lock held only for a swap.
            batch.swap(w.queue);
            w.queued.store(false, std::memory_order_relaxed);
            w.busy = true;
            hold.unlock();
            platform::LateThreadTurn();
            for (const Queued& request : batch) request.Run();
            batch.clear();
            platform::LateThreadTurn();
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
    // What was given to the thread before is no wake-up of the new one (a
    // stop given while it worked, a message's wake-up that it had no turn
    // to take): its first wait lasts until a request or a message wakes it.
    w.wake.Clear();
    w.expecting.store(false);
    w.busy = false;
    w.stopping = false;
    w.accepting = true;
    w.alive = true;
    // The first task runs before any request; a caller that queues right away
    // waits behind it. Without a thread the program goes on silent: nothing
    // is queued, and no caller waits.
    if (!platform::StartThread(w.thread, u"speech",
                               [first = std::move(first), cleanup = std::move(cleanup)] { Run(first, cleanup); })) {
        w.accepting = false;
        w.alive = false;
        w.idle.notify_all();
        return;
    }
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

namespace {

bool Enqueue(Queued request) {
    Worker& w = W();
    bool wake = false;
    {
        std::lock_guard<std::mutex> hold(w.lock);
        if (!w.accepting) return false;
        if (w.queue.size() >= kQueueLimit) w.queue.erase(w.queue.begin());
        w.queue.push_back(std::move(request));
        w.queued.store(true, std::memory_order_release);
        // Only a sleeping thread needs waking, and only once: the requests
        // that follow before it runs find it woken, and so does a request that
        // ExpectRequests has already woken it for.
        wake = w.asleep.exchange(false);
    }
    if (wake) w.wake.Notify();
    return true;
}

}  // namespace

bool Post(std::function<void()> request) { return Enqueue(Queued{std::move(request), {}}); }

bool ExpectRequests() {
    Worker& w = W();
    if (!w.asleep.load(std::memory_order_relaxed) || !w.asleep.exchange(false)) return false;
    w.expecting.store(true);
    w.wake.Notify();
    return true;
}

namespace {
std::atomic<std::uint64_t> g_channelRequests{0};
}  // namespace

bool Post(ChannelRequest request) {
    if (!Enqueue(Queued{{}, std::move(request)})) return false;
    g_channelRequests.fetch_add(1, std::memory_order_relaxed);
    return true;
}

std::uint64_t QueuedChannelRequests() { return g_channelRequests.load(std::memory_order_relaxed); }

bool IsAsleep() { return W().asleep.load(); }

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
