// The pad-name tokens: their codes agree with what the device mapper's
// commands watch for, the rewrite touches exactly the token actions, and the
// name a key asks for tells the key that switches the names off.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/pad_names.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "support/vdj_script.h"
#include "vdjlink/builtin_commands.h"
#include "vdjlink/vdj_files.h"

namespace {

namespace vdjscript = testsupport::vdjscript;
using core::FromUtf8;
using core::ToUtf8;

std::string ScriptOf(std::u16string_view command) {
    for (const auto& record : vdjlink::BuiltInCommandData())
        if (record.ShowTextCommand == command) return ToUtf8(record.VDJScript);
    return {};
}

// Code -> what the script reads for it ("`deck 1 pad 10`", "Sample Slot 3").
std::map<std::string, std::string> WatchedCodes(const std::string& script, const std::string& variable) {
    std::map<std::string, std::string> codes;
    const std::regex branch("var \\$" + variable + " (\\d+) \\? get_text &quot;([^&]*)&quot;");
    for (std::sregex_iterator it(script.begin(), script.end(), branch), end; it != end; ++it) {
        if ((*it)[1] != "0") codes[(*it)[1]] = (*it)[2];
    }
    return codes;
}

TEST(PadNames, CodesMatchTheDeviceMapperCommandsBothWays) {
    const auto samplers = WatchedCodes(ScriptOf(u"@SPN@"), "CorvalenSamplePadName");
    std::map<int, std::map<std::string, std::string>> decks;
    for (int d = 1; d <= 4; ++d)
        decks[d] = WatchedCodes(ScriptOf(u"@PPN" + core::NumberToText(d) + u"@"), "CorvalenPadPageName");
    ASSERT_FALSE(samplers.empty());

    std::set<std::string> samplerCodes, deckCodes[5];
    const std::regex deckToken("Deck(One|Two|Three|Four)Pad(Shift)?([A-Za-z]+)");
    const std::map<std::string, int> deckNumber{{"One", 1}, {"Two", 2}, {"Three", 3}, {"Four", 4}};
    ASSERT_EQ(content::PadNameTokens().size(), 160u);
    int pad = 0;
    for (const auto& token : content::PadNameTokens()) {
        const std::string name = ToUtf8(token.Name), code = ToUtf8(token.Code);
        if (token.Variable == u"CorvalenSamplePadName") {
            ++pad;
            ASSERT_TRUE(samplers.count(code)) << name;
            EXPECT_EQ(samplers.at(code), "Sample Slot " + code + ": `get_sample_name " + code + "`") << name;
            EXPECT_EQ(code, std::to_string(pad));
            samplerCodes.insert(code);
            continue;
        }
        std::smatch m;
        ASSERT_TRUE(std::regex_match(name, m, deckToken)) << name;
        const int d = deckNumber.at(m[1]);
        ASSERT_TRUE(decks[d].count(code)) << name << " " << code;
        // The code is the deck digit (after a "5" when shifted) and the pad's
        // number: the command reads that very pad of that deck.
        const std::string prefix = (m[2].matched ? "5" : "") + std::to_string(d);
        ASSERT_EQ(code.rfind(prefix, 0), 0u) << name << " " << code;
        const std::string watched = decks[d].at(code);
        EXPECT_EQ(watched, "`deck " + std::to_string(d) + (m[2].matched ? " padshift " : " pad ") +
                               code.substr(prefix.size()) + "`")
            << name << " reads " << watched;
        deckCodes[d].insert(code);
    }
    // The other way: every code the commands watch has its token (the sampler
    // command also watches slots beyond the 32 that the keyboard names).
    for (const auto& [code, text] : samplers) {
        if (std::stoi(code) <= 32) {
            EXPECT_TRUE(samplerCodes.count(code)) << code;
        }
    }
    for (int d = 1; d <= 4; ++d) {
        EXPECT_EQ(deckCodes[d].size(), 32u);
        for (const auto& [code, text] : decks[d]) EXPECT_TRUE(deckCodes[d].count(code)) << d << ":" << code;
    }
    // The commands for all decks read the same pad for each code.
    std::map<std::string, std::string> allDecks;
    for (int d = 1; d <= 4; ++d) allDecks.insert(decks[d].begin(), decks[d].end());
    for (const char16_t* command : {u"@PPNNumPad@", u"@PPNPerformance@", u"@PPNOther@"})
        EXPECT_EQ(WatchedCodes(ScriptOf(command), "CorvalenPadPageName"), allDecks) << ToUtf8(command);
}

TEST(PadNames, RewritesTokenActionsAndLeavesEverythingElse) {
    const auto pulse = [](std::string variable, std::string code) {
        return "set $" + variable + " " + code + " & repeat_start &quot;MyWait&quot; 100ms 1 & set $" + variable + "  0";
    };
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"no tokens at all", "no tokens at all"},
        {"show_text &quot;@SamplePadOneName@&quot; 40ms", pulse("CorvalenSamplePadName", "1")},
        {"show_text &quot;@SamplePadThirtytwoName@&quot; 40ms", pulse("CorvalenSamplePadName", "32")},
        {"show_text &quot;@DeckOnePadTen@&quot; 40ms", pulse("CorvalenPadPageName", "110")},
        {"show_text &quot;@DeckOnePadEleven@&quot; 40ms", pulse("CorvalenPadPageName", "111")},
        {"show_text &quot;@DeckOnePadShiftOne@&quot; 40ms", pulse("CorvalenPadPageName", "511")},
        {"show_text &quot;@DeckOnePadShiftTen@&quot; 40ms", pulse("CorvalenPadPageName", "5110")},
        {"show_text &quot;@DeckFourPadShiftSixteen@&quot; 40ms", pulse("CorvalenPadPageName", "5416")},
        // Left alone: other display time, no wrapper, plain quotes, other
        // case, tokens that are no pad names.
        {"show_text &quot;@SamplePadOneName@&quot; 50ms", "show_text &quot;@SamplePadOneName@&quot; 50ms"},
        {"&quot;@SamplePadOneName@&quot; 40ms", "&quot;@SamplePadOneName@&quot; 40ms"},
        {"show_text \"@SamplePadOneName@\" 40ms", "show_text \"@SamplePadOneName@\" 40ms"},
        {"show_text &quot;@samplepadonename@&quot; 40ms", "show_text &quot;@samplepadonename@&quot; 40ms"},
        {"show_text &quot;@DeckOnePadPageName@&quot; 40ms", "show_text &quot;@DeckOnePadPageName@&quot; 40ms"},
        {"show_text &quot;@SamplePadThirtythreeName@&quot; 40ms",
         "show_text &quot;@SamplePadThirtythreeName@&quot; 40ms"},
        // Every occurrence, also twice in one line and right after a failed
        // candidate.
        {"a show_text &quot;@DeckTwoPadOne@&quot; 40ms & show_text &quot;@DeckTwoPadOne@&quot; 40ms b",
         "a " + pulse("CorvalenPadPageName", "21") + " & " + pulse("CorvalenPadPageName", "21") + " b"},
        {"show_text &quot;@X@&quot; 40ms show_text &quot;@DeckThreePadShiftTwo@&quot; 40ms",
         "show_text &quot;@X@&quot; 40ms " + pulse("CorvalenPadPageName", "532")},
        {"show_text &quot;@SamplePadOneName", "show_text &quot;@SamplePadOneName"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(content::ReplacePadNameAnnouncements(FromUtf8(c.in))), c.out) << c.in;
    }
}

