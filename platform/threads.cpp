// Worker threads, the same on both sides (the standard library's threads over
// the system's).
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/late_turns.h"
#include "platform/threads.h"

namespace platform {
namespace {

std::atomic<bool> g_failStarts{false};

struct Refusal {
    std::mutex lock;
    std::u16string what;  // the only work refused; "" for none
};
Refusal& Refuse() {
    static auto* refusal = new Refusal;
    return *refusal;
}

bool Refuses(std::u16string_view what) {
    if (g_failStarts.load()) return true;
    std::lock_guard<std::mutex> hold(Refuse().lock);
    return !Refuse().what.empty() && Refuse().what == what;
}

struct Reporter {
    std::mutex lock;
    std::function<void(std::u16string_view)> report;
};
Reporter& R() {
    static auto* reporter = new Reporter;  // never destroyed: threads may start while the program ends
    return *reporter;
}

void Refused(std::u16string_view what) {
    std::function<void(std::u16string_view)> report;
    {
        std::lock_guard<std::mutex> hold(R().lock);
        report = R().report;
    }
    if (report) report(what);
}

}  // namespace

bool StartThread(std::thread& thread, std::u16string_view what, std::function<void()> body) {
    if (!body) return false;
    if (!Refuses(what)) {
        // std::system_error when the system refuses; std::bad_alloc when the
        // thread's own record cannot be made.
        try {
            // The tests' late thread pauses before its first step.
            thread = std::thread([body = std::move(body)] {
                LateThreadTurn();
                body();
            });
            return true;
        } catch (const std::exception&) {
        }
    }
    Refused(what);
    return false;
}

bool StartDetachedThread(std::u16string_view what, std::function<void()> body) {
    std::thread thread;
    if (!StartThread(thread, what, std::move(body))) return false;
    thread.detach();
    return true;
}

void SetThreadStartFailureReporter(std::function<void(std::u16string_view what)> reporter) {
    std::lock_guard<std::mutex> hold(R().lock);
    R().report = std::move(reporter);
}

void FailThreadStarts(bool fail) { g_failStarts.store(fail); }

void FailThreadStartsOf(std::u16string what) {
    std::lock_guard<std::mutex> hold(Refuse().lock);
    Refuse().what = std::move(what);
}

}  // namespace platform
