#include "core/settings.h"

namespace core {

std::mutex& SettingsLock() {
    static std::mutex lock;
    return lock;
}

Settings& SettingsVariables() {
    static Settings settings;
    return settings;
}

Settings SettingsSnapshot() {
    return WithSettings([](const Settings& s) { return s; });
}

void ResetSettings() {
    WithSettings([](Settings& s) { s = Settings{}; });
}

}  // namespace core
