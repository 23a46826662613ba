// Reading the registry. Root keys are passed as their 32-bit values, the
// registry's predefined constants (negative when read as signed 32-bit
// numbers); the Linux stand-in is a store that tests fill
// (platform/host/registry_host.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr std::int32_t kHkeyClassesRoot = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kHkeyCurrentUser = static_cast<std::int32_t>(0x80000001u);
constexpr std::int32_t kHkeyLocalMachine = static_cast<std::int32_t>(0x80000002u);
constexpr std::int32_t kHkeyUsers = static_cast<std::int32_t>(0x80000003u);

enum class RegistryRead {
    Ok,
    CannotOpenKey,    // the key path cannot be opened for reading
    CannotReadValue,  // no such value, or its data is larger than the buffer
};

// Opens the key for reading (standard read access), reads the named value's
// raw data into at most `capacity` bytes and closes the key. On Ok `data`
// holds exactly the bytes that the read reported; the value's type is not
// tested.
RegistryRead ReadRegistryValue(std::int32_t root, std::u16string_view keyPath, std::u16string_view valueName,
                               std::size_t capacity, std::string& data);

}  // namespace platform
