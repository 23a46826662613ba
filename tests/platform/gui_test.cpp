// The GUI toolkit's contract, on whichever side is built: the Linux model or
// the real Windows controls (under Wine in the Windows test run).
#include <gtest/gtest.h>

#include <vector>

#include "platform/gui.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#endif

namespace {

using namespace platform;
#ifndef _WIN32
namespace host = platform::host;
#endif

class Toolkit : public ::testing::Test {
protected:
    void TearDown() override {
        for (int w : opened_) CloseWindow(w);
    }
    void Open(int number) {
        ASSERT_TRUE(OpenWindow({.number = number, .title = u"Toolkit test", .width = 600, .height = 400,
                                .flags = kWindowCentred | kWindowSystemMenu}));
        opened_.push_back(number);
    }
    static void Add(int window, const ControlLayout& layout) { ASSERT_TRUE(CreateControl(window, layout)); }
    static ControlLayout Layout(int number, ControlKind kind, std::u16string text = u"") {
        ControlLayout c;
        c.number = number;
        c.kind = kind;
        c.x = 10;
        c.y = 10;
        c.width = 200;
        c.height = 30;
        c.text = std::move(text);
        return c;
    }
    // The control events waiting now (activation and the like are skipped).
    static std::vector<Event> ControlEvents() {
        std::vector<Event> events;
        for (Event e = WaitEvent(0); e.kind != EventKind::None; e = WaitEvent(0)) {
            if (e.kind == EventKind::Control) events.push_back(e);
        }
        return events;
    }
    std::vector<int> opened_;
};

TEST_F(Toolkit, ReportListRowsAreOneTextWithColumnsSplitByLineFeeds) {
    Open(560);
    ControlLayout list = Layout(564, ControlKind::ReportList, u"Setting Name");
    list.firstColumnWidth = 400;
    list.flags = kFullRowSelect | kAlwaysShowSelection;
    Add(560, list);
    AddColumn(564, u"Current Value", 380);
    EXPECT_EQ(AddItem(564, u"autoSortCues\nYes"), 0);
    EXPECT_EQ(AddItem(564, u"fadeLength\n5000"), 1);
    EXPECT_EQ(AddItem(564, u"padsPagesHidden\n"), 2);
    SetControlState(564, 1);

    EXPECT_EQ(CountItems(564), 3);
    EXPECT_EQ(GetItemText(564, 0, 1), u"Yes");
    EXPECT_EQ(GetItemText(564, 2, 1), u"");
    EXPECT_EQ(GetItemText(564, 5, 0), u"");
    EXPECT_EQ(GetControlText(564), u"fadeLength");
    SetItemText(564, 1, u"4000", 1);
    EXPECT_EQ(GetItemText(564, 1, 0), u"fadeLength");
    EXPECT_EQ(GetItemText(564, 1, 1), u"4000");

    // The selected row follows an insert above it and is lost when removed.
    EXPECT_EQ(AddItem(564, u"aaa\n1", 0), 0);
    EXPECT_EQ(GetControlState(564), 2);
    RemoveItem(564, 0);
    EXPECT_EQ(GetControlState(564), 1);
    RemoveItem(564, 1);
    EXPECT_EQ(GetControlState(564), -1);
    EXPECT_EQ(GetControlText(564), u"");
    SetControlState(564, 7);  // past the end: no selection
    EXPECT_EQ(GetControlState(564), -1);
    ClearItems(564);
    EXPECT_EQ(CountItems(564), 0);
}

TEST_F(Toolkit, TextsAndStatesRoundTripAndProgramChangesAreNoUserEvents) {
    Open(343);
    Add(343, Layout(1, ControlKind::Label, u"Name:"));
    Add(343, Layout(2, ControlKind::Edit, u"first"));
    Add(343, Layout(3, ControlKind::CheckBox, u"Locked"));
    Add(343, Layout(4, ControlKind::DropDown));
    ControlLayout slider = Layout(5, ControlKind::Slider);
    slider.maximum = 20;
    Add(343, slider);
    Add(343, Layout(6, ControlKind::TextBox));
    Add(343, Layout(7, ControlKind::ListBox));
    ControlLayout progress = Layout(8, ControlKind::ProgressBar);
    Add(343, progress);
    ControlEvents();

    EXPECT_EQ(GetControlText(1), u"Name:");
    EXPECT_EQ(GetControlText(2), u"first");
    SetControlText(2, u"second");
    EXPECT_EQ(GetControlText(2), u"second");
    SetControlText(6, u"Line one\r\n\r\nLine three");
    EXPECT_EQ(GetControlText(6), u"Line one\r\n\r\nLine three");
    EXPECT_EQ(GetControlState(3), 0);
    SetControlState(3, 1);
    EXPECT_EQ(GetControlState(3), 1);

    for (auto voice : {u"Microsoft David", u"Microsoft Zira", u"Microsoft Hazel"}) AddItem(4, voice);
    EXPECT_EQ(GetControlState(4), -1);
    SetControlState(4, 1);
    EXPECT_EQ(GetControlText(4), u"Microsoft Zira");
    SetControlText(4, u"Microsoft Hazel");  // a list's text selects the entry
    EXPECT_EQ(GetControlState(4), 2);
    SetItemText(4, 2, u"Hazel");
    EXPECT_EQ(GetControlState(4), 2);
    EXPECT_EQ(GetControlText(4), u"Hazel");

    EXPECT_EQ(GetControlState(5), 0);
    SetControlState(5, 25);
    EXPECT_EQ(GetControlState(5), 20);
    SetControlState(5, -3);
    EXPECT_EQ(GetControlState(5), 0);
    SetControlState(5, 12);
    SetControlState(8, 40);
    EXPECT_EQ(GetControlState(8), 40);

    AddItem(7, u"Pad page one");
    AddItem(7, u"Pad page two");
    SetControlState(7, 1);
    EXPECT_EQ(GetControlText(7), u"Pad page two");

    // No change or click came back. (Focus events may: other test programs open
    // windows at the same time on the same desktop.)
    for (const Event& e : ControlEvents()) {
        EXPECT_TRUE(e.type == kEventFocus || e.type == kEventLostFocus)
            << "control " << e.object << " type " << e.type;
    }

    EnableControl(2, false);
    ShowControl(3, false);
    EXPECT_FALSE(IsControlEnabled(2));
    EXPECT_TRUE(IsControlEnabled(3));
    EXPECT_FALSE(IsControlVisible(3));
    EXPECT_TRUE(IsControlVisible(2));
}

TEST_F(Toolkit, ControlNumbersAreProgramWideAndGoWithTheirWindow) {
    Open(100);
    Open(300);
    Add(100, Layout(107, ControlKind::Button, u"Start"));
    Add(300, Layout(301, ControlKind::ListBox));
    EXPECT_NE(ControlHandle(107), 0);
    EXPECT_NE(WindowHandle(100), WindowHandle(300));
    EXPECT_EQ(GetWindowTitle(300), u"Toolkit test");
    SetWindowTitle(300, u"Renamed");
    EXPECT_EQ(GetWindowTitle(300), u"Renamed");

    Add(300, Layout(107, ControlKind::Label, u"moved"));  // replaces the button
    EXPECT_EQ(GetControlText(107), u"moved");
    CloseWindow(300);
    EXPECT_FALSE(IsWindowOpen(300));
    EXPECT_EQ(WindowHandle(300), 0);
    EXPECT_FALSE(ControlExists(301));
    EXPECT_FALSE(ControlExists(107));
    EXPECT_FALSE(CreateControl(300, Layout(302, ControlKind::Label)));
    EXPECT_TRUE(IsWindowOpen(100));
}

// Closing a window closes the windows it owns (by number or by handle) with
// their controls, so none is left counted as open with a dead handle.
TEST_F(Toolkit, ClosingAnOwnerClosesTheWindowsItOwns) {
    Open(100);
    WindowLayout editor{.number = 876, .title = u"Help", .width = 300, .height = 200, .ownerWindow = 100};
    ASSERT_TRUE(OpenWindow(editor));
    opened_.push_back(876);
    Add(876, Layout(877, ControlKind::TextBox, u"text"));
    ASSERT_TRUE(AddShortcut(876, kKeyEscape, 0, 27));
    WindowLayout notice = editor;
    notice.number = 880;
    notice.ownerWindow = 0;
    notice.ownerHandle = WindowHandle(876);
    ASSERT_TRUE(OpenWindow(notice));
    opened_.push_back(880);
    while (WaitEvent(0).kind != EventKind::None) {
    }

    CloseWindow(100);
    for (int window : {100, 876, 880}) {
        EXPECT_FALSE(IsWindowOpen(window)) << window;
        EXPECT_EQ(WindowHandle(window), 0) << window;
    }
    EXPECT_FALSE(ControlExists(877));
    for (Event e = WaitEvent(0); e.kind != EventKind::None; e = WaitEvent(0)) {
        EXPECT_NE(e.kind, EventKind::ActivateWindow) << "window " << e.window;
    }

    // The numbers are free again.
    editor.ownerWindow = 0;
    ASSERT_TRUE(OpenWindow(editor));
    EXPECT_TRUE(CreateControl(876, Layout(877, ControlKind::Label, u"again")));
    EXPECT_EQ(GetControlText(877), u"again");
}

TEST_F(Toolkit, MenuItemsAreEnabledAndDisabledWhereverTheyStand) {
    Open(100);
    ASSERT_TRUE(CreateMenuBar(116, 100));
    AddMenuTitle(u"&Tools");
    OpenSubMenu(u"Custom AccessKeys");
    OpenSubMenu(u"User maps");
    AddMenuItem(174, u"View help");
    CloseSubMenu();
    CloseSubMenu();
    AddMenuItem(134, u"Speech editor");
    AddMenuTitle(u"&Help");
    AddMenuItem(174, u"View help");
    AddMenuSeparator();
    AddMenuItem(131, u"About");

    EXPECT_TRUE(IsMenuItemEnabled(116, 174));
    EXPECT_FALSE(IsMenuItemEnabled(116, 999));
    EnableMenuItem(116, 174, false);
    EnableMenuItem(116, 134, false);
    EXPECT_FALSE(IsMenuItemEnabled(116, 174));
    EXPECT_FALSE(IsMenuItemEnabled(116, 134));
    EXPECT_TRUE(IsMenuItemEnabled(116, 131));
    EnableMenuItem(116, 174, true);
    EXPECT_TRUE(IsMenuItemEnabled(116, 174));
    SetMenuItemText(116, 174, u"Hilfe");
    SetSubMenuText(116, 1, u"Eigene Karten");
    SetMenuTitleText(116, 1, u"&Hilfe");
#ifndef _WIN32
    // The model shows where each entry stands and what it reads.
    const auto entries = host::MenuEntries(116);
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[3].depth, 3);  // item 174 inside two sub-menus
    EXPECT_EQ(entries[4].depth, 1);  // 134 back at the title's level
    EXPECT_EQ(entries[2].text, u"Eigene Karten");
    EXPECT_EQ(entries[3].text, u"Hilfe");
    EXPECT_EQ(entries[5].text, u"&Hilfe");
    EXPECT_EQ(entries[6].text, u"Hilfe");
    ControlEvents();
    EXPECT_FALSE(host::ChooseMenuItem(100, 134));  // disabled
    EXPECT_FALSE(host::ChooseMenuItem(100, 999));
    EXPECT_TRUE(host::ChooseMenuItem(100, 174));
    const Event e = WaitEvent(0);
    EXPECT_EQ(e.kind, EventKind::Menu);
    EXPECT_EQ(e.object, 174);
    EXPECT_EQ(e.window, 100);
#endif
}

}  // namespace
