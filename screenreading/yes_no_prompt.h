// The spoken yes/no question about a VirtualDJ dialog that the user cannot
// read, answered with TAB and RETURN while VirtualDJ keeps the focus.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace screenreading {

// How many parents IsWindowChildOf follows at most.
constexpr int kMaxParentWalk = 256;

// True when `ancestor` is reached by following the parents and owners of
// `window` (a window is not its own child). Every chain ends in 0, so the
// ancestor 0 holds every window; the window 0 lies in no other window. A
// chain longer than kMaxParentWalk counts as not reaching it.
bool IsWindowChildOf(std::intptr_t window, std::intptr_t ancestor);

// Speaks `message` ("^" said as a blank) and waits on the GUI thread for the
// user's choice: TAB steps through "yes", "no" and the whole question again,
// speaking each; RETURN takes the choice made. TAB and RETURN are the
// program's hot keys meanwhile (group 101 on the main window) and go again
// to the focused program afterwards, whichever way the question ends. The
// answer is "no", without a choice, as soon as the dialog closes or the focus
// leaves VirtualDJ's windows (VirtualDJ's main window itself included, and
// VirtualDJ no longer connected). Each turn waits up to 10 ms for window
// messages, which it dispatches; toolkit events stay queued.
std::u16string VirtualMessage(std::intptr_t window, std::u16string_view message);

}  // namespace screenreading
