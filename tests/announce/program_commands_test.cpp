// The program commands and stored-value queries that VirtualDJ's keyboard
// map sends as "@" tokens.
#ifndef _WIN32

#include "core/main_window_controls.h"
#include "engine_fixture.h"
#include "localization/language_load.h"
#include "platform/gui.h"
#include "platform/host/windows_version_host.h"

namespace enginetest {
namespace {

class ProgramCommandTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        localization::LoadLanguage(u"en");
        std::vector<vdjlink::VDJDataEntry> commands = TestCommands();
        vdjlink::VDJDataEntry bpm = Command(u"@DeckOneBpm@", u"F0213F001120", u"", vdjlink::AutoBPM, u"Deck 1 BPM @@");
        bpm.LinkedData = u"@DeckOneKey@";
        commands.push_back(bpm);
        commands.push_back(Command(u"@DeckOneKey@", u"F0213F001121", vdjlink::DataType_Key, u"", u"key @@"));
        commands.push_back(Command(u"@Plain@", u"F0213F001122", u"", u"", u"always the same", u"x"));
        table = vdjlink::MakeCommandTable(std::move(commands));
        vdjlink::PublishCommandTable(table);
        Connect();
        clock.Advance(10'000);
    }
    void TearDown() override {
        platform::host::SetWindowsVersion(platform::WindowsVersion::Windows10);
        EngineTest::TearDown();
    }

    static void Token(std::u16string_view token) { Send(vdjlink::SPEECHOUT, token); }
    static bool Marked() { return announce::Engine().LastMidiHeader == announce::NOSPEECHREQUIRED; }
};

// Every family switch: the first token switches it off (or on) and says so,
// the second switches it back. The words are heard while muted and while a
// quiet period runs, and the repeat memory is forgotten.
TEST_F(ProgramCommandTest, FamilySwitchesToggleAndConfirmThroughMuteAndHolds) {
    struct Row {
        std::u16string_view token;
        bool core::Settings::*setting;
        std::u16string_view off, on;
    };
    const Row rows[] = {
        {u"@AutoVolume@", &core::Settings::AutoVolume, u"auto announce volumes disabled",
         u"auto announce volumes enabled"},
        {u"@AutoLoops@", &core::Settings::AutoLoops, u"auto announce Loops disabled", u"auto announce Loops enabled"},
        {u"@AutoEq@", &core::Settings::AutoEq, u"auto announce EQ disabled", u"auto announce EQ enabled"},
        {u"@AutoBpm@", &core::Settings::AutoBpm, u"auto announce BPM disabled", u"auto announce BPM enabled"},
        {u"@AutoParam@", &core::Settings::AutoAnnounceParam, u"Auto Announce Parameters Disabled.",
         u"Auto Announce Parameters Enabled."},
        {u"@AutoFilterParam@", &core::Settings::AutoAnnounceFilterParam,
         u"Auto Announce Filter Parameters Disabled.", u"Auto Announce Filter Parameters Enabled."},
        {u"@WarningNotifications@", &core::Settings::WarningNotifications, u"warning notifications disabled",
         u"warning notifications enabled"},
        {u"@AutoCrossfade@", &core::Settings::AutoCrossfade, u"auto announce crossfades disabled",
         u"auto announce crossfades enabled"},
    };
    announce::SpeechMute = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(core::ToUtf8(row.token));
        const bool before = Settings().*row.setting;
        Engine().LastSysexCommand = u"before";
        Engine().DontSpeakYet = clock.Now() + 60'000;
        Token(row.token);
        EXPECT_EQ(Settings().*row.setting, !before);
        EXPECT_TRUE(Engine().LastSysexCommand.empty());
        EXPECT_TRUE(Marked());
        Token(row.token);
        EXPECT_EQ(Settings().*row.setting, before);
        const std::u16string first(before ? row.off : row.on);
        const std::u16string second(before ? row.on : row.off);
        EXPECT_EQ(Record(), Lines({u"speak " + first, u"speak " + second}));
        Forget();
    }
}

