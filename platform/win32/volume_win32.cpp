// Windows side of the volume query.
#include <windows.h>

#include <string>

#include "platform/volume.h"

namespace platform {

std::optional<std::uint32_t> VolumeSerialNumber(std::u16string_view root) {
    const std::wstring path(root.begin(), root.end());
    // Only the serial number is used; the volume and file-system names are
    // asked for as well, with room for the longest names Windows gives.
    wchar_t volumeName[MAX_PATH + 1] = {};
    wchar_t fileSystemName[32] = {};
    DWORD serial = 0;
    DWORD maximumComponentLength = 0;
    DWORD fileSystemFlags = 0;
    if (!GetVolumeInformationW(path.c_str(), volumeName, MAX_PATH + 1, &serial, &maximumComponentLength,
                               &fileSystemFlags, fileSystemName, 32)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(serial);
}

}  // namespace platform
