// What the AccessKeys keyboard map and the built-in pad pages say, held to
// what they do by the map's own structure, branch by branch: a switch that is
// thrown and then reported is read, a pad that reports a switch has thrown it
// (unless its name says that it only announces), a key's help follows the
// modes the key follows, and a key's help speaks only that key's texts. Each
// check works on the shape of the scripts (their tests, their verbs, the
// variables they set), not on lists of words that the texts may use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "content/pad_page_file.h"
#include "content/pad_pages.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "support/vdj_script.h"
#include "vdjlink/builtin_commands.h"
#include "vdjlink/vdj_files.h"

namespace {
namespace keyhelp {

namespace vdjscript = testsupport::vdjscript;
using vdjscript::Chain;
using vdjscript::EachStep;
using vdjscript::EnglishHelp;
using vdjscript::HelpTexts;
using vdjscript::Lower;
using vdjscript::Node;
using vdjscript::Parse;
using vdjscript::Said;
using vdjscript::Shown;
using vdjscript::Step;
using vdjscript::Way;
using vdjscript::Words;

// ---- The ways through a script ------------------------------------------------

// The branch a way takes, in words a developer finds it by: "double press,
// when var $numrowmode 2, unless loop".
std::string BranchName(const Way& way) {
    std::string name;
    for (const Step& step : way) {
        if (!step.test) continue;
        if (!name.empty()) name += ", ";
        if (step.command == "doubleclick") {
            name += step.holds ? "double press" : "single press";
        } else {
            name += (step.holds ? "when " : "unless ") + step.command;
        }
    }
    return name.empty() ? "its only branch" : name;
}

// A command's verb and parameters, without the "deck N" in front.
std::vector<std::string> VerbAndParameters(std::string_view command) {
    std::vector<std::string> words = Words(command);
    while (words.size() >= 2 && Lower(words[0]) == "deck") words.erase(words.begin(), words.begin() + 2);
    return words;
}

std::string VerbOf(std::string_view command) {
    const std::vector<std::string> words = VerbAndParameters(command);
    return words.empty() ? std::string() : Lower(words[0]);
}

// The script variable a command tests ("var $numrowmode 2"), sets, toggles
// or cycles; empty for any other command.
std::string TestedVariable(std::string_view command) {
    static const std::regex tested(R"(^var +'?(\$[A-Za-z0-9_]+))");
    std::cmatch found;
    const std::string text(command);
    return std::regex_search(text.c_str(), found, tested) ? found[1].str() : std::string();
}

std::string SetVariable(std::string_view command) {
    static const std::regex set(R"(^(?:set|toggle|cycle) +'?(\$[A-Za-z0-9_]+))");
    std::cmatch found;
    const std::string text(command);
    return std::regex_search(text.c_str(), found, set) ? found[1].str() : std::string();
}

// The variables a chain tests and those it sets, each with the values it
// tests them for.
std::map<std::string, std::set<std::string>> TestedVariables(const Chain& chain) {
    std::map<std::string, std::set<std::string>> tested;
    EachStep(chain, [&](const Node& node, const Way&) {
        if (!node.test) return;
        const std::string variable = TestedVariable(node.command);
        if (variable.empty()) return;
        const std::vector<std::string> words = Words(node.command);
        tested[variable].insert(words.size() > 2 ? words[2] : "non-zero");
    });
    return tested;
}

std::set<std::string> SetVariables(const Chain& chain) {
    std::set<std::string> set;
    EachStep(chain, [&](const Node& node, const Way&) {
        if (const std::string variable = SetVariable(node.command); !node.test && !variable.empty())
            set.insert(variable);
    });
    return set;
}

// ---- The map and the pads as stored ------------------------------------------

struct KeyScript {
    std::string key;
    bool hasHelp = false;
    Chain help;    // what the key does in help mode
    Chain action;  // what it does outside help mode
};

// Parts a key's script into its help branch and what it does otherwise: the
// help test stands first, or right after "get_decks 4" on the keys of decks 3
// and 4 (which do nothing at all with two decks shown).
KeyScript SplitHelp(std::string key, const Chain& script) {
    if (script.size() == 1 && script[0].test) {
        const Node& first = script[0];
        if (first.command == "var $helpmode") return {std::move(key), true, first.then, first.otherwise};
        if (first.command == "get_decks 4" && first.then.size() == 1 && first.then[0].command == "var $helpmode" &&
            first.then[0].test) {
            Node outside = first;
            outside.then = first.then[0].otherwise;
            return {std::move(key), true, first.then[0].then, {outside}};
        }
    }
    return {std::move(key), false, {}, script};
}

// The keys of a map's entries, in file order, without ONINIT.
std::vector<KeyScript> MapKeys(const std::vector<vdjscript::MapEntry>& entries) {
    std::vector<KeyScript> keys;
    for (const auto& [key, script] : entries) {
        if (key != "ONINIT") keys.push_back(SplitHelp(key, Parse(script)));
    }
    return keys;
}

// The keys of the built-in map.
const std::vector<KeyScript>& AccessKeys() {
    static const std::vector<KeyScript> keys = MapKeys(vdjscript::BuiltInMap());
    return keys;
}

// The built-in alternative keymap as the program carries it: its own start
// entry is left out, and its Ctrl+Alt+A entry is the one that deployment puts
// in front of every custom keymap.
const std::vector<KeyScript>& PerformanceKeys() {
    static const std::vector<KeyScript> keys =
        MapKeys(vdjscript::MapEntries(embedded::DataText("content/performance_keymap.xml")));
    return keys;
}

struct PadScript {
    std::string where;  // page, slot and name
    Chain action;
    std::string name;  // as VirtualDJ shows it, or the script that gives it
};

const std::vector<PadScript>& BuiltInPads() {
    static const std::vector<PadScript> pads = [] {
        std::vector<PadScript> all;
        for (const std::u16string_view page : content::BuiltInPadPages) {
            for (const content::CustomPadEntry& pad :
                 content::ParsePadPageFile(content::BuiltInPadPageBytes(page)).Pads) {
                all.push_back({"pad page \"" + core::ToUtf8(page) + "\" " + core::ToUtf8(pad.Slot) + " (\"" +
                                   core::ToUtf8(pad.Name) + "\")",
                               Parse(vdjscript::Decoded(core::ToUtf8(pad.Action))), core::ToUtf8(pad.Name)});
            }
        }
        return all;
    }();
    return pads;
}

// ---- A switch thrown, then reported -------------------------------------------

// The verbs some script asks as a test ("record ? ..."): verbs that hold a
// state, so that one sent bare switches that state over.
std::set<std::string> AskedVerbs(const std::vector<const Chain*>& scripts) {
    std::set<std::string> asked;
    for (const Chain* script : scripts) {
        EachStep(*script, [&](const Node& node, const Way&) {
            if (node.test && TestedVariable(node.command).empty()) asked.insert(VerbOf(node.command));
        });
    }
    asked.erase("");
    return asked;
}

std::string Normalized(std::string_view command) {
    std::string normal;
    for (const std::string& word : Words(Lower(command))) normal += (normal.empty() ? "" : " ") + word;
    return normal;
}

// Whether a command switches a state over: a verb with a state, sent without
// "on", "off" or a value ("+5%", "-1", "50%", "2bt", "100ms", or a
// placeholder that deployment turns into one, "%%talkoverlevel%%%"), and not
// only while the key is held; or "toggle" of a script variable. Parameters
// that choose what it acts on ("1" of "effect_active 1", "'vocal'" of
// "mute_stem 'vocal'") leave it a switch.
bool IsToggle(std::string_view command, const std::set<std::string>& asked) {
    static const std::regex value(R"(^(on|off|while_pressed|[+-][0-9.]+.*|[0-9.]+(%|bt|ms)|%%\w+%%(%|bt|ms))$)",
                                  std::regex::icase);
    const std::vector<std::string> words = VerbAndParameters(command);
    if (words.size() == 2 && words[0] == "toggle" && words[1].find('$') != std::string::npos) return true;
    if (words.empty() || !asked.count(Lower(words[0]))) return false;
    return std::none_of(words.begin() + 1, words.end(),
                        [](const std::string& word) { return std::regex_match(word, value); });
}

// The test that reads what a switch left: the very command ("record ?"), or
// "var $x" for "toggle $x".
bool Reads(const std::string& test, const std::string& toggle) {
    if (const std::string variable = SetVariable(toggle); !variable.empty()) return TestedVariable(test) == variable;
    return Normalized(test) == Normalized(toggle);
}

// The lower-case words of a text or a command, letters only: a verb's parts
// ("auto_bpm_transition") and its quoted names ("'mic'") come apart as words.
std::vector<std::string> LetterWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : std::string(text) + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The word by which a text says that something is in one state ("Loop on.",
// "Automix stopped.", "Recording and broadcasting together."), or none.
// "On" before an article, a deck or a side says where, not which state ("on
// the left deck").
std::optional<std::string> StateWord(std::string_view text) {
    static const std::set<std::string> states = {"on",      "off",    "started", "stopped",  "together", "muted",
                                                 "unmuted", "paused", "enabled", "disabled", "running",  "restored"};
    static const std::set<std::string> where = {"the", "a",    "an",    "both", "all",   "every", "each",  "this",
                                                "its", "your", "their", "deck", "decks", "left",  "right", "selected"};
    const std::vector<std::string> words = LetterWords(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!states.count(words[i])) continue;
        if (words[i] == "on" && i + 1 < words.size() && where.count(words[i + 1])) continue;
        return words[i];
    }
    return std::nullopt;
}

// Calls `visit` with every text of a script that says a definite state (the
// words it says, the word that says the state) and the way that leads to it;
// counts those texts in `statesSeen`.
void EachStateText(const Chain& script, const HelpTexts& help, int* statesSeen,
                   const std::function<void(const std::string&, const std::string&, const Way&)>& visit) {
    EachStep(script, [&](const Node& node, const Way& way) {
        const std::optional<std::string> shown = Shown(node.command);
        if (node.test || !shown) return;
        const std::optional<std::string> said = Said(*shown, help);
        if (!said) return;
        const std::optional<std::string> state = StateWord(*said);
        if (!state) return;
        if (statesSeen) ++*statesSeen;
        visit(*said, *state, way);
    });
}

// Every text that says a definite state after a switch was thrown on its way
// is chosen by a test that reads that switch after it was thrown: "record &
// record ? on : off". A switch read before and then sent bare is not enough;
// sent as "on" or "off" after such a test it is no switch at all. Gives the
// faults, one line each, the script named by `where`; counts in `statesSeen`
// the texts that say a state.
std::vector<std::string> UnreadToggleFaults(const std::string& where, const Chain& script,
                                            const std::set<std::string>& asked, const HelpTexts& help,
                                            int* statesSeen = nullptr) {
    std::vector<std::string> faults;
    EachStateText(script, help, statesSeen, [&](const std::string& said, const std::string& state, const Way& way) {
        for (std::size_t at = 0; at < way.size(); ++at) {
            const std::string& toggle = way[at].command;
            if (way[at].test || !IsToggle(toggle, asked)) continue;
            const bool read = std::any_of(way.begin() + static_cast<std::ptrdiff_t>(at) + 1, way.end(),
                                          [&](const Step& step) { return step.test && Reads(step.command, toggle); });
            if (read) continue;
            faults.push_back(where + ", " + BranchName(way) + ": runs \"" + toggle +
                             "\", which switches over, then says \"" + said + "\" (\"" + state +
                             "\") without reading it after: read it after the switch (\"" + toggle + " & " + toggle +
                             " ? ... : ...\") or send it with \"on\" or \"off\" after testing it");
        }
    });
    return faults;
}

// ---- A switch reported, not thrown ----------------------------------------------

// Whether one of `words` names `word`: the same word, or one begins the other
// by three letters or more ("effect" and "effects", "mute" and "muted").
bool Named(const std::string& word, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&word](const std::string& other) {
        const std::string& shorter = other.size() < word.size() ? other : word;
        const std::string& longer = other.size() < word.size() ? word : other;
        return shorter == longer || (shorter.size() >= 3 && longer.starts_with(shorter));
    });
}

