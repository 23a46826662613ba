// The hot key registry and the friendly key names, against the stand-in's
// table of system hot keys.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "localization/named_texts.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/hotkeys_host.h"
#include "platform/hotkeys.h"
#include "screenreading/hotkeys.h"

namespace {

using namespace screenreading;

// The window the keys are registered for.
constexpr int kMainWindow = 100;
namespace host = platform::host;
using platform::kHotKeyAlt;
using platform::kHotKeyControl;
using platform::kHotKeyNoRepeat;
using platform::kHotKeyShift;

class HotKeyRegistry : public ::testing::Test {
protected:
    // Each test starts from an empty GUI, an empty host hot key table and an empty registry. One
    // window is open, and its handle goes into every request.
    void SetUp() override {
        host::ResetGui();
        host::ResetHotKeys();
        // The registry is emptied here as well, so in every test the first kept entry gets
        // identifier 1, which the expectations rely on.
        ResetHotKeyRegistry();
        ASSERT_TRUE(platform::OpenWindow({.number = kMainWindow, .title = u"Main", .width = 100, .height = 50}));
        main_ = platform::WindowHandle(kMainWindow);
    }
    void TearDown() override {
        ResetHotKeyRegistry();
        host::ResetHotKeys();
        host::ResetGui();
    }

    // A request for the main window. It is not registered until it is passed to SetHotkey.
    HotKeyEntry Request(std::int64_t key, std::int64_t modifiers, std::u16string name, std::int32_t group = 100) {
        return HotKeyEntry{key, modifiers, main_, 0, std::move(name), group};
    }
    std::int64_t Add(std::int64_t key, std::int64_t modifiers, std::u16string name, std::int32_t group = 100) {
        HotKeyEntry request = Request(key, modifiers, std::move(name), group);
        // The flag false means a real registration. The result is the new identifier, or 0 when
        // the request is refused.
        return SetHotkey(request, false);
    }
    // Identifiers in registry order, so comparing the lists also checks the order.
    static std::vector<std::int64_t> Ids() {
        std::vector<std::int64_t> ids;
        for (const HotKeyEntry& e : HotKeys()) ids.push_back(e.ID);
        return ids;
    }
    // Delivers a message of kind kMessageHotKey carrying the identifier, just as a hot key press
    // reaches the callback.
    static void Press(std::int64_t id) {
        HotKeyCallBack({0, platform::kMessageHotKey, static_cast<std::uintptr_t>(id), 0});
    }