// One scan gives what 160 separate replace-alls in table order give.
TEST(PadNames, OneScanEqualsTheReplaceAllsInOrder) {
    std::u16string text = u"<map value=\"A\" action=\"";
    for (const auto& token : content::PadNameTokens()) text += content::PadNameTokenAction(token) + u" & ";
    text += u"\" />";
    std::u16string expected = text;
    for (const auto& token : content::PadNameTokens())
        expected = core::ReplaceAll(expected, content::PadNameTokenAction(token), content::PadNamePulse(token));
    EXPECT_EQ(content::ReplacePadNameAnnouncements(text), expected);
}

// ---- The key that the name of a deck's pad tells ----------------------------

// A map as VirtualDJ gets it as far as pad names go: each token made its pulse.
std::vector<vdjscript::MapEntry> Deployed(std::string_view mapText) {
    return vdjscript::MapEntries(ToUtf8(content::ReplacePadNameAnnouncements(FromUtf8(mapText))));
}

const std::vector<vdjscript::MapEntry>& AccessKeys() {
    static const auto map = Deployed(vdjlink::AccessKeysTemplate());
    return map;
}

const std::vector<vdjscript::MapEntry>& PerformanceKeys() {
    static const auto map = Deployed(embedded::DataText("content/performance_keymap.xml"));
    return map;
}

// A command of the device mapper that reads the deck pads' pulse variable,
// with its English template and its script, read once.
struct PadNameCommand {
    std::string name;
    std::u16string speech;
    vdjscript::Chain script;
};

const std::vector<PadNameCommand>& PadNameCommands() {
    static const std::vector<PadNameCommand> commands = [] {
        std::vector<PadNameCommand> all;
        for (const auto& record : vdjlink::BuiltInCommandData()) {
            const std::string script = vdjscript::Decoded(ToUtf8(record.VDJScript));
            if (script.find("$CorvalenPadPageName") == std::string::npos) continue;
            all.push_back({ToUtf8(record.ShowTextCommand), record.SpeakTextString, vdjscript::Parse(script)});
        }
        return all;
    }();
    return commands;
}

