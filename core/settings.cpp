#include "core/settings.h"

#include "core/text.h"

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

std::vector<QuickSelectEntry> ParseQuickSelectTable(std::u16string_view table) {
    const std::vector<std::u16string> lines = SplitLines(table);
    std::vector<QuickSelectEntry> entries;
    for (std::size_t i = 0; i + 3 < lines.size() && lines[i] != u"***end***"; i += 4) {
        entries.push_back({lines[i], lines[i + 1], lines[i + 2], lines[i + 3]});
    }
    return entries;
}

}  // namespace core
