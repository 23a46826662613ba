// The common end of the program without its exit sequence.
//
// Refusals at start-up, fatal errors, a missing system library and the
// hand-over to the updater all end here (a crash report ends the process at
// once instead, core/crash_report.h): the runtime's end
// routines run (open files are written out and closed, static objects
// destroyed) and the process ends. Settings are not saved on this path.
#pragma once

#include <functional>

namespace core {

// Ends the process after the registered handler (if any) has run. Never
// returns. Every end gives exit code 0 but a start that failed, which gives
// its own non-zero code so that whoever started the program can tell.
[[noreturn]] void EndProgram(int exitCode = 0);

// The exit code of a start that could not open a window it cannot go on
// without (the system refused it, or the display has no driver).
inline constexpr int kExitCodeNoWindow = 1;

// The exit code of the end under way (0 before any); a handler that leaves by
// throwing reads it here.
int EndProgramExitCode();

// Registers what runs first when the program ends this way; the handler may
// also leave by throwing, which is how tests observe an end of the program
// without losing the test process. An empty function removes the handler.
void SetEndProgramHandler(std::function<void()> handler);

}  // namespace core