    std::intptr_t main_ = 0;
};

// Worked trace: TAB gets 1 and RETURN 2; F1 is refused but 3 is still written into the request;
// the F2 probe answers 3 without keeping anything, and the counter stays at 2. A later real F2
// then gets 3, so refusals and probes use up no identifier. After everything is removed, the next
// entry gets 4, not 1.
TEST_F(HotKeyRegistry, IdentifiersCountUpOnlyForKeptEntriesAndAreNeverReused) {
    EXPECT_EQ(Add(0x09, 0, u"TAB"), 1);
    EXPECT_EQ(Add(0x0D, 0, u"RETURN"), 2);

    // F1 is marked as already held, so the system refuses it.
    host::TakeHotKey(0, 0x70);
    HotKeyEntry refused = Request(0x70, 0, u"F1");
    EXPECT_EQ(SetHotkey(refused, false), 0);
    EXPECT_EQ(refused.ID, 3);  // written before the system refused it
    HotKeyEntry probe = Request(0x71, 0, u"F2");
    // With the probe flag, the call only tests whether the key could be had and gives back the
    // identifier a kept entry would get.
    EXPECT_EQ(SetHotkey(probe, true), 3);
    EXPECT_EQ(HotKeyIDCounter(), 2);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(host::RegisteredHotKeys().size(), 2u);  // the probe was given up at once

    EXPECT_EQ(Add(0x71, 0, u"F2"), 3);
    // The selector -1 removes every entry and unregisters each one at the system.
    RemoveHotkey(-1);
    EXPECT_TRUE(HotKeys().empty());
    EXPECT_TRUE(host::RegisteredHotKeys().empty());
    EXPECT_EQ(Add(0x09, 0, u"TAB"), 4);
}

TEST_F(HotKeyRegistry, RequestsWithoutNameOrKeyAndDuplicatesNeverReachTheSystem) {
    ASSERT_EQ(Add(0x09, kHotKeyNoRepeat, u"TAB"), 1);
    ASSERT_TRUE(platform::OpenWindow({.number = 120, .title = u"Other", .width = 10, .height = 10}));
    // Requests made so far. The equality check after the loop shows that none of the three cases
    // reached the system.
    const std::size_t requests = host::HotKeyRequests();
    struct Case {
        const char* what;
        HotKeyEntry request;
        std::int64_t writtenId;
    };
    // A duplicate is decided by key and modifiers only. It still has the next identifier written
    // into it, while a nameless or keyless request is left at 0.
    const Case cases[] = {
        {"no name", Request(0x0D, 0, u""), 0},
        {"no key", Request(0, 0, u"RETURN"), 0},
        {"same key and modifiers, other window and group",
         HotKeyEntry{0x09, kHotKeyNoRepeat, platform::WindowHandle(120), 0, u"TAB", 150}, 2},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetHotkey(c.request, false), 0);
        EXPECT_EQ(c.request.ID, c.writtenId);
    }
    EXPECT_EQ(host::HotKeyRequests(), requests);
    // The same key with other modifiers is no duplicate: the system decides,
    // and it does not count the no-repeat flag.
    EXPECT_EQ(Add(0x09, 0, u"TAB"), 0);
    // Since the registry's own duplicate test passed, this refusal came from the system, and it
    // cost one request.
    EXPECT_EQ(host::HotKeyRequests(), requests + 1);
    // Gets 2, because the refused request before it took no identifier.
    EXPECT_EQ(Add(0x09, kHotKeyShift, u"SHIFT + TAB"), 2);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{1, 2}));
}

TEST_F(HotKeyRegistry, LookupsByIdentifier) {
    ASSERT_EQ(Add(0x09, 0, u"TAB"), 1);
    EXPECT_FALSE(DoesHotKeyExist(0).has_value());
    EXPECT_EQ(HotkeyFriendlyName(0), u"");
    EXPECT_EQ(HotkeyFriendlyName(2), u"");
    ASSERT_TRUE(DoesHotKeyExist(1).has_value());
    EXPECT_EQ(DoesHotKeyExist(1)->WindowHandle, main_);
    EXPECT_EQ(HotkeyFriendlyName(1), u"TAB");
}

// GetKeys gives the name of the latest press and then forgets it. Pressing 1 and then 2 leaves
// only RETURN, and the next call returns empty.
TEST_F(HotKeyRegistry, APressIsTakenOnceAndOnlyTheLatestWaits) {
    ASSERT_EQ(Add(0x09, 0, u"TAB", kPromptHotKeyGroup), 1);
    ASSERT_EQ(Add(0x0D, 0, u"RETURN", kPromptHotKeyGroup), 2);
    Press(1);
    Press(2);
    EXPECT_EQ(GetKeys(), u"RETURN");
    EXPECT_EQ(GetKeys(), u"");

    // A pending name outlives the removal of its key.
    Press(1);
    // Removing the group leaves the pending name in place.
    RemoveHotkey(kPromptHotKeyGroup);
    EXPECT_EQ(GetKeys(), u"TAB");

    // Other messages are left alone; an identifier that no entry has (0,
    // unknown, the system's own -1 and -2, one beyond 32 bits) loses the
    // pending name.
    ASSERT_EQ(Add(0x09, 0, u"TAB"), 3);
    // The low 32 bits of this value equal the existing identifier 3, yet it must still count as
    // unknown. The whole value is compared, not a truncated one.
    const std::uintptr_t beyond32Bits = (std::uintptr_t{1} << 32) + 3;
    for (const std::uintptr_t id : {std::uintptr_t{0}, std::uintptr_t{9}, static_cast<std::uintptr_t>(-1),
                                    static_cast<std::uintptr_t>(-2), beyond32Bits}) {
        SCOPED_TRACE(id);
        Press(3);
        // A message of another kind between the press and the lookup keeps the pending name. Only
        // the unknown identifier on the next line clears it.
        HotKeyCallBack({0, 0x0100, 3, 0});
        HotKeyCallBack({0, platform::kMessageHotKey, id, 0});
        EXPECT_EQ(GetKeys(), u"");
    }
}

