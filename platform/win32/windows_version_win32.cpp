// Windows side of the version query. GetVersionExW reports what the
// program's manifest claims to support; RtlGetVersion in ntdll.dll reports
// the real numbers, so it is asked first.
#include <windows.h>

#include "platform/win32/run_time_functions.h"
#include "platform/windows_version.h"

namespace platform {

WindowsVersion RunningWindowsVersion() {
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    const auto rtlGetVersion =
        win32::LookUpFunction<RtlGetVersionFn>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    if (!rtlGetVersion || rtlGetVersion(&info) != 0) {
        info = OSVERSIONINFOW{};
        info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        if (!GetVersionExW(&info)) return WindowsVersion::Other;
#pragma GCC diagnostic pop
    }
    return ClassifyWindowsVersion(info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
}

}  // namespace platform
