// The announcement rules on the state they keep: the repeat memory, the
// deadlines they set from a command's quiet period, the override window, the
// flood guard, the linked appendix, the warning shortcut and the pad-page
// shortcut. The time lines as a user hears them are scenarios.
#ifndef _WIN32

#include <limits>

#include "engine_fixture.h"

namespace enginetest {
namespace {

// Headers of the commands SetUp adds to the shared test commands. The tests send values under
// them, store earlier values by them and compare them with LastSysexCommand.
constexpr std::u16string_view kBpm = u"F0213F001201";
constexpr std::u16string_view kKey = u"F0213F001202";
constexpr std::u16string_view kVolumeA = u"F0213F001203";
constexpr std::u16string_view kEq = u"F0213F001204";
constexpr std::u16string_view kLoop = u"F0213F001205";
constexpr std::u16string_view kSliderA = u"F0213F001206";
// FloodGuardLetsOneSliderThrough builds its own table and gives this header to a second slider
// command, @FxTwoSliderValue@.
constexpr std::u16string_view kSliderName = u"F0213F001207";
constexpr std::u16string_view kFilter = u"F0213F001208";
constexpr std::u16string_view kCrossfader = u"F0213F001209";
constexpr std::u16string_view kEffectSwitch = u"F0213F00120A";
constexpr std::u16string_view kCounter = u"F0213F00120B";
constexpr std::u16string_view kCountdown = u"F0213F00120C";
constexpr std::u16string_view kTurnsOn = u"F0213F00120D";
constexpr std::u16string_view kTurnsOff = u"F0213F00120E";
constexpr std::u16string_view kWarning = u"F0213F00120F";
constexpr std::u16string_view kDeckOnePage = u"F0213F001210";
constexpr std::u16string_view kDeckTwoPage = u"F0213F001211";
constexpr std::u16string_view kSwitchA = u"F0213F001212";
constexpr std::u16string_view kSwitchB = u"F0213F001213";
constexpr std::u16string_view kDelayed = u"F0213F001214";

// Returns the command with its delay spec and its linked command replaced. An omitted linked
// argument leaves that empty, and With(x, u"") clears any delay spec x had.
vdjlink::VDJDataEntry With(vdjlink::VDJDataEntry command, std::u16string_view delay,
                           std::u16string_view linked = u"") {
    command.DelaySpec = std::u16string(delay);
    command.LinkedData = std::u16string(linked);
    return command;
}

// Fixture built on EngineTest. SetUp appends one command per announcement family to
// TestCommands(), publishes the resulting table, connects, and moves the clock 10 s on before any
// test message.
class RulesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        using namespace vdjlink;
        std::vector<VDJDataEntry> commands = TestCommands();
        // Some entries go through With to carry a linked command (the BPM one and the first slider
        // value). Others carry a delay spec: 50 on the slider, C800 on the crossfader and P500 on
        // the effect switch.
        const std::vector<VDJDataEntry> more = {
            With(Command(u"@DeckOneBpm@", kBpm, u"", AutoBPM, u"Deck 1 BPM @@"), u"", u"@deckonekey@"),
            Command(u"@DeckOneKey@", kKey, DataType_Key, AutoBPM, u"key @@"),
            Command(u"@DeckTwoVolume@", kVolumeA, DataType_Level, AutoVolume, u"Deck 2 Volume @@"),
            Command(u"@DeckOneEqHigh@", kEq, DataType_Level, AutoEq, u"high @@"),
            Command(u"@DeckOneLoop@", kLoop, u"", AutoLoops, u"loop @@"),
            With(Command(u"@FxOneSliderValue@", kSliderA, DataType_Level, AutoParam, u"@@ percent"), u"50",
                 u"@fxoneslidername@"),
            Command(u"@FxOneSliderName@", kSliderName, u"", u"", u"slider @@"),
            Command(u"@FilterLevelOne@", kFilter, DataType_MinusPlusCenter, AutoFilterParam, u"filter @@"),
            With(Command(u"@Crossfader@", kCrossfader, DataType_LeftRight, AutoCrossfade, u"crossfader @@"), u"C800"),
            With(Command(u"@FxOneActive@", kEffectSwitch, DataType_Switch, AutoChange, u"effect @@"), u"P500"),
            Command(u"@Counter@", kCounter, u"", AutoIncrease, u"count @@"),
            Command(u"@Countdown@", kCountdown, u"", AutoDecrease, u"countdown @@"),
            Command(u"@TurnsOn@", kTurnsOn, u"", AutoOn, u"turned @@"),
            Command(u"@TurnsOff@", kTurnsOff, u"", AutoOff, u"turned @@"),
            Command(u"@RemainingWarning@", kWarning, u"", WarningNotifications, u"@@ remaining"),
            Command(u"@DeckOnePadPageName@", kDeckOnePage, u"", AutoChange, u"Deck 1 @@.", u"DONTSPEAK"),
            Command(u"@DeckTwoPadPageName@", kDeckTwoPage, u"", AutoChange, u"Deck 2 @@.", u"DONTSPEAK"),
            Command(u"@SwitchA@", kSwitchA, DataType_Switch, AutoChange, u"A @@"),
            Command(u"@SwitchB@", kSwitchB, DataType_Switch, AutoChange, u"B @@"),
            With(Command(u"@Delayed@", kDelayed, u"", AutoChange, u"delayed @@"), u""),
        };
        // These are appended after TestCommands(), so commands defined there, such as kVolume,
        // stay usable beside them.
        commands.insert(commands.end(), more.begin(), more.end());
        // The table lives in the fixture's member. Tests that need another delay spec rebuild and
        // republish it the same way, and the new table holds only the commands in the new list.
        table = vdjlink::MakeCommandTable(std::move(commands));
        vdjlink::PublishCommandTable(table);
        Connect();
        clock.Advance(10'000);
    }

