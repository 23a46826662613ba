// A window that the program cannot go on without did not open: the system
// refused it, or the display has no driver (a desktop whose X server could
// not be reached under Wine, say). Its boxes would not open either, so the
// user learns why aloud: speech needs no window.
#pragma once

#include <string_view>

namespace vdjlink {

// Writes "Error. Could not open <what>; the program ends." to the
// diagnostics log, says LangErrorOpeningWindow and gives the words time
// before whatever is said next. The caller then ends the program with
// core::kExitCodeNoWindow (GUI thread).
void ReportRefusedWindow(std::u16string_view what);

}  // namespace vdjlink
