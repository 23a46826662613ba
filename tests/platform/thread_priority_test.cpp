// The raised priority of the threads that must act at once on what arrives
// (the MIDI input's, the speech thread): the thread itself is raised, and a
// thread it starts begins at normal priority again, as on Windows. On Linux
// the raise is a time slice of the thread's own, which a kernel before 6.12
// does not keep: there the thread stays as it is, and the stand-in says so.
#include <gtest/gtest.h>

#include <thread>

#include "platform/threads.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/host/sched_attributes.h"
#include "platform/host/thread_priority_host.h"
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
    std::uint64_t flags = 0;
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
    s.flags = attr.flags;
    return s;
}
#endif

// A thread raised (twice: a second raise changes nothing more), and a thread
// it starts.
struct Raised {
    bool raised = false;
    Scheduling own;
    Scheduling started;
};
Raised RaiseAThread() {
    Raised r;
    std::thread thread([&r] {
        r.raised = platform::RaiseThreadPriority();
        r.raised = platform::RaiseThreadPriority() && r.raised;
        r.own = CurrentScheduling();
        std::thread child([&r] { r.started = CurrentScheduling(); });
        child.join();
    });
    thread.join();
    return r;
}

#ifdef _WIN32

TEST(ThreadPriority, TheRaisedThreadIsAboveNormalAndTheThreadsItStartsAreNot) {
    const Scheduling normal = CurrentScheduling();
    const Raised r = RaiseAThread();
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.own.priority, THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(r.started.priority, normal.priority);
}

#else

// Read from the kernel's release, not from the stand-in's own answer: a slice
// of a thread's own exists since Linux 6.12.
bool KernelKeepsSlice() {
    utsname system{};
    int major = 0;
    int minor = 0;
    if (uname(&system) != 0 || std::sscanf(system.release, "%d.%d", &major, &minor) != 2) {
        ADD_FAILURE() << "no kernel release";
        return false;
    }
    return major > 6 || (major == 6 && minor >= 12);
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST(ThreadPriority, AShortSliceWhereTheKernelKeepsOneAndElseTheThreadStaysAsItIs) {
    struct Case {
        const char* what;
        std::optional<bool> given;
        bool keeps;
    };
    const Case cases[] = {
        {"this machine's kernel", std::nullopt, KernelKeepsSlice()},
        {"a kernel that keeps no slice", false, false},
    };
    const Scheduling normal = CurrentScheduling();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::host::SetKernelKeepsThreadSlice(c.given);
        testing::internal::CaptureStderr();
        const Raised r = RaiseAThread();
        const std::string said = testing::internal::GetCapturedStderr();

        // Its class and nice value stay the process's either way, so a
        // raised thread takes no processor from another program's threads.
        EXPECT_EQ(r.raised, c.keeps);
        EXPECT_EQ(r.own.policy, normal.policy);
        EXPECT_EQ(r.own.realTimePriority, 0);
        EXPECT_EQ(r.own.nice, normal.nice);
        if (c.keeps) {
            EXPECT_LT(r.own.sliceNs, normal.sliceNs);
        } else {
            EXPECT_EQ(r.own.sliceNs, normal.sliceNs);
            EXPECT_EQ(r.own.flags, normal.flags);
        }
        EXPECT_EQ(r.started.policy, normal.policy);
        EXPECT_EQ(r.started.realTimePriority, normal.realTimePriority);
        EXPECT_EQ(r.started.nice, normal.nice);
        EXPECT_EQ(r.started.sliceNs, normal.sliceNs);
        EXPECT_EQ(r.started.flags, normal.flags);
        EXPECT_EQ(Count(said, "keeps no time slice of a thread's own"), c.keeps ? 0 : 1) << said;
    }
    platform::host::SetKernelKeepsThreadSlice(std::nullopt);
}

#endif

}  // namespace