// Whether a pad's name says that it only announces the switch a test reads:
// the name speaks of something besides that switch, which neither the test
// nor any text of the pad names ("Transition Status" of a pad that reads
// "auto_bpm_transition" and says "Auto BPM transition is on."). A switch pad
// is named by its switch alone, as its texts name it ("Reverse" saying
// "Reverse on.", "Master Tempo" saying "Master tempo on."), and a name that
// is a script says nothing of its own.
bool NameOnlyAnnounces(const std::string& name, const std::string& test, const std::vector<std::string>& texts) {
    if (name.find('`') != std::string::npos) return false;
    std::vector<std::string> switchWords = LetterWords(test);
    for (const std::string& text : texts) {
        for (std::string& word : LetterWords(text)) switchWords.push_back(std::move(word));
    }
    const std::vector<std::string> nameWords = LetterWords(name);
    return std::any_of(nameWords.begin(), nameWords.end(), [&](const std::string& word) {
        return word.size() >= 3 && !Named(word, switchWords);
    });
}

// Whether a command throws the switch that a test reads: the very command
// sent bare, or with "on" or "off" after it.
bool Throws(const std::string& command, const std::string& test) {
    const std::string sent = Normalized(command);
    const std::string read = Normalized(test);
    return sent == read || sent == read + " on" || sent == read + " off";
}

