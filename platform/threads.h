// Worker threads.
//
// Every thread of the program starts here. The system may refuse a new
// thread (no memory or address space left, too many threads): the standard
// library then throws, and an exception that nothing catches would end the
// program without a word. A refused start gives false instead, the body
// never runs, and the refusal goes to the registered reporter (the program
// says so in its log and in a box); the caller goes on without the thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// Starts `body` on a new thread held in `thread` (which must not hold a
// joinable thread). `what` names the work for the report.
bool StartThread(std::thread& thread, std::u16string_view what, std::function<void()> body);

// Gives the calling thread a priority above the normal one. For the threads
// that must act at once on what arrives while the machine is busy (the MIDI
// driver's and the MIDI input's, the speech thread): a woken thread of normal
// priority may wait behind the others for a whole time slice. On Windows
// THREAD_PRIORITY_ABOVE_NORMAL; on Linux (the stand-in) a short time slice in
// the thread's own class and nice value, which any process may take and which
// takes no processor from another program's threads; a kernel before Linux
// 6.12 keeps no slice of a thread's own, and there the thread stays as it is
// (the stand-in says so once on standard error). Threads started by
// a raised thread begin at normal priority. False when nothing changed.
bool RaiseThreadPriority();

// Runs `body` on a new thread that nobody joins; it ends when `body` returns.
bool StartDetachedThread(std::u16string_view what, std::function<void()> body);

// Who hears of a refused start (any thread; it must not start a thread
// itself). Without one a refusal is only the false result.
void SetThreadStartFailureReporter(std::function<void(std::u16string_view what)> reporter);

// Test control: while set, every start is refused, as the system would; or
// only the starts of the work named `what` ("" refuses none).
void FailThreadStarts(bool fail);
void FailThreadStartsOf(std::u16string what);

}  // namespace platform
