#include "vdjsettings/list_options.h"

#include <string>
#include <vector>

#include "core/text.h"
#include "vdjsettings/option_tags.h"

namespace vdjsettings {
namespace {

// The list's value: "" for an empty list; nothing when the option is absent.
bool ListValue(std::u16string_view store, std::u16string_view setting, std::u16string& value) {
    value = GetValueFromTags(store, setting);
    if (value == kNotAvailable) return false;
    if (value == kNotSet) value.clear();
    return true;
}

std::vector<std::u16string> Items(std::u16string_view value) {
    std::vector<std::u16string> items;
    if (core::Trim(value).empty()) return items;
    for (const std::u16string& part : core::Split(value, u",")) items.emplace_back(core::Trim(part));
    return items;
}

// An item as stored equals the item asked for as given or as the value
// escapes it ("&" as "&amp;", "<" as "&lt;").
bool SameItem(std::u16string_view stored, std::u16string_view item) {
    return stored == item || stored == EscapeOptionValue(item);
}

bool HasItem(const std::vector<std::u16string>& items, std::u16string_view item) {
    for (const std::u16string& i : items) {
        if (SameItem(i, item)) return true;
    }
    return false;
}

// The item without blanks around it; "" for an item that cannot stand in a
// list (empty, or holding the separator ",").
std::u16string_view ListItem(std::u16string_view item) {
    item = core::Trim(item);
    return item.find(u',') == std::u16string_view::npos ? item : std::u16string_view();
}

}  // namespace

VDJSettingsStore AddItemToVDJSettingsList(std::u16string_view vdjsettings, std::u16string_view Setting,
                                          std::u16string_view Item) {
    VDJSettingsStore store(vdjsettings);
    if (store.empty()) store = ReadVDJSettings();
    Item = ListItem(Item);
    std::u16string value;
    if (Item.empty() || !ListValue(store, Setting, value)) return store;
    if (HasItem(Items(value), Item)) return store;
    const std::u16string newValue = core::Trim(value).empty() ? std::u16string(Item) : value + u", " + std::u16string(Item);
    return SetValueInTags(store, Setting, newValue);
}

int IsItemInSettingList(std::u16string_view vdjsettings, std::u16string_view Setting, std::u16string_view Item) {
    VDJSettingsStore fresh;
    if (vdjsettings.empty()) {
        fresh = ReadVDJSettings();
        vdjsettings = fresh;
    }
    Item = ListItem(Item);
    std::u16string value;
    if (Item.empty() || !ListValue(vdjsettings, Setting, value)) return 0;
    return HasItem(Items(value), Item) ? 1 : 0;
}

VDJSettingsStore RemoveItemFromVDJSettingsList(std::u16string_view vdjsettings, std::u16string_view Setting,
                                               std::u16string_view Item) {
    VDJSettingsStore store(vdjsettings);
    if (store.empty()) store = ReadVDJSettings();
    Item = ListItem(Item);
    std::u16string value;
    if (Item.empty() || !ListValue(store, Setting, value)) return std::u16string(vdjsettings);
    std::vector<std::u16string> kept;
    bool removed = false;
    for (std::u16string& item : Items(value)) {
        if (SameItem(item, Item)) removed = true;
        else kept.push_back(std::move(item));
    }
    if (!removed) return std::u16string(vdjsettings);
    return SetValueInTags(store, Setting, core::Join(kept, u", "));
}

}  // namespace vdjsettings
