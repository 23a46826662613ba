// The port chooser on the headless GUI model: what the user does and what
// comes back.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <functional>

#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "vdjlink/midi_port_chooser.h"

namespace {

using namespace platform;
namespace host = platform::host;
using vdjlink::GetMidiPort;

class PortChooser : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetGui();
        ASSERT_TRUE(LoadFont(1, u"Ariel", 18));
    }
    void TearDown() override { host::ResetGui(); }

    // Runs the chooser; `user` acts once, when the chooser first waits.
    static int Choose(const std::vector<std::u16string>& names, const std::function<void()>& user,
                      std::intptr_t parent = 0) {
        bool acted = false;
        host::SetIdleHandler([&] {
            if (acted) return;
            acted = true;
            user();
        });
        const int result = GetMidiPort(u"Please Select", u"Midi In Device", names, parent);
        host::SetIdleHandler(nullptr);
        EXPECT_TRUE(acted) << "the chooser never waited for the user";
        EXPECT_FALSE(IsWindowOpen(vdjlink::kMidiPortWindow));
        return result;
    }
};

const std::vector<std::u16string> kThree = {u"Controller", u"loopMIDI Port", u"LoopBe Internal MIDI"};

TEST_F(PortChooser, WhatTheUserDoesDecidesTheResult) {
    struct Case {
        const char* what;
        std::function<void()> user;
        int result;
    };
    const std::vector<Case> cases = {
        {"Return at once accepts the first entry", [] { host::PressKey(kKeyReturn); }, 0},
        {"Down and Return accept the second", [] {
             host::PressKey(kKeyDown);
             host::PressKey(kKeyReturn);
         }, 1},
        {"Return on Select accepts the selected entry", [] {
             host::PressKey(kKeyEnd);
             host::PressKey(kKeyTab);
             host::PressKey(kKeyReturn);
         }, 2},
        {"a click on Select accepts the entry chosen with the mouse", [] {
             host::SelectItem(vdjlink::kMidiPortList, 1);
             host::Click(vdjlink::kMidiPortSelect);
         }, 1},
        {"Return on Cancel cancels", [] {
             host::PressKey(kKeyDown);
             host::PressKey(kKeyTab);
             host::PressKey(kKeyTab);
             host::PressKey(kKeyReturn);
         }, -1},
        {"Escape cancels", [] {
             host::PressKey(kKeyDown);
             host::PressKey(kKeyEscape);
         }, -1},
        {"a click on Cancel cancels", [] { host::Click(vdjlink::kMidiPortCancel); }, -1},
        {"closing the window cancels", [] { host::RequestClose(vdjlink::kMidiPortWindow); }, -1},
        {"a double click does not accept", [] {
             host::SelectItem(vdjlink::kMidiPortList, 2);
             host::PostEvent({EventKind::Control, vdjlink::kMidiPortWindow, vdjlink::kMidiPortList,
                              kEventLeftDoubleClick});
             host::PressKey(kKeyEscape);
         }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Choose(kThree, c.user), c.result);
    }
}

TEST_F(PortChooser, ShowsEveryNameWithTheFirstSelectedInItsOwnWindow) {
    const int result = Choose(kThree, [] {
        const auto window = host::WindowInfo(vdjlink::kMidiPortWindow);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->layout.title, u"Please Select");
        EXPECT_EQ(window->layout.ownerHandle, 0);
        EXPECT_EQ(host::ActiveWindow(), vdjlink::kMidiPortWindow);
        EXPECT_EQ(host::ControlsOf(vdjlink::kMidiPortWindow),
                  (std::vector<int>{vdjlink::kMidiPortLabel, vdjlink::kMidiPortList, vdjlink::kMidiPortSelect,
                                    vdjlink::kMidiPortCancel}));
        for (int control : host::ControlsOf(vdjlink::kMidiPortWindow)) EXPECT_EQ(host::ControlInfo(control)->font, 1);
        EXPECT_EQ(GetControlText(vdjlink::kMidiPortLabel), u"Midi In Device");
        EXPECT_EQ(host::ControlInfo(vdjlink::kMidiPortList)->items, kThree);
        EXPECT_EQ(GetControlState(vdjlink::kMidiPortList), 0);
        EXPECT_EQ(FocusedControl(), vdjlink::kMidiPortList);
        host::PressKey(kKeyEscape);
    });
    EXPECT_EQ(result, -1);
}

TEST_F(PortChooser, OneDeviceStillWaitsAndAParentOwnsTheWindow) {
    ASSERT_TRUE(OpenWindow({.number = 100, .title = u"Main", .width = 400, .height = 300}));
    const std::intptr_t main = WindowHandle(100);
    const int result = Choose({u"loopMIDI Port"}, [main] {
        EXPECT_EQ(host::WindowInfo(vdjlink::kMidiPortWindow)->layout.ownerHandle, main);
        host::PressKey(kKeyReturn);
    }, main);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(host::ActiveWindow(), 100);
}

TEST_F(PortChooser, AWindowThatCannotOpenIsToldFromACancel) {
    host::FailWindowOpens(true);
    EXPECT_EQ(GetMidiPort(u"t", u"l", kThree, 0), vdjlink::kMidiPortChooserRefused);
    host::FailWindowOpens(false);
}

}  // namespace
#endif
