#include "localization/build_settings.h"

#include "core/text.h"
#include "localization/build_settings_values.h"

namespace localization {

std::span<const BuildSetting> BuildSettings() { return kBuildSettingValues; }

std::u16string ExpandSettingMarkers(std::u16string_view text,
                                    std::span<const BuildSetting> settings) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = core::Find(text, u"{{", pos);
        const std::size_t close = open == core::npos ? core::npos : core::Find(text, u"}}", open + 2);
        if (close == core::npos) break;
        const std::vector<std::u16string> parts =
            core::Split(text.substr(open + 2, close - open - 2), u"|");
        const BuildSetting* setting = nullptr;
        if (parts.size() == 3) {
            for (const BuildSetting& s : settings) {
                if (s.name == parts[0]) setting = &s;
            }
        }
        if (setting == nullptr) {
            // Not one of ours: keep the braces and look further on.
            out.append(text.substr(pos, open + 2 - pos));
            pos = open + 2;
            continue;
        }
        out.append(text.substr(pos, open - pos));
        const std::u16string value = core::ReplaceAll(setting->value, u"\"", u"");
        if (!value.empty()) out.append(parts[1]).append(value).append(parts[2]);
        pos = close + 2;
    }
    if (pos < text.size()) out.append(text.substr(pos));
    return out;
}

std::u16string ExpandBuildSettings(std::u16string_view text) {
    return ExpandSettingMarkers(text, BuildSettings());
}

}  // namespace localization
