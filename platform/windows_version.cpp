// The classification of Windows version numbers, shared by both sides.
#include "platform/windows_version.h"

namespace platform {

WindowsVersion ClassifyWindowsVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
    // Windows 11 kept the version 10.0; only its build numbers tell it apart.
    constexpr std::uint32_t kFirstWindows11Build = 22000;
    if (major < 10) return WindowsVersion::Other;
    if (major > 10 || minor > 0) return WindowsVersion::Unrecognised;
    return build >= kFirstWindows11Build ? WindowsVersion::Windows11 : WindowsVersion::Windows10;
}

}  // namespace platform
