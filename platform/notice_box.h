// A modal message box with an OK button and no owner window, for the few
// messages that must reach the user before any window of the program exists.
#pragma once

#include <string_view>

namespace platform {

// Shows the box and returns when the user has closed it.
void ShowNoticeBox(std::u16string_view title, std::u16string_view text);

}  // namespace platform
