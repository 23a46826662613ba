// What the speech tests share: a fresh speech service on the recording
// channels of the Linux stand-in, a private folder tree and the manual clock.
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "core/screen_readers.h"
#include "core/speech.h"
#include "platform/message_box.h"
#include "platform/host/gui_host.h"
#include "platform/host/speech_host.h"
#include "support/test_env.h"

namespace speechtest {

using platform::host::SpeechCall;
using platform::host::SpeechEvent;

struct EndedProgram {};

struct BoxShown {
    std::u16string title;
    std::u16string text;
};

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::host::ResetSpeechWorld();
        ShowWindows({});
        platform::SetMessageBoxStandIn([this](std::u16string_view title, std::u16string_view text, unsigned) {
            std::lock_guard<std::mutex> lock(boxLock);
            boxes.push_back({std::u16string(title), std::u16string(text)});
            return 1;
        });
        core::SetCarriedNvdaClientForTests(std::nullopt);
        core::SetEndProgramHandler([] { throw EndedProgram{}; });
        core::InitSpeech();
    }

    void TearDown() override {
        core::ShutdownSpeech();
        core::SetEndProgramHandler(nullptr);
        core::SetCarriedNvdaClientForTests(std::nullopt);
        platform::SetMessageBoxStandIn(nullptr);
        ShowWindows({});
    }

    // Other programs' top-level windows with these titles, from the top.
    static void ShowWindows(const std::vector<std::u16string>& titles) {
        std::vector<platform::host::ScriptedWindow> windows;
        for (const std::u16string& title : titles) {
            windows.push_back({static_cast<std::intptr_t>(0x5000 + windows.size()), title, 4242});
        }
        platform::host::SetScriptedWindows(std::move(windows));
    }

    std::vector<BoxShown> Boxes() {
        std::lock_guard<std::mutex> lock(boxLock);
        return boxes;
    }
    void ForgetBoxes() {
        std::lock_guard<std::mutex> lock(boxLock);
        boxes.clear();
    }

    // Everything the channels were asked to do so far, once the speech thread
    // has caught up.
    static std::vector<SpeechEvent> Events() {
        core::WaitForSpeechIdle();
        return platform::host::SpeechEvents();
    }
    static std::vector<std::u16string> Texts(SpeechCall call) {
        core::WaitForSpeechIdle();
        return platform::host::SpokenTexts(call);
    }
    static void Forget() {
        core::WaitForSpeechIdle();
        platform::host::ClearSpeechEvents();
    }

    std::u16string NvdaLibraryPath() const { return folders.Program() + u"\\nvdaControllerClient.dll"; }

    // NVDA runs and its library lies beside the program; NVDA is the channel.
    void UseNvda() {
        folders.Write(NvdaLibraryPath(), "NVDA client library");
        ShowWindows({u"NVDA"});
        platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.nvdaRunningStatus = 0; });
        ASSERT_EQ(core::SetSpeechHandler(u"nvda"), 0);
        ASSERT_EQ(core::GetSpeechHandler(), u"NVDA");
        Forget();
    }

    // JAWS is installed (its object exists from the start) and runs.
    void UseJaws() {
        platform::host::ScriptSpeechWorld([](platform::host::SpeechWorld& w) { w.jawsRegistered = true; });
        ShowWindows({u"JAWS"});
        core::InitSpeech();
        ASSERT_EQ(core::SetSpeechHandler(u"jaws"), 0);
        ASSERT_EQ(core::GetSpeechHandler(), u"JAWS");
        Forget();
    }

    // The Windows speech engine with its voices listed.
    void UseEngine() {
        ASSERT_EQ(core::SetSpeechHandler(u"internal"), 1);
        Forget();
    }

    testsupport::TestFolders folders;
    testsupport::ManualClock clock;
    std::mutex boxLock;
    std::vector<BoxShown> boxes;
};

}  // namespace speechtest

#endif
