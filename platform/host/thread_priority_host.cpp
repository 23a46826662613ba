// Linux side of the raised thread priority (platform/threads.h).
//
// The nice value needs privileges to go below normal. What lets a woken
// thread run at once on a busy machine is its time slice: the scheduler
// (EEVDF) lets the thread that runs finish its slice, several milliseconds,
// unless the woken one asks for a shorter slice than it has. So the thread
// asks for a short slice (half a millisecond, against the normal three),
// which any process may do, and for a lower nice value where it may.
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/threads.h"

namespace platform {
namespace {

// The kernel's struct sched_attr, which glibc 2.36 does not declare.
struct SchedAttributes {
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
};

constexpr std::uint64_t kShortSliceNs = 500'000;

}  // namespace

bool RaiseThreadPriority() {
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    const bool nice = setpriority(PRIO_PROCESS, thread, -5) == 0;
    SchedAttributes attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = SCHED_OTHER;
    attributes.nice = getpriority(PRIO_PROCESS, thread);
    attributes.runtime = kShortSliceNs;
    const bool slice = syscall(SYS_sched_setattr, thread, &attributes, 0) == 0;
    return nice || slice;
}

}  // namespace platform