    // A value stored before the test's messages, as if reported earlier.
    void Store(std::u16string_view header, std::u16string_view value) const {
        // Sets the value directly instead of going through Send. The next Send is compared with
        // it, so storing a different value makes that report a change.
        Find(header).Value.Set(std::u16string(value));
    }
    // Turns one settings family on or off through a pointer to its member, for example
    // Switch(&core::Settings::AutoVolume, true).
    static void Switch(bool core::Settings::*family, bool on) {
        core::WithSettings([family, on](core::Settings& s) { s.*family = on; });
    }
};

// The BPM family is not switched on here, so the change is stored and becomes the last command
// without being spoken.
TEST_F(RulesTest, FamilySwitchedOffIsSilentButRemembered) {
    Store(kBpm, u"120");
    Send(kBpm, u"121");
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Engine().LastSysexCommand, kBpm);

    // The override window lets it through and stays open a little longer.
    Engine().AutoTempTimer = clock.Now() + 4000;
    clock.Advance(1000);
    Send(kBpm, u"122");
    // The window was set to t + 4000 and is checked at t + 1000, so the expected deadline, now +
    // 3000, is again t + 4000.
    EXPECT_EQ(Engine().AutoTempTimer, clock.Now() + 3000);
    EXPECT_EQ(Record(), Lines({u"stop", u"speak 122"}));
}

// Values arrive 300 ms apart, and "0.5" on a level command is spoken as 50. The second and third
// Deck 1 reports repeat the last command and are cut to the number alone.
TEST_F(RulesTest, RepeatMemoryShortensTheSameCommand) {
    Switch(&core::Settings::AutoVolume, true);
    Store(kVolume, u"40");
    Store(kVolumeA, u"40");
    for (std::u16string_view value : {u"0.5", u"0.55", u"0.6"}) SendAfter(300, kVolume, value);
    // Two commands taking turns are each spoken in full.
    SendAfter(300, kVolumeA, u"0.5");
    // Deck 1 comes again after Deck 2, so the last command differs. The full form returns even
    // though the value 0.5 was spoken before.
    SendAfter(300, kVolume, u"0.5");
    SendAfter(300, kVolumeA, u"0.6");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Deck 1 Volume 50", u"stop", u"speak 55", u"stop", u"speak 60",
                               u"stop", u"speak Deck 2 Volume 50", u"stop", u"speak Deck 1 Volume 50", u"stop",
                               u"speak Deck 2 Volume 60"}));
}