// A command that answers a pulse: the text its script gives and the words
// spoken with it.
struct Answer {
    std::string command;
    std::string value;
    std::string words;
};

// What the device mapper sends while a press waits in its pulse, four decks
// shown: each command whose script then gives a text other than the marker.
std::vector<Answer> AnswersTo(const std::map<std::string, int>& variables) {
    std::vector<Answer> answers;
    for (const PadNameCommand& command : PadNameCommands()) {
        vdjscript::StandIn vdj;
        vdj.variables = variables;
        vdj.switches["get_decks 4"] = true;
        vdj.Run(command.script);
        for (const std::string& verb : vdj.verbs) {
            if (!verb.starts_with("get_text \"")) continue;
            const std::string value = verb.substr(10, verb.find('"', 10) - 10);
            if (value == "DONTSPEAK") continue;
            answers.push_back({command.name, value, ToUtf8(core::ReplaceAll(command.speech, u"@@", FromUtf8(value)))});
        }
    }
    return answers;
}

// The key that spoken words tell the user to press to switch the names off:
// "0" on the number row, "NUM0" and "NUM." on the number pad; empty when
// they name none.
std::string KeyNamed(const std::string& words) {
    static const std::pair<std::string, std::string> named[] = {
        {"Press the 0 key when done", "0"},
        {"Press the 0 key on the number pad when done", "NUM0"},
        {"Press the decimal key on the number pad when done", "NUM."},
    };
    for (const auto& [phrase, key] : named)
        if (words.find(phrase) != std::string::npos) return key;
    EXPECT_EQ(words.find("Press"), std::string::npos) << "names a key the check cannot read: " << words;
    return {};
}

// The stand-in with one deck selected.
void SelectDeck(vdjscript::StandIn& vdj, int deck) {
    for (int d = 1; d <= 4; ++d) vdj.switches["deck " + std::to_string(d) + " select"] = d == deck;
}

// The main map's row and number pad in pads mode, and the performance keymap:
// the name a key asks for is heard with the key that switches the names off
// there, and a press of that key does; the 0 key, which the words once named
// everywhere, doubles a loop on the number pad's and the performance
// keymap's way and leaves the names on.
TEST(PadNames, TheNameOfADeckPadTellsTheKeyThatSwitchesTheNamesOff) {
    struct Case {
        const char* what;
        const std::vector<vdjscript::MapEntry>& map;
        std::map<std::string, int> variables;
        int selectedDeck;
        const char* key;
        const char* command;
        const char* words;
        const char* names;      // the variable that holds the names on
        const char* notTheKey;  // a key that does not switch them off here
    };
    const Case cases[] = {
        {"the number row in pads mode", AccessKeys(),
         {{"$numrowmode", 5}, {"$numpadmode", 0}, {"$corvalenannouncepadname", 1}}, 1, "1", "@PPN1@",
         "`deck 1 pad 1`, These pads wont be triggerd. Press the 0 key when done, to switch back to Pad Trigger Mode.",
         "$corvalenannouncepadname", nullptr},
        {"the number pad in pads mode, the row in loops mode", AccessKeys(),
         {{"$numrowmode", 0}, {"$numpadmode", 5}, {"$corvalenannouncepadname", 1}}, 2, "NUM3", "@PPNNumPad@",
         "`deck 2 pad 3`, These pads will not be triggered. Press the 0 key on the number pad when done, to switch "
         "back to Pad Trigger Mode.",
         "$corvalenannouncepadname", "0"},
        {"the performance keymap", PerformanceKeys(), {{"$padnames", 1}}, 3, "SHIFT+NUM2", "@PPNPerformance@",
         "`deck 3 padshift 2`, These pads will not be triggered. Press the decimal key on the number pad when done, "
         "to switch back to Pad Trigger Mode.",
         "$padnames", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vdjscript::StandIn vdj;
        vdj.map = &c.map;
        vdj.variables = c.variables;
        SelectDeck(vdj, c.selectedDeck);
        vdj.Press(c.key);
        ASSERT_EQ(vdj.paused.size(), 1u);
        const std::vector<Answer> answers = AnswersTo(vdj.paused[0]);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].command, c.command);
        EXPECT_EQ(answers[0].words, c.words);
        EXPECT_EQ(vdj.variables["$padnamesoffkey"], 0) << "back at rest after the pulse";

        if (c.notTheKey) {
            vdjscript::StandIn other = vdj;
            other.Press(c.notTheKey);
            EXPECT_EQ(other.variables[c.names], 1) << c.notTheKey;
            EXPECT_EQ(other.verbs, std::vector<std::string>{"loop_double"}) << c.notTheKey;
        }
        const std::string off = KeyNamed(answers[0].words);
        vdj.Press(off);
        EXPECT_EQ(vdj.variables[c.names], 0) << off;
    }
}

