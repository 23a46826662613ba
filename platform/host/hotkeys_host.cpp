// Linux stand-in for the system-wide hot keys.
#include <algorithm>
#include <map>
#include <mutex>

#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/hotkeys_host.h"
#include "platform/hotkeys.h"
#include "platform/processes.h"

namespace platform {
namespace {

struct Table {
    std::mutex lock;
    std::vector<host::HotKeyRegistration> registrations;
    std::vector<std::pair<std::int64_t, std::int64_t>> takenByOthers;  // modifiers, key
    std::size_t requests = 0;
    // The watch of the program's own keystrokes, and their presses not yet taken.
    int watches = 0;
    std::map<std::int64_t, int> ownPresses;
};

Table& T() {
    static Table table;
    return table;
}

// The combination as the system compares it: the no-repeat flag does not count.
std::int64_t Combination(std::int64_t modifiers) { return modifiers & ~kHotKeyNoRepeat; }

}  // namespace

bool RegisterSystemHotKey(std::intptr_t window, std::int64_t id, std::int64_t modifiers,
                          std::int64_t virtualKey) {
    {
        std::lock_guard<std::mutex> lock(T().lock);
        ++T().requests;
    }
    if (id < 1 || id > 0xBFFF || virtualKey < 1 || virtualKey > 254) return false;
    if (window != 0 && !WindowExists(window)) return false;
    std::lock_guard<std::mutex> lock(T().lock);
    for (const auto& r : T().registrations) {
        if (Combination(r.modifiers) == Combination(modifiers) && r.virtualKey == virtualKey) return false;
    }
    for (const auto& [takenModifiers, takenKey] : T().takenByOthers) {
        if (Combination(takenModifiers) == Combination(modifiers) && takenKey == virtualKey) return false;
    }
    T().registrations.push_back({window, id, modifiers, virtualKey});
    return true;
}

OwnKeyWatch::OwnKeyWatch() {
    std::lock_guard<std::mutex> lock(T().lock);
    if (T().watches++ == 0) T().ownPresses.clear();
}

OwnKeyWatch::~OwnKeyWatch() {
    std::lock_guard<std::mutex> lock(T().lock);
    if (--T().watches == 0) T().ownPresses.clear();
}

bool TakeOwnHotKeyPress(std::int64_t virtualKey) {
    std::lock_guard<std::mutex> lock(T().lock);
    const auto it = T().ownPresses.find(virtualKey);
    if (it == T().ownPresses.end() || it->second == 0) return false;
    --it->second;
    return true;
}

bool UnregisterSystemHotKey(std::intptr_t window, std::int64_t id) {
    std::lock_guard<std::mutex> lock(T().lock);
    auto& all = T().registrations;
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const host::HotKeyRegistration& r) { return r.window == window && r.id == id; });
    if (it == all.end()) return false;
    all.erase(it);
    return true;
}

namespace host {

void ResetHotKeys() {
    std::lock_guard<std::mutex> lock(T().lock);
    T().registrations.clear();
    T().takenByOthers.clear();
    T().requests = 0;
    T().ownPresses.clear();
}

std::size_t HotKeyRequests() {
    std::lock_guard<std::mutex> lock(T().lock);
    return T().requests;
}

std::vector<HotKeyRegistration> RegisteredHotKeys() {
    std::lock_guard<std::mutex> lock(T().lock);
    return T().registrations;
}

void TakeHotKey(std::int64_t modifiers, std::int64_t virtualKey) {
    std::lock_guard<std::mutex> lock(T().lock);
    T().takenByOthers.emplace_back(modifiers, virtualKey);
}

bool PressHotKey(std::int64_t virtualKey, std::int64_t modifiers) {
    HotKeyRegistration found;
    {
        std::lock_guard<std::mutex> lock(T().lock);
        const auto& all = T().registrations;
        const auto it = std::find_if(all.begin(), all.end(), [&](const HotKeyRegistration& r) {
            return Combination(r.modifiers) == Combination(modifiers) && r.virtualKey == virtualKey;
        });
        if (it == all.end()) return false;
        found = *it;
    }
    QueueWindowMessage(WindowMessage{found.window, kMessageHotKey, static_cast<std::uintptr_t>(found.id),
                                     static_cast<std::intptr_t>((virtualKey << 16) | Combination(modifiers))});
    return true;
}

bool PressHotKeyAsProgram(std::int64_t virtualKey, std::int64_t modifiers) {
    {
        std::lock_guard<std::mutex> lock(T().lock);
        const bool registered = std::any_of(T().registrations.begin(), T().registrations.end(), [&](const auto& r) {
            return Combination(r.modifiers) == Combination(modifiers) && r.virtualKey == virtualKey;
        });
        if (registered && T().watches > 0) ++T().ownPresses[virtualKey];
    }
    return PressHotKey(virtualKey, modifiers);
}

}  // namespace host
}  // namespace platform
