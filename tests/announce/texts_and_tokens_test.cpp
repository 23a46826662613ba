// Display-text tokens and status texts on the engine state: what the
// scenarios cannot see.
#ifndef _WIN32

#include <map>
#include <string>
#include <vector>

#include "content/keymap_tags.h"
#include "content/mapper_macros.h"
#include "embedded/Data.h"
#include "engine_fixture.h"
#include "localization/language_load.h"
#include "support/vdj_script.h"
#include "vdjlink/vdj_files.h"

namespace enginetest {
namespace {

class TokenTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        localization::LoadLanguage(u"en");
        Connect();
        clock.Advance(10'000);
    }

    // What one display text says, a second after the last.
    std::vector<std::u16string> said(std::u16string_view token) {
        Forget();
        clock.Advance(1000);
        Send(vdjlink::SPEECHOUT, token);
        return Record();
    }
};

TEST_F(TokenTest, DirectSpeechAloneKeepsItsHold) {
    Engine().LastSysexCommand = u"before";
    Send(vdjlink::SPEECHOUT, u"#");
    EXPECT_TRUE(Record().empty());
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 100);
    EXPECT_TRUE(Engine().LastSysexCommand.empty());
    EXPECT_EQ(Engine().LastMidiText, u"#");
    // Muted, direct speech is an announcement like any other.
    clock.Advance(1000);
    announce::SpeechMute = 1;
    Send(vdjlink::SPEECHOUT, u"#quiet");
    EXPECT_TRUE(Record().empty());
}

TEST_F(TokenTest, HelpIsReadThroughMuteAndHolds) {
    announce::SpeechMute = 1;
    Engine().DontSpeakYet = clock.Now() + 60'000;
    Send(vdjlink::SPEECHOUT, u"%%KBHSv_2%%");
    EXPECT_EQ(Record(), Lines({u"speak Page keys set to volumes mode."}));
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 200);
    EXPECT_EQ(Engine().AutoTempTimer, clock.Now() + 4000);
    EXPECT_EQ(Engine().LastMidiHeader, announce::NOSPEECHREQUIRED);
    // An unknown key: no hold, but the header is marked all the same.
    Engine().DontSpeakYet = 0;
    Send(vdjlink::SPEECHOUT, u"%%NoSuchKey%%");
    EXPECT_EQ(Engine().DontSpeakYet, 0);
    EXPECT_EQ(Engine().LastMidiHeader, announce::NOSPEECHREQUIRED);
}

// A keyboard-help token followed by values ("|" between two) speaks its key's
// text in the language in force with the values in the text's markers; the
// same key without values speaks nothing in place of a marker.
TEST_F(TokenTest, HelpWithValuesNamesThemInTheLanguageInForce) {
    EXPECT_EQ(said(u"%%KBHCASqsrow_1%%VIDEO & SCRATCH"),
              Lines({u"speak Sampler bank VIDEO & SCRATCH selected, number row set to sampler mode."}));
    EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 200);
    EXPECT_EQ(Engine().LastMidiHeader, announce::NOSPEECHREQUIRED);
    EXPECT_EQ(said(u"%%KBHCASqspad_h%%equalizer|FAMOUS"),
              Lines({u"speak Quick select: pressed once, sets every deck to the pad page equalizer; pressed twice "
                     u"quickly, also selects the sampler bank FAMOUS and sets the number pad to sampler mode, in "
                     u"which keys 1 to 8 play samples of that bank, or say their names while pad name announcement "
                     u"is on."}));
    localization::LoadLanguage(u"de");
    EXPECT_EQ(said(u"%%KBHCASqspad_1%%FAMOUS"),
              Lines({u"speak Sampler-Bank FAMOUS gewählt, Ziffernblock auf Sampler eingestellt."}));
    localization::LoadLanguage(u"en");
    // Without values (a bank name that was empty): no marker is read out.
    EXPECT_EQ(said(u"%%KBHCASqsrow_1%%"), Lines({u"speak Sampler bank  selected, number row set to sampler mode."}));
    // An unknown key says nothing, values or not.
    EXPECT_TRUE(said(u"%%NoSuchKey%%loop|FAMOUS").empty());
    EXPECT_EQ(Engine().LastMidiHeader, announce::NOSPEECHREQUIRED);
}

