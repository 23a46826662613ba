// A plain system message box, for the messages that must reach the user
// whatever state the program is in (the crash report). It has no owner
// window and may be shown from any thread.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

// The box types the program passes (the Windows values).
constexpr unsigned kMessageBoxOk = 0x0;
constexpr unsigned kMessageBoxIconError = 0x10;

// Shows the box and waits until it is closed; returns the pressed button
// (1 for OK).
int ShowSystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type);

// Test control: while set, boxes go to `stand_in` instead of the screen
// (on both sides), which returns the button. The Linux side shows nothing
// and answers OK when none is set.
using MessageBoxStandIn = std::function<int(std::u16string_view title, std::u16string_view text, unsigned type)>;
void SetMessageBoxStandIn(MessageBoxStandIn standIn);

}  // namespace platform
