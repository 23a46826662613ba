// Linux stand-in for the Windows version query: a scripted answer.
#include <atomic>

#include "platform/host/windows_version_host.h"

namespace platform {
namespace {

std::atomic<WindowsVersion> g_version{WindowsVersion::Windows10};

}  // namespace

WindowsVersion RunningWindowsVersion() { return g_version.load(); }

namespace host {

void SetWindowsVersion(WindowsVersion version) { g_version.store(version); }

}  // namespace host
}  // namespace platform