TEST_F(HotKeyRegistry, RemovalBySelector) {
    // Entries: groups 100/101 in the order given; the identifiers are 1..n.
    struct Case {
        const char* what;
        std::vector<std::int32_t> groups;
        std::int64_t selector;
        std::vector<std::int64_t> left;
    };
    const Case cases[] = {
        {"group 101 with none in it", {100, 102}, 101, {1, 2}},
        {"group 101 first, middle and last", {101, 100, 101, 102, 101}, 101, {2, 4}},
        {"all", {101, 100, 102}, -1, {}},
        {"0 does nothing", {101, 100}, 0, {1, 2}},
        {"one identifier", {101, 100, 101}, 2, {1, 3}},
        {"an identifier no entry has", {101, 100}, 7, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetHotKeyRegistry();
        host::ResetHotKeys();
        // Keys A, B, C… are all different so no request is a duplicate, and entry i gets
        // identifier i + 1.
        for (std::size_t i = 0; i < c.groups.size(); ++i) {
            ASSERT_EQ(Add(0x41 + static_cast<std::int64_t>(i), 0, u"KEY", c.groups[i]), static_cast<std::int64_t>(i + 1));
        }
        RemoveHotkey(c.selector);
        EXPECT_EQ(Ids(), c.left);
        // The host table shrinks with the registry, so each removal also unregisters the key at
        // the system.
        EXPECT_EQ(host::RegisteredHotKeys().size(), c.left.size());
    }

    // 101 names the group even when an entry has the identifier 101.
    ResetHotKeyRegistry();
    host::ResetHotKeys();
    // Adding and removing 100 entries pushes the counter up so that the next kept entry gets
    // identifier 101.
    for (int i = 1; i < 101; ++i) {
        ASSERT_EQ(Add(0x41, 0, u"A"), i);
        RemoveHotkey(i);
    }
    ASSERT_EQ(Add(0x41, 0, u"A", 100), 101);
    ASSERT_EQ(Add(0x42, 0, u"B", kPromptHotKeyGroup), 102);
    // Entry 101 in group 100 stays and entry 102 of kPromptHotKeyGroup goes, so here 101 selects
    // the group, not the identifier.
    RemoveHotkey(101);
    EXPECT_EQ(Ids(), (std::vector<std::int64_t>{101}));
}

// The canonical name orders modifiers as CTRL, ALT, SHIFT. A repeated modifier counts once, any
// modifier adds the no-repeat flag, symbols become words, and blanks around the whole name are
// trimmed, even 10000 of them.
TEST(HotKeyNames, AreReadIntoKeyModifiersAndTheCanonicalName) {
    const std::int64_t kRepeatless = kHotKeyNoRepeat;
    struct Case {
        std::u16string name;
        std::int64_t key;
        std::int64_t modifiers;
        std::u16string canonical;
    };
    const Case cases[] = {
        {u"TAB", 0x09, 0, u"TAB"},
        {u"RETURN", 0x0D, 0, u"RETURN"},
        {u"  RETURN  ", 0x0D, 0, u"RETURN"},
        {u"SHIFT + CTRL + F5", 0x74, kHotKeyControl | kHotKeyShift | kRepeatless, u"CTRL + SHIFT + F5"},
        {u"ALT + [", 0xDB, kHotKeyAlt | kRepeatless, u"ALT + LEFTBRACKET"},
        {u"SHIFT + CTRL + [", 0xDB, kHotKeyControl | kHotKeyShift | kRepeatless, u"CTRL + SHIFT + LEFTBRACKET"},
        {u"CTRL + CTRL + X", 'X', kHotKeyControl | kRepeatless, u"CTRL + X"},
        {u"ALT + SHIFT + CTRL + =", 0xBB, 7 | kRepeatless, u"CTRL + ALT + SHIFT + EQUAL"},
        {u"F1", 0x70, 0, u"F1"},
        {u"F12", 0x7B, 0, u"F12"},
        {u"BACKTICK", 0xDF, 0, u"BACKTICK"},
        {u"]", 0xDD, 0, u"RIGHTBRACKET"},
        {u"-", 0xBD, 0, u"MINUS"},
        {u"0", '0', 0, u"0"},
        {u"CTRL + 9", '9', kHotKeyControl | kRepeatless, u"CTRL + 9"},
        {u"Z", 'Z', 0, u"Z"},
        {u"BKSPC", 0x08, 0, u"BKSPC"},
        {u"CTRL + " + std::u16string(10000, u' ') + u"A ", 'A', kHotKeyControl | kRepeatless, u"CTRL + A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        const auto key = ParseHotKeyFriendlyName(c.name);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->VirtualKey, c.key);
        EXPECT_EQ(key->Modifiers, c.modifiers);
        EXPECT_EQ(key->FriendlyName, c.canonical);
    }

    // Refused names include lowercase letters, " + " written without its blanks, tabs, F keys
    // outside 1 to 12, more than one character, modifiers with no key, non-ASCII characters and a
    // no-break space.
    const std::u16string refused[] = {
        u"", u"CTRL + a", u"ctrl + A", u"CTRL+A", u"CTRL + ALT + ", u"CTRL + ", u"\tTAB", u"TAB\t", u"tab",
        u"F0", u"F13", u"F01", u"AB", u"CTRL + ALT + SHIFT", u"Ä", u"RETURN\u00A0", std::u16string(10000, u'A'),
        u"CTRL + " + std::u16string(10000, u'X'),
    };
    for (const std::u16string& name : refused) {
        // The trace shows at most 40 characters of a name so that the very long cases stay
        // readable.
        SCOPED_TRACE(std::string(name.begin(), name.begin() + std::min<std::size_t>(name.size(), 40)));
        EXPECT_FALSE(ParseHotKeyFriendlyName(name).has_value());
    }
}

TEST_F(HotKeyRegistry, NamedKeysAreRegisteredForAProgramWindow) {
    // Registration goes through the canonical name. "ALT + LEFTBRACKET" is therefore a duplicate
    // of "ALT + [", and "CTRL+A" fails to parse, so no entry and no box result.
    EXPECT_EQ(SetHotKeyFromFriendlyName(kMainWindow, u"ALT + [", 100), 1);
    EXPECT_EQ(SetHotKeyFromFriendlyName(kMainWindow, u"ALT + LEFTBRACKET", 100), 0);
    EXPECT_EQ(SetHotKeyFromFriendlyName(kMainWindow, u"CTRL+A", 100), 0);
    ASSERT_EQ(HotKeys().size(), 1u);
    EXPECT_EQ(HotKeys()[0].FriendlyName, u"ALT + LEFTBRACKET");
    EXPECT_EQ(HotKeys()[0].Group, 100);
    EXPECT_EQ(HotKeys()[0].WindowHandle, main_);
    EXPECT_TRUE(host::ShownDialogs().empty());

    // A group below 100 is reported, and still used.
    EXPECT_EQ(SetHotKeyFromFriendlyName(kMainWindow, u"TAB", 99), 1);
    EXPECT_EQ(HotKeys().back().Group, 99);
    // A window that is not open registers nothing, after the same box.
    EXPECT_EQ(SetHotKeyFromFriendlyName(555, u"RETURN", 99), 0);
    EXPECT_EQ(SetHotKeyFromFriendlyName(555, u"RETURN", 101), 0);
    // Two boxes in all, each with an empty title, the wrong-type text and flags 0, while the first
    // three calls showed none.
    const auto shown = host::ShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& box : shown) {
        EXPECT_EQ(box.title, u"");
        EXPECT_EQ(box.text, localization::LangErrorWrongTypeSpecified());
        EXPECT_EQ(box.flags, 0u);
    }
    EXPECT_EQ(HotKeys().size(), 2u);
}

}  // namespace
#endif
