// The change log: every release of the program with its changes, newest
// first, shown on the first start of a new build and from the Help menu.
// English only; the text is built-in data (resources/shell/change_log.txt,
// UTF-8 with CR LF line ends) and never changes during a run.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The title of the window that shows it (fixed English).
inline constexpr std::u16string_view kChangeLogTitle = u"Change Log";

// The whole change log, every line ended by CR LF.
std::u16string ChangeLogText();

}  // namespace shell
