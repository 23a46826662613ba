// Linux side of the raised thread priority (platform/threads.h).
//
// On Windows a woken thread of higher priority takes the processor from a
// running thread of normal priority at once. Linux gives that rule only to
// its real-time classes: a woken thread of normal class (even with a lower
// nice value) may wait for the running one until the scheduler's next tick,
// several milliseconds. So the thread asks for the lowest real-time priority
// (first-in, first-out), which lets it preempt every normal thread and no
// real-time one. The road's threads sleep between messages and work for
// microseconds, so they never keep a processor from the others for long.
//
// Real-time priority needs a privilege (or a real-time limit) that a process
// may not have. Without it the thread asks for a short time slice (half a
// millisecond, against the normal three), which any process may do: the
// scheduler (EEVDF) then lets a woken thread take the processor from a busy
// one sooner; and for a lower nice value where the process may take it.
//
// Either way threads that this thread starts begin at normal priority, as
// they do on Windows: only the threads that ask for it are raised.
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/host/sched_attributes.h"
#include "platform/threads.h"

namespace platform {
namespace {

using host::SchedAttributes;

// SCHED_FLAG_RESET_ON_FORK: a thread or process started by this thread
// begins in the normal class with a nice value of at least 0.
constexpr std::uint64_t kResetOnFork = 0x01;
constexpr std::uint64_t kShortSliceNs = 500'000;

bool SetAttributes(SchedAttributes attributes) {
    attributes.size = sizeof attributes;
    attributes.flags = kResetOnFork;
    return syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
}

}  // namespace

bool RaiseThreadPriority() {
    SchedAttributes realTime{};
    realTime.policy = SCHED_FIFO;
    realTime.priority = 1;
    if (SetAttributes(realTime)) return true;

    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    const bool nice = setpriority(PRIO_PROCESS, thread, -5) == 0;
    SchedAttributes shortSlice{};
    shortSlice.policy = SCHED_OTHER;
    shortSlice.nice = getpriority(PRIO_PROCESS, thread);
    shortSlice.runtime = kShortSliceNs;
    const bool slice = SetAttributes(shortSlice);
    return nice || slice;
}

}  // namespace platform
