// Windows side of the registry: RegOpenKeyExW, RegQueryValueExW, RegCloseKey.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/registry.h"

namespace platform {

RegistryRead ReadRegistryValue(std::int32_t root, std::u16string_view keyPath, std::u16string_view valueName,
                               std::size_t capacity, std::string& data) {
    // The predefined root keys are sign-extended 32-bit values.
    const HKEY rootKey = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(root));
    const std::wstring path(keyPath.begin(), keyPath.end());
    const std::wstring name(valueName.begin(), valueName.end());
    HKEY key = nullptr;
    if (RegOpenKeyExW(rootKey, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return RegistryRead::CannotOpenKey;
    std::vector<BYTE> buffer(capacity == 0 ? 1 : capacity);
    DWORD size = static_cast<DWORD>(capacity);
    const LONG status = RegQueryValueExW(key, name.c_str(), nullptr, nullptr, buffer.data(), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || size > capacity) return RegistryRead::CannotReadValue;
    data.assign(reinterpret_cast<const char*>(buffer.data()), size);
    return RegistryRead::Ok;
}

}  // namespace platform
