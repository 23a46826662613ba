// Linux stand-in for the volume query: scripted serial numbers.
#include "platform/host/volume_host.h"

#include <map>
#include <mutex>
#include <string>

#include "core/text.h"
#include "platform/volume.h"

namespace platform {
namespace {

std::mutex g_lock;
std::map<std::u16string, std::optional<std::uint32_t>> g_serials;

}  // namespace

std::optional<std::uint32_t> VolumeSerialNumber(std::u16string_view root) {
    std::lock_guard<std::mutex> lock(g_lock);
    const auto found = g_serials.find(core::ToUpper(root));
    return found == g_serials.end() ? std::nullopt : found->second;
}

namespace host {

void SetVolumeSerialNumber(std::u16string_view root, std::optional<std::uint32_t> serial) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_serials[core::ToUpper(root)] = serial;
}

void ResetVolumeSerialNumbers() {
    std::lock_guard<std::mutex> lock(g_lock);
    g_serials.clear();
}

}  // namespace host
}  // namespace platform