// Every text of a pad that says a definite state as a test of a switch finds
// it (a test of VirtualDJ's state, not of a script variable, that stands
// after the last thing the pad does on the text's way) has that switch thrown
// on its way first: "reverse & reverse ? ... : ...". A pad that only reads
// the switch and says "on" or "off" changes nothing, though the DJ pressed it
// to switch; only a pad whose name says that it only announces may do so.
// Gives the faults, one line each, the pad named by `where`; counts in
// `statesSeen` the texts that say a state.
std::vector<std::string> UnthrownSwitchFaults(const std::string& where, const std::string& name, const Chain& script,
                                              const HelpTexts& help, int* statesSeen = nullptr) {
    std::vector<std::string> texts;  // every text the pad speaks
    EachStep(script, [&](const Node& node, const Way&) {
        const std::optional<std::string> shown = Shown(node.command);
        if (node.test || !shown) return;
        if (const std::optional<std::string> said = Said(*shown, help)) texts.push_back(*said);
    });
    std::vector<std::string> faults;
    EachStateText(script, help, statesSeen, [&](const std::string& said, const std::string& state, const Way& way) {
        std::size_t afterActions = 0;
        for (std::size_t at = 0; at < way.size(); ++at) {
            if (!way[at].test && !Shown(way[at].command)) afterActions = at + 1;
        }
        for (std::size_t at = afterActions; at < way.size(); ++at) {
            const std::string& test = way[at].command;
            if (!way[at].test || !TestedVariable(test).empty()) continue;
            const auto before = way.begin() + static_cast<std::ptrdiff_t>(at);
            const bool thrown = std::any_of(way.begin(), before, [&](const Step& step) {
                return !step.test && Throws(step.command, test);
            });
            if (thrown || NameOnlyAnnounces(name, test, texts)) continue;
            faults.push_back(where + ", " + BranchName(way) + ": says \"" + said + "\" (\"" + state + "\") as \"" +
                             test + "\" finds it, and nothing on its way sets or switches \"" + test +
                             "\" first, so the press changes nothing: switch it before reading it (\"" + test + " & " +
                             test + " ? ... : ...\"), or name the pad for what it announces");
        }
    });
    return faults;
}

// ---- Help that follows the modes ----------------------------------------------

// Variables that choose one of several like things the key does the same to:
// a deck, a group of pads or samples, a seek step. Help follows such a
// variable only where it names the deck, pad or step it chooses.
struct Choice {
    std::regex named;   // help that names the thing chosen
    std::string thing;  // what is chosen, for the fault
};

const std::map<std::string, Choice>& ChoiceVariables() {
    static const std::regex deck(R"(\bdecks? [1-4]\b)", std::regex::icase);
    static const std::regex pad(R"(\b(samples?|pads?) [0-9]+\b)", std::regex::icase);
    static const std::regex beat(R"(\bbeats?\b)", std::regex::icase);
    static const std::map<std::string, Choice> choices = {{"$leftdecknumber", {deck, "deck"}},
                                                          {"$rightdecknumber", {deck, "deck"}},
                                                          {"$spadbank", {pad, "sample or pad"}},
                                                          {"$padbank", {pad, "pad"}},
                                                          {"$seekrate", {beat, "seek step"}}};
    return choices;
}

// A help text read and found to name what its key does in every mode of the
// variables given, so that its key's help need not test them. Its English
// wording is kept here: a text reworded is a text to read again.
struct ReviewedText {
    std::string name;
    std::string english;
    std::set<std::string> variables;
};

const std::vector<ReviewedText>& ReviewedTexts() {
    static const std::vector<ReviewedText> reviewed = [] {
        std::vector<ReviewedText> texts = {
            // CTRL+ALT+S sorts again by the column S chose, which turns the order over.
            {"KBHcas_1",
             "Reverses the sort order of the songs list between ascending and descending.",
             {"$sortcolumn"}},
            // PAGE.UP / PAGE.DOWN in all their forms: each text names what the key moves in every page key mode (master
            // or deck volume, tempo, gain, musical key, microphone volume, browser scroll) and the deck the form works.
            {"KBHpageup_1",
             "Raises what the page keys are set to: the master volume, the tempo, gain or musical key of the "
             "selected deck, or the microphone volume; in browser scroll mode, moves the browser selection 10 "
             "lines up.",
             {"$pagekeymode"}},
            {"KBHpagedown_1",
             "Lowers what the page keys are set to: the master volume, the tempo, gain or musical key of the "
             "selected deck, or the microphone volume; in browser scroll mode, moves the browser selection 10 "
             "lines down.",
             {"$pagekeymode"}},
            {"KBHSpageup_1",
             "Raises what the page keys are set to by a large step: the master volume, the tempo, gain or "
             "musical key of the selected deck, or the microphone volume; in browser scroll mode, moves the "
             "browser selection 50 lines up.",
             {"$pagekeymode"}},
            {"KBHSpagedown_1",
             "Lowers what the page keys are set to by a large step: the master volume, the tempo, gain or "
             "musical key of the selected deck, or the microphone volume; in browser scroll mode, moves the "
             "browser selection 50 lines down.",
             {"$pagekeymode"}},
            {"KBHCpageup_1",
             "Raises the volume, tempo, gain or musical key of the left deck, as the page keys are set; in "
             "microphone volume mode, raises the microphone volume, and in browser scroll mode, moves the browser "
             "selection 10 lines up.",
             {"$pagekeymode"}},
            {"KBHCpagedown_1",
             "Lowers the volume, tempo, gain or musical key of the left deck, as the page keys are set; in "
             "microphone volume mode, lowers the microphone volume, and in browser scroll mode, moves the browser "
             "selection 10 lines down.",
             {"$pagekeymode"}},
            {"KBHCSpageup_1",
             "Raises the volume, tempo, gain or musical key of the left deck by a small step, as the page keys "
             "are set; in microphone volume mode, raises the microphone volume a little, and in browser scroll mode, "
             "moves the browser selection one line up.",
             {"$pagekeymode"}},
            {"KBHCSpagedown_1",
             "Lowers the volume, tempo, gain or musical key of the left deck by a small step, as the page keys "
             "are set; in microphone volume mode, lowers the microphone volume a little, and in browser scroll mode, "
             "moves the browser selection one line down.",
             {"$pagekeymode"}},
            {"KBHApageup_1",
             "Raises the volume, tempo, gain or musical key of the right deck, as the page keys are set; in "
             "microphone volume mode, raises the microphone volume, and in browser scroll mode, moves the browser "
             "selection 10 lines up.",
             {"$pagekeymode"}},
            {"KBHApagedown_1",
             "Lowers the volume, tempo, gain or musical key of the right deck, as the page keys are set; in "
             "microphone volume mode, lowers the microphone volume, and in browser scroll mode, moves the browser "
             "selection 10 lines down.",
             {"$pagekeymode"}},
            {"KBHASpageup_1",
             "Raises the volume, tempo, gain or musical key of the right deck by a small step, as the page "
             "keys are set; in microphone volume mode, raises the microphone volume a little, and in browser scroll "
             "mode, moves the browser selection one line up.",
             {"$pagekeymode"}},
            {"KBHASpagedown_1",
             "Lowers the volume, tempo, gain or musical key of the right deck by a small step, as the page "
             "keys are set; in microphone volume mode, lowers the microphone volume a little, and in browser scroll "
             "mode, moves the browser selection one line down.",
             {"$pagekeymode"}},
            {"KBHCApageup_1",
             "Raises the volume, tempo, gain or musical key of the left and right decks together, as the page "
             "keys are set; in microphone volume mode, raises the microphone volume, and in browser scroll mode, "
             "moves the browser selection 10 lines up.",
             {"$pagekeymode"}},
            {"KBHCApagedown_1",
             "Lowers the volume, tempo, gain or musical key of the left and right decks together, as the page "
             "keys are set; in microphone volume mode, lowers the microphone volume, and in browser scroll mode, "
             "moves the browser selection 10 lines down.",
             {"$pagekeymode"}},
            // SHIFT+F10 tells the Shift+R mode, whichever it is.
            {"KBHSf10_h", "Announces what Shift plus R is set to do.", {"$rkeymode"}},
        };
        return texts;
    }();
    return reviewed;
}

