// System-wide hot keys and the dispatch of window messages outside the event
// wait: on Linux through the stand-in's table and key presses.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/hotkeys_host.h"
#include "platform/hotkeys.h"
#include "support/test_env.h"

namespace {

using namespace platform;

class HotKeyTable : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetGui();
        host::ResetHotKeys();
        ASSERT_TRUE(OpenWindow({.number = 751, .title = u"Hot keys", .width = 100, .height = 50}));
        window_ = WindowHandle(751);
        SetWindowCallback([this](const WindowMessage& m) { seen_.push_back(m); });
    }
    void TearDown() override {
        host::ResetHotKeys();
        host::ResetGui();
    }
    std::intptr_t window_ = 0;
    std::vector<WindowMessage> seen_;
};

TEST_F(HotKeyTable, RefusesCombinationsAlreadyHeldAndValuesOutsideTheSystemsRange) {
    host::TakeHotKey(kHotKeyControl, 'X');
    ASSERT_TRUE(RegisterSystemHotKey(window_, 1, 0, 0x09));
    struct Case {
        const char* what;
        std::intptr_t window;
        std::int64_t id, modifiers, key;
        bool accepted;
    };
    const Case cases[] = {
        {"same combination, other identifier", window_, 2, 0, 0x09, false},
        {"same combination with no-repeat", window_, 2, kHotKeyNoRepeat, 0x09, false},
        {"taken by another program", window_, 2, kHotKeyControl | kHotKeyNoRepeat, 'X', false},
        {"window that does not exist", 0x7777, 2, 0, 0x0D, false},
        {"identifier 0", window_, 0, 0, 0x0D, false},
        {"identifier past the application range", window_, 0xC000, 0, 0x0D, false},
        {"key 0", window_, 2, 0, 0, false},
        {"key past 254", window_, 2, 0, 255, false},
        {"same key with Shift", window_, 2, kHotKeyShift, 0x09, true},
        {"free key", window_, 3, 0, 0x0D, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RegisterSystemHotKey(c.window, c.id, c.modifiers, c.key), c.accepted);
    }
    EXPECT_EQ(host::RegisteredHotKeys().size(), 3u);
    EXPECT_TRUE(UnregisterSystemHotKey(window_, 1));
    EXPECT_FALSE(UnregisterSystemHotKey(window_, 1));
    EXPECT_TRUE(RegisterSystemHotKey(window_, 4, kHotKeyNoRepeat, 0x09));
}

TEST_F(HotKeyTable, APressArrivesWhenTheGuiThreadDispatchesAndLeavesEventsQueued) {
    testsupport::ManualClock clock;
    ASSERT_TRUE(RegisterSystemHotKey(window_, 5, kHotKeyControl | kHotKeyNoRepeat, 'Q'));
    EXPECT_FALSE(host::PressHotKey('Q'));                  // without Control: the focused program's
    EXPECT_TRUE(host::PressHotKey('Q', kHotKeyControl));
    EXPECT_TRUE(seen_.empty());                            // posted, not yet dispatched
    host::PressKey(kKeyReturn);
    const std::size_t events = host::PendingEvents();

    const std::int64_t start = clock.Now();
    DispatchWindowMessages(10);
    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].window, window_);
    EXPECT_EQ(seen_[0].message, kMessageHotKey);
    EXPECT_EQ(seen_[0].wParam, 5u);
    EXPECT_EQ(seen_[0].lParam, ('Q' << 16) | kHotKeyControl);
    EXPECT_EQ(host::PendingEvents(), events);
    EXPECT_EQ(clock.Now(), start + 10);

    // The idle handler runs in the dispatch, and what it presses arrives in it.
    host::SetIdleHandler([] { host::PressHotKey('Q', kHotKeyControl); });
    DispatchWindowMessages(0);
    EXPECT_EQ(seen_.size(), 2u);
    EXPECT_EQ(clock.Now(), start + 10);
    host::SetIdleHandler(nullptr);

    // The event wait dispatches posted messages too.
    host::PressHotKey('Q', kHotKeyControl);
    WaitEvent(0);
    EXPECT_EQ(seen_.size(), 3u);
}

}  // namespace
#endif