// Tokens are compared whole and with case; anything else is a value query,
// silent when no command has the name.
TEST_F(ProgramCommandTest, OnlyExactTokensAreCommands) {
    for (std::u16string_view token : {u"@ocr@", u"@AUTOVOLUME@", u"@AutoVolume@ ", u"@", u"@@", u"@AutoVolume"}) {
        Token(token);
    }
    std::u16string huge = u"@";
    huge.append(4000, u'x');
    Token(huge + u"@");
    Token(u"@<b>AutoVolume</b>@");
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Settings().AutoVolume, core::Settings{}.AutoVolume);
    EXPECT_EQ(Settings().OCR, core::Settings{}.OCR);
    // While VirtualDJ is not connected no token is looked at.
    Send(vdjlink::ExitSysEx);
    Forget();
    Token(u"@AutoVolume@");
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Settings().AutoVolume, core::Settings{}.AutoVolume);
}

TEST_F(ProgramCommandTest, ScreenReadingSwitchesOnWindowsWithTextRecognitionOnly) {
    using platform::WindowsVersion;
    for (WindowsVersion version : {WindowsVersion::Windows10, WindowsVersion::Windows11, WindowsVersion::Unrecognised}) {
        platform::host::SetWindowsVersion(version);
        ASSERT_TRUE(Settings().OCR);
        Token(u"@OCR@");
        EXPECT_FALSE(Settings().OCR);
        EXPECT_FALSE(Marked());
        Token(u"@OCR@");
        EXPECT_TRUE(Settings().OCR);
        EXPECT_EQ(Record(), Lines({u"speak OCR is now Disabled.", u"speak OCR is Now Enabled."}));
        Forget();
    }
    platform::host::SetWindowsVersion(WindowsVersion::Other);
    Token(u"@OCR@");
    EXPECT_TRUE(Settings().OCR);
    EXPECT_TRUE(Record().empty());
}

// The steps move the main window's slider and label when the window is
// there, stop the current speech and confirm; at a limit nothing happens.
TEST_F(ProgramCommandTest, RateAndVolumeStepsMoveTheMainWindowControls) {
    using platform::ControlKind;
    ASSERT_TRUE(platform::OpenWindow({.number = core::kMainWindow, .title = u"Main", .width = 630, .height = 380}));
    const struct {
        int number;
        ControlKind kind;
        int maximum;
    } controls[] = {{core::kRateLabel, ControlKind::Label, 0},
                    {core::kRateTrackBar, ControlKind::Slider, 20},
                    {core::kVolumeLabel, ControlKind::Label, 0},
                    {core::kVolumeTrackBar, ControlKind::Slider, 100}};
    for (const auto& c : controls) {
        ASSERT_TRUE(platform::CreateControl(core::kMainWindow, {.number = c.number, .kind = c.kind, .width = 100,
                                                                .height = 20, .text = u"old", .maximum = c.maximum}));
    }

    Token(u"@SpeechRatePlus@");
    EXPECT_EQ(core::GetSpeechRate(), 16);
    EXPECT_EQ(platform::GetControlState(core::kRateTrackBar), 16);
    EXPECT_EQ(platform::GetControlText(core::kRateLabel), u"Rate: 16");
    EXPECT_TRUE(Marked());
    EXPECT_EQ(Record(), Lines({u"stop", u"speak speech rate increased."}));
    Forget();

    core::SetSpeechRate(20);
    platform::SetControlState(core::kRateTrackBar, 3);
    Token(u"@SpeechRatePlus@");
    EXPECT_EQ(core::GetSpeechRate(), 20);
    EXPECT_EQ(platform::GetControlState(core::kRateTrackBar), 3);
    EXPECT_FALSE(Marked());
    Token(u"@SpeechRateMinus@");
    EXPECT_EQ(platform::GetControlText(core::kRateLabel), u"Rate: 19");

    core::SetSpeechVolume(1);
    Forget();
    Token(u"@SpeechVolumeMinus@");
    EXPECT_EQ(core::GetSpeechVolume(), 0);
    EXPECT_EQ(platform::GetControlState(core::kVolumeTrackBar), 0);
    EXPECT_EQ(platform::GetControlText(core::kVolumeLabel), u"Volume: 0");
    Token(u"@SpeechVolumeMinus@");
    EXPECT_EQ(core::GetSpeechVolume(), 0);
    EXPECT_EQ(Record(), Lines({u"stop", u"speak speech volume decreased."}));
    Forget();
    Token(u"@SpeechVolumePlus@");
    EXPECT_EQ(platform::GetControlText(core::kVolumeLabel), u"Volume: 1");
    platform::CloseWindow(core::kMainWindow);

    // Without the main window the value still steps.
    Token(u"@SpeechVolumePlus@");
    EXPECT_EQ(core::GetSpeechVolume(), 2);
    EXPECT_FALSE(platform::ControlExists(core::kVolumeLabel));
}