// With braille set to 1, the level, crossfade, slider, filter and counter families stay silent
// even when switched on. BPM, loops and plain switches are still spoken.
TEST_F(RulesTest, BrailleSilencesMostFamiliesAndKeepsTheMemory) {
    core::WithSettings([](core::Settings& s) {
        s.AutoVolume = s.AutoEq = s.AutoCrossfade = s.AutoBpm = s.AutoLoops = true;
    });
    core::SetBraille(1);
    const struct {
        std::u16string_view header;
        std::u16string before, after;
        bool spoken;
    } cases[] = {
        {kVolume, u"0.1", u"0.2", false},      {kEq, u"0.1", u"0.2", false},
        {kCrossfader, u"0.1", u"0.2", false},  {kSliderA, u"0.1", u"0.2", false},
        {kFilter, u"0.1", u"0.2", false},      {kCounter, u"1", u"2", false},
        {kBpm, u"120", u"121", true},          {kLoop, u"4", u"8", true},
        {kSwitchA, u"off", u"on", true},
    };
    for (const auto& c : cases) {
        Send(c.header, c.before);
        clock.Advance(1000);
        // A sentinel: a silenced case must leave LastSysexCommand as it was. The family switched
        // off in the first test, by contrast, still records the command.
        Engine().LastSysexCommand = u"before";
        Forget();
        Send(c.header, c.after);
        EXPECT_EQ(!Record().empty(), c.spoken) << core::ToUtf8(c.header);
        if (!c.spoken) {
            EXPECT_EQ(Engine().LastSysexCommand, u"before") << core::ToUtf8(c.header);
        }
        clock.Advance(3000);
    }
    // Braille is set through a global call, so it is reset for the tests that follow.
    core::SetBraille(0);
}

// Each case rebuilds the table with one @Delayed@ command carrying the case's delay spec, then
// checks the deadline it sets. Digits are read up to the first non-digit, so "X5x" gives 5, and a
// letter with no digits gives 0. A number too big for 64 bits gives the largest value rather than
// wrapping.
TEST_F(RulesTest, QuietPeriodsOfDelaySpecs) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const struct {
        std::u16string delay;
        std::int64_t announce::AnnouncementState::*deadline;  // null: the hold
        std::int64_t expected;                      // from now; max: saturated
    } cases[] = {
        {u"P500", &announce::AnnouncementState::DontSpeakParamsYet, 500},
        {u"X500", &announce::AnnouncementState::DontSpeakCrossfadesYet, 500},
        {u"250", nullptr, 250},
        {u"P", &announce::AnnouncementState::DontSpeakParamsYet, 0},
        {u"X5x", &announce::AnnouncementState::DontSpeakCrossfadesYet, 5},
        {u"P99999999999999999999", &announce::AnnouncementState::DontSpeakParamsYet, max},
        {u"C800", nullptr, 0},  // a change rule's "C" is read as a bare number: no hold
        {u"99999999999999999999", nullptr, max},
    };
    // Every send carries a value different from the stored "x", so each case's report is a change.
    std::u16string value = u"a";
    for (const auto& c : cases) {
        std::vector<vdjlink::VDJDataEntry> commands = {
            With(Command(u"@Delayed@", kDelayed, u"", vdjlink::AutoChange, u"delayed @@"), c.delay)};
        table = vdjlink::MakeCommandTable(std::move(commands));
        vdjlink::PublishCommandTable(table);
        Store(kDelayed, u"x");
        // A fresh state per case, so a deadline left by an earlier case cannot pass for this one.
        Engine() = announce::AnnouncementState{};
        clock.Advance(1000);
        Send(kDelayed, value);
        value += u"a";
        // Offsets become absolute times. A saturated deadline is compared as max itself, since now
        // + max would overflow.
        const std::int64_t expected = c.expected == max ? max : clock.Now() + c.expected;
        if (c.deadline != nullptr) {
            EXPECT_EQ(Engine().*c.deadline, expected) << core::ToUtf8(c.delay);
        } else {
            // An expected 0 for the hold means DontSpeakYet stays 0 rather than becoming now. This
            // is how "C800" on a change rule yields no hold at all.
            EXPECT_EQ(Engine().DontSpeakYet, c.expected == 0 ? 0 : expected) << core::ToUtf8(c.delay);
        }
    }
}

// On the crossfader, "C800" sets the change deadline to now + 800 and leaves the hold alone. "C-1"
// shows that a negative number is taken as it stands: now - 1, a deadline already past.
TEST_F(RulesTest, CrossfadeQuietensChangesAndHasNoHold) {
    Switch(&core::Settings::AutoCrossfade, true);
    Store(kCrossfader, u"x");
    Send(kCrossfader, u"0.5");
    EXPECT_EQ(Engine().DontSpeakChangesYet, clock.Now() + 800);
    EXPECT_EQ(Engine().DontSpeakYet, 0);
    std::vector<vdjlink::VDJDataEntry> commands = {
        With(Command(u"@Crossfader@", kCrossfader, vdjlink::DataType_LeftRight, vdjlink::AutoCrossfade, u"x @@"),
             u"C-1")};
    table = vdjlink::MakeCommandTable(std::move(commands));
    vdjlink::PublishCommandTable(table);
    Store(kCrossfader, u"x");
    Send(kCrossfader, u"0.6");
    EXPECT_EQ(Engine().DontSpeakChangesYet, clock.Now() - 1);
}

