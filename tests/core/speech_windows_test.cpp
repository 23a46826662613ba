// The speech service on the Windows side (run under Wine in the tests): its
// thread opens COM and creates the channel objects, and nothing hangs or
// fails loudly when the engine has no voice that speaks.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <string>

#include "core/program_end.h"
#include "core/sapi_engine.h"
#include "core/screen_readers.h"
#include "core/speech.h"
#include "core/speech_thread.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/message_box.h"
#include "platform/processes.h"
#include "support/test_env.h"

namespace {

TEST(SpeechOnWindows, TheEngineIsSetUpOrTheUserIsTold) {
    testsupport::TestFolders folders;
    std::vector<std::u16string> boxes;
    platform::SetMessageBoxStandIn([&](std::u16string_view, std::u16string_view text, unsigned) {
        boxes.emplace_back(text);
        return 1;
    });
    core::InitSpeech();
    EXPECT_FALSE(core::JawsObjectExists());
    EXPECT_EQ(core::DetectJAWS(), 0);
    EXPECT_EQ(core::DetectNVDA(), 0);
    const int result = core::SetSpeechHandler(u"internal", core::SpeechHandlerCaller::Menu);
    if (result == 1) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_GE(core::GetSapiVoiceCount(), 1);
    } else {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], u"No Compatible Voices found.");
        EXPECT_EQ(core::GetSpeechHandler(), u"INTERNAL");
    }
    core::Speak(u"Rock & Roll", 1, u"");
    core::StopSpeech(1, 0);
    core::WaitForSpeechIdle();
    core::ShutdownSpeech();
    platform::SetMessageBoxStandIn(nullptr);
}

// A hidden top-level window of the test's thread.
platform::WindowLayout HiddenWindow(int number, std::u16string title) {
    return {.number = number, .title = std::move(title), .width = 200, .height = 100,
            .flags = platform::kWindowInvisible};
}

TEST(SpeechOnWindows, DetectionsReadTheProgramsOwnWindowTitlesWithoutWaitingForThem) {
    // A window of this thread names NVDA. Its title can be read only by this
    // thread or through a message to it, while this thread waits for the
    // speech thread's detection.
    testsupport::TestFolders folders;
    core::SetCarriedNvdaClientForTests(std::string("not a library"));
    core::InitSpeech();
    const platform::WindowLayout layout = HiddenWindow(7301, u"NVDA remote control");
    ASSERT_TRUE(platform::OpenWindow(layout));
    EXPECT_EQ(core::DetectNVDA(), 0);  // the carried copy is no library
    // The window was seen: the carried copy now lies beside the program. A
    // detection held up by the window would have been given up by this
    // thread (which then goes on at once) before it got there.
    EXPECT_EQ(platform::FileSize(folders.Program() + u"\\nvdaControllerClient.dll"), 13);
    platform::CloseWindow(layout.number);
    core::ShutdownSpeech();
    core::SetCarriedNvdaClientForTests(std::nullopt);
}

TEST(SpeechOnWindows, AWaitForTheSpeechThreadServesWhatItSendsToTheCallersWindows) {
    // Whatever the speech thread runs, a message it sends to a window of the
    // thread waiting for it is answered.
    core::InitSpeech();
    const platform::WindowLayout layout = HiddenWindow(7302, u"Waiting window");
    ASSERT_TRUE(platform::OpenWindow(layout));
    const std::intptr_t window = platform::WindowHandle(layout.number);
    // A call that nothing answered would have been given up with the
    // fallback.
    const std::u16string title = core::speechthread::Call<std::u16string>(
        [window] { return platform::WindowTitle(window); }, u"(no answer)");
    EXPECT_EQ(title, u"Waiting window");
    platform::CloseWindow(layout.number);
    core::ShutdownSpeech();
}

}  // namespace

#endif
