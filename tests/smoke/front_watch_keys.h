// The keys the front watcher has given, as the threads of its Wine desktop
// take them: front_watch_hook.dll, hooked into every thread of the desktop,
// adds one entry whenever a thread takes a key message from its queue, and
// front_watch.exe reads them to know that a key it gave was taken, and by
// which thread. Both see one named block of shared memory.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace frontwatch {

inline constexpr wchar_t kTakenKeysName[] = L"Local\\vdjvlt-front-watch-taken-keys";

// One key message taken from a queue. `ready` is set last (to the entry's
// number plus one), so a reader sees an entry only once it is whole.
struct TakenKey {
    volatile LONG ready;
    UINT message;  // WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN or WM_SYSKEYUP
    DWORD key;     // the virtual key
    DWORD thread;  // the thread that took it
    ULONG_PTR tag;  // the message's extra information: kTag and the press's number for the watcher's keys
    wchar_t window[64];  // the title of the top-level window it was for
};

// Entries in the order their threads took them; `next` counts every entry
// ever added, entry n lies at keys[n % kRing]. The watcher gives one key
// press at a time and reads its entries as they come, so the ring never
// overtakes it.
inline constexpr LONG kRing = 256;

// The extra information the watcher gives each key of a press: this mark
// with the press's number in the low 32 bits, so that a key taken late (a
// release that waited in the queue of a thread that ended) is told apart
// from the keys of the press that follows it.
inline constexpr ULONG_PTR kTag = static_cast<ULONG_PTR>(0x46574B00ull) << 32;
inline constexpr ULONG_PTR kTagMask = ~static_cast<ULONG_PTR>(0xFFFFFFFFull);
struct TakenKeys {
    volatile LONG next;
    TakenKey keys[kRing];
};

}  // namespace frontwatch
