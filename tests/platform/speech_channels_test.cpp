// The platform side of the speech channels: what holds on Windows (under
// Wine, whose speech engine creates its voice but speaks nothing) and on the
// Linux stand-in's default world alike.
#include <gtest/gtest.h>

#include "platform/screen_readers.h"
#include "platform/speech_engine.h"
#include "support/test_env.h"

namespace {

constexpr std::u16string_view kVoiceInterface = u"{269316D8-57BD-11D2-9EEE-00C04F797396}";

TEST(SpeechChannels, TheVoiceObjectIsCreatedOnlyFromItsClassAndInterface) {
    platform::ComApartment com;
    ASSERT_TRUE(com.Ok());
    const platform::SapiVoiceRef voice = platform::CreateSapiVoice(u"SAPI.SpVoice", kVoiceInterface);
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(platform::CreateSapiVoice(u"No.SuchVoiceClass", kVoiceInterface), nullptr);
    EXPECT_EQ(platform::CreateSapiVoice(u"SAPI.SpVoice", u"{00000000-1111-2222-3333-444444444444}"), nullptr);
    EXPECT_EQ(platform::CreateSapiVoice(u"SAPI.SpVoice", u"not an interface id"), nullptr);

    // An engine that refuses a text leaves the stream number alone; one that
    // takes it gives a stream number.
    std::int32_t stream = -1;
    const bool spoken = platform::SapiSpeakText(*voice, u"<pitch middle=\"0\"/> test &amp; check",
                                                platform::kSapiSpeakAsync | platform::kSapiSpeakIsXml, &stream);
    EXPECT_EQ(spoken, stream != -1);
    std::vector<platform::SapiToken> tokens;
    if (platform::ListSapiVoiceTokens(*voice, tokens)) {
        for (const platform::SapiToken& t : tokens) {
            if (t.present) {
                EXPECT_TRUE(t.hasDescription);
            }
        }
    }
}

TEST(SpeechChannels, NoScreenReaderIsFoundWhereNoneIsInstalled) {
    platform::ComApartment com;
    testsupport::TestFolders folders;
    EXPECT_EQ(platform::CreateJawsObject(), nullptr);
    EXPECT_EQ(platform::LoadNvdaClient(folders.Program() + u"\\nvdaControllerClient.dll"), nullptr);
#ifdef _WIN32
    // A file that is no library, and a library without NVDA's entry points.
    folders.Write(folders.Program() + u"\\nvdaControllerClient.dll", "not a library");
    EXPECT_EQ(platform::LoadNvdaClient(folders.Program() + u"\\nvdaControllerClient.dll"), nullptr);
    EXPECT_EQ(platform::LoadNvdaClient(u"C:\\windows\\system32\\kernel32.dll"), nullptr);
#endif
}

}  // namespace