// Every variable by which a key chooses what to do outside help mode (a mode
// variable: one that a key of the map tests, save $helpmode) is tested in its
// help branch too, or every text its help speaks is one reviewed as naming
// each mode of it. Not counted: a variable the key sets itself (the key is
// that mode's switch, and its help speaks of the switch), and a choice of
// deck, pad or step that the help does not name by number.
std::vector<std::string> ModeFaults(const KeyScript& key, const std::set<std::string>& modeVariables,
                                    const HelpTexts& help, const std::vector<ReviewedText>& reviewed) {
    std::vector<std::string> faults;
    if (!key.hasHelp) return faults;
    const auto tested = TestedVariables(key.action);
    const std::set<std::string> set = SetVariables(key.action);
    const auto helpTests = TestedVariables(key.help);
    std::vector<std::pair<std::string, std::string>> texts;  // shown, said
    EachStep(key.help, [&](const Node& node, const Way&) {
        if (const auto shown = Shown(node.command); shown && !node.test)
            texts.push_back({*shown, Said(*shown, help).value_or("")});
    });
    std::string spoken;
    for (const auto& [shown, said] : texts)
        spoken += (spoken.empty() ? "" : ", ") + ("\"" + shown + "\" (\"" + said + "\")");
    for (const auto& testedVariable : tested) {
        // Named, not bound: lambdas below capture it.
        const std::string& variable = testedVariable.first;
        const std::set<std::string>& values = testedVariable.second;
        if (!modeVariables.count(variable) || set.count(variable) || helpTests.count(variable)) continue;
        std::string otherwise =
            "speak a text for each mode in which the key acts otherwise, or speak one text that "
            "names every mode and add it to the reviewed texts";
        if (const auto choice = ChoiceVariables().find(variable); choice != ChoiceVariables().end()) {
            const bool named = std::any_of(texts.begin(), texts.end(), [&](const auto& text) {
                return std::regex_search(text.second, choice->second.named);
            });
            if (!named) continue;
            otherwise = "speak a text for each " + choice->second.thing + " it chooses, or name the " +
                        choice->second.thing + " so that it holds whatever " + variable +
                        " chooses (a text that names every one it may choose goes into the reviewed texts)";
        }
        std::string stale;
        const bool allReviewed = !texts.empty() && std::all_of(texts.begin(), texts.end(), [&](const auto& text) {
            for (const ReviewedText& r : reviewed) {
                if ("%%" + r.name + "%%" != text.first || !r.variables.count(variable)) continue;
                if (r.english == text.second) return true;
                stale = "; \"" + r.name + "\" was reviewed when it read \"" + r.english + "\": read it again";
            }
            return false;
        });
        if (allReviewed) continue;
        std::string tests;
        for (const std::string& value : values) tests += (tests.empty() ? "" : ", ") + value;
        faults.push_back(key.key + ": outside help mode the key acts by " + variable + " (tested for " + tests +
                         "), but its help branch does not test " + variable + " and speaks " + spoken +
                         " whatever its value: test " + variable + " in the help branch and " + otherwise + stale);
    }
    return faults;
}

// The mode variables of a map: every variable that one of its keys tests
// outside help mode.
std::set<std::string> ModeVariables(const std::vector<KeyScript>& keys) {
    std::set<std::string> variables;
    for (const KeyScript& key : keys) {
        for (const auto& [variable, values] : TestedVariables(key.action)) variables.insert(variable);
    }
    variables.erase("$helpmode");
    return variables;
}

// ---- Each key its own help ----------------------------------------------------

// The one key that a key's forms are: a number-pad digit and its number-row
// digit, "=" and "-" on either, VKEY_43 / VKEY_47 and "," / ".", and
// MAC+SHIFT and SHIFT on the number row.
std::string OneKey(std::string key) {
    const auto replace = [&key](std::string_view from, std::string_view to) {
        for (std::size_t at; (at = key.find(from)) != std::string::npos;) key.replace(at, from.size(), to);
    };
    replace("MAC+SHIFT+", "SHIFT+");
    replace("VKEY_43", ",");
    replace("VKEY_47", ".");
    replace("NUM", "");
    return key;
}

// Texts not named "KBH..." that the keys of one function share in their help.
const std::map<std::string, std::set<std::string>> kSharedByOneFunction = {
    {"%%KeymapSwitcherHelp%%", {"CTRL+ALT+A", "CTRL+ALT+SHIFT+A"}}};

