// The system message box for messages that must reach the user whatever state
// the program is in (the crash report, a missing voice): no owner window, any
// thread. It is the dialogs' message box (platform/dialogs.h) without owner.
#pragma once

#include <functional>
#include <string_view>

#include "platform/dialogs.h"

namespace platform {

// The box types the program passes (the Windows values).
constexpr unsigned kMessageBoxOk = kBoxOk;
constexpr unsigned kMessageBoxIconError = kIconError;

// Shows the box and waits until it is closed; returns the pressed button
// (1 for OK).
int ShowSystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type);

// Test control: while set, every message box (this one and ShowMessageBox)
// goes to `stand_in` instead of the screen, on both sides, which returns the
// button. Without one, the Linux side answers as platform/host/gui_host.h says.
using MessageBoxStandIn = std::function<int(std::u16string_view title, std::u16string_view text, unsigned type)>;
void SetMessageBoxStandIn(MessageBoxStandIn standIn);

}  // namespace platform
