// Which Windows the program runs on.
//
// The screen reading of VirtualDJ's dialogs needs the Windows text
// recognition of Windows 10 and later; a newer Windows that this build does
// not know yet is taken to have it too. The Windows side reads the real
// version numbers (which the system reports truthfully to every program);
// the Linux side reports a version that tests script.
#pragma once

#include <cstdint>

namespace platform {

enum class WindowsVersion {
    Windows10,
    Windows11,
    Unrecognised,  // newer than any version this build knows
    Other,         // an older Windows
};

// The version of a Windows from its major and minor version and build
// number: 10.0 with a build below 22000 is Windows 10, from 22000 on Windows
// 11; a later major or minor version is unrecognised; anything before 10.0
// is another (older) Windows.
WindowsVersion ClassifyWindowsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build);

// The running Windows.
WindowsVersion RunningWindowsVersion();

}  // namespace platform