// A text spoken in the help branch of one key is spoken in no other key's help
// branch, but for the forms of one key and the texts of kSharedByOneFunction.
std::vector<std::string> SharedHelpFaults(const std::vector<KeyScript>& keys) {
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> speakers;  // shown: key, branch
    for (const KeyScript& key : keys) {
        EachStep(key.help, [&](const Node& node, const Way& way) {
            if (const auto shown = Shown(node.command); shown && !node.test) {
                speakers[*shown].push_back({key.key, BranchName(way)});
            }
        });
    }
    std::vector<std::string> faults;
    for (const auto& [shown, where] : speakers) {
        std::set<std::string> oneKeys, keyNames;
        for (const auto& [key, branch] : where) {
            oneKeys.insert(OneKey(key));
            keyNames.insert(key);
        }
        if (oneKeys.size() < 2) continue;
        if (const auto shared = kSharedByOneFunction.find(shown);
            shared != kSharedByOneFunction.end() &&
            std::includes(shared->second.begin(), shared->second.end(), keyNames.begin(), keyNames.end())) {
            continue;
        }
        std::string list;
        for (const auto& [key, branch] : where)
            list += (list.empty() ? "" : "; ") + key + " (help branch, " + branch + ")";
        faults.push_back("\"" + shown + "\" is spoken in the help of different keys: " + list +
                         ": a key's help speaks only its own texts; give each key a text of its own");
    }
    return faults;
}

// A fixture case's faults: none where `fault` is nullptr, else one that holds
// `fault`.
void ExpectFaults(const std::string& shape, const std::vector<std::string>& faults, const char* fault) {
    std::string found;
    for (const std::string& line : faults) found += "\n  " + line;
    if (fault == nullptr) {
        EXPECT_TRUE(found.empty()) << shape << ":" << found;
    } else {
        EXPECT_NE(found.find(fault), std::string::npos) << shape << ": wants \"" << fault << "\", finds:" << found;
    }
}

// ---- The map and the pages ----------------------------------------------------

TEST(KeyHelpBranches, ReadEveryKeyAndPad) {
    EXPECT_GT(AccessKeys().size(), 370u);
    EXPECT_GT(BuiltInPads().size(), 150u);
    const auto withHelp = std::count_if(AccessKeys().begin(), AccessKeys().end(), [](const KeyScript& key) {
        return key.hasHelp && !key.help.empty() && !key.action.empty();
    });
    EXPECT_GT(withHelp, 360);
}

// The verbs that the program's scripts ask as a test: the keys of both
// keyboard maps, the built-in pads, and the device mapper's and the command
// table's scripts, which ask VirtualDJ's state too.
const std::set<std::string>& ProgramAskedVerbs() {
    static const std::set<std::string> asked = [] {
        std::vector<const Chain*> all;
        for (const KeyScript& key : AccessKeys()) all.push_back(&key.action);
        for (const KeyScript& key : PerformanceKeys()) all.push_back(&key.action);
        for (const PadScript& pad : BuiltInPads()) all.push_back(&pad.action);
        std::vector<Chain> commands;
        for (const auto& [output, script] : vdjscript::MapEntries(vdjlink::MapperTemplate())) {
            commands.push_back(Parse(script));
        }
        for (const auto& record : vdjlink::BuiltInCommandData()) {
            commands.push_back(Parse(vdjscript::Decoded(core::ToUtf8(record.VDJScript))));
        }
        for (const Chain& command : commands) all.push_back(&command);
        return AskedVerbs(all);
    }();
    return asked;
}

// Keys and pads that report a switch they threw read it first or after.
TEST(KeyHelpBranches, AKeyOrPadThatThrowsASwitchReadsItBeforeSayingItsState) {
    const std::set<std::string>& asked = ProgramAskedVerbs();
    for (const char* verb : {"record", "broadcast", "automix", "mute_stem", "effect_active"}) {
        EXPECT_TRUE(asked.count(verb)) << verb;
    }
    int states = 0;
    for (const KeyScript& key : AccessKeys()) {
        for (const std::string& fault :
             UnreadToggleFaults("key " + key.key, key.action, asked, EnglishHelp(), &states)) {
            ADD_FAILURE() << fault;
        }
    }
    for (const PadScript& pad : BuiltInPads()) {
        for (const std::string& fault : UnreadToggleFaults(pad.where, pad.action, asked, EnglishHelp(), &states)) {
            ADD_FAILURE() << fault;
        }
    }
    EXPECT_GT(states, 30);
}

// Pads that say the state of a switch have thrown it, on every built-in page,
// unless their name says that they only announce it.
TEST(KeyHelpBranches, APadThatSaysASwitchsStateHasThrownIt) {
    int states = 0;
    for (const PadScript& pad : BuiltInPads()) {
        for (const std::string& fault : UnthrownSwitchFaults(pad.where, pad.name, pad.action, EnglishHelp(), &states)) {
            ADD_FAILURE() << fault;
        }
    }
    EXPECT_GT(states, 30);
}

TEST(KeyHelpBranches, AKeysHelpFollowsTheModesTheKeyFollows) {
    const std::set<std::string> modes = ModeVariables(AccessKeys());
    for (const char* variable : {"$numrowmode", "$numpadmode", "$pagekeymode", "$speechsettingmode", "$micmode",
                                 "$corvalenannouncepadname", "$leftdecknumber"}) {
        EXPECT_TRUE(modes.count(variable)) << variable;
    }
    for (const KeyScript& key : AccessKeys()) {
        for (const std::string& fault : ModeFaults(key, modes, EnglishHelp(), ReviewedTexts())) ADD_FAILURE() << fault;
    }
    // A reviewed text is one that some key's help speaks, worded as reviewed.
    std::set<std::string> spokenInHelp;
    for (const KeyScript& key : AccessKeys()) {
        EachStep(key.help, [&](const Node& node, const Way&) {
            if (const auto shown = Shown(node.command)) spokenInHelp.insert(*shown);
        });
    }
    for (const ReviewedText& reviewed : ReviewedTexts()) {
        const auto text = EnglishHelp().find(reviewed.name);
        EXPECT_TRUE(text != EnglishHelp().end() && text->second == reviewed.english)
            << reviewed.name << " was reviewed when it read \"" << reviewed.english << "\" and now reads \""
            << (text == EnglishHelp().end() ? std::string("(nothing)") : text->second)
            << "\": read it again against its keys and update or remove its entry in ReviewedTexts";
        EXPECT_TRUE(spokenInHelp.count("%%" + reviewed.name + "%%"))
            << reviewed.name << " is reviewed, but no key's help speaks it: remove its entry in ReviewedTexts";
    }
}

TEST(KeyHelpBranches, AKeysHelpSpeaksOnlyItsOwnTexts) {
    for (const std::string& fault : SharedHelpFaults(AccessKeys())) ADD_FAILURE() << fault;
}

