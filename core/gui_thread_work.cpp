#include "core/gui_thread_work.h"

#include <atomic>
#include <list>
#include <mutex>

namespace core {
namespace {

struct Entry {
    std::function<void()> work;
    std::function<bool()> ready;
};

struct Queue {
    std::mutex lock;
    std::list<Entry> entries;
    // Read by every turn of the main loop without the lock: most turns find
    // the queue empty.
    std::atomic<std::size_t> count{0};
};

Queue& Q() {
    static auto* queue = new Queue;
    return *queue;
}

}  // namespace

void QueueGuiThreadWork(std::function<void()> work, std::function<bool()> ready) {
    if (!work) return;
    std::lock_guard<std::mutex> hold(Q().lock);
    Q().entries.push_back({std::move(work), std::move(ready)});
    Q().count.store(Q().entries.size());
}

void RunQueuedGuiThreadWork() {
    if (Q().count.load() == 0) return;
    // The work of this turn is taken out whole, so work it queues itself, and
    // work queued by other threads meanwhile, waits for the next turn.
    std::list<Entry> turn;
    {
        std::lock_guard<std::mutex> hold(Q().lock);
        turn.swap(Q().entries);
    }
    std::list<Entry> waiting;
    for (auto it = turn.begin(); it != turn.end();) {
        auto next = std::next(it);
        if (!it->ready || it->ready()) {
            it->work();
        } else {
            waiting.splice(waiting.end(), turn, it);
        }
        it = next;
    }
    std::lock_guard<std::mutex> hold(Q().lock);
    // Waiting work keeps its place in front of what was queued meanwhile.
    Q().entries.splice(Q().entries.begin(), waiting);
    Q().count.store(Q().entries.size());
}

std::size_t QueuedGuiThreadWork() {
    std::lock_guard<std::mutex> hold(Q().lock);
    return Q().entries.size();
}

void ClearQueuedGuiThreadWork() {
    std::lock_guard<std::mutex> hold(Q().lock);
    Q().entries.clear();
    Q().count.store(0);
}

}  // namespace core
