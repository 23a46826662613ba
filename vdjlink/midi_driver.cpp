#include "vdjlink/midi_driver.h"

#include "core/diagnostics.h"

namespace vdjlink {
namespace {
constexpr bool kTraceInstallMidiDriver = true;
}

// The download and the client start come with the HTTP client, the
// signature check and the process start; until then this build says so.
void InstallMidiDriver(std::u16string_view driver) {
    core::DebugLog(kTraceInstallMidiDriver, [&] {
        return u"    Driver installation is not in this build: " + std::u16string(driver);
    });
}

void CheckVirtualMidiClient(std::u16string_view) {}

}  // namespace vdjlink