// The performance keymap is held to what the AccessKeys map is held to: in
// help mode every key but the two that switch (help mode, and back to the
// AccessKeys map) only speaks its own help, which follows the modes the key
// follows; and a switch it throws and then reports is read.
TEST(KeyHelpBranches, ThePerformanceKeymapsKeysSayWhatTheyDo) {
    const std::vector<KeyScript>& keys = PerformanceKeys();
    ASSERT_GT(keys.size(), 250u);
    for (const KeyScript& key : keys) {
        if (key.key == "CTRL+ALT+A") {
            EXPECT_FALSE(key.hasHelp) << "the switch back to the AccessKeys map acts in help mode too";
            continue;
        }
        EXPECT_TRUE(key.hasHelp && !key.help.empty()) << key.key << ": has no help branch, so it acts in help mode";
        EachStep(key.help, [&](const Node& node, const Way& way) {
            if (node.test || Shown(node.command)) return;
            if (key.key == "CTRL+ALT+SHIFT+F1" && node.command == "set $helpmode 0") return;
            ADD_FAILURE() << key.key << " (help branch, " << BranchName(way) << ") runs \"" << node.command
                          << "\": in help mode a key only speaks";
        });
    }
    const std::set<std::string> modes = ModeVariables(keys);
    for (const char* variable : {"$seekstep", "$spadbank", "$padnames"}) EXPECT_TRUE(modes.count(variable)) << variable;
    for (const KeyScript& key : keys) {
        for (const std::string& fault : ModeFaults(key, modes, EnglishHelp(), {})) ADD_FAILURE() << fault;
        for (const std::string& fault :
             UnreadToggleFaults("key " + key.key, key.action, ProgramAskedVerbs(), EnglishHelp())) {
            ADD_FAILURE() << fault;
        }
    }
    for (const std::string& fault : SharedHelpFaults(keys)) ADD_FAILURE() << fault;
}

// ---- Each check on small keys and pads: the fault beside the sound form ------

// The asked verbs of a fixture: those its own scripts test, as on the map.
std::set<std::string> FixtureAskedVerbs(const std::vector<Chain>& scripts) {
    std::vector<const Chain*> all;
    for (const Chain& script : scripts) all.push_back(&script);
    return AskedVerbs(all);
}

TEST(KeyHelpBranchChecks, TellAnUnreadSwitchFromAReadOne) {
    struct Case {
        const char* shape;
        const char* action;  // a pad, or a key outside help mode
        bool saysAState;     // whether a text of it says a definite state
        const char* fault;   // a part of the fault it has, or nullptr where it has none
    };
    const Case cases[] = {
        {"first of three effects switched over under an all-off text",
         "deck 'mic' effect_active & deck 'sampler' effect_active off & deck 'aux' effect_active off & "
         "show_text \"#All effects off.\"",
         true, "runs \"deck 'mic' effect_active\", which switches over"},
        {"three effects sent off",
         "deck 'mic' effect_active off & deck 'sampler' effect_active off & deck 'aux' effect_active off & "
         "show_text \"#All effects off.\"",
         true, nullptr},
        {"stem switched and read after, reworded",
         "mute_stem 'vocal' & mute_stem 'vocal' ? show_text \"#Vocals off.\" : show_text \"#Vocals on again.\"", true,
         nullptr},
        {"stem switched and reported unread", "mute_stem 'vocal' & show_text \"#Vocals muted.\"", true, "(\"muted\")"},
        {"read before, then sent bare",
         "record ? record & show_text \"#Recording stopped.\" : record & show_text \"#Recording started.\"", true,
         "runs \"record\", which switches over, then says \"Recording started.\""},
        {"read before, then sent on or off",
         "record ? record off & show_text \"#Recording stopped.\" : record on & show_text \"#Recording started.\"",
         true, nullptr},
        {"two switches, one text that says together",
         "record & broadcast & show_text \"#Recording and broadcasting together.\"", true, "runs \"broadcast\""},
        {"two switches, each read",
         "record & broadcast & record ? broadcast ? show_text \"#Recording and broadcasting on.\" : show_text "
         "\"#Recording on, broadcasting off.\" : broadcast ? show_text \"#Recording off, broadcasting on.\" : "
         "show_text \"#Recording and broadcasting off.\"",
         true, nullptr},
        {"the other deck read",
         "deck 1 keylock & deck 2 keylock ? show_text \"#Key lock on.\" : show_text \"#Key lock off.\"", true,
         "runs \"deck 1 keylock\""},
        {"a variable switched over and reported unread", "toggle $padnames & show_text \"#Pad names on.\"", true,
         "runs \"toggle $padnames\""},
        {"a variable switched over and read",
         "toggle $padnames & var $padnames 1 ? show_text \"#Pad names on.\" : show_text \"#Pad names off.\"", true,
         nullptr},
        {"a switch reported without a state", "deck 'mic' effect_active & show_text \"#Microphone effect switched.\"",
         false, nullptr},
        {"on saying where, not which state", "loop 4 & show_text \"#Four beat loop on the left deck.\"", false,
         nullptr},
        {"held while pressed", "mic while_pressed & show_text \"#Microphone on while the key is held.\"", true,
         nullptr},
        {"a value, not a switch", "effect_active 1 50% & show_text \"#Effect on.\"", true, nullptr},
        {"values that deployment fills in, not a switch",
         "mic_talkover %%talkoverlevel%%% %%talkovertime%%ms & show_text \"#Talkover on.\"", true, nullptr},
        {"a placeholder that chooses no value",
         "mic_talkover %%talkovermode%% & show_text \"#Talkover on.\"", true, "runs \"mic_talkover %%talkovermode%%\""},
        {"a key's help text after a bare switch", "var $x 1 ? automix & show_text \"%%KBHfixture_1%%\" : nothing", true,
         "runs \"automix\""},
    };
    std::vector<Chain> scripts;
    for (const Case& c : cases) scripts.push_back(Parse(c.action));
    // The fixture's switches are asked somewhere, as the map's are.
    scripts.push_back(
        Parse("automix ? effect_active ? mute_stem 'vocal' ? mic ? loop ? mic_talkover ? nothing : nothing : nothing : "
              "nothing : nothing : nothing : nothing"));
    const std::set<std::string> asked = FixtureAskedVerbs(scripts);
    const HelpTexts help = {{"KBHfixture_1", "Automix started."}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        int states = 0;
        const std::vector<std::string> faults = UnreadToggleFaults(c.shape, scripts[i], asked, help, &states);
        EXPECT_EQ(states > 0, c.saysAState) << c.shape;
        ExpectFaults(c.shape, faults, c.fault);
    }
}

