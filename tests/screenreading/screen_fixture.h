// What the screen reading tests share: VirtualDJ's windows on the scripted
// screen, the recognised lines scripted for them, and the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "platform/host/gui_host.h"
#include "platform/host/screen_reading_host.h"
#include "platform/processes.h"
#include "platform/threads.h"
#include "support/test_env.h"

namespace screenreading_test {

constexpr std::intptr_t kScreenVdjMain = 0x4001;
constexpr std::intptr_t kScreenVdjMenu = 0x4002;
constexpr std::intptr_t kScreenVdjDialog = 0x4003;
constexpr std::uint32_t kScreenVdjProcess = 4242;

class ScreenReading : public ::testing::Test {
protected:
    void SetUp() override {
        platform::host::ResetGui();
        platform::host::ResetScreenReading();
        core::ResetSettings();
        platform::host::SetScriptedWindows({
            {.handle = kScreenVdjMenu, .title = u"", .processId = kScreenVdjProcess, .rect = {300, 200, 500, 600},
             .parentOrOwner = kScreenVdjMain},
            {.handle = kScreenVdjDialog, .title = u"", .processId = kScreenVdjProcess, .rect = {100, 100, 700, 500},
             .parentOrOwner = kScreenVdjMain},
            {.handle = kScreenVdjMain, .title = u"VirtualDJ", .processId = kScreenVdjProcess, .rect = {0, 0, 1920, 1080}},
        });
        platform::host::SetForegroundWindow(kScreenVdjMenu);
    }
    void TearDown() override {
        platform::FailThreadStarts(false);
        platform::host::SetRecognitionHook(nullptr);
        // A worker left behind by a test must end before the next test.
        EXPECT_TRUE(WaitUntil([] { return platform::host::LiveScreenBitmaps() == 0; }));
        platform::host::ResetScreenReading();
        platform::host::ResetGui();
        core::ResetSettings();
    }

    static void SetWindowRect(std::intptr_t window, platform::WindowRect rect) {
        platform::host::SetScriptedWindows({{.handle = window, .title = u"", .processId = kScreenVdjProcess, .rect = rect}});
        platform::host::SetForegroundWindow(window);
    }

    // Waits in real time (without sleeping) for something another thread does;
    // false after 60 seconds, which only a worker that never ends reaches.
    static bool WaitUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    }

    testsupport::ManualClock clock_;
};

}  // namespace screenreading_test
