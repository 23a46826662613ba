// Options that hold a list: the items separated by ", " in one element, such
// as "backLoop, videoskin, eqMode3" in dontShowAgain. An empty list is the
// option's empty element.
//
// Items are compared whole: the value is split at every ",", each part is
// stripped of blanks and compared exactly (letter case significant) with the
// item, also stripped of blanks, as given or as a value stores it ("&amp;"
// for "&"). An item that is empty or holds a "," is no item: nothing is added,
// found or removed for it. No file is written here: the caller writes the
// store it gets back.
#pragma once

#include <string_view>

#include "vdjsettings/settings_text.h"

namespace vdjsettings {

// The store with the item appended to the option (", " + item, or the item
// alone in an empty list); unchanged when an item of the list equals it, when
// it is no item, or when the store does not hold the option. An empty
// store is read from settings.xml first.
VDJSettingsStore AddItemToVDJSettingsList(std::u16string_view vdjsettings, std::u16string_view Setting,
                                          std::u16string_view Item);

// 1 when an item of the option's list equals the item, else 0. An empty
// store is read from settings.xml first.
int IsItemInSettingList(std::u16string_view vdjsettings, std::u16string_view Setting, std::u16string_view Item);

// The store with every item equal to `Item` taken out of the option's list
// (an emptied list becomes the empty element); the store unchanged when no
// item equals it. Given an empty store, settings.xml is read, and the result
// is that text with the change, or "" when no item equals.
VDJSettingsStore RemoveItemFromVDJSettingsList(std::u16string_view vdjsettings, std::u16string_view Setting,
                                               std::u16string_view Item);

}  // namespace vdjsettings
