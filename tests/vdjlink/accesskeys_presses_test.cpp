// Key presses on the built-in keyboard map, run against a small model of
// VirtualDJ: the switches a key toggles, the script variables it reads and
// sets, and the texts it shows. What a key says after a press must be what
// the press left behind, and a double press must say what both presses did.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/mapper_macros.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "support/vdj_script.h"
#include "vdjlink/builtin_commands.h"
#include "vdjlink/vdj_files.h"

namespace keypresses {

namespace vdjscript = testsupport::vdjscript;
using vdjscript::English;
using vdjscript::Lower;
using vdjscript::StandIn;
using vdjscript::Words;

// The state a text gives a thing ("recording", "broadcasting"): the "on" or
// "off" of the part of the text (cut at its commas) that names it.
std::optional<bool> SaidState(const std::string& text, const std::string& thing) {
    std::istringstream parts(Lower(text));
    for (std::string part; std::getline(parts, part, ',');) {
        if (part.find(thing) == std::string::npos) continue;
        const std::vector<std::string> words = Words(part);
        for (std::string word : words) {
            while (!word.empty() && std::ispunct(static_cast<unsigned char>(word.back()))) word.pop_back();
            if (word == "on") return true;
            if (word == "off") return false;
        }
    }
    return std::nullopt;
}

// The keyboard-help texts of a built-in translation by name, from its
// language file.
vdjscript::HelpTexts BuiltInHelp(const std::string& language) {
    const auto data = embedded::Data("lang/" + language + ".lang");
    const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
    vdjscript::HelpTexts texts;
    for (const auto& row : localization::ParseHelpTableText(text)) {
        if (row.Key.starts_with(u"KBH")) texts.emplace(core::ToUtf8(row.Key), core::ToUtf8(row.Text));
    }
    return texts;
}

}  // namespace keypresses

using keypresses::English;
using keypresses::Lower;
using keypresses::SaidState;
using keypresses::StandIn;

// Alt+R, and Shift+R set to record and broadcast: a press with either
// running stops both, a press with neither starts both, and the press says
// the state of each as it finds it afterwards, also when a broadcast does
// not come on.
TEST(AccessKeysPresses, RecordAndBroadcastEndInOneStateAndSayIt) {
    for (const bool shiftR : {false, true}) {
        for (const bool recording : {false, true}) {
            for (const bool broadcasting : {false, true}) {
                for (const bool broadcastFails : {false, true}) {
                    StandIn desk;
                    desk.switches = {{"record", recording}, {"broadcast", broadcasting}};
                    if (broadcastFails) desk.stuck.insert("broadcast");
                    if (shiftR) desk.variables["$rkeymode"] = 4;
                    const std::vector<std::string> shown = desk.Press(shiftR ? "SHIFT+R" : "ALT+R");
                    const bool recordingAfter = desk.switches["record"];
                    const bool broadcastingAfter = desk.switches["broadcast"];
                    SCOPED_TRACE(std::string(shiftR ? "Shift+R" : "Alt+R") + ", recording " + (recording ? "on" : "off") +
                                 ", broadcasting " + (broadcasting ? "on" : "off") +
                                 (broadcastFails ? ", the broadcast fails" : ""));
                    EXPECT_EQ(recordingAfter, !(recording || broadcasting));
                    if (!broadcastFails) {
                        EXPECT_EQ(broadcastingAfter, recordingAfter);
                    }
                    ASSERT_EQ(shown.size(), 1u);
                    const std::string said = English(shown[0]);
                    EXPECT_EQ(SaidState(said, "recording"), std::optional<bool>(recordingAfter)) << said;
                    EXPECT_EQ(SaidState(said, "broadcasting"), std::optional<bool>(broadcastingAfter)) << said;
                }
            }
        }
    }
}

