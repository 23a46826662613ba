// Volumes: the serial number that a drive's file system was given when it
// was formatted, which identifies the computer to the update server.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// The 32-bit serial number of the volume whose root is `root` ("C:\"),
// through GetVolumeInformationW; nothing when the volume information cannot
// be read (no such drive, no permission). The Linux stand-in answers what a
// test scripted (platform/host/volume_host.h).
std::optional<std::uint32_t> VolumeSerialNumber(std::u16string_view root);

}  // namespace platform