TEST(KeyHelpBranchChecks, TellAPadThatSaysASwitchItLeftAloneFromOneThatThrewIt) {
    struct Case {
        const char* shape;
        const char* name;    // the pad's name
        const char* action;  // the pad's script
        const char* fault;   // a part of the fault it has, or nullptr where it has none
    };
    const Case cases[] = {
        {"a switch pad whose toggle was taken out", "Reverse",
         "reverse ? show_text \"#Reverse on.\" : show_text \"#Reverse off.\"",
         "nothing on its way sets or switches \"reverse\" first"},
        {"the switch pad as built", "Reverse",
         "reverse & reverse ? show_text \"#Reverse on.\" : show_text \"#Reverse off.\"", nullptr},
        {"a switch named otherwise in the texts, its toggle taken out", "Master Tempo",
         "key_lock ? show_text \"#Master tempo on.\" : show_text \"#Master tempo off.\"", "\"key_lock\" first"},
        {"a switch sent on, then read", "Echo On",
         "effect_active 'echo' on & effect_active 'echo' ? show_text \"#Echo on.\" : show_text \"#Echo off.\"",
         nullptr},
        {"another thing done, the switch it reads not thrown", "Vocal Loop",
         "only_stem 'vocal' on & loop 4 ? show_text \"#Loop on, only vocals on.\" : "
         "show_text \"#Loop off, only vocals on.\"",
         "\"loop 4\" first"},
        {"a status pad named for what it announces", "Transition Status",
         "auto_bpm_transition ? show_text \"#Auto BPM transition is on.\" : show_text \"#Auto BPM transition is off.\"",
         nullptr},
        {"a report named as the switch it reads", "Effect Active",
         "var '$slot' 2 ? effect_active 2 ? show_text \"#Effect is on.\" : show_text \"#Effect is off.\" : "
         "effect_active 1 ? show_text \"#Effect is on.\" : show_text \"#Effect is off.\"",
         "nothing on its way sets or switches \"effect_active 1\" first"},
        {"a report whose name is a script", "`get_effect_name 1`",
         "effect_active 1 ? show_text \"#Effect on.\" : show_text \"#Effect off.\"", "\"effect_active 1\" first"},
        {"a test that guards what the pad then does", "Advanced Analysis",
         "loaded ? analyze_advanced & show_text \"#Advanced analysis started.\" : show_text \"#No track loaded.\"",
         nullptr},
        {"a switch read before it is sent on or off", "Record",
         "record ? record off & show_text \"#Recording stopped.\" : record on & show_text \"#Recording started.\"",
         nullptr},
        {"a variable that chooses, not a switch", "Pad Names",
         "var $padnames 1 ? show_text \"#Pad names on.\" : show_text \"#Pad names off.\"", nullptr},
    };
    for (const Case& c : cases) {
        int states = 0;
        const std::vector<std::string> faults = UnthrownSwitchFaults(c.shape, c.name, Parse(c.action), {}, &states);
        EXPECT_GT(states, 0) << c.shape << ": no text that says a state";
        ExpectFaults(c.shape, faults, c.fault);
    }
}

TEST(KeyHelpBranchChecks, TellHelpThatFollowsTheKeysModesFromHelpThatDoesNot) {
    struct Case {
        const char* shape;
        const char* script;  // the key's whole script
        const char* fault;   // a part of the fault it has, or nullptr where it has none
    };
    const Case cases[] = {
        {"one text for a key that pages pads in pads mode",
         "var $helpmode ? show_text \"#Halves the loop length.\" : var $numrowmode 5 ? pad_page -1 : loop_half",
         "acts by $numrowmode (tested for 5), but its help branch does not test $numrowmode"},
        {"a text for each mode",
         "var $helpmode ? var $numrowmode 5 ? show_text \"#Selects the previous pad page.\" : "
         "show_text \"#Halves the loop length.\" : var $numrowmode 5 ? pad_page -1 : loop_half",
         nullptr},
        {"one reviewed text that names every mode",
         "var $helpmode ? show_text \"%%KBHfixture_9%%\" : var $numrowmode 5 ? pad_page -1 : loop_half", nullptr},
        {"a reviewed text reworded since",
         "var $helpmode ? show_text \"%%KBHfixture_8%%\" : var $numrowmode 5 ? "
         "pad_page -1 : loop_half",
         "was reviewed when it read"},
        {"reviewed for the mode, not for pad-name announcement",
         "var $helpmode ? show_text \"%%KBHfixture_9%%\" : var $numrowmode 5 ? var $corvalenannouncepadname 1 ? "
         "show_text \"@DeckOnePadOne@\" : pad 1 : loop_half",
         "acts by $corvalenannouncepadname"},
        {"the switch of a mode",
         "var $helpmode ? show_text \"#Steps the page keys through their modes.\" : "
         "var $pagekeymode 0 ? set $pagekeymode 1 : set $pagekeymode 0",
         nullptr},
        {"help that speaks of a side while the key picks deck 1 or 3",
         "var $helpmode ? show_text \"#Halves the loop of the left deck.\" : var $leftdecknumber 1 ? deck 3 loop_half "
         ": "
         "deck 1 loop_half",
         nullptr},
        {"help that names deck 1 while the key picks deck 1 or 3",
         "var $helpmode ? show_text \"#Halves the loop of deck 1.\" : var $leftdecknumber 1 ? deck 3 loop_half : "
         "deck 1 loop_half",
         "acts by $leftdecknumber"},
        {"help that names sample 1 while key 9 picks the group",
         "var $helpmode ? show_text \"#Plays sample 1 of the bank.\" : var $spadbank 1 ? sampler_pad 9 : sampler_pad 1",
         "acts by $spadbank"},
        {"help that names the first sample of the group",
         "var $helpmode ? show_text \"#Plays the first sample of the group chosen with key 9.\" : var $spadbank 1 ? "
         "sampler_pad 9 : sampler_pad 1",
         nullptr},
        {"help that names a step the seek rate changes",
         "var $helpmode ? show_text \"#Seeks one beat forward.\" : var $seekrate 1 ? seek +2bt : seek +1bt",
         "acts by $seekrate"},
        {"help of decks 3 and 4 behind the four-deck test",
         "get_decks 4 ? var $helpmode ? show_text \"#Plays deck 3.\" : var $numrowmode 1 ? deck 3 play : deck 3 pause "
         ": "
         "nothing",
         "acts by $numrowmode"},
    };
    const HelpTexts help = {{"KBHfixture_9", "Halves the loop length, or in pads mode selects the previous pad page."},
                            {"KBHfixture_8", "Halves the loop length."}};
    const std::vector<ReviewedText> reviewed = {
        {"KBHfixture_9", "Halves the loop length, or in pads mode selects the previous pad page.", {"$numrowmode"}},
        {"KBHfixture_8", "Halves the loop length; in pads mode it does nothing.", {"$numrowmode"}}};
    const std::set<std::string> modes = {"$numrowmode", "$pagekeymode", "$leftdecknumber",
                                         "$spadbank",   "$seekrate",    "$corvalenannouncepadname"};
    for (const Case& c : cases) {
        const KeyScript key = SplitHelp("fixture", Parse(c.script));
        ASSERT_TRUE(key.hasHelp) << c.shape;
        const std::vector<std::string> faults = ModeFaults(key, modes, help, reviewed);
        ExpectFaults(c.shape, faults, c.fault);
    }
}

