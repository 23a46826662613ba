// Linux side of the raised priority of a thread (platform/threads.h).
//
// The thread asks for a short time slice (half a millisecond, against the
// normal few), which any process may do: the scheduler (EEVDF) then lets the
// thread, woken, take the processor from a busy one sooner, and takes it back
// sooner. Its class and nice value stay those it had, so it never starves
// another program's threads, whatever the process may do: a real-time class
// (which root may take) would let the road's threads take processors from
// every other program, and made the road itself slower on a saturated
// machine; a lower nice value would pass to the threads it starts.
//
// Threads that this thread starts begin with the normal slice, as they begin
// at normal priority on Windows: only the threads that ask for it are raised.
//
// A slice of a thread's own exists since Linux 6.12. An older kernel (Debian
// 12's 6.1 among them) takes the request and ignores the slice, so there the
// thread is left as it is, at normal priority, and a line on standard error
// says so once.
#include "platform/host/thread_priority_host.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <mutex>

#include "platform/host/sched_attributes.h"
#include "platform/threads.h"

namespace platform {
namespace {

using host::SchedAttributes;

// SCHED_FLAG_RESET_ON_FORK: a thread or process started by this thread
// begins with the normal slice.
constexpr std::uint64_t kResetOnFork = 0x01;
constexpr std::uint64_t kShortSliceNs = 500'000;

bool Attributes(SchedAttributes& attributes) {
    return syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) == 0;
}

// A kernel that keeps a slice of a thread's own reports it: a thread of the
// normal class reads its slice (a few milliseconds by default) as its
// runtime. An older kernel reads 0 there.
bool KernelReportsSlice() {
    SchedAttributes attributes{};
    return Attributes(attributes) && attributes.runtime != 0;
}

struct SliceAnswer {
    std::mutex lock;
    std::optional<bool> kernel;  // found at the first raise
    std::optional<bool> given;   // a test's
    bool told = false;           // the line that says "no" is written
};
SliceAnswer& Answer() {
    static auto* answer = new SliceAnswer;  // never destroyed: threads may be raised while the program ends
    return *answer;
}

// Whether a raise can change anything; says so once where it cannot.
bool KernelKeepsSlice() {
    SliceAnswer& a = Answer();
    std::lock_guard<std::mutex> hold(a.lock);
    if (!a.given && !a.kernel) a.kernel = KernelReportsSlice();
    const bool keeps = a.given ? *a.given : *a.kernel;
    if (!keeps && !a.told) {
        a.told = true;
        std::fputs("Thread priority stand-in: this kernel keeps no time slice of a thread's own (Linux 6.12 "
                   "and later do): the threads that ask for a raised priority stay at normal priority\n",
                   stderr);
    }
    return keeps;
}

}  // namespace

bool RaiseThreadPriority() {
    if (!KernelKeepsSlice()) return false;
    SchedAttributes shortSlice{};
    if (!Attributes(shortSlice)) return false;
    shortSlice.size = sizeof shortSlice;
    shortSlice.flags = kResetOnFork;
    shortSlice.runtime = kShortSliceNs;
    if (syscall(SYS_sched_setattr, 0, &shortSlice, 0) != 0) return false;
    // Raised only when the thread now has the slice it asked for.
    SchedAttributes now{};
    return Attributes(now) && now.runtime == kShortSliceNs;
}

namespace host {

void SetKernelKeepsThreadSlice(std::optional<bool> keeps) {
    SliceAnswer& a = Answer();
    std::lock_guard<std::mutex> hold(a.lock);
    a.given = keeps;
    a.told = false;
}

}  // namespace host
}  // namespace platform
