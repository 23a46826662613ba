// Threads made late on purpose, for the tests. A test that passes only
// because one thread came first fails when that thread is made late; these
// pauses are where the program's threads are made late.
//
// Only the Linux stand-in side (the test build) pauses, and only when asked
// through the environment (a pause in milliseconds, real time, not the
// program's clock; unset or 0: no pause; a value that is not a number from 0
// to 10000 is said on standard error and ends the program):
// - VDJ_TEST_LATE_GUI_MS makes the GUI thread late: LateGuiTurn, before each
//   wait for events, each dialog, each change to its own windows, menus,
//   shortcuts and fonts, each of its waits for another thread's result, and
//   each step a test plays into the windows.
// - VDJ_TEST_LATE_THREADS_MS makes every other thread late: LateThreadTurn,
//   where the thread starts (every thread that StartThread starts), where it
//   takes a request and where it hands a result back.
// On Windows both are nothing.
#pragma once

namespace platform {

#ifdef _WIN32
inline void LateGuiTurn() {}
inline void LateThreadTurn() {}
#else
void LateGuiTurn();
void LateThreadTurn();
#endif

}  // namespace platform
