// Windows side: the point where a path probe may be held.
//
// In the program nothing holds a probe: the hold is a constant, and the
// compiler leaves nothing of it. The toolkit's check window under Wine
// compiles the path probe's source once more with VDJ_HELD_PATH_PROBES, into
// its own program alone; there every probe first calls the check window's
// hold, on the probing thread, so that it can keep a worker from going on
// until the step that looks at the worker's window has been taken.
#pragma once

#include <string_view>

namespace platform::win32 {

#ifdef VDJ_HELD_PATH_PROBES
void HoldPathProbe(std::u16string_view path);
#else
constexpr void HoldPathProbe(std::u16string_view) {}
#endif

}  // namespace platform::win32