// The pad a pulse of $CorvalenPadPageName asks for, as the device mapper
// reads it: "`deck 2 pad 3`" for code 23, "`deck 4 padshift 16`" for 5416.
std::string PadOfCode(int code) {
    const std::string digits = std::to_string(code);
    const bool shifted = digits[0] == '5';
    return "`deck " + digits.substr(shifted ? 1 : 0, 1) + (shifted ? " padshift " : " pad ") +
           digits.substr(shifted ? 2 : 1) + "`";
}

// Every key of both maps that asks for a deck pad's name, with each deck
// selected and each pad bank and deck pair: one command answers the pulse,
// with the pad the key stands for, and the key its words name switches the
// names off.
TEST(PadNames, EveryKeyThatAsksForADeckPadsNameNamesAKeyThatSwitchesTheNamesOff) {
    struct Way {
        const std::vector<vdjscript::MapEntry>& map;
        bool performance;
    };
    int checked = 0;
    for (const Way& way : {Way{AccessKeys(), false}, Way{PerformanceKeys(), true}}) {
        const std::string names = way.performance ? "$padnames" : "$corvalenannouncepadname";
        for (const vdjscript::MapEntry& entry : way.map) {
            if (entry.script.find("$CorvalenPadPageName ") == std::string::npos) continue;
            const bool numberPad = entry.key.find("NUM") != std::string::npos;
            for (int state = 0; state < 16; ++state) {
                const int deck = state % 4 + 1, bank = state / 4 % 2, pair = state / 8;
                SCOPED_TRACE(entry.key + ", deck " + std::to_string(deck) + " selected, bank " + std::to_string(bank) +
                             ", decks " + (pair ? "3 and 4" : "1 and 2"));
                vdjscript::StandIn vdj;
                vdj.map = &way.map;
                vdj.variables = {{names, 1}, {"$padbank", bank}, {"$leftdecknumber", pair}, {"$rightdecknumber", pair}};
                if (!way.performance) vdj.variables[numberPad ? "$numpadmode" : "$numrowmode"] = 5;
                SelectDeck(vdj, deck);
                vdj.Press(entry.key);
                ASSERT_EQ(vdj.paused.size(), 1u);
                const std::string pad = PadOfCode(vdj.paused[0]["$CorvalenPadPageName"]);
                const std::vector<Answer> answers = AnswersTo(vdj.paused[0]);
                ASSERT_EQ(answers.size(), 1u) << pad;
                EXPECT_EQ(answers[0].value, pad);
                const std::string command = way.performance ? "@PPNPerformance@"
                                            : numberPad     ? "@PPNNumPad@"
                                                            : "@PPN" + pad.substr(6, 1) + "@";
                EXPECT_EQ(answers[0].command, command);
                const std::string off = KeyNamed(answers[0].words);
                ASSERT_FALSE(off.empty()) << answers[0].words;
                vdj.Press(off);
                EXPECT_EQ(vdj.variables[names], 0) << off;
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, (104 + 12) * 16);
}

// A deck pad's name asked by a map that tells no key (the user's own keymap,
// a controller map) is said alone, with no words naming a key that may do
// anything there; so it is after a key of the program's map asked.
TEST(PadNames, ANameAskedWithoutAKeyIsSaidAlone) {
    const auto other = Deployed("<map value=\"F5\" action=\"show_text &quot;@DeckTwoPadShiftThree@&quot; 40ms\" />");
    vdjscript::StandIn vdj;
    for (const bool afterTheProgramsMap : {false, true}) {
        SCOPED_TRACE(afterTheProgramsMap ? "after the number pad asked" : "first");
        if (afterTheProgramsMap) {
            vdj.map = &AccessKeys();
            vdj.variables = {{"$numpadmode", 5}, {"$corvalenannouncepadname", 1}};
            SelectDeck(vdj, 1);
            vdj.Press("NUM1");
            ASSERT_EQ(vdj.paused.size(), 1u);
            EXPECT_EQ(vdj.paused[0]["$padnamesoffkey"], 2);
        }
        vdj.map = &other;
        vdj.Press("F5");
        ASSERT_EQ(vdj.paused.size(), 1u);
        const std::vector<Answer> answers = AnswersTo(vdj.paused[0]);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].command, "@PPNOther@");
        EXPECT_EQ(answers[0].words, "`deck 2 padshift 3`");
    }
}

}  // namespace
