// The headless GUI model behaves as the Windows toolkit does where callers
// rely on it: shortcuts win over the focused control, lists keep their
// selection through edits, timed waits run on the program's clock.
#ifndef _WIN32
#include <gtest/gtest.h>

#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "support/test_env.h"

namespace {

using namespace platform;
namespace host = platform::host;

class GuiModel : public ::testing::Test {
protected:
    void SetUp() override { host::ResetGui(); }
    void TearDown() override { host::ResetGui(); }

    static void Open(int number, int owner = 0) {
        ASSERT_TRUE(OpenWindow({.number = number, .title = u"Window", .width = 600, .height = 400,
                                .flags = kWindowCentred | kWindowSystemMenu, .ownerWindow = owner}));
    }
    static void Add(int window, int number, ControlKind kind, std::u16string text = u"") {
        ControlLayout c;
        c.number = number;
        c.kind = kind;
        c.width = 100;
        c.height = 30;
        c.text = std::move(text);
        c.maximum = 20;
        ASSERT_TRUE(CreateControl(window, c));
    }
    // Every queued event, in order, leaving the queue empty.
    static std::vector<Event> Drain() {
        std::vector<Event> events;
        while (host::PendingEvents()) events.push_back(WaitEvent(0));
        return events;
    }
};

TEST_F(GuiModel, ShortcutsOfTheActiveWindowWinOverTheFocusedControl) {
    Open(562);
    Add(562, 563, ControlKind::ListBox);
    for (auto row : {u"one", u"two", u"three"}) AddItem(563, row);
    SetControlState(563, 0);
    AddShortcut(562, 'A', 0, 65);          // a letter taken by the window
    AddShortcut(562, kKeyDelete, 0, 46);
    AddShortcut(562, 'R', kControl | kAlt, 53);
    SetFocusedControl(563);
    Drain();

    host::PressKey('A');
    host::PressKey('R', kControl | kAlt);
    host::PressKey('R');                   // without the modifiers: not the shortcut
    host::PressKey(kKeyDown);              // goes to the list
    const auto events = Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, EventKind::Menu);
    EXPECT_EQ(events[0].object, 65);
    EXPECT_EQ(events[0].window, 562);
    EXPECT_EQ(events[1].object, 53);
    EXPECT_EQ(events[2].kind, EventKind::Control);
    EXPECT_EQ(events[2].object, 563);
    EXPECT_EQ(events[2].type, kEventChange);
    EXPECT_EQ(GetControlState(563), 1);
    EXPECT_EQ(GetControlText(563), u"two");

    // A shortcut of another window does nothing here.
    Open(600);
    AddShortcut(600, kKeyEscape, 0, 27);
    Drain();
    CloseWindow(600);
    Drain();
    host::PressKey(kKeyEscape);
    EXPECT_EQ(host::PendingEvents(), 0u);
}

TEST_F(GuiModel, TimedWaitsRunOnTheProgramClockAndTheIdleHandlerCanAnswer) {
    testsupport::ManualClock clock;
    Open(100);
    Drain();
    const auto before = clock.Now();
    EXPECT_EQ(WaitEvent(4).kind, EventKind::None);
    EXPECT_EQ(clock.Now() - before, 4);
    EXPECT_EQ(WaitEvent(0).kind, EventKind::None);
    EXPECT_EQ(clock.Now() - before, 4);

    int idleRuns = 0;
    host::SetIdleHandler([&] {
        if (++idleRuns == 2) host::RequestClose(100);
    });
    EXPECT_EQ(WaitEvent(4).kind, EventKind::None);
    const Event e = WaitEvent();
    EXPECT_EQ(e.kind, EventKind::CloseWindow);
    EXPECT_EQ(e.window, 100);
    EXPECT_EQ(idleRuns, 2);
}

TEST_F(GuiModel, ClosingAWindowActivatesItsOwnerNotTheWindowAboveIt) {
    Open(100);
    Add(100, 107, ControlKind::Button, u"Start");
    Open(2050, 100);
    Add(2050, 2051, ControlKind::ListBox);
    EXPECT_EQ(host::ActiveWindow(), 2050);
    Open(300);
    Open(343, 2050);
    CloseWindow(343);
    EXPECT_EQ(host::ActiveWindow(), 2050);  // the owner, not the window above it
    CloseWindow(2050);
    EXPECT_EQ(host::ActiveWindow(), 100);
    EXPECT_FALSE(ControlExists(2051));
    EXPECT_EQ(host::ControlsOf(100), std::vector<int>{107});
}