// The first BPM report and the key's first value only set up the state. The clock then moves 3 s
// on and the record and the last command are cleared, so the expected lines start with the second
// BPM report.
TEST_F(RulesTest, LinkedCommandFollowsTheFullFormOnly) {
    Switch(&core::Settings::AutoBpm, true);
    Store(kBpm, u"120");
    Send(kBpm, u"121");  // the linked key has no value yet
    Send(kKey, u"C#m");  // its first value, stored silently
    clock.Advance(3000);
    Engine().LastSysexCommand.clear();
    Forget();
    // AutoBPM has no linked appendix; a slider value has, found ignoring case.
    Send(kBpm, u"122");
    Store(kSliderA, u"10");
    Store(kSliderName, u"Echo");
    clock.Advance(3000);
    Send(kSliderA, u"0.2");
    // The slider report 100 ms after the first is cut to "30" and loses the appendix with the rest
    // of the full form.
    clock.Advance(100);
    Send(kSliderA, u"0.3");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Deck 1 BPM 122", u"stop", u"speak 20 percent, slider Echo", u"stop",
                               u"speak 30"}));
    // The slider's command name is remembered as the previous slider command.
    EXPECT_EQ(Engine().PreviousSliderCommand, u"@FxOneSliderValue@");
}

// Each case stores an old value, waits 3 s and sends a new one. Increase and decrease rules speak
// only a move in their direction. On and off rules speak only a turn to their own word, ignoring
// case.
TEST_F(RulesTest, IncreaseDecreaseAndOnOffCompareOldAndNew) {
    const struct {
        std::u16string_view header;
        std::u16string before, after;
        bool spoken;
    } cases[] = {
        {kCounter, u"1", u"2", true},
        {kCounter, u"2", u"2", false},
        {kCounter, u"3", u"abc", false},
        {kCounter, u"-99999999999999999999", u"5", true},
        {kCounter, u"5", u"99999999999999999999", true},
        {kCountdown, u"99999999999999999999", u"1", true},
        {kCountdown, u"1", u"2", false},
        {kTurnsOn, u"OFF", u"ON", true},
        {kTurnsOn, u"on", u"off", false},
        {kTurnsOff, u"On", u"oFF", true},
        {kTurnsOff, u"off", u"on", false},
    };
    for (const auto& c : cases) {
        Store(c.header, c.before);
        clock.Advance(3000);
        Forget();
        // "abc" is no number, so 3 to "abc" stays silent. The twenty-digit values overflow 64 bits
        // on either side, yet -99…9 to 5 still counts as a rise and 99…9 to 1 as a fall.
        Send(c.header, c.after);
        EXPECT_EQ(!Record().empty(), c.spoken) << core::ToUtf8(c.header) << " " << core::ToUtf8(c.after);
        // Whether announced or not, the command is the last one now.
        EXPECT_EQ(Engine().LastSysexCommand, c.header);
    }
}

TEST_F(RulesTest, OnAndOffInTheWordsOfTheLanguage) {
    std::vector<std::u16string> texts = localization::EnglishNamedTexts();
    for (const auto& row : localization::LangKeyTable()) {
        // LangKeyTable gives each named text's slot in the list, so the words for on and off are
        // replaced in place with "ein" and "AUS".
        if (row.key == u"LangOn") texts[static_cast<std::size_t>(row.slot)] = u"ein";
        if (row.key == u"LangOff") texts[static_cast<std::size_t>(row.slot)] = u"AUS";
    }
    ASSERT_TRUE(localization::SetNamedTexts(texts));
    // Reported values match the words ignoring case ("Ein" against "ein"), and the spoken text
    // keeps the reported spelling.
    Store(kTurnsOn, u"aus");
    Send(kTurnsOn, u"Ein");
    Store(kTurnsOff, u"ein");
    Send(kTurnsOff, u"aus");
    // English is restored before the check, so later tests hear the English words whatever the
    // result.
    localization::SetNamedTexts(localization::EnglishNamedTexts());
    EXPECT_EQ(Record(), Lines({u"stop", u"speak turned Ein", u"stop", u"speak turned aus"}));
}

