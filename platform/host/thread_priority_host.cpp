// Linux side of the raised thread priority (platform/threads.h).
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
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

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

}  // namespace

bool RaiseThreadPriority() {
    SchedAttributes shortSlice{};
    if (!Attributes(shortSlice)) return false;
    shortSlice.size = sizeof shortSlice;
    shortSlice.flags = kResetOnFork;
    shortSlice.runtime = kShortSliceNs;
    if (syscall(SYS_sched_setattr, 0, &shortSlice, 0) != 0) return false;
    // A kernel without slices of a thread's own takes the request and ignores
    // the slice: nothing changed.
    SchedAttributes now{};
    return Attributes(now) && now.runtime == kShortSliceNs;
}

}  // namespace platform