// Switches of their own: what the key says is the state it left, and a word
// of change only where the state changed that way.
TEST(AccessKeysPresses, SwitchKeysSayTheStateThePressLeft) {
    struct Case {
        const char* key;
        const char* thing;  // the switch, also the word the text names it by
    };
    const Case cases[] = {{"CTRL+ALT+R", "broadcast"}, {"F11", "automix"}};
    for (const Case& c : cases) {
        for (const bool before : {false, true}) {
            for (const bool fails : {false, true}) {
                StandIn desk;
                desk.switches[c.thing] = before;
                if (fails) desk.stuck.insert(c.thing);
                const std::vector<std::string> shown = desk.Press(c.key);
                const bool after = desk.switches[c.thing];
                SCOPED_TRACE(std::string(c.key) + (before ? ", on" : ", off") + (fails ? ", does not come on" : ""));
                ASSERT_EQ(shown.size(), 1u);
                const std::string said = Lower(English(shown[0]));
                EXPECT_NE(said.find(c.thing), std::string::npos) << said;
                if (const auto state = SaidState(said, c.thing)) {
                    EXPECT_EQ(*state, after) << said;
                }
                if (said.find("started") != std::string::npos) {
                    EXPECT_TRUE(!before && after) << said;
                }
                if (said.find("stopped") != std::string::npos) {
                    EXPECT_TRUE(before && !after) << said;
                }
                if (said.find("still running") != std::string::npos) {
                    EXPECT_TRUE(before && after) << said;
                }
                if (said.find("did not start") != std::string::npos) {
                    EXPECT_TRUE(!before && !after) << said;
                }
            }
        }
    }
    // Skipping with automix off skips nothing and says why.
    StandIn desk;
    desk.switches["automix"] = false;
    const std::vector<std::string> shown = desk.Press("SHIFT+F11");
    std::vector<std::string> ran = desk.verbs;  // but the switches thrown
    std::erase_if(ran, [&](const std::string& verb) { return desk.switches.count(keypresses::Words(verb)[0]) > 0; });
    EXPECT_TRUE(ran.empty()) << testing::PrintToString(ran);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(English(shown[0]).find("not running"), std::string::npos) << English(shown[0]);
}

// A double press runs the first press and then the double-press branch;
// what the second press says covers both. The beat grid keys move the grid
// as far as they say, in all; the tempo key ends with the tempo reset.
TEST(AccessKeysPresses, DoublePressSaysWhatBothPressesDid) {
    for (const char* key : {"CTRL+ALT+LEFT", "CTRL+ALT+RIGHT"}) {
        for (const bool twice : {false, true}) {
            SCOPED_TRACE(std::string(key) + (twice ? ", double press" : ", single press"));
            StandIn desk;
            const std::vector<std::string> shown = desk.Press(key, twice);
            int moved = 0;
            for (const std::string& command : desk.verbs) {
                const std::vector<std::string> words = keypresses::Words(command);
                ASSERT_EQ(words.size(), 2u) << command;
                EXPECT_EQ(words[0], "adjust_cbg");
                moved += std::stoi(words[1]);
            }
            ASSERT_EQ(shown.size(), 1u);
            const std::string said = Lower(English(shown[0]));
            EXPECT_NE(said.find("beat grid"), std::string::npos) << said;
            EXPECT_EQ(said.find("cue"), std::string::npos) << said;
            EXPECT_EQ(moved < 0, said.find("earlier") != std::string::npos) << said;
            if (twice) {
                EXPECT_NE(said.find(std::to_string(moved < 0 ? -moved : moved) + " milliseconds"), std::string::npos)
                    << "moved " << moved << " ms in all: " << said;
            }
        }
    }
    StandIn desk;
    const std::vector<std::string> second = desk.Press("M", true);
    EXPECT_EQ(desk.verbs, (std::vector<std::string>{"match_bpm", "pitch_reset"}));
    ASSERT_EQ(second.size(), 1u) << "the second press is the last word";
    EXPECT_NE(Lower(English(second[0])).find("reset"), std::string::npos) << English(second[0]);
}

// Control+C and Alt+C work the deck that Control+Alt+D chose. A double press
// reads that deck's equalizer, or, where no value of that deck's equalizer
// can be asked for, says so of that deck; it never reads another deck's.
TEST(AccessKeysPresses, EqualizerDoublePressKeepsToTheDeckTheKeyWorks) {
    // The deck each value query reads, from the script of its built-in command.
    std::map<std::string, int> deckOf;
    for (const auto& record : vdjlink::BuiltInCommandData()) {
        const std::string script = core::ToUtf8(record.VDJScript);
        const std::size_t at = script.find("`deck ");
        if (at != std::string::npos && std::isdigit(static_cast<unsigned char>(script[at + 6]))) {
            deckOf[core::ToUtf8(record.ShowTextCommand)] = script[at + 6] - '0';
        }
    }
    struct Case {
        const char* key;
        const char* variable;
        int value;
        int deck;
    };
    const Case cases[] = {{"CTRL+C", "$leftdecknumber", 0, 1},  {"CTRL+C", "$leftdecknumber", 1, 3},
                          {"ALT+C", "$rightdecknumber", 0, 2}, {"ALT+C", "$rightdecknumber", 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + c.variable + " " + std::to_string(c.value));
        StandIn desk;
        desk.variables[c.variable] = c.value;
        const std::vector<std::string> secondPress = desk.Press(c.key, true);
        int queries = 0;
        for (const std::string& shown : desk.shown) {
            if (!shown.starts_with("@")) continue;
            ++queries;
            ASSERT_TRUE(deckOf.count(shown)) << shown;
            EXPECT_EQ(deckOf[shown], c.deck) << shown;
        }
        ASSERT_FALSE(secondPress.empty());
        const std::string second = secondPress.back();
        if (!second.starts_with("@")) {
            EXPECT_NE(English(second).find("deck " + std::to_string(c.deck)), std::string::npos) << English(second);
        } else {
            EXPECT_GE(queries, 4) << "the gain, then the low, middle and high equalizer";
        }
    }
}

