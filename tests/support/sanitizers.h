// Which sanitizer a test program runs under, the same on gcc (which defines
// __SANITIZE_THREAD__) and clang (which answers __has_feature).
#pragma once

#if defined(__SANITIZE_THREAD__)
#define VDJ_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VDJ_THREAD_SANITIZER 1
#endif
#endif
