// Calls from other threads never wait for the GUI thread: their changes are
// queued for it and kept in order, and their reads see what they set. The
// same tests run on the Linux model and on the real Windows controls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "core/text.h"
#include "platform/gui.h"
#include "platform/message_box.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#endif

namespace {

using namespace platform;
using namespace std::chrono_literals;

constexpr int kWindow = 700, kLabel = 701, kSlider = 702, kList = 703, kMenu = 704, kMenuItem = 705,
              kStatus = 706, kEdit = 707;

class GuiThreads : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        host::ResetGui();
#endif
        ASSERT_TRUE(OpenWindow({.number = kWindow, .title = u"Deck window", .width = 500, .height = 300,
                                .flags = kWindowCentred | kWindowSystemMenu}));
        Add({.number = kLabel, .kind = ControlKind::Label, .width = 300, .height = 30, .text = u"Idle"});
        Add({.number = kSlider, .kind = ControlKind::Slider, .y = 40, .width = 300, .height = 30,
             .text = u"", .maximum = 20});
        Add({.number = kList, .kind = ControlKind::ListBox, .y = 80, .width = 300, .height = 120, .text = u""});
        Add({.number = kEdit, .kind = ControlKind::Edit, .y = 210, .width = 300, .height = 30, .text = u""});
        ASSERT_TRUE(CreateMenuBar(kMenu, kWindow));
        AddMenuTitle(u"&Tools");
        AddMenuItem(kMenuItem, u"Speech editor");
        ASSERT_TRUE(CreateStatusBar(kStatus, kWindow, {200, -1}));
        Events();
    }
    void TearDown() override {
        SetMessageBoxStandIn(nullptr);
        CloseWindow(kWindow);
    }
    static void Add(const ControlLayout& layout) { ASSERT_TRUE(CreateControl(kWindow, layout)); }
    // The events waiting now; each look is a turn of the GUI thread.
    static std::vector<Event> Events() {
        std::vector<Event> events;
        for (Event e = WaitEvent(0); e.kind != EventKind::None; e = WaitEvent(0)) events.push_back(e);
        return events;
    }
    // Control events other than focus changes (other test programs may open
    // windows on the same desktop under Wine).
    static std::vector<Event> ChangeEvents() {
        std::vector<Event> changes;
        for (const Event& e : Events()) {
            if (e.kind == EventKind::Control && e.type != kEventFocus && e.type != kEventLostFocus) {
                changes.push_back(e);
            }
        }
        return changes;
    }
};

// The GUI thread sits in a message box that does not return until the other
// thread is done: had any call of that thread waited for the GUI thread, it
// could not finish, and the box gives up after a minute (a bound that only
// such a caller reaches).
TEST_F(GuiThreads, AGuiThreadHeldInAMessageBoxDoesNotHoldACallerOnAnotherThread) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread caller;
    struct Seen {
        std::u16string label, selected, title;
        int slider = -1, count = -1;
        bool menuEnabled = true;
    } seen;

    std::atomic<bool> waitedOut{false};
    SetMessageBoxStandIn([&](std::u16string_view, std::u16string_view, unsigned) {
        caller = std::thread([&] {
            SetControlText(kLabel, u"Deck 1 playing");
            SetControlState(kSlider, 25);  // kept inside the range
            AddItem(kList, u"Master");
            AddItem(kList, u"Headphones");
            SetControlState(kList, 1);
            EnableMenuItem(kMenu, kMenuItem, false);
            SetStatusText(kStatus, 0, u"Connected");
            SetWindowTitle(kWindow, u"Linked");
            seen = {GetControlText(kLabel), GetControlText(kList), GetWindowTitle(kWindow),
                    GetControlState(kSlider), CountItems(kList), IsMenuItemEnabled(kMenu, kMenuItem)};
            done.set_value();
        });
        if (finished.wait_for(60s) != std::future_status::ready) waitedOut = true;
        return kAnswerOk;
    });
    EXPECT_EQ(ShowMessageBox(u"Busy", u"The GUI thread waits here."), kAnswerOk);
    EXPECT_FALSE(waitedOut) << "a call on the other thread waited for the GUI thread";
    // (Had it waited, the turns below let it finish, so the test ends.)
    while (finished.wait_for(0s) != std::future_status::ready) WaitEvent(10);
    caller.join();

    // The caller read back what it had set.
    EXPECT_EQ(seen.label, u"Deck 1 playing");
    EXPECT_EQ(seen.slider, 20);
    EXPECT_EQ(seen.count, 2);
    EXPECT_EQ(seen.selected, u"Headphones");
    EXPECT_FALSE(seen.menuEnabled);
    EXPECT_EQ(seen.title, u"Linked");