// F10, Shift+F10 and Control+F10 set and tell the recording key mode; the
// texts name the one key that follows that mode.
TEST(AccessKeysPresses, RecordingModeTextsNameTheKeyThatFollowsTheMode) {
    const std::set<std::string> modeKeys = {"F10", "SHIFT+F10", "CTRL+F10"};
    std::set<std::string> followers;
    for (const auto& [key, script] : keypresses::vdjscript::BuiltInMap()) {
        if (script.find("$rkeymode") != std::string::npos && !modeKeys.count(key)) followers.insert(key);
    }
    EXPECT_EQ(followers, (std::set<std::string>{"SHIFT+R"}));
    for (const char* key : {"F10", "SHIFT+F10", "CTRL+F10"}) {
        for (const int mode : {2, 3, 4, 5, 6}) {
            SCOPED_TRACE(std::string(key) + " in mode " + std::to_string(mode));
            StandIn desk;
            desk.variables["$rkeymode"] = mode;
            const std::vector<std::string> shown = desk.Press(key);
            ASSERT_EQ(shown.size(), 1u);
            const std::string said = English(shown[0]);
            EXPECT_EQ(said.rfind("Shift plus R ", 0), 0u) << said;
        }
    }
}

// Control plus Alt plus Shift with a digit, on the number row and on the
// number pad, in the map as written with the user's quick-select names:
// pressed once, every deck takes the digit's pad page; pressed twice, the
// first press does that, the second asks for the digit's sampler bank and
// sets the key's own group of number keys to sampler mode, and says so with
// the bank's name, but that the bank is selected only when VirtualDJ's
// sampler holds it afterwards (by its name or by its file's); otherwise that
// it was not found and which bank the sampler keeps. In help mode the key
// does nothing and names both.
TEST(AccessKeysPresses, QuickSelectKeysSetPadPagesOnceAndTheBankAndModeTwice) {
    content::MapperMacroInputs names;
    names.VDJSettingsText = u"<settings><skin>Default:Pro</skin></settings>";
    for (int n = 1; n <= 10; ++n) {
        const std::u16string digit = core::NumberToText(n % 10);
        names.QuickSelectPadPageList.push_back({u"", u"", u"PadPageQS" + digit, u"page " + digit});
        names.QuickSelectSamplerBankList.push_back({u"", u"", u"SamplerBankQS" + digit, u"bank " + digit});
    }
    names.QuickSelectPadPageList[6].Value = u"equalizer";
    names.QuickSelectSamplerBankList[6].Value = u"VIDEO & SCRATCH";
    names.QuickSelectPadPageList[9].Value = u"Corvalen Effects";
    names.QuickSelectSamplerBankList[9].Value = u"FAMOUS";
    const std::vector<keypresses::vdjscript::MapEntry> written = keypresses::vdjscript::MapEntries(
        core::ToUtf8(content::ExpandMapperMacros(core::FromUtf8(vdjlink::AccessKeysTemplate()), names)));
    const keypresses::vdjscript::HelpTexts german = keypresses::BuiltInHelp("de");

    struct Case {
        const char* key;
        std::string page, bank;
        std::string group;        // the number keys the key belongs to, as the texts name them
        std::string germanGroup;  // and as the German texts name them
        const char* mode;         // the mode variable of that group
    };
    const Case cases[] = {
        {"CTRL+ALT+SHIFT+7", "equalizer", "VIDEO & SCRATCH", "number row", "Ziffernreihe", "$numrowmode"},
        {"CTRL+ALT+SHIFT+NUM0", "Corvalen Effects", "FAMOUS", "number pad", "Ziffernblock", "$numpadmode"},
    };
    const std::map<std::string, int> before = {{"$numrowmode", 1}, {"$numpadmode", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::vector<std::string> pages;
        for (const char* deck : {"1", "2", "3", "4"}) {
            pages.push_back("deck " + std::string(deck) + " pad_pages \"" + c.page + "\"");
        }
        const auto desk = [&] {
            StandIn vdj;
            vdj.map = &written;
            vdj.variables = before;
            vdj.samplerBanks = {"Old Kit", c.bank, c.bank + " 2"};
            vdj.samplerBank = "Old Kit";
            return vdj;
        };

        StandIn once = desk();
        EXPECT_EQ(once.Press(c.key), std::vector<std::string>{"@AllPadPages@"});
        EXPECT_EQ(once.verbs, pages);
        EXPECT_EQ(once.variables, before);
        EXPECT_EQ(once.samplerBank, "Old Kit");

        // The sampler's banks as VirtualDJ names them: the one asked for by
        // its own name or by its file's, or missing.
        struct Sampler {
            const char* shape;
            std::set<std::string> banks;
            std::string held;  // the bank the sampler holds after the double press
        };
        const Sampler samplers[] = {
            {"the bank named as asked", {"Old Kit", c.bank}, c.bank},
            {"the bank named by its file", {"Old Kit", c.bank + ".bank"}, c.bank + ".bank"},
            {"the bank deleted", {"Old Kit", c.bank + " 2"}, "Old Kit"},
        };
        for (const Sampler& sampler : samplers) {
            SCOPED_TRACE(sampler.shape);
            StandIn twice = desk();
            twice.samplerBanks = sampler.banks;
            const std::vector<std::string> second = twice.Press(c.key, true);
            std::vector<std::string> both = pages;
            both.push_back("sampler_bank \"" + c.bank + "\"");
            EXPECT_EQ(twice.verbs, both);
            EXPECT_EQ(twice.samplerBank, sampler.held);
            std::map<std::string, int> sampled = before;
            sampled[c.mode] = 2;
            EXPECT_EQ(twice.variables, sampled) << "only the key's own group goes to sampler mode";
            ASSERT_EQ(second.size(), 1u);
            const bool selected = sampler.held != "Old Kit";
            EXPECT_EQ(English(second[0]),
                      selected ? "Sampler bank " + c.bank + " selected, " + c.group + " set to sampler mode."
                               : "Sampler bank " + c.bank + " not found, the sampler keeps its bank Old Kit, " + c.group +
                                     " set to sampler mode.");
            EXPECT_EQ(keypresses::vdjscript::Said(second[0], german),
                      selected ? "Sampler-Bank " + c.bank + " gewählt, " + c.germanGroup + " auf Sampler eingestellt."
                               : "Sampler-Bank " + c.bank + " nicht gefunden, der Sampler behält seine Bank Old Kit, " +
                                     c.germanGroup + " auf Sampler eingestellt.");
        }

        StandIn help = desk();
        help.variables["$helpmode"] = 1;
        const std::vector<std::string> shown = help.Press(c.key);
        EXPECT_TRUE(help.verbs.empty()) << testing::PrintToString(help.verbs);
        EXPECT_EQ(help.samplerBank, "Old Kit");
        help.variables.erase("$helpmode");
        EXPECT_EQ(help.variables, before);
        ASSERT_EQ(shown.size(), 1u);
        const std::string said = English(shown[0]);
        for (const std::string& words : {"pressed once, sets every deck to the pad page " + c.page + ";",
                                         "pressed twice quickly, also selects the sampler bank " + c.bank,
                                         "sets the " + c.group + " to sampler mode"}) {
            EXPECT_NE(said.find(words), std::string::npos) << words << ": " << said;
        }
        const std::string otherGroup = c.group == "number row" ? "number pad" : "number row";
        EXPECT_EQ(said.find(otherGroup), std::string::npos) << said;
        EXPECT_EQ(keypresses::vdjscript::Said(shown[0], german),
                  "Schnellwahl: einmal gedrückt, stellt alle Decks auf die Pad-Seite " + c.page +
                      "; zweimal schnell gedrückt, wählt zusätzlich die Sampler-Bank " + c.bank + " und stellt " +
                      (c.group == "number row" ? "die Ziffernreihe" : "den Ziffernblock") +
                      " auf Sampler ein: die Tasten 1 bis 8 spielen dann Samples dieser Bank ab oder sagen, solange "
                      "die Ansage der Pad-Namen eingeschaltet ist, deren Namen an.");
    }
}
