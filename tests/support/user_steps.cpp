#ifndef _WIN32

#include "support/user_steps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "core/text.h"
#include "platform/host/gui_host.h"
#include "platform/late_turns.h"

namespace testsupport {

namespace {

// The steps running now, as the threads that wait for them see it.
struct Progress {
    std::mutex lock;
    std::condition_variable changed;
    bool running = false;
    std::size_t ran = 0;
};

Progress& P() {
    static Progress progress;
    return progress;
}

void Publish(bool running, std::size_t ran) {
    Progress& p = P();
    {
        std::lock_guard<std::mutex> lock(p.lock);
        p.running = running;
        p.ran = ran;
    }
    p.changed.notify_all();
}

}  // namespace

void RunUserSteps(std::vector<UserStep> steps, const std::function<void()>& body) {
    const std::size_t total = steps.size();
    std::deque<UserStep> queue(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    std::size_t ran = 0;
    // What the windows had done when the last step ran; what follows it is
    // what ended the body before the next step.
    std::uint64_t journalAtLastStep = platform::host::GuiJournalMark();
    Publish(true, 0);
    platform::host::SetIdleHandler([&] {
        while (!queue.empty() && platform::host::PendingEvents() == 0) {
            platform::LateGuiTurn();
            UserStep step = std::move(queue.front());
            queue.pop_front();
            step();
            ++ran;
            journalAtLastStep = platform::host::GuiJournalMark();
            Publish(true, ran);
        }
    });
    body();
    platform::host::SetIdleHandler(nullptr);
    Publish(false, ran);
    if (queue.empty()) return;
    std::string after;
    for (const std::u16string& entry : platform::host::GuiJournalSince(journalAtLastStep)) {
        after += "\n  " + core::ToUtf8(entry);
    }
    ADD_FAILURE() << "step " << ran + 1 << " of " << total << " did not run: the body returned first, after "
                  << (ran == 0 ? std::string("it began") : "step " + std::to_string(ran) + " ran")
                  << (after.empty() ? std::string(" (the windows did nothing more)") : ", when the windows did:" + after);
}

bool AwaitStep(std::size_t n) {
    Progress& p = P();
    std::unique_lock<std::mutex> lock(p.lock);
    const bool done = p.changed.wait_for(lock, std::chrono::minutes(2), [&] { return !p.running || p.ran >= n; });
    if (done && p.ran >= n) return true;
    ADD_FAILURE() << "a thread of the program waited for step " << n << ", which "
                  << (done ? "never ran" : "had not run after two minutes");
    return false;
}

}  // namespace testsupport

#endif
