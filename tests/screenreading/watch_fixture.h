// What the tests of the spoken question and the dialog watch share: VirtualDJ
// connected with a dialog in front of its main window, the program's main
// window open, NVDA as the speech channel, the manual clock, and a script of
// what the user does in the turns of the GUI thread's message dispatch.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "announce/engine_state.h"
#include "core/speech_fixture.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/hotkeys_host.h"
#include "platform/host/screen_reading_host.h"
#include "platform/host/window_automation_host.h"
#include "platform/message_box.h"
#include "screenreading/hotkeys.h"

namespace watchtest {

namespace host = platform::host;

constexpr std::intptr_t kVdjMain = 0x6001;
constexpr std::intptr_t kVdjDialog = 0x6002;
constexpr std::intptr_t kDialogButton = 0x6003;  // a control inside the dialog
constexpr std::intptr_t kOtherProgram = 0x6004;
constexpr std::uint32_t kVdjProcess = 5151;
constexpr int kMainWindow = 100;
// The virtual keys of the question's hot keys.
constexpr std::int64_t kTab = 0x09;
constexpr std::int64_t kReturn = 0x0D;

class WatchTest : public speechtest::SpeechTest {
protected:
    void SetUp() override {
        host::ResetGui();
        host::ResetHotKeys();
        host::ResetAutomation();
        host::ResetScreenReading();
        screenreading::ResetHotKeyRegistry();
        SpeechTest::SetUp();
        UseNvda();
        // The boxes go to the stand-in's record, with their owner and time.
        platform::SetMessageBoxStandIn(nullptr);
        ASSERT_TRUE(platform::OpenWindow({.number = kMainWindow, .title = u"Corvalen", .width = 400,
                                          .height = 300}));
        ShowVirtualDJ();
        announce::VDJConnected.store(1);
        announce::VDJWindowHandle.store(kVdjMain);
        announce::VDJProcessID.store(kVdjProcess);
        announce::OCRDialogActive.store(0);
        host::SetIdleHandler([this] { Turn(); });
        // As the shell installs it once the main window is open.
        platform::SetWindowCallback(screenreading::HotKeyCallBack);
    }

    void TearDown() override {
        host::SetIdleHandler(nullptr);
        announce::ResetEngineState();
        screenreading::ResetHotKeyRegistry();
        host::ResetAutomation();
        host::ResetHotKeys();
        SpeechTest::TearDown();
        host::ResetScreenReading();
        host::ResetGui();
    }

    // VirtualDJ's main window with a dialog in front; the dialog has the focus.
    static void ShowVirtualDJ() {
        host::SetScriptedWindows({
            {.handle = kDialogButton, .title = u"", .processId = kVdjProcess, .rect = {120, 120, 200, 150},
             .parentOrOwner = kVdjDialog},
            {.handle = kVdjDialog, .title = u"", .processId = kVdjProcess, .rect = {100, 100, 700, 500},
             .parentOrOwner = kVdjMain},
            {.handle = kVdjMain, .title = u"VirtualDJ", .processId = kVdjProcess, .rect = {0, 0, 1920, 1080}},
            {.handle = kOtherProgram, .title = u"Notes", .processId = 77, .rect = {0, 0, 300, 300}},
            {.handle = 0x6100, .title = u"NVDA", .processId = 4242},
        });
        host::SetForegroundWindow(kVdjDialog);
    }

    // What the user does while a question waits for the answer, one step in
    // each turn of the question; a turn without a step does nothing, and so
    // do the GUI thread's other waits. A question still open long after its
    // steps ran out is a fault of the test: the dialog closes and the test
    // fails.
    void Script(std::vector<std::function<void()>> steps) {
        for (auto& step : steps) steps_.push_back(std::move(step));
    }
    static std::function<void()> Press(std::int64_t key) {
        return [key] { host::PressHotKey(key); };
    }
    static std::function<void()> Idle() {
        return [] {};
    }
    static std::function<void()> Both(std::function<void()> a, std::function<void()> b) {
        return [a, b] { a(); b(); };
    }
    static std::function<void()> CloseDialog() {
        return [] { host::CloseScriptedWindow(kVdjDialog); };
    }
    static std::function<void()> FocusOn(std::intptr_t window) {
        return [window] { host::SetForegroundWindow(window); };
    }

    void Turn() {
        // The question's keys exist exactly while it waits.
        if (screenreading::HotKeys().empty()) return;
        ++turns_;
        if (!steps_.empty()) {
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
        } else if (++idleTurns_ > 1000) {
            ADD_FAILURE() << "the GUI thread kept waiting after the test's script ended";
            host::CloseScriptedWindow(kVdjDialog);
            idleTurns_ = 0;
        }
    }

    static std::vector<std::u16string> Spoken() { return Texts(speechtest::SpeechCall::NvdaSpeak); }

    std::deque<std::function<void()>> steps_;
    int turns_ = 0;
    int idleTurns_ = 0;
};

}  // namespace watchtest

#endif
