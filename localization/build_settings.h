// Build settings that a few texts of the program may name.
//
// Some addresses (the maker's web site, the translators' contact, the page of
// a direct broadcast) are not part of the program's own text: the build
// supplies them, each empty unless the builder sets it. A language text names
// one in a marker
//     {{NAME|before|after}}
// which becomes before + value + after when the setting has a value, and
// disappears, words and all, when it is empty, so that the text reads well
// either way. Markers with an unknown name, or of another shape, stay as
// they are.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace localization {

struct BuildSetting {
    std::u16string_view name;
    std::u16string_view value;
};

// The settings of this build (names VDJ_MAKER_WEB_SITE,
// VDJ_TRANSLATION_CONTACT and VDJ_BROADCAST_LISTEN_PAGE).
std::span<const BuildSetting> BuildSettings();

// The text with every marker filled in from the given settings. Double
// quotes in a value are left out: no language text may hold one.
std::u16string ExpandSettingMarkers(std::u16string_view text,
                                    std::span<const BuildSetting> settings);

// The same with the settings of this build. Built-in language texts carry
// the markers; they pass through here before the program uses them.
std::u16string ExpandBuildSettings(std::u16string_view text);

}  // namespace localization