// The keyboard-help texts that the built-in maps no longer send are spoken for
// a map that still sends them (a user's own keyboard map, or one fetched by
// the keymap update) in help mode, in the language in force.
TEST_F(TokenTest, HelpOfKeysThatOnlyOtherMapsSendIsSpokenInTheLanguageInForce) {
    const auto saidFor = [this](const std::string& key) { return said(u"%%" + core::FromUtf8(key) + u"%%"); };
    std::map<std::string, std::vector<std::u16string>> english;
    for (const std::string& key : testsupport::vdjscript::kHelpKeysForOtherMaps) {
        english[key] = saidFor(key);
        ASSERT_EQ(english[key].size(), 1u) << key;
        EXPECT_GT(english[key][0].size(), std::u16string(u"speak ").size()) << key;
    }
    EXPECT_EQ(english["KBHCAplus_1"], Lines({u"speak Zooms the browser text in."}));
    EXPECT_EQ(english["KBHSdelete_2"], Lines({u"speak Hot cue deleted."}));
    localization::LoadLanguage(u"de");
    for (const std::string& key : testsupport::vdjscript::kHelpKeysForOtherMaps) {
        const std::vector<std::u16string> german = saidFor(key);
        ASSERT_EQ(german.size(), 1u) << key;
        EXPECT_NE(german, english[key]) << key;
    }
    EXPECT_EQ(saidFor("KBHCAplus_1"), Lines({u"speak Vergr\u00F6\u00DFert die Schrift im Browser."}));
    EXPECT_EQ(saidFor("KBHw_h"), Lines({u"speak Sagt die Pad-Seite des ausgew\u00E4hlten Decks an."}));
    localization::LoadLanguage(u"en");
}

// Ctrl+Alt+A of the program's own map, written with the title of the custom
// keymap (the performance keymap's, or one with quotes, "&" and "|"), is
// pressed while the announcements are muted: the confirmation of the switch
// is heard like every other key confirmation, with the title, in the words
// of the language in force.
TEST_F(TokenTest, TheSwitchToANamedCustomKeymapIsConfirmedWhileMuted) {
    const std::u16string performanceTitle =
        content::KeymapTitleOf(core::FromUtf8(embedded::DataText("content/performance_keymap.xml")));
    ASSERT_EQ(performanceTitle, u" Tarnhal Performance V7.0");
    struct Case {
        std::u16string title;
        std::u16string english, french;
    };
    const Case cases[] = {
        {performanceTitle, u"speak Switching to  Tarnhal Performance V7.0 Keyboard Layout.",
         u"speak Passage \u00E0 la disposition clavier  Tarnhal Performance V7.0."},
        {u"Rock \"&\" Roll|Live", u"speak Switching to Rock & Roll Live Keyboard Layout.",
         u"speak Passage \u00E0 la disposition clavier Rock & Roll Live."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.title));
        content::MapperMacroInputs in;
        in.VDJSettingsText = u"<settings><skin>Default:Pro</skin></settings>";
        in.KeymapTitle = c.title;
        const std::vector<testsupport::vdjscript::MapEntry> written = testsupport::vdjscript::MapEntries(
            core::ToUtf8(content::ExpandMapperMacros(core::FromUtf8(vdjlink::AccessKeysTemplate()), in)));
        const auto press = [&] {
            testsupport::vdjscript::StandIn vdj;
            vdj.map = &written;
            const std::vector<std::string> shown = vdj.Press("CTRL+ALT+A");
            EXPECT_EQ(vdj.verbs, std::vector<std::string>{"controller_mapping \"KEYBOARD\" \"CustomAccessKeys\""});
            Forget();
            clock.Advance(1000);
            announce::SpeechMute = 1;
            for (const std::string& text : shown) Send(vdjlink::SPEECHOUT, core::FromUtf8(text));
            return Record();
        };
        localization::LoadLanguage(u"en");
        EXPECT_EQ(press(), Lines({c.english}));
        localization::LoadLanguage(u"fr");
        EXPECT_EQ(press(), Lines({c.french}));
    }
    localization::LoadLanguage(u"en");
}

