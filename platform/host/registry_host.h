// Linux stand-in of the registry: a store that tests fill. Key paths and
// value names are matched without regard to case, as the registry does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::host {

// Creates the key (and its parents) without values.
void AddRegistryKey(std::int32_t root, std::u16string_view keyPath);
// Stores raw value data under the key, creating the key.
void SetRegistryData(std::int32_t root, std::u16string_view keyPath, std::u16string_view valueName,
                     std::string data);
// Stores a text value as the registry stores REG_SZ: UTF-16 little endian
// with a terminating null character.
void SetRegistryText(std::int32_t root, std::u16string_view keyPath, std::u16string_view valueName,
                     std::u16string_view text);
// Empties the store.
void ClearRegistry();

}  // namespace platform::host