// With warnings on, each warning is spoken with its full text and its value is stored, while
// LastSysexCommand is left alone.
TEST_F(RulesTest, WarningsAreSpokenInFullWhileOn) {
    Store(kWarning, u"30 seconds");
    Send(vdjlink::IdentityRequest);
    Engine().LastSysexCommand = u"other";
    Send(kWarning, u"20 seconds");
    Send(kWarning, u"10 seconds");
    EXPECT_EQ(Engine().LastSysexCommand, u"other");
    EXPECT_EQ(ValueOf(kWarning), u"10 seconds");
    // An empty warning is stored but adds no line to the record.
    Send(kWarning, u"");
    EXPECT_EQ(ValueOf(kWarning), u"");
    // Off, a warning takes the ordinary path, where no rule speaks it.
    Switch(&core::Settings::WarningNotifications, false);
    // Switched off, both values are still stored, yet neither is spoken.
    Send(kWarning, u"5 seconds");
    Send(kWarning, u"4 seconds");
    EXPECT_EQ(ValueOf(kWarning), u"4 seconds");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak 20 seconds remaining", u"stop", u"speak 10 seconds remaining"}));
}

TEST_F(RulesTest, PadPageShortcutOnlyForDecksReportingOneAfterAnother) {
    // Two decks report the same new page within half a second: one
    // announcement for all decks.
    Send(kDeckOnePage, u"Hot Cues");
    clock.Advance(200);
    Send(kDeckTwoPage, u"Hot Cues");
    // The second deck's report 200 ms after the first replaces Deck 1's line with one for all
    // decks, which is why two stops come in a row. It also sets a hold of 500 ms.
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 500);
    // 700 ms apart: each deck its own.
    clock.Advance(2500);
    Send(kDeckOnePage, u"Loops");
    clock.Advance(700);
    // 700 ms is beyond the half second, so Deck 2 is spoken on its own.
    Send(kDeckTwoPage, u"Loops");
    // Two switches turning on together are not pad pages.
    clock.Advance(2000);
    Store(kSwitchA, u"off");
    Store(kSwitchB, u"off");
    Send(kSwitchA, u"on");
    clock.Advance(100);
    Send(kSwitchB, u"on");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak Deck 1 Hot Cues.", u"stop", u"stop",
                               u"speak All Decks Pad Pages Set to  Hot Cues", u"stop", u"speak Deck 1 Loops.",
                               u"stop", u"speak Deck 2 Loops.", u"stop", u"speak A on", u"stop", u"speak B on"}));
}

// Both sliders are parameter commands without a delay spec. A is spoken, and B's reports at 150 ms
// and 300 ms are dropped. A's report at 450 ms is cut to "13" as a repeat, and B at 700 ms, 250 ms
// after the report before, is spoken in full.
TEST_F(RulesTest, FloodGuardLetsOneSliderThrough) {
    std::vector<vdjlink::VDJDataEntry> commands = TestCommands();
    commands.push_back(With(Command(u"@FxOneSliderValue@", kSliderA, vdjlink::DataType_Level, vdjlink::AutoParam,
                                    u"A @@"), u""));
    commands.push_back(With(Command(u"@FxTwoSliderValue@", kSliderName, vdjlink::DataType_Level, vdjlink::AutoParam,
                                    u"B @@"), u""));
    table = vdjlink::MakeCommandTable(std::move(commands));
    vdjlink::PublishCommandTable(table);
    // Old values of "1" make every report in the timeline a change.
    Store(kSliderA, u"1");
    Store(kSliderName, u"1");
    const struct {
        std::int64_t gap;
        std::u16string_view header;
        std::u16string value;
    } timeline[] = {{0, kSliderA, u"0.10"},   {150, kSliderName, u"0.11"}, {150, kSliderName, u"0.12"},
                    {150, kSliderA, u"0.13"}, {250, kSliderName, u"0.14"}};
    // Gaps are relative to the step before, so the reports come at 0, 150, 300, 450 and 700 ms.
    for (const auto& step : timeline) SendAfter(step.gap, step.header, step.value);
    EXPECT_EQ(Record(), Lines({u"stop", u"speak A 10", u"stop", u"speak 13", u"stop", u"speak B 14"}));
}

}  // namespace
}  // namespace enginetest

#endif
