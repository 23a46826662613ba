#include <gtest/gtest.h>

#include "vdjsettings/list_options.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings_fixture.h"

namespace {

using namespace vdjsettings;

class ListOptions : public vdjtest::VDJSettingsTest {};

std::u16string WithList(std::u16string_view value) {
    if (value.empty()) return u"<o>1</o><dontShowAgain />";
    return u"<o>1</o><dontShowAgain>" + std::u16string(value) + u"</dontShowAgain>";
}

std::u16string ListOf(std::u16string_view store) { return GetValueFromTags(store, u"dontShowAgain"); }

// Items are whole: blanks around an item do not count, letter case does, and
// a part of an item is no item.
TEST_F(ListOptions, AddingAndTesting) {
    const struct {
        std::u16string list;
        std::u16string item;
        std::u16string afterAdd;  // "" when the store comes back unchanged
        int present;
    } cases[] = {
        {u"", u"x", u"x", 0},
        {u"a", u"x", u"a, x", 0},
        {u"a, b", u"x", u"a, b, x", 0},
        {u"a, b, c", u"b", u"", 1},
        {u"b, c", u"b", u"", 1},
        {u"a, b", u"b", u"", 1},
        {u"b", u"b", u"", 1},
        {u"a,  b  , c", u"b", u"", 1},
        {u"abc", u"b", u"abc, b", 0},
        {u"backLoop, eqMode3", u"eqMode", u"backLoop, eqMode3, eqMode", 0},
        {u"stems, loop roll", u"loop", u"stems, loop roll, loop", 0},
        {u"a, b", u"B", u"a, b, B", 0},
        {u"ab, c", u"b", u"ab, c, b", 0},
        {u"a", u" x ", u"a, x", 0},
        {u"a, b", u"a,b", u"", 0},                      // no item: holds the separator
        {u"a", u"R&B", u"a, R&amp;B", 0},
        {u"a, R&amp;B", u"R&B", u"", 1},
    };
    for (const auto& c : cases) {
        const std::u16string store = WithList(c.list);
        const std::u16string added = AddItemToVDJSettingsList(store, u"dontShowAgain", c.item);
        if (c.afterAdd.empty()) {
            EXPECT_EQ(added, store);
        } else {
            EXPECT_EQ(ListOf(added), c.afterAdd);
            EXPECT_TRUE(core::Contains(added, u"<dontShowAgain modified=\"yes\">"));
        }
        EXPECT_EQ(IsItemInSettingList(store, u"dontShowAgain", c.item), c.present);
    }
    // Absent options are never made, an empty item never added.
    EXPECT_EQ(AddItemToVDJSettingsList(u"<o>1</o>", u"dontShowAgain", u"x"), u"<o>1</o>");
    EXPECT_EQ(IsItemInSettingList(u"<o>1</o>", u"dontShowAgain", u"Not Available"), 0);
    EXPECT_EQ(AddItemToVDJSettingsList(WithList(u"a"), u"dontShowAgain", u""), WithList(u"a"));
}

TEST_F(ListOptions, Removing) {
    const struct {
        std::u16string list;
        std::u16string item;
        std::u16string afterRemove;  // "" when the store comes back unchanged
    } cases[] = {
        {u"x", u"x", u"Not Set"},
        {u"a, b, c", u"b", u"a, c"},
        {u"b, c", u"b", u"c"},
        {u"a, b", u"b", u"a"},
        {u"x, a, x", u"x", u"a"},
        {u"x, x", u"x", u"Not Set"},
        {u"a, c", u"b", u""},
        {u"backLoop, videoskin", u"back", u""},
        {u"backLoop", u"Loop", u""},
        {u"", u"x", u""},
        {u"a, R&amp;B", u"R&B", u"a"},
        {u"a, b", u"a, b", u""},
    };
    for (const auto& c : cases) {
        const std::u16string store = WithList(c.list);
        const std::u16string removed = RemoveItemFromVDJSettingsList(store, u"dontShowAgain", c.item);
        if (c.afterRemove.empty()) EXPECT_EQ(removed, store);
        else EXPECT_EQ(ListOf(removed), c.afterRemove);
    }
}

// With an empty store the file is read: adding gives its text, changed or
// not; removing gives its changed text, or "" when the item is not there.
TEST_F(ListOptions, EmptyStoreReadsTheFile) {
    const std::string file = vdjtest::SettingsFile("\t\t<dontShowAgain>backLoop, videoskin</dontShowAgain>\r\n");
    WriteSettings(file);
    const std::u16string text(file.begin(), file.end());
    EXPECT_EQ(AddItemToVDJSettingsList(u"", u"dontShowAgain", u"videoskin"), text);
    EXPECT_EQ(ListOf(AddItemToVDJSettingsList(u"", u"dontShowAgain", u"eqMode3")), u"backLoop, videoskin, eqMode3");
    EXPECT_EQ(IsItemInSettingList(u"", u"dontShowAgain", u"backLoop"), 1);
    EXPECT_EQ(RemoveItemFromVDJSettingsList(u"", u"dontShowAgain", u"eqMode3"), u"");
    EXPECT_EQ(ListOf(RemoveItemFromVDJSettingsList(u"", u"dontShowAgain", u"backLoop")), u"videoskin");
}

}  // namespace