TEST_F(GuiModel, TabMovesTheFocusInCreationOrderOverUsableControls) {
    Open(343);
    Add(343, 1, ControlKind::Label, u"Name:");
    Add(343, 2, ControlKind::Edit);
    Add(343, 3, ControlKind::DropDown);
    Add(343, 4, ControlKind::Button, u"Save");
    Add(343, 5, ControlKind::CheckBox, u"Locked");
    EnableControl(3, false);
    ShowControl(5, false);
    SetFocusedControl(2);
    Drain();
    const int expected[] = {4, 2, 4};
    for (int want : expected) {
        host::PressKey(kKeyTab);
        EXPECT_EQ(FocusedControl(), want);
    }
    host::PressKey(kKeyTab, kShift);
    EXPECT_EQ(FocusedControl(), 2);
    // Focus changes of an edit field are reported, those of a button are not.
    const auto events = Drain();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, kEventLostFocus);
    EXPECT_EQ(events[1].type, kEventFocus);
    EXPECT_EQ(events[3].type, kEventFocus);
    EXPECT_EQ(events[3].object, 2);

    // Space presses the focused button; Space toggles a check box.
    SetFocusedControl(4);
    Drain();
    host::PressKey(kKeySpace);
    ShowControl(5, true);
    host::Click(5);
    EXPECT_EQ(GetControlState(5), 1);
    const auto clicks = Drain();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].object, 4);
    EXPECT_EQ(clicks[1].object, 5);
    EXPECT_EQ(clicks[1].type, kEventLeftClick);
}

TEST_F(GuiModel, DialogsTakeQueuedAnswersAndOtherwiseAnswerAsCancelled) {
    struct Case {
        unsigned flags;
        int unanswered;
    } cases[] = {
        {kBoxOk | kIconWarning, kAnswerOk},
        {kBoxYesNo, kAnswerNo},
        {kBoxYesNoCancel | kIconQuestion, kAnswerCancel},
        {kBoxOkCancel, kAnswerCancel},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowMessageBox(u"T", u"x", c.flags), c.unanswered);
    EXPECT_EQ(InputBox(u"T", u"p", u"d"), u"");
    EXPECT_EQ(FolderChooser(u"T", u"C:\\"), u"");

    host::QueueAnswer(kAnswerYes);
    host::QueueAnswer(u"typed");
    host::QueueAnswer(u"C:\\Music");
    host::QueueAnswer(u"C:\\maps\\a.xml");
    EXPECT_EQ(ShowMessageBox(u"WARNING!", u"Sure?", kBoxYesNo), kAnswerYes);
    EXPECT_EQ(InputBox(u"Edit Action", u"Edit x", u"old"), u"typed");
    EXPECT_EQ(FolderChooser(u"Select", u"C:\\Users"), u"C:\\Music\\");
    EXPECT_EQ(OpenFileChooser(u"Import", u"", u"Controller Map File (*.xml)|*.xml;*.map", 0),
              u"C:\\maps\\a.xml");

    const auto shown = host::ShownDialogs();
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[6].title, u"WARNING!");
    EXPECT_EQ(shown[6].flags, unsigned{kBoxYesNo});
    EXPECT_EQ(shown[7].defaultText, u"old");
    EXPECT_EQ(shown[9].kind, host::DialogKind::OpenFile);
    EXPECT_EQ(shown[9].patterns, u"Controller Map File (*.xml)|*.xml;*.map");
}

TEST_F(GuiModel, TheWindowCallbackSeesMessagesAndSlidersKeepTheirRange) {
    std::vector<unsigned> seen;
    SetWindowCallback([&](const WindowMessage& m) { seen.push_back(m.message); });
    host::PostWindowMessage({0, kMessageHotKey, 7, 0});
    SetWindowCallback(nullptr);
    host::PostWindowMessage({0, kMessageHotKey, 8, 0});
    EXPECT_EQ(seen, std::vector<unsigned>{kMessageHotKey});

    Open(100);
    Add(100, 104, ControlKind::Slider);  // 0 to 20
    SetControlState(104, 25);
    EXPECT_EQ(GetControlState(104), 20);
    SetFocusedControl(104);
    Drain();
    host::PressKey(kKeyHome);
    host::PressKey(kKeyRight);
    EXPECT_EQ(GetControlState(104), 1);
    EXPECT_EQ(Drain().size(), 2u);
}

}  // namespace
#endif
