// Whether another program runs: top-level windows found by title (and by the
// executable that owns them), the executable behind a window, and named
// mutexes as single-instance guards. Both programs carry these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// A top-level window by its title, or 0 when none qualifies.
//   mode 0: the first window, from the top of the Z order, whose title
//           contains `title` without regard to case;
//   mode 1: the window whose title is `title` (the system's lookup by name);
//   other modes: 0, without looking.
// With an `exeName` (a file name without folder) the mode is not consulted:
// the first window whose title contains `title` without regard to case and
// whose process was started from an executable of that name (any case).
// An empty `title` never matches in mode 0 or with an executable name.
std::intptr_t IsAppRunning(std::u16string_view title, int mode, std::u16string_view exeName);

// The full path of the executable of the process that owns the window; ""
// when it cannot be found or read.
std::u16string ExeFromHandle(std::intptr_t window);

// Claims the named mutex: 1 when a mutex of that name existed already (this
// process included), else 0, after which the process holds it until it ends.
// 0 also when no mutex can be made: the caller then runs as the only copy.
int IsMutexTaken(std::u16string_view name);

// Binds the process status library at start. When it is missing (or lacks
// the function the program needs) a "Warning" box says so and the program
// ends at once through EndProgram, without its exit sequence.
void BindPsapi();

}  // namespace core
