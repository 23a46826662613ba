// The help of the number keys 9 and 0, on the number row and on the number
// pad, with every modifier: in every number-key mode it tells what the key
// then does. The row follows $numrowmode and the pad $numpadmode (0 loops,
// 1 effects, 2 sampler, 3 hot cues, 4 stems, 5 pads); a key that acts
// otherwise in one mode than in another must say so in each.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/vdj_script.h"

namespace {
namespace numkeyhelp {

namespace vdjscript = testsupport::vdjscript;
using vdjscript::Chain;
using vdjscript::Node;
using vdjscript::Parse;

// The outcome of "var $name" or "var $name value" when the variable is one
// of `known`; nothing for any other test.
std::optional<bool> Decided(const std::string& test, const std::map<std::string, int>& known) {
    std::istringstream words(test);
    std::string verb, name, value;
    words >> verb >> name;
    if (verb != "var") return std::nullopt;
    const auto found = known.find(name);
    if (found == known.end()) return std::nullopt;
    if (!(words >> value)) return found->second != 0;
    return found->second == std::stoi(value);
}

// What the script does once the tests of the known variables are decided,
// written out with every other test still in it: two scripts that give the
// same text here do the same whatever the other tests find.
std::string Residual(const Chain& chain, const std::map<std::string, int>& known) {
    std::string out;
    for (const Node& step : chain) {
        if (!step.test) {
            out += step.command + " & ";
        } else if (const auto holds = Decided(step.command, known)) {
            out += Residual(*holds ? step.then : step.otherwise, known);
        } else {
            out += "(" + step.command + " ? " + Residual(step.then, known) + ": " + Residual(step.otherwise, known) +
                   ") ";
        }
    }
    return out;
}

// The keyboard-help keys that a text shows ("%%KBH9_1%%", or with values
// after it "%%KBHCASqsrow_h%%loop|FAMOUS").
std::vector<std::string> HelpKeys(const std::string& text) {
    std::vector<std::string> keys;
    for (std::size_t at = text.find("\"%%"); at != std::string::npos; at = text.find("\"%%", at + 1)) {
        const std::size_t end = text.find('"', at + 1);
        if (end == std::string::npos) break;
        if (const auto name = vdjscript::HelpName(text.substr(at + 1, end - at - 1))) keys.push_back(*name);
    }
    return keys;
}

// A number key: its map value, the script VirtualDJ reads, the mode
// variable it follows, and the start of its own help keys ("KBHC9_").
struct NumberKey {
    std::string value;
    std::string action;
    std::string modeVariable;
    std::string ownHelp;
};

// What the help of a number key gets wrong, one line each: in two modes in
// which the key acts otherwise the help says the same, or it shows a help
// key that is not the key's own.
std::vector<std::string> HelpFaults(const NumberKey& key) {
    const Chain chain = Parse(key.action);
    std::vector<std::string> faults;
    std::vector<std::string> acts, says;
    for (int mode = 0; mode <= 5; ++mode) {
        acts.push_back(Residual(chain, {{"$helpmode", 0}, {key.modeVariable, mode}}));
        says.push_back(Residual(chain, {{"$helpmode", 1}, {key.modeVariable, mode}}));
        for (const std::string& help : HelpKeys(says.back())) {
            if (!help.starts_with(key.ownHelp)) {
                faults.push_back(key.value + " in mode " + std::to_string(mode) + " speaks " + help +
                                 ", which is not one of its own help texts (" + key.ownHelp + "...)");
            }
        }
    }
    for (int a = 0; a <= 5; ++a) {
        for (int b = a + 1; b <= 5; ++b) {
            if (acts[a] != acts[b] && says[a] == says[b]) {
                faults.push_back(key.value + " acts otherwise in modes " + std::to_string(a) + " and " +
                                 std::to_string(b) + " of " + key.modeVariable + " and its help says the same in both: " +
                                 says[a]);
            }
        }
    }
    return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

// Every form of 9 and 0 that the map holds, on the row and on the pad:
// modifiers, the letters of its help keys, and whether the pad has it. The
// quick-select forms (Control plus Alt plus Shift) speak the texts that the
// ten digits of the row, or of the pad, share.
struct Form {
    const char* modifiers;
    const char* letters;
    bool onThePad;
};
const Form kForms[] = {{"", "", true},          {"SHIFT+", "S", true},     {"CTRL+", "C", true},
                       {"CTRL+SHIFT+", "CS", true}, {"ALT+", "A", true},   {"ALT+SHIFT+", "AS", true},
                       {"MAC+SHIFT+", "S", false}, {"CTRL+ALT+", "CA", true}, {"CTRL+ALT+SHIFT+", "CAS", true}};

std::vector<NumberKey> NineAndZero() {
    std::vector<NumberKey> keys;
    for (const char digit : {'9', '0'}) {
        for (const Form& form : kForms) {
            // The layout gives Control plus Alt plus 9 to no key, on the row or the pad.
            if (digit == '9' && std::string(form.modifiers) == "CTRL+ALT+") continue;
            const bool quickSelect = std::string(form.modifiers) == "CTRL+ALT+SHIFT+";
            const std::string own = std::string("KBH") + form.letters + digit + "_";
            keys.push_back({form.modifiers + std::string(1, digit), "", "$numrowmode",
                            quickSelect ? "KBHCASqsrow_" : own});
            if (form.onThePad) {
                keys.push_back({form.modifiers + std::string("NUM") + digit, "", "$numpadmode",
                                quickSelect ? "KBHCASqspad_" : own});
            }
        }
    }
    for (NumberKey& key : keys) key.action = vdjscript::KeyScript(key.value);
    return keys;
}

TEST(NumberKeyHelp, NineAndZeroSayInEachModeWhatTheyDoThere) {
    for (const NumberKey& key : NineAndZero()) {
        SCOPED_TRACE(key.value);
        ASSERT_FALSE(key.action.empty()) << "not in the map";
        const std::vector<std::string> faults = HelpFaults(key);
        EXPECT_TRUE(faults.empty()) << Joined(faults);
    }
}

// A number-pad key and its number-row key are one key in two places: in the
// same mode the pad's help is the row's. (The quick-select keys are not: each
// names the group of keys it switches to sampler mode, the row or the pad.)
TEST(NumberKeyHelp, ThePadFormSaysWhatTheRowFormSaysInTheSameMode) {
    for (const NumberKey& pad : NineAndZero()) {
        if (pad.modeVariable != "$numpadmode" || pad.value.starts_with("CTRL+ALT+SHIFT+")) continue;
        std::string row = pad.value;
        row.erase(row.find("NUM"), 3);
        SCOPED_TRACE(pad.value + " and " + row);
        const std::string rowAction = vdjscript::KeyScript(row);
        ASSERT_FALSE(rowAction.empty());
        for (int mode = 0; mode <= 5; ++mode) {
            EXPECT_EQ(Residual(Parse(pad.action), {{"$helpmode", 1}, {"$numpadmode", mode}}),
                      Residual(Parse(rowAction), {{"$helpmode", 1}, {"$numrowmode", mode}}))
                << "mode " << mode;
        }
    }
}

// Small keys, each a shape the check must tell: a fault beside the same key
// done right.
TEST(NumberKeyHelp, TheCheckTellsAHelpThatIgnoresTheModeFromOneThatFollowsIt) {
    const std::string effectsOff = "effect_active 1 off & effect_active 2 off";
    struct Case {
        const char* shape;
        std::string action;
        const char* fault;  // a part of the fault it has, or nullptr
    };
    const Case cases[] = {
        {"one text for loops and effects",
         "var $helpmode ? show_text \"%%KBH0_1%%\" 40ms : var $numrowmode 1 ? " + effectsOff + " : loop_double",
         "acts otherwise in modes 0 and 1"},
        {"a text for each",
         "var $helpmode ? var $numrowmode 1 ? show_text \"%%KBH0_2%%\" 40ms : show_text \"%%KBH0_1%%\" 40ms : "
         "var $numrowmode 1 ? " + effectsOff + " : loop_double",
         nullptr},
        {"the help follows the other mode",
         "var $helpmode ? var $numpadmode 1 ? show_text \"%%KBH0_2%%\" 40ms : show_text \"%%KBH0_1%%\" 40ms : "
         "var $numrowmode 1 ? " + effectsOff + " : loop_double",
         "acts otherwise in modes 0 and 1"},
        {"a test of another variable first, decided by the mode after it",
         "var $helpmode ? var $numrowmode 1 ? show_text \"%%KBH0_2%%\" 40ms : show_text \"%%KBH0_1%%\" 40ms : "
         "var $leftdecknumber 1 ? var $numrowmode 1 ? deck 3 " + effectsOff + " : deck 3 loop_double : "
         "var $numrowmode 1 ? deck 1 " + effectsOff + " : deck 1 loop_double",
         nullptr},
        {"the pads mode forgotten",
         "var $helpmode ? var $numrowmode 1 ? show_text \"%%KBH0_2%%\" 40ms : show_text \"%%KBH0_1%%\" 40ms : "
         "var $numrowmode 5 ? set $corvalenannouncepadname 1 : var $numrowmode 1 ? " + effectsOff + " : loop_double",
         "acts otherwise in modes 0 and 5"},
        {"another key's help for one mode",
         "var $helpmode ? var $numrowmode 1 ? show_text \"%%KBHC0_2%%\" 40ms : show_text \"%%KBH0_1%%\" 40ms : "
         "var $numrowmode 1 ? " + effectsOff + " : loop_double",
         "speaks KBHC0_2"},
        {"another key's help with values after its name",
         "var $helpmode ? show_text \"%%KBHC0_2%%loop|FAMOUS\" 40ms : loop_exit", "speaks KBHC0_2"},
        {"the same help in every mode of a key that does one thing",
         "var $helpmode ? show_text \"%%KBH0_1%%\" 40ms : loop_exit", nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults = HelpFaults({"0", c.action, "$numrowmode", "KBH0_"});
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.shape << ":" << Joined(faults);
        } else {
            EXPECT_NE(Joined(faults).find(c.fault), std::string::npos)
                << c.shape << ": wants \"" << c.fault << "\", finds:" << Joined(faults);
        }
    }
}

}  // namespace numkeyhelp
}  // namespace
