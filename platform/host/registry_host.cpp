// Linux stand-in of the registry: a scripted store.
#include "platform/host/registry_host.h"

#include <map>
#include <mutex>

#include "core/text.h"
#include "platform/registry.h"

namespace platform {
namespace {

// Keys are found by root and case-folded path, values by lower-cased name, and the data is kept as
// raw bytes.
struct Store {
    std::mutex lock;
    // (root, lower-case key path) -> lower-case value name -> data
    std::map<std::pair<std::int32_t, std::u16string>, std::map<std::u16string, std::string>> keys;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Lower-cases the path and strips trailing backslashes, so "Software\X\" and "software\x" name one
// key.
std::u16string KeyName(std::u16string_view keyPath) {
    std::u16string path = core::ToLower(keyPath);
    while (!path.empty() && path.back() == u'\\') path.pop_back();
    return path;
}

}  // namespace

RegistryRead ReadRegistryValue(std::int32_t root, std::u16string_view keyPath, std::u16string_view valueName,
                               std::size_t capacity, std::string& data) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.lock);
    const auto key = store.keys.find({root, KeyName(keyPath)});
    if (key == store.keys.end()) return RegistryRead::CannotOpenKey;
    const auto value = key->second.find(core::ToLower(valueName));
    // A value longer than capacity fails as a missing one would, and data is only written on
    // success.
    if (value == key->second.end() || value->second.size() > capacity) return RegistryRead::CannotReadValue;
    data = value->second;
    return RegistryRead::Ok;
}

namespace host {

void AddRegistryKey(std::int32_t root, std::u16string_view keyPath) {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.lock);
    const std::u16string path = KeyName(keyPath);
    // Every parent of the key exists too.
    for (std::size_t cut = path.find(u'\\'); cut != std::u16string::npos; cut = path.find(u'\\', cut + 1)) {
        store.keys[{root, path.substr(0, cut)}];
    }
    store.keys[{root, path}];
}

void SetRegistryData(std::int32_t root, std::u16string_view keyPath, std::u16string_view valueName,
                     std::string data) {
    // AddRegistryKey takes the store's non-recursive mutex itself, so it runs before this function
    // locks.
    AddRegistryKey(root, keyPath);
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.lock);
    store.keys[{root, KeyName(keyPath)}][core::ToLower(valueName)] = std::move(data);
}

void SetRegistryText(std::int32_t root, std::u16string_view keyPath, std::u16string_view valueName,
                     std::u16string_view text) {
    std::string data;
    // Each UTF-16 unit goes low byte first, then two zero bytes end the text, e.g. "Hi" becomes 6
    // bytes.
    for (char16_t c : text) {
        data += static_cast<char>(c & 0xFF);
        data += static_cast<char>(c >> 8);
    }
    data.append(2, '\0');
    SetRegistryData(root, keyPath, valueName, std::move(data));
}

void ClearRegistry() {
    Store& store = TheStore();
    std::lock_guard<std::mutex> lock(store.lock);
    // Drops every key and value under every root.
    store.keys.clear();
}

}  // namespace host
}  // namespace platform