TEST_F(ProgramCommandTest, MuteStopsSpeechSilencesAnnouncementsAndComesBack) {
    Token(u"@MuteSpeech@");
    EXPECT_EQ(announce::SpeechMute.load(), 1);
    EXPECT_TRUE(Marked());
    clock.Advance(1000);
    Send(kTotalDecks, u"2");
    clock.Advance(1000);
    Token(u"@MuteSpeech@");
    EXPECT_EQ(announce::SpeechMute.load(), 0);
    clock.Advance(1000);
    Send(kTotalDecks, u"4");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak speech output disabled", u"speak speech output enabled", u"stop",
                               u"speak 4 decks"}));
}

TEST_F(ProgramCommandTest, VersionShutUpAndPadPages) {
    Engine().VDJVersionText = u"8.5";
    Token(u"@VDJVersion@");
    EXPECT_TRUE(Marked());
    EXPECT_EQ(Record(), Lines({u"speak VDJ Version : 8 point 5"}));
    Forget();

    // Stops also with less verbosity, but not during a speech hold.
    core::SetLessVerbosity(1);
    Token(u"@ShutUp@");
    EXPECT_EQ(Record(), Lines({u"stop"}));
    Forget();
    core::StopSpeech(0, 5000);
    Token(u"@ShutUp@");
    EXPECT_TRUE(Record().empty());
    core::SetLessVerbosity(0);

    const core::Settings before = Settings();
    Token(u"@AllPadPages@");
    EXPECT_TRUE(Record().empty());
    EXPECT_FALSE(Marked());
    EXPECT_EQ(Settings().AutoVolume, before.AutoVolume);
}

// The stored value of a command, with its linked command's after it.
TEST_F(ProgramCommandTest, ValueQueriesSpeakStoredValues) {
    struct Case {
        std::u16string_view bpm, key, token;
        std::vector<std::u16string> record;
    };
    const std::vector<Case> cases = {
        {u"128", u"A Minor", u"@DeckOneBpm@", Lines({u"stop", u"speak Deck 1 BPM 128, key A Minor"})},
        // Names are compared without regard to case.
        {u"128", u"A Minor", u"@DECKONEbpm@", Lines({u"stop", u"speak Deck 1 BPM 128, key A Minor"})},
        // A linked command without a value adds nothing, not even ", ".
        {u"128", u"", u"@DeckOneBpm@", Lines({u"stop", u"speak Deck 1 BPM 128"})},
        // No value yet: said at once, whatever else holds the announcements.
        {u"", u"A Minor", u"@DeckOneBpm@", Lines({u"speak No Information Available"})},
        {u"128", u"A Minor", u"@Plain@", Lines({u"stop", u"speak always the same"})},
        {u"128", u"A Minor", u"@NoSuchCommand@", {}},
    };
    const vdjlink::VDJDataEntry& bpm = Find(u"F0213F001120");
    const vdjlink::VDJDataEntry& key = Find(u"F0213F001121");
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.token));
        bpm.Value.Set(std::u16string(c.bpm));
        key.Value.Set(std::u16string(c.key));
        const std::int64_t quietUntil = Engine().DontSpeakYet;
        clock.Advance(1000);
        Token(c.token);
        EXPECT_EQ(Record(), c.record);
        EXPECT_EQ(Engine().DontSpeakYet, quietUntil);
        Forget();
    }

    // Muted: a stored value is an announcement and stays silent; the missing
    // value is still said.
    announce::SpeechMute = 1;
    bpm.Value.Set(u"128");
    Token(u"@DeckOneBpm@");
    bpm.Value.Set(u"");
    Token(u"@DeckOneBpm@");
    // A value that must never be spoken.
    announce::SpeechMute = 0;
    ASSERT_EQ(ValueOf(kSamplerSlot), u"DONTSPEAK");
    Token(u"@SPN@");
    EXPECT_EQ(Record(), Lines({u"speak No Information Available"}));
}

}  // namespace
}  // namespace enginetest

#endif
