// Linux stand-in: the volume serial numbers that tests script. A root that
// no test scripted has no readable volume information.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::host {

// The answer for `root` ("C:\", compared without regard to case); nothing
// makes the volume information unreadable.
void SetVolumeSerialNumber(std::u16string_view root, std::optional<std::uint32_t> serial);
// Forgets every scripted volume.
void ResetVolumeSerialNumbers();

}  // namespace platform::host
