// The speech service on the Windows side (run under Wine in the tests): its
// thread opens COM and creates the channel objects, and nothing hangs or
// fails loudly when the engine has no voice that speaks.
#ifdef _WIN32

#include <gtest/gtest.h>

#include "core/program_end.h"
#include "core/sapi_engine.h"
#include "core/screen_readers.h"
#include "core/speech.h"
#include "platform/message_box.h"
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

}  // namespace

#endif
