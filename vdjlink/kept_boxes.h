// Message boxes kept back while the link state is held (HoldLinkState). Work
// under that hold must not wait for the user: VirtualDJ's connection waits
// for the hold, so a box open under it would keep VirtualDJ waiting on the
// GUI thread. Such work hands its boxes back in the order it met them, and
// the caller shows them once the hold is released. Every other caller passes
// none and sees its boxes at once, as they happen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vdjlink {

// A message box to show later: what platform::ShowMessageBox is given.
// Only boxes whose answer is not used are kept (OK boxes).
struct KeptBox {
    std::u16string title;
    std::u16string text;
    unsigned flags = 0;
};
using KeptBoxes = std::vector<KeptBox>;

// Shows the box now, or, with `kept`, adds it to the end of them.
void ShowOrKeepBox(KeptBoxes* kept, std::u16string_view title, std::u16string_view text, unsigned flags);

// Shows the kept boxes in their order, each once closed before the next.
void ShowKeptBoxes(const KeptBoxes& kept);

}  // namespace vdjlink
