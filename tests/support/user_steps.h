// The user's steps played into the headless windows, and the holds that keep
// the program's other threads from running past a step that looks at the
// windows.
//
// A step runs when the GUI thread waits for the user and no event is queued.
// A thread of the program that works beside the GUI thread (a database
// cleaner's worker, a download, a text recognition job, a language load) can
// finish and close the window a step means to look at before the GUI thread
// next waits. Such a thread is held: the hook it passes (the path probe, the
// test server's gate, the recognition engine, a latch of the test) calls
// AwaitStep(n), which returns once step n has run. A step left over when the
// body returns fails the test and says what the windows did after the last
// step that ran, which is what ended the body first.
#pragma once

#ifndef _WIN32

#include <cstddef>
#include <functional>
#include <vector>

namespace testsupport {

using UserStep = std::function<void()>;

// Runs `body`; each step runs when the code waits for the user and no event
// is queued. Steps that only look run on until one gives the code an event.
// Every step must have run by the time `body` returns. The late-GUI knob
// (VDJ_TEST_LATE_GUI_MS) pauses before each step.
void RunUserSteps(std::vector<UserStep> steps, const std::function<void()>& body);

// For a thread of the program, from a hook of the test: waits until step `n`
// (counted from 1) of the steps running now has run. False, with a failure of
// the test, when those steps ended without it or no steps run; it waits at
// most two minutes, which only a test that never lets step n run reaches.
bool AwaitStep(std::size_t n);

}  // namespace testsupport

#endif
