// The raised priority of the threads that must act at once on what arrives
// (the MIDI input's, the speech thread): the thread itself is raised, and a
// thread it starts begins at normal priority again, as on Windows.
#include <gtest/gtest.h>

#include <thread>

#include "platform/threads.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "platform/host/sched_attributes.h"
#endif

namespace {

struct Scheduling {
#ifdef _WIN32
    int priority = 0;
#else
    int policy = 0;
    int realTimePriority = 0;
    int nice = 0;
    std::uint64_t sliceNs = 0;
#endif
};

#ifdef _WIN32
Scheduling CurrentScheduling() { return {GetThreadPriority(GetCurrentThread())}; }
#else
Scheduling CurrentScheduling() {
    platform::host::SchedAttributes attr{};
    Scheduling s;
    if (syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) {
        ADD_FAILURE() << "sched_getattr failed";
        return s;
    }
    s.policy = static_cast<int>(attr.policy);
    s.realTimePriority = static_cast<int>(attr.priority);
    s.nice = attr.nice;
    s.sliceNs = attr.runtime;
    return s;
}

// Whether this process may give a thread a real-time priority: tried on a
// thread of its own, which ends with it.
bool MayUseRealTime() {
    bool may = false;
    std::thread probe([&may] {
        sched_param param{};
        param.sched_priority = 1;
        may = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return may;
}
#endif

TEST(ThreadPriority, TheRaisedThreadIsAboveNormalAndTheThreadsItStartsAreNot) {
    const Scheduling normal = CurrentScheduling();
    bool raised = false;
    Scheduling own;
    Scheduling started;
    std::thread thread([&] {
        raised = platform::RaiseThreadPriority();
        own = CurrentScheduling();
        std::thread child([&] { started = CurrentScheduling(); });
        child.join();
    });
    thread.join();

    EXPECT_TRUE(raised);
#ifdef _WIN32
    EXPECT_EQ(own.priority, THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(started.priority, normal.priority);
#else
    if (MayUseRealTime()) {
        // The lowest real-time priority: above every normal thread, below
        // every other real-time one.
        EXPECT_EQ(own.policy, SCHED_FIFO);
        EXPECT_EQ(own.realTimePriority, 1);
    } else {
        EXPECT_EQ(own.policy, SCHED_OTHER);
        EXPECT_TRUE(own.nice < normal.nice || (own.sliceNs > 0 && own.sliceNs < 3'000'000))
            << "nice " << own.nice << ", slice " << own.sliceNs << " ns";
    }
    EXPECT_EQ(started.policy, normal.policy);
    EXPECT_EQ(started.realTimePriority, normal.realTimePriority);
    EXPECT_EQ(started.nice, normal.nice);
#endif
}

}  // namespace