// The quick-select bank's confirmation carries, after the bank asked for,
// the bank that VirtualDJ's sampler holds after the switch: the bank is said
// to be selected only when the two name one bank, and otherwise not found,
// with the bank the sampler keeps where VirtualDJ names one. A confirmation
// with one value speaks as it always has.
TEST_F(TokenTest, BankConfirmationSaysSelectedOnlyWhenTheSamplerHoldsTheBank) {
    struct Case {
        const char16_t* token;
        const char16_t* speaks;
    };
    const Case cases[] = {
        {u"%%KBHCASqsrow_1%%Kit|Kit", u"Sampler bank Kit selected, number row set to sampler mode."},
        {u"%%KBHCASqsrow_1%%VIDEO & SCRATCH|video & scratch",
         u"Sampler bank VIDEO & SCRATCH selected, number row set to sampler mode."},
        {u"%%KBHCASqsrow_1%%Kit|Kit.bank", u"Sampler bank Kit selected, number row set to sampler mode."},
        {u"%%KBHCASqspad_1%%Kit.bank|KIT", u"Sampler bank Kit.bank selected, number pad set to sampler mode."},
        {u"%%KBHCASqspad_1%%Kit|Old Kit",
         u"Sampler bank Kit not found, the sampler keeps its bank Old Kit, number pad set to sampler mode."},
        {u"%%KBHCASqsrow_1%%Kit|Kit 2",
         u"Sampler bank Kit not found, the sampler keeps its bank Kit 2, number row set to sampler mode."},
        // Nothing read back: no bank is named for the sampler.
        {u"%%KBHCASqsrow_1%%Kit|", u"Sampler bank Kit not found, number row set to sampler mode."},
        {u"%%KBHCASqspad_1%%|", u"Sampler bank  not found, number pad set to sampler mode."},
        // A name holding "|", which no bank's file can: all before the last
        // one is the name asked for.
        {u"%%KBHCASqsrow_1%%A|B|Old Kit",
         u"Sampler bank A|B not found, the sampler keeps its bank Old Kit, number row set to sampler mode."},
        // One value, as a map without the read-back writes it.
        {u"%%KBHCASqsrow_1%%Kit", u"Sampler bank Kit selected, number row set to sampler mode."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(said(c.token), Lines({std::u16string(u"speak ") + c.speaks})) << core::ToUtf8(c.token);
        EXPECT_EQ(Engine().DontSpeakYet, clock.Now() + 200) << core::ToUtf8(c.token);
    }
    // Heard while muted, as every key confirmation is; in the language in force.
    announce::SpeechMute = 1;
    localization::LoadLanguage(u"de");
    EXPECT_EQ(said(u"%%KBHCASqspad_1%%FAMOUS|AUDIO FX.bank"),
              Lines({u"speak Sampler-Bank FAMOUS nicht gefunden, der Sampler behält seine Bank AUDIO FX.bank, "
                     u"Ziffernblock auf Sampler eingestellt."}));
    localization::LoadLanguage(u"en");
    // Other keys with two values are not compared.
    const std::vector<std::u16string> help = said(u"%%KBHCASqsrow_h%%loop|FAMOUS");
    ASSERT_EQ(help.size(), 1u);
    EXPECT_NE(help[0].find(u"pad page loop; pressed twice quickly, also selects the sampler bank FAMOUS"),
              std::u16string::npos);
}

TEST_F(TokenTest, DeckInformationForgetsTheRepeatMemory) {
    Engine().LastSysexCommand = u"before";
    Send(vdjlink::SPEECHSTATUSW, u"<YR::>");
    EXPECT_TRUE(Engine().LastSysexCommand.empty());
    EXPECT_TRUE(Record().empty());
    // The other status text leaves it.
    Engine().LastSysexCommand = u"before";
    Send(vdjlink::SPEECHSTATUSWS, u"<YR::>");
    EXPECT_EQ(Engine().LastSysexCommand, u"before");
}

TEST_F(TokenTest, PrelistenFormIsWhatTheMessageLeaves) {
    std::vector<vdjlink::VDJDataEntry> commands = TestCommands();
    commands.push_back(Command(u"@Prelisten@", u"F0213F001301", vdjlink::DataType_Switch, u"", u"Prelisten @@"));
    table = vdjlink::MakeCommandTable(std::move(commands));
    vdjlink::PublishCommandTable(table);
    Find(u"F0213F001301").Value.Set(u"on");
    Send(vdjlink::SPEECHBROWSER, u"<FP:\\a.mp3:><PA:Automix Panel:><TI:A:>");
    EXPECT_EQ(Engine().LastMidiText, u"<PA:Automix Panel:><SW:on:><CT::>");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak automix panel, "}));
    // Without the pre-listen command in the table, nothing is said.
    vdjlink::PublishCommandTable(vdjlink::MakeCommandTable(TestCommands()));
    Send(vdjlink::SPEECHBROWSER, u"<PA:Songs List:><CT:3:>");
    EXPECT_EQ(Record(), Lines({u"stop", u"speak automix panel, "}));
}

}  // namespace
}  // namespace enginetest

#endif
