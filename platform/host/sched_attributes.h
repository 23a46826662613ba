// The kernel's scheduling attributes of a thread (struct sched_attr of
// sched_setattr and sched_getattr), which glibc 2.36 does not declare.
#pragma once

#include <cstdint>

namespace platform::host {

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

}  // namespace platform::host