TEST(KeyHelpBranchChecks, TellAHelpTextSharedByTwoKeysFromOneSharedByTheFormsOfOneKey) {
    const auto helpOf = [](const std::string& text) { return "var $helpmode ? show_text \"" + text + "\" : nothing"; };
    struct Case {
        const char* shape;
        std::vector<std::pair<std::string, std::string>> keys;  // key, script
        const char* fault;  // a part of the fault it has, or nullptr where it has none
    };
    const std::string aWithShiftAHelp =
        "var $helpmode ? doubleclick ? show_text \"%%KBHSa_1%%\" : show_text \"%%KBHa_1%%\" : playlist_add";
    const Case cases[] = {
        {"A's double press speaking SHIFT+A's help",
         {{"A", aWithShiftAHelp}, {"SHIFT+A", helpOf("%%KBHSa_1%%")}},
         "A (help branch, double press); SHIFT+A (help branch, its only branch)"},
        {"A with a double-press text of its own",
         {{"A", "var $helpmode ? doubleclick ? show_text \"%%KBHa_4%%\" : show_text \"%%KBHa_1%%\" : playlist_add"},
          {"SHIFT+A", helpOf("%%KBHSa_1%%")}},
         nullptr},
        {"a number-pad key and its number-row key",
         {{"1", helpOf("%%KBH1_1%%")}, {"NUM1", helpOf("%%KBH1_1%%")}},
         nullptr},
        {"the same with CTRL", {{"CTRL+1", helpOf("%%KBHC1_1%%")}, {"CTRL+NUM1", helpOf("%%KBHC1_1%%")}}, nullptr},
        {"VKEY_43 and comma",
         {{"SHIFT+,", helpOf("%%KBHScomma_1%%")}, {"SHIFT+VKEY_43", helpOf("%%KBHScomma_1%%")}},
         nullptr},
        {"VKEY_47 and period", {{".", helpOf("%%KBHperiod_1%%")}, {"VKEY_47", helpOf("%%KBHperiod_1%%")}}, nullptr},
        {"MAC+SHIFT and SHIFT on the row",
         {{"SHIFT+1", helpOf("%%KBHS1_1%%")}, {"MAC+SHIFT+1", helpOf("%%KBHS1_1%%")}},
         nullptr},
        {"NUM= and =", {{"CTRL+=", helpOf("%%KBHCplus_1%%")}, {"CTRL+NUM=", helpOf("%%KBHCplus_1%%")}}, nullptr},
        {"NUM- and -", {{"-", helpOf("%%KBHminus_1%%")}, {"NUM-", helpOf("%%KBHminus_1%%")}}, nullptr},
        {"two digits", {{"NUM1", helpOf("%%KBH1_1%%")}, {"2", helpOf("%%KBH1_1%%")}}, "NUM1 (help branch"},
        {"CTRL and ALT of one digit", {{"CTRL+1", helpOf("%%KBHC1_1%%")}, {"ALT+1", helpOf("%%KBHC1_1%%")}}, "ALT+1"},
        {"SHIFT and no modifier", {{"1", helpOf("%%KBH1_1%%")}, {"MAC+SHIFT+1", helpOf("%%KBH1_1%%")}}, "MAC+SHIFT+1"},
        {"the keymap switcher's two keys",
         {{"CTRL+ALT+A", helpOf("%%KeymapSwitcherHelp%%")}, {"CTRL+ALT+SHIFT+A", helpOf("%%KeymapSwitcherHelp%%")}},
         nullptr},
        {"the keymap switcher's text on a third key",
         {{"CTRL+ALT+A", helpOf("%%KeymapSwitcherHelp%%")}, {"F1", helpOf("%%KeymapSwitcherHelp%%")}},
         "F1 (help branch"},
        {"another shared text not named KBH",
         {{"F11", helpOf("%%AutomixStarted%%")}, {"CTRL+ALT+P", helpOf("%%AutomixStarted%%")}},
         "\"%%AutomixStarted%%\" is spoken in the help of different keys"},
        {"a direct text in two keys' help", {{"F5", helpOf("#Does this.")}, {"F6", helpOf("#Does this.")}}, "F6"},
        {"one key's help text as another key's confirmation",
         {{"SHIFT+V", helpOf("%%KBHSv_1%%")},
          {"F12",
           "var $helpmode ? show_text \"%%KBHf12_1%%\" : "
           "set $pagekeymode 0 & show_text \"%%KBHSv_1%%\""}},
         nullptr},
    };
    for (const Case& c : cases) {
        std::vector<KeyScript> keys;
        for (const auto& [key, script] : c.keys) keys.push_back(SplitHelp(key, Parse(script)));
        const std::vector<std::string> faults = SharedHelpFaults(keys);
        ExpectFaults(c.shape, faults, c.fault);
    }
}

// The reading of a script itself: which commands run on the way to a text.
TEST(KeyHelpBranchChecks, ReadAScriptAsVirtualDJRunsIt) {
    const Chain script = Parse("a ? b & c ? d : e & f : g & h");
    std::vector<std::pair<std::string, std::string>> ways;  // command, branch
    EachStep(script, [&](const Node& node, const Way& way) {
        if (!node.test) ways.push_back({node.command, BranchName(way)});
    });
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"b", "when a"},           {"d", "when a, when c"}, {"e", "when a, unless c"},
        {"f", "when a, unless c"}, {"g", "unless a"},       {"h", "unless a"}};
    EXPECT_EQ(ways, expected);
    // Quoted texts keep their operators.
    const Chain quoted = Parse("show_text \"#Rock & roll: on?\" & deck 'mic' effect_active");
    ASSERT_EQ(quoted.size(), 2u);
    EXPECT_EQ(quoted[0].command, "show_text \"#Rock & roll: on?\"");
    const KeyScript fourDecks = SplitHelp("F3", Parse("get_decks 4 ? var $helpmode ? show_text \"#Help.\" : "
                                                           "set $deckthreeremain 1 while_pressed : nothing"));
    ASSERT_TRUE(fourDecks.hasHelp);
    ASSERT_EQ(fourDecks.help.size(), 1u);
    EXPECT_EQ(fourDecks.help[0].command, "show_text \"#Help.\"");
    ASSERT_EQ(fourDecks.action.size(), 1u);
    EXPECT_EQ(fourDecks.action[0].then[0].command, "set $deckthreeremain 1 while_pressed");
    EXPECT_EQ(fourDecks.action[0].otherwise[0].command, "nothing");
}

}  // namespace keyhelp
}  // namespace