#ifndef _WIN32
    // The model shows the changes only once the GUI thread takes its turn.
    EXPECT_TRUE(host::ControlInfo(kList)->items.empty());
    EXPECT_EQ(host::StatusText(kStatus, 0), u"");
#endif
    // The GUI thread's turn applies them, and the program's own changes are
    // no user events.
    EXPECT_TRUE(ChangeEvents().empty());
    EXPECT_EQ(GetControlText(kLabel), u"Deck 1 playing");
    EXPECT_EQ(GetControlState(kSlider), 20);
    EXPECT_EQ(CountItems(kList), 2);
    EXPECT_EQ(GetControlText(kList), u"Headphones");
    EXPECT_FALSE(IsMenuItemEnabled(kMenu, kMenuItem));
    EXPECT_EQ(GetWindowTitle(kWindow), u"Linked");
#ifndef _WIN32
    EXPECT_EQ(host::StatusText(kStatus, 0), u"Connected");
    EXPECT_FALSE(host::MenuEntries(kMenu)[1].enabled);
#endif
}

// One thread's changes arrive in the order it made them while the GUI thread
// keeps turning and changing the same controls (run under ThreadSanitizer too).
TEST_F(GuiThreads, ChangesFromAnotherThreadArriveInOrderWhileTheGuiThreadTurns) {
    constexpr int kRounds = 120;
    std::atomic<bool> stop{false};
    int misreadings = 0;
    std::thread caller([&] {
        for (int i = 1; i <= kRounds; ++i) {
            const std::u16string n = core::NumberToText(i);
            SetControlText(kLabel, u"Beat " + n);
            AddItem(kList, u"Row " + n);
            if (i % 3 == 0) RemoveItem(kList, 0);
            SetControlState(kSlider, i % 21);
            EnableMenuItem(kMenu, kMenuItem, i % 2 == 0);
            // What this thread set is what it reads, whatever the GUI thread does.
            if (GetControlText(kLabel) != u"Beat " + n || GetControlState(kSlider) != i % 21) {
                ++misreadings;
            }
        }
        stop = true;
    });
    int turns = 0;
    while (!stop) {
        WaitEvent(1);
        SetControlText(kEdit, u"GUI turn " + core::NumberToText(++turns));
        GetControlText(kLabel);
        CountItems(kList);
    }
    caller.join();
    EXPECT_EQ(misreadings, 0);
    EXPECT_TRUE(ChangeEvents().empty());

    EXPECT_EQ(GetControlText(kLabel), u"Beat " + core::NumberToText(kRounds));
    EXPECT_EQ(GetControlState(kSlider), kRounds % 21);
    EXPECT_TRUE(IsMenuItemEnabled(kMenu, kMenuItem));
    // Rows 1..120 added, one removed from the front after every third.
    ASSERT_EQ(CountItems(kList), kRounds - kRounds / 3);
    EXPECT_EQ(GetItemText(kList, 0), u"Row " + core::NumberToText(kRounds / 3 + 1));
    EXPECT_EQ(GetItemText(kList, CountItems(kList) - 1), u"Row " + core::NumberToText(kRounds));
}

// A change queued for a control that the GUI thread replaces before its turn
// stays with the control it was made for.
TEST_F(GuiThreads, AQueuedChangeDoesNotReachAControlThatReplacedItsOwn) {
    std::thread([] { SetControlText(kEdit, u"late"); }).join();
    Add({.number = kEdit, .kind = ControlKind::Edit, .y = 210, .width = 300, .height = 30, .text = u"fresh"});
    Events();
    EXPECT_EQ(GetControlText(kEdit), u"fresh");
    std::u16string read;
    std::thread([&] { read = GetControlText(kEdit); }).join();
    EXPECT_EQ(read, u"fresh");
}

#ifndef _WIN32
// What the user does reaches the values that other threads read.
TEST_F(GuiThreads, TheUsersChangesReachReadersOnOtherThreads) {
    host::MoveSlider(kSlider, 7);
    host::TypeText(kEdit, u"typed");
    Events();
    int slider = -1;
    std::u16string text;
    std::thread([&] {
        slider = GetControlState(kSlider);
        text = GetControlText(kEdit);
    }).join();
    EXPECT_EQ(slider, 7);
    EXPECT_EQ(text, u"typed");
}
#endif

}  // namespace
