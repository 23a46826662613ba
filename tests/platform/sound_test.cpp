#include <gtest/gtest.h>

#include <string>

#include "embedded/Data.h"
#include "platform/sound.h"
#include "platform/sound_decode.h"
#ifndef _WIN32
#include "platform/host/sound_host.h"
#include "support/test_env.h"
#endif

namespace {

std::string_view Sound(int number) { return embedded::DataText(number == 0 ? "shell/sound0.ogg" : "shell/sound1.ogg"); }

TEST(SoundDecode, TheBuiltInSoundsAreShortMonoClicks) {
    struct Case {
        int number;
        std::size_t frames;
    };
    for (const Case c : {Case{0, 2786}, Case{1, 2799}}) {
        SCOPED_TRACE(c.number);
        const auto sound = platform::DecodeOggVorbis(Sound(c.number));
        ASSERT_TRUE(sound.has_value());
        EXPECT_EQ(sound->channels, 1);
        EXPECT_EQ(sound->sampleRate, 44100);
        EXPECT_EQ(sound->Frames(), c.frames);
        // Audible but not clipped, and silent at its very end (no click of
        // its own when it stops).
        int peak = 0;
        for (std::int16_t s : sound->samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32767);
        EXPECT_LT(std::abs(static_cast<int>(sound->samples.back())), 200);
    }
}

TEST(SoundDecode, DataThatIsNotAWholeSoundIsRefused) {
    const std::string_view good = Sound(0);
    const std::string cases[] = {
        "",
        "OggS",
        std::string(good.substr(0, 58)),                // the first page alone
        std::string(good.substr(0, good.size() / 2)),   // headers without the sound
        std::string(4096, '\x55'),
    };
    for (const std::string& data : cases) {
        SCOPED_TRACE(data.size());
        EXPECT_FALSE(platform::DecodeOggVorbis(data).has_value());
    }
}

#ifndef _WIN32
class SoundOutput : public ::testing::Test {
protected:
    void SetUp() override { platform::host::ResetSound(); }
    void TearDown() override { platform::host::ResetSound(); }
    testsupport::ManualClock clock{5'000};
};

TEST_F(SoundOutput, LoadedSoundsPlayByNumberWithoutWaiting) {
    ASSERT_TRUE(platform::StartSoundOutput());
    ASSERT_TRUE(platform::LoadSound(0, Sound(0)));
    ASSERT_TRUE(platform::LoadSound(1, Sound(1)));
    ASSERT_EQ(platform::host::LoadedSound(1)->frames, 2799u);

    EXPECT_TRUE(platform::PlaySound(0));
    clock.Advance(10);
    EXPECT_TRUE(platform::PlaySound(0));  // again while it still sounds
    EXPECT_TRUE(platform::PlaySound(1));
    EXPECT_FALSE(platform::PlaySound(2));
    const auto played = platform::host::PlayedSounds();
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].number, 0);
    EXPECT_EQ(played[0].atMs, 5'000);
    EXPECT_EQ(played[1].atMs, 5'010);
    EXPECT_EQ(played[2].number, 1);

    platform::FreeSound(0);
    platform::FreeSound(7);  // no such sound: nothing happens
    EXPECT_FALSE(platform::PlaySound(0));
    EXPECT_TRUE(platform::PlaySound(1));
}

TEST_F(SoundOutput, NothingLoadsOrPlaysWithoutAStartedOutput) {
    EXPECT_FALSE(platform::LoadSound(0, Sound(0)));  // not started yet
    platform::host::SetSoundDeviceAvailable(false);
    EXPECT_FALSE(platform::StartSoundOutput());
    EXPECT_FALSE(platform::LoadSound(0, Sound(0)));
    EXPECT_FALSE(platform::PlaySound(0));

    platform::host::SetSoundDeviceAvailable(true);
    ASSERT_TRUE(platform::StartSoundOutput());
    EXPECT_FALSE(platform::LoadSound(0, "not a sound"));
    ASSERT_TRUE(platform::LoadSound(0, Sound(0)));
    platform::StopSoundOutput();
    EXPECT_FALSE(platform::PlaySound(0));
    EXPECT_TRUE(platform::host::PlayedSounds().empty());
}
#else
TEST(SoundOutput, PlaysTheBuiltInSoundsWhereTheSystemHasAnOutput) {
    // Wine here has no audio device: then the output does not start and
    // nothing loads; on a Windows with sound both sounds load and play.
    if (!platform::StartSoundOutput()) {
        EXPECT_FALSE(platform::LoadSound(0, Sound(0)));
        GTEST_SKIP() << "no sound output device";
    }
    ASSERT_TRUE(platform::LoadSound(0, Sound(0)));
    ASSERT_TRUE(platform::LoadSound(1, Sound(1)));
    EXPECT_TRUE(platform::PlaySound(0));
    EXPECT_TRUE(platform::PlaySound(0));
    EXPECT_TRUE(platform::PlaySound(1));
    EXPECT_FALSE(platform::PlaySound(2));
    platform::FreeSound(0);
    EXPECT_FALSE(platform::PlaySound(0));
    platform::StopSoundOutput();
    EXPECT_FALSE(platform::PlaySound(1));
}
#endif

}  // namespace
