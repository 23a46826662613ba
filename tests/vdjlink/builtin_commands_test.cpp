#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"
#include "core/text_extraction.h"
#include "embedded/Data.h"
#include "link_fixture.h"
#include "localization/language_file.h"
#include "localization/language_data.h"
#include "support/vdj_script.h"
#include "vdjlink/builtin_commands.h"

namespace {

using vdjlink::BuiltInCommandData;
using vdjlink::BuiltInCommandRecord;

using linktest::Utf8;
namespace vdjscript = testsupport::vdjscript;

const std::vector<BuiltInCommandRecord>& Records() { return BuiltInCommandData(); }

const BuiltInCommandRecord* Find(std::u16string_view name) {
    for (const auto& record : Records())
        if (record.ShowTextCommand == name) return &record;
    return nullptr;
}

// Whether a command or test of a script reads deck 3 or deck 4.
bool ReadsDeckThreeOrFour(const std::string& command) {
    for (const char* deck : {"deck 3 ", "deck 4 ", "Deck 3 ", "Deck 4 "})
        if (command.find(deck) != std::string::npos) return true;
    return false;
}

std::size_t PositionOf(std::u16string_view name) {
    for (std::size_t i = 0; i < Records().size(); ++i)
        if (Records()[i].ShowTextCommand == name) return i + 1;
    return 0;
}

template <typename Field>
std::map<std::u16string, std::size_t> CountBy(Field field) {
    std::map<std::u16string, std::size_t> counts;
    for (const auto& record : Records()) ++counts[record.*field];
    return counts;
}

TEST(BuiltInCommands, TableHoldsItsRecordsInOrder) {
    ASSERT_EQ(Records().size(), 918u);
    EXPECT_EQ(Records().front().ShowTextCommand, u"@SelectedDeck@");
    EXPECT_EQ(Records()[914].ShowTextCommand, u"@Microphone@");
    EXPECT_EQ(Records().back().ShowTextCommand, u"@PPNOther@");
    const std::pair<std::u16string_view, std::size_t> places[] = {
        {u"@BrowserQuickFilter@", 31}, {u"@fxmicsliders@", 33}, {u"@fxmic@", 34},
        {u"@fx4613SliderValue@", 819}, {u"@FilterOne@", 820},   {u"swdeckselect", 907},
    };
    for (const auto& [name, position] : places) EXPECT_EQ(PositionOf(name), position) << Utf8(name);
    EXPECT_EQ(Find(u"@fxmic@")->LinkedData, u"@fxmicsliders@");

    // The data ends at its end marker: what follows it is not read.
    const std::string_view data = embedded::DataText("vdjlink/builtin_commands.txt");
    EXPECT_TRUE(data.ends_with("\n***end***\n"));
    const std::string extended = std::string(data) + "@Extra@\t\t\t@@\t\t5\tget_text x\t\t\t\n";
    EXPECT_EQ(vdjlink::ReadBuiltInCommandData(extended).size(), 918u);
}

TEST(BuiltInCommands, ContentCountsOverAllRecords) {
    using Counts = std::map<std::u16string, std::size_t>;
    EXPECT_EQ(CountBy(&BuiltInCommandRecord::DataType),
              (Counts{{u"", 471}, {u"DataType_Level", 378}, {u"DataType_Switch", 40},
                      {u"DataType_MinusPlusCenter", 13}, {u"DataType_VDJScriptVarible", 8}, {u"DataType_Key", 4},
                      {u"DataType_LeftRight", 4}}));
    EXPECT_EQ(CountBy(&BuiltInCommandRecord::AutoAnnounce),
              (Counts{{u"", 412}, {u"AutoParam", 368}, {u"AutoChange", 88}, {u"AutoVolume", 13}, {u"AutoEq", 9},
                      {u"AutoBPM", 8}, {u"AutoFilterParam", 8}, {u"AutoCrossfade", 4},
                      {u"WarningNotifications", 4}, {u"AutoLoops", 4}}));
    EXPECT_EQ(CountBy(&BuiltInCommandRecord::TotalChars),
              (Counts{{u"5", 480}, {u"20", 398}, {u"10", 9}, {u"30", 9}, {u"15", 6}, {u"150", 8}, {u"100", 4},
                      {u"200", 1}, {u"14", 1}, {u"50", 1}, {u"40", 1}}));
    EXPECT_EQ(CountBy(&BuiltInCommandRecord::DefaultValue), (Counts{{u"", 901}, {u"DONTSPEAK", 17}}));
    EXPECT_EQ(CountBy(&BuiltInCommandRecord::DelaySpec),
              (Counts{{u"", 817}, {u"P500", 32}, {u"X500", 5}, {u"50", 64}}));

    std::size_t linked = 0, bareTemplates = 0;
    for (const auto& record : Records()) {
        linked += record.LinkedData.empty() ? 0 : 1;
        bareTemplates += record.SpeakTextString == u"@@" ? 1 : 0;
    }
    EXPECT_EQ(linked, 398u);
    EXPECT_EQ(bareTemplates, 751u);

    std::set<std::u16string> dontSpeak;
    for (const auto& record : Records())
        if (record.DefaultValue == u"DONTSPEAK") dontSpeak.insert(record.ShowTextCommand);
    EXPECT_EQ(dontSpeak, (std::set<std::u16string>{u"@PPN@", u"@PPN1@", u"@PPN2@", u"@PPN3@", u"@PPN4@",
                                                   u"@PPNNumPad@", u"@PPNPerformance@", u"@PPNOther@",
                                                   u"@PPNns1@", u"@PPNns2@", u"@PPNns3@", u"@PPNns4@",
                                                   u"@DeckOnePadPageName@", u"@DeckTwoPadPageName@",
                                                   u"@DeckThreePadPageName@", u"@DeckFourPadPageName@", u"@SPN@"}));
}

TEST(BuiltInCommands, NamesLinksTemplatesAndScriptsAreWellFormed) {
    std::set<std::u16string> names;
    std::set<std::u16string> bare;
    for (const auto& record : Records()) {
        const std::u16string& name = record.ShowTextCommand;
        EXPECT_TRUE(names.insert(name).second) << "twice: " << Utf8(name);
        if (name.starts_with(u"@")) {
            EXPECT_TRUE(name.size() > 2 && name.ends_with(u"@") &&
                        core::IsAlphaNumeric(std::u16string_view(name).substr(1, name.size() - 2)))
                << Utf8(name);
        } else {
            bare.insert(name);
        }
        EXPECT_TRUE(core::Contains(record.SpeakTextString, u"@@")) << Utf8(name);
        EXPECT_FALSE(record.VDJScript.empty()) << Utf8(name);
        EXPECT_TRUE(core::Contains(record.VDJScript, u"get_text")) << Utf8(name);
        // The script goes unchanged between the quotes of an XML attribute.
        EXPECT_FALSE(core::Contains(record.VDJScript, u"\"")) << Utf8(name);
        EXPECT_FALSE(core::Contains(record.VDJScript, u"\t")) << Utf8(name);
        EXPECT_GT(core::TextToNumber(record.TotalChars), 0) << Utf8(name);
        // Decks 3 and 4 report only while VirtualDJ shows four decks: every
        // step that reads one stands where "get_decks 4" holds.
        vdjscript::EachStep(vdjscript::Parse(vdjscript::Decoded(Utf8(record.VDJScript))),
                            [&](const vdjscript::Node& node, const vdjscript::Way& way) {
                                if (!ReadsDeckThreeOrFour(node.command)) return;
                                const bool fourDecks =
                                    std::any_of(way.begin(), way.end(), [](const vdjscript::Step& step) {
                                        return step.test && step.holds && step.command == "get_decks 4";
                                    });
                                EXPECT_TRUE(fourDecks) << Utf8(name) << ": " << node.command;
                            });
    }
    EXPECT_EQ(bare, (std::set<std::u16string>{u"swdeckselect", u"numrowmode", u"numpadmode", u"PageKeyMode",
                                              u"micmode", u"metronome", u"altnavmode", u"harmonickeymode"}));
    for (const auto& record : Records()) {
        if (!record.LinkedData.empty()) {
            EXPECT_TRUE(names.count(record.LinkedData)) << Utf8(record.ShowTextCommand);
        }
    }
}

// Records given in full, every column, and a few members of each family rule.
TEST(BuiltInCommands, RecordsHoldTheirColumns) {
    const BuiltInCommandRecord expected[] = {
        {u"@MasterVolume@", u"DataType_Level", u"AutoVolume", u"Master Volume @@", u"", u"5",
         u"get_text &quot;`master_volume`&quot;", u"", u""},
        {u"@PFL1@", u"DataType_Switch", u"AutoChange", u"Deck 1 Headphone PFL @@", u"", u"5",
         u"get_text &quot;`deck 1 pfl`&quot;", u"", u"X500"},
        {u"@AudioCrossfade@", u"DataType_LeftRight", u"AutoCrossfade", u"Audio Crossfade @@", u"", u"5",
         u"get_text &quot;`crossfader`&quot;", u"", u""},
        {u"@LeftEQHigh@", u"DataType_MinusPlusCenter", u"AutoEq", u"Left High EQ @@", u"", u"5",
         u"get_text &quot;`deck 1 eq_high`&quot;", u"", u""},
        {u"@DeckOneKey@", u"DataType_Key", u"AutoBPM", u"Key is @@", u"", u"5",
         u"Deck 1 Loaded ? var $harmonickeymode 0 ? get_text &quot;`deck 1 get_key`&quot; : get_text "
         u"&quot;`deck 1 get_harmonic`&quot; : get_text &quot;&quot;",
         u"", u""},
        {u"@DeckOneBpm@", u"", u"AutoBPM", u"Deck 1 BPM @@, ", u"@DeckOneKey@", u"10",
         u"param_smaller &quot;`get_build`&quot; &quot;7640&quot; ? auto_bpm_transition ? Nothing : get_text "
         u"&quot;`deck 1 get_bpm`&quot; : get_text &quot;`deck 1 get_bpm`&quot;",
         u"", u""},
        {u"@DeckOneRemaingWarning@", u"", u"WarningNotifications", u"Deck 1 Has Less Than @@ Remaining", u"", u"14",
         u"deck 1 play ? deck 1 songpos_remain 30000ms ? get_text &quot;30 Seconds&quot; : deck 1 songpos_remain "
         u"60000ms ? get_text &quot;1 Minute&quot; : get_text &quot; &quot; : get_text &quot; &quot;",
         u"", u""},
        {u"@DeckOneLoop@", u"", u"AutoLoops", u"@@", u"", u"30",
         u"Deck 1 Loaded ? Deck 1 loop ? get_text &quot; %%LoopingDeckOne%%, `deck 1 get_loop` %%LoopBeats%%.&quot; "
         u": get_text &quot;%%DeckOneLoopOff%%&quot;",
         u"", u""},
        {u"@DeckOnePadPageName@", u"", u"AutoChange", u"Deck 1 @@.", u"", u"30",
         u"get_text &quot;`deck 1 pad_page`&quot;", u"DONTSPEAK", u""},
        {u"@ConnectedControllers@", u"", u"", u"@@ Controller Cennected.", u"", u"200",
         u"var $swdeckselect 0 ? get_text &quot;`get_controller_name`&quot; : get_text &quot;&quot;", u"", u""},
        {u"swdeckselect", u"DataType_VDJScriptVarible", u"", u"@@", u"", u"5",
         u"var $swdeckselect 0 ? get_text &quot;0&quot; : get_text &quot;1&quot;", u"", u""},
        {u"micmode", u"DataType_VDJScriptVarible", u"", u"@@", u"", u"5",
         u"var $micmode 1 ? get_text &quot;1&quot; : var $micmode 2 ? get_text &quot;2&quot; : get_text &quot;0&quot;",
         u"", u""},
        {u"@DeckThreeLineIn@", u"DataType_Switch", u"AutoChange", u"Deck 3 Line Input @@", u"", u"5",
         u"get_decks 4 ? get_text &quot;`deck 3 linein`&quot; : get_text &quot;&quot;", u"", u""},
        {u"@SamplerBank@", u"", u"AutoChange", u"Sampler Bank @@", u"@SampleCount@", u"30",
         u"get_text &quot;`get_sampler_bank`&quot;", u"", u""},
        // Rule 1: the mixer's effect units; the master unit is addressed as a deck.
        {u"@fxmicstate@", u"DataType_Switch", u"AutoChange", u"mic Effect @@", u"", u"5",
         u"get_text &quot;`effect_active mic`&quot;", u"", u"P500"},
        {u"@fxmic@", u"", u"AutoChange", u"Microphone Effect @@", u"@fxmicsliders@", u"20",
         u"get_text &quot;`get_effect_name mic`&quot;", u"", u"P500"},
        {u"@fxaux7SliderName@", u"", u"", u"@@", u"", u"20",
         u"get_text &quot;`get_effect_slider_name aux 7`&quot;", u"", u""},
        {u"@fxmaster13SliderValue@", u"DataType_Level", u"AutoParam", u"@@", u"@fxmaster13SliderName@", u"5",
         u"get_text &quot;`deck master effect_slider 13`&quot;", u"", u""},
        {u"@fxmastersliders@", u"", u"", u"Has @@ parameter sliders", u"", u"5",
         u"get_text &quot;`deck master get_effect_slider_count`&quot;", u"", u""},
        // Rules 2 and 3: the deck slots' slider counts and effect names.
        {u"@fx26@", u"", u"AutoChange", u"Deck 2 Slot 6 @@", u"@fx26sliders@", u"20",
         u"get_text &quot;`deck 2 get_effect_name 6`&quot;", u"", u"P500"},
        {u"@fx41Sliders@", u"", u"", u"Has @@ parameter sliders", u"", u"5",
         u"get_decks 4 ? get_text &quot;`deck 4 get_effect_slider_count 1`&quot; : Nothing", u"", u""},
        {u"@fx31@", u"", u"AutoChange", u"Deck 3 Slot 1 @@", u"@fx31Sliders@", u"20",
         u"get_decks 4 ? get_text &quot;`deck 3 get_effect_name 1`&quot; : Nothing", u"", u"P500"},
        // Rule 4: the slots' slider names and values, deck 2's values held back.
        {u"@fx111SliderValue@", u"DataType_Level", u"AutoParam", u"@@", u"@fx111SliderName@", u"5",
         u"get_text &quot;`deck 1 effect_slider 1 1`&quot;", u"", u""},
        {u"@fx2113SliderValue@", u"DataType_Level", u"AutoParam", u"@@", u"@fx2113SliderName@", u"5",
         u"get_text &quot;`deck 2 effect_slider 1 13`&quot;", u"", u"50"},
        {u"@fx4613SliderName@", u"", u"", u"@@", u"", u"20",
         u"get_decks 4 ? get_text &quot;`deck 4 get_effect_slider_name 6 13`&quot; : Nothing", u"", u""},
    };
    for (const BuiltInCommandRecord& record : expected) {
        const BuiltInCommandRecord* found = Find(record.ShowTextCommand);
        ASSERT_NE(found, nullptr) << Utf8(record.ShowTextCommand);
        EXPECT_EQ(*found, record) << Utf8(record.ShowTextCommand) << "\n  script: " << Utf8(found->VDJScript);
    }
}

TEST(BuiltInCommands, DeckTwoHoldsBackAllButItsLoneSliders) {
    std::set<std::u16string> quiet;
    for (int slot = 1; slot <= 6; ++slot)
        for (int n = 1; n <= 13; ++n) {
            const std::u16string name = u"@fx2" + core::NumberToText(slot) + core::NumberToText(n) + u"SliderValue@";
            const bool held = n != 6 && n != 7 && !(slot == 1 && n <= 2);
            EXPECT_EQ(Find(name)->DelaySpec, held ? u"50" : u"") << Utf8(name);
        }
}

// The pad-page and sample-slot names read the variables that the keyboard
// map and pad pages set: one branch per pad and shifted pad, or per slot. A
// deck pad's name is read by the command whose words name the key that
// switches the names off again, the one $padnamesoffkey tells: @PPN1@ to
// @PPN4@ for the number row (1), one command for all decks for the number
// pad (2) and for the performance keymap (3), and @PPNOther@, with no key,
// for any other value.
TEST(BuiltInCommands, PadPageAndSampleSlotScriptsFollowTheirVariables) {
    const std::u16string dontSpeak = u"get_text &quot;DONTSPEAK&quot; 40ms";
    auto branches = [](std::u16string_view var, int deck) {
        const std::u16string prefix = deck == 0 ? u"0" : core::NumberToText(deck);
        const std::u16string verb = deck == 0 ? u"" : u"deck " + core::NumberToText(deck) + u" ";
        std::vector<std::u16string> all;
        for (int n = 1; n <= 16; ++n)
            all.push_back(u"var $" + std::u16string(var) + u" " + prefix + core::NumberToText(n) +
                          u" ? get_text &quot;`" + verb + u"pad " + core::NumberToText(n) + u"`&quot;");
        for (int n = 1; n <= 16; ++n)
            all.push_back(u"var $" + std::u16string(var) + u" 5" + prefix + core::NumberToText(n) +
                          u" ? get_text &quot;`" + verb + u"padshift " + core::NumberToText(n) + u"`&quot;");
        return all;
    };
    auto chain = [&](std::u16string_view var, int deck) {
        std::vector<std::u16string> all = branches(var, deck);
        all.push_back(u"var $" + std::u16string(var) + u" 0 ? " + dontSpeak + u" : " + dontSpeak);
        return core::Join(all, u" : ");
    };
    auto forFourDecks = [](int deck, const std::u16string& script) {
        return deck >= 3 ? u"get_decks 4 ? " + script + u" : Nothing" : script;
    };
    auto keyIs = [&](int key, const std::u16string& script) {
        return u"var $padnamesoffkey " + core::NumberToText(key) + u" ? " + script + u" : " + dontSpeak;
    };
    auto noKnownKey = [&](const std::u16string& script) {
        std::u16string gated;
        for (int key = 1; key <= 3; ++key)
            gated += u"var $padnamesoffkey " + core::NumberToText(key) + u" ? " + dontSpeak + u" : ";
        return gated + script;
    };
    // All four decks: decks 3 and 4 while VirtualDJ shows four decks.
    auto decks = [&](int first) {
        std::vector<std::u16string> all = branches(u"CorvalenPadPageName", first);
        for (const auto& branch : branches(u"CorvalenPadPageName", first + 1)) all.push_back(branch);
        return core::Join(all, u" : ");
    };
    const std::u16string allDecks = u"var $CorvalenPadPageName 0 ? " + dontSpeak + u" : " + decks(1) +
                                    u" : get_decks 4 ? " + decks(3) + u" : " + dontSpeak + u" : " + dontSpeak;

    EXPECT_EQ(Find(u"@PPN@")->VDJScript, noKnownKey(chain(u"CorvalenPadPageName", 0)));
    EXPECT_EQ(Find(u"@PPN1@")->VDJScript, keyIs(1, chain(u"CorvalenPadPageName", 1)));
    EXPECT_EQ(Find(u"@PPN4@")->VDJScript, forFourDecks(4, keyIs(1, chain(u"CorvalenPadPageName", 4))));
    EXPECT_EQ(Find(u"@PPNNumPad@")->VDJScript, keyIs(2, allDecks));
    EXPECT_EQ(Find(u"@PPNPerformance@")->VDJScript, keyIs(3, allDecks));
    EXPECT_EQ(Find(u"@PPNOther@")->VDJScript, noKnownKey(allDecks));
    EXPECT_EQ(Find(u"@PPNns2@")->VDJScript, chain(u"CorvalenPadPageNamens", 2));
    EXPECT_EQ(Find(u"@PPNns3@")->VDJScript, forFourDecks(3, chain(u"CorvalenPadPageNamens", 3)));

    std::vector<std::u16string> slots;
    for (int n = 1; n <= 64; ++n)
        slots.push_back(u"var $CorvalenSamplePadName " + core::NumberToText(n) + u" ? get_text &quot;Sample Slot " +
                        core::NumberToText(n) + u": `get_sample_name " + core::NumberToText(n) + u"`&quot;");
    slots.push_back(u"var $CorvalenSamplePadName 0 ? get_text &quot;DONTSPEAK&quot; 40ms : get_text "
                    u"&quot;DONTSPEAK&quot; 40ms");
    EXPECT_EQ(Find(u"@SPN@")->VDJScript, core::Join(slots, u" : "));
}

TEST(BuiltInCommands, TheTenthTextIsReadAndDropped) {
    const std::string plain =
        "# note\n@One@\t\t\tOne @@\t\t5\tget_text &quot;`a`&quot;\t\t\t\n"
        "@Two@\tDataType_Switch\tAutoChange\tTwo @@\t@One@\t5\tget_text &quot;`b`&quot;\tDONTSPEAK\tX500\t\n"
        "***end***\n";
    const std::string worded =
        "# note\r\n@One@\t\t\tOne @@\t\t5\tget_text &quot;`a`&quot;\t\t\twords here\r\n"
        "@Two@\tDataType_Switch\tAutoChange\tTwo @@\t@One@\t5\tget_text &quot;`b`&quot;\tDONTSPEAK\tX500\tmore\r\n"
        "***end***\r\n";
    const auto records = vdjlink::ReadBuiltInCommandData(plain);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records, vdjlink::ReadBuiltInCommandData(worded));
    EXPECT_EQ(records[1], (BuiltInCommandRecord{u"@Two@", u"DataType_Switch", u"AutoChange", u"Two @@", u"@One@",
                                                u"5", u"get_text &quot;`b`&quot;", u"DONTSPEAK", u"X500"}));
}

// A built-in command whose template has words is translated: every built-in
// language carries its text.
TEST(BuiltInCommands, EveryWordedTemplateHasItsTranslations) {
    for (const std::u16string_view id : localization::kBuiltInLanguages) {
        SCOPED_TRACE(Utf8(id));
        const auto data = embedded::DataText("lang/" + Utf8(id) + ".lang");
        std::set<std::u16string> keys;
        bool inSection = false;
        for (const std::u16string& line : core::SplitLines(core::FromUtf8(core::StripUtf8Bom(data)))) {
            if (auto section = localization::ParseSectionLine(line)) {
                inSection = *section == u"LangVDJData";
            } else if (auto entry = localization::ParseEntryLine(line); entry && inSection) {
                keys.insert(entry->key);
            }
        }
        for (const auto& record : Records()) {
            if (record.SpeakTextString != u"@@") {
                EXPECT_TRUE(keys.count(record.ShowTextCommand)) << Utf8(record.ShowTextCommand);
            }
        }
    }
}

}  // namespace
