// Linux stand-in: the Windows version that RunningWindowsVersion() reports.
#pragma once

#include "platform/windows_version.h"

namespace platform::host {

// Windows 10 until a test scripts another; ResetGui() does not touch it.
void SetWindowsVersion(WindowsVersion version);

}  // namespace platform::host
