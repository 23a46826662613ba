// The raised priority of the threads that must act at once on what arrives
// (the MIDI input's, the speech thread): the thread itself is raised, and a
// thread it starts begins at normal priority again, as on Windows.
#include <gtest/gtest.h>

#include <thread>

#include "platform/threads.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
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
    // Raised by its slice alone, whatever the process may do and whatever
    // nice value it runs at: its class and nice value stay the process's, so
    // it takes no processor from another program's threads.
    EXPECT_EQ(own.policy, normal.policy);
    EXPECT_EQ(own.realTimePriority, 0);
    EXPECT_EQ(own.nice, normal.nice);
    EXPECT_LT(own.sliceNs, normal.sliceNs);
    EXPECT_EQ(started.policy, normal.policy);
    EXPECT_EQ(started.realTimePriority, normal.realTimePriority);
    EXPECT_EQ(started.nice, normal.nice);
    EXPECT_EQ(started.sliceNs, normal.sliceNs);
#endif
}

}  // namespace
