// The scripts that VirtualDJ runs, read from the files the program writes
// (device mapper, keyboard maps, pad pages) as VirtualDJ reads them: every
// script variable has one spelling, and every key and pad that says it did
// something does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "broadcast/services.h"
#include "content/custom_keymap.h"
#include "content/mapper_macros.h"
#include "content/pad_pages.h"
#include "content/quick_select.h"
#include "content/services.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "localization/language_load.h"
#include "platform/dialogs.h"
#include "platform/message_box.h"
#include "sampler/quick_select.h"
#include "support/test_env.h"
#include "support/vdj_script.h"
#include "vdjlink/builtin_commands.h"
#include "vdjlink/command_table.h"
#include "vdjlink/vdj_files.h"

namespace {

namespace vdjscript = testsupport::vdjscript;
using core::FromUtf8;
using core::ToUtf8;

// One script as VirtualDJ reads it: an attribute value or element text,
// decoded.
struct Script {
    enum Kind { Key, Pad, Param, PadName, Mapper };
    std::string file;
    std::string id;  // the key, the pad slot or the mapped output
    std::string action;
    Kind kind;
    std::string name = {};  // a pad's name on its page
};

// Every file the program writes for VirtualDJ, with the built-in tables and
// the English texts, as written on a first start; and the built-in
// alternative keymap as it is deployed when the user chooses it.
class WrittenScripts : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Removed when the setup ends, however it ends: every file is read by then.
        const auto folders = std::make_unique<testsupport::TestFolders>();
        const std::u16string docs = folders->Documents() + u"\\VirtualDJ";
        folders->Write(docs + u"\\settings.xml",
                       "<settings><skin>Default:Pro</skin>" + std::string(200, ' ') + "</settings>");
        std::filesystem::create_directories(folders->Native(docs + u"\\Pads"));
        std::filesystem::create_directories(folders->Native(docs + u"\\CustomMappers"));
        core::Identity().VDJDocsPath = docs;
        core::ResetSettings();
        content::LoadQuickSelectPadPageTable();
        sampler::LoadQuickSelectSamplerBankTable();
        localization::LanguageTextList words;
        for (const auto& row : localization::ReadHelpTable(localization::HelpTable::DeviceMapper)) {
            words.push_back({row.Key, row.Text});
        }
        localization::LangDeviceMapper.Set(std::move(words));
        platform::SetMessageBoxStandIn([](std::u16string_view, std::u16string_view text, unsigned) {
            ADD_FAILURE() << "box: " << ToUtf8(text);
            return platform::kAnswerOk;
        });
        content::RegisterServices();
        broadcast::RegisterServices();
        ASSERT_TRUE(vdjlink::SetupCommandData());
        ASSERT_TRUE(vdjlink::XtractVDJFiles(true, false));

        files_ = new std::map<std::string, std::string>;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folders->Native(docs))) {
            const std::string folder = entry.path().parent_path().filename().string();
            if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
            if (folder != "Mappers" && folder != "Pads" && folder != "Devices") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            (*files_)[folder + "/" + entry.path().filename().string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        (*files_)["Mappers/performance keymap"] = ToUtf8(content::ProcessMapperPlaceholders(
            content::DeployedCustomKeymapText(FromUtf8(embedded::DataText("content/performance_keymap.xml")))));
        scripts_ = ReadScripts();

        platform::SetMessageBoxStandIn(nullptr);
        vdjlink::SetBrowserInfoScriptBuilder(nullptr);
        vdjlink::SetMapperPlaceholderProcessor(nullptr);
        vdjlink::SetCustomKeyMapRefresher(nullptr);
        vdjlink::SetPadPageInstaller(nullptr);
        vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
        localization::LangDeviceMapper.Set({});
        core::ResetSettings();
        core::Identity().VDJDocsPath.clear();
    }

    static const std::map<std::string, std::string>& Files() { return *files_; }
    static const std::vector<Script>& Scripts() { return scripts_; }

private:
    // Read by searching rather than with std::regex, whose matching recurses
    // once per character: a whole map would take more stack than a thread has.
    static std::vector<Script> ReadScripts() {
        std::vector<Script> scripts;
        const auto between = [](const std::string& text, std::size_t& at, std::string_view open,
                                std::string_view close) -> std::optional<std::string> {
            const std::size_t start = text.find(open, at);
            if (start == std::string::npos) return std::nullopt;
            const std::size_t end = text.find(close, start + open.size());
            if (end == std::string::npos) return std::nullopt;
            at = end + close.size();
            return text.substr(start + open.size(), end - start - open.size());
        };
        for (const auto& [file, text] : Files()) {
            if (file.starts_with("Pads/")) {
                // One slot a line: <pad1 name="...">action</pad1>
                for (const std::u16string& line : core::Split(FromUtf8(text), u"\n")) {
                    const std::string row = ToUtf8(line);
                    const std::size_t open = row.find('<');
                    const std::size_t tagEnd = row.find_first_of(" >", open);
                    if (open == std::string::npos || tagEnd == std::string::npos) continue;
                    const std::string slot = row.substr(open + 1, tagEnd - open - 1);
                    const bool param = slot.starts_with("param");
                    if (!param && !slot.starts_with("pad") && !slot.starts_with("shift_pad")) continue;
                    const std::size_t bodyStart = row.find('>', open) + 1;
                    const std::size_t bodyEnd = row.find("</" + slot + ">");
                    if (bodyEnd == std::string::npos) continue;
                    std::size_t at = open;
                    const auto name = between(row.substr(0, bodyStart), at, " name=\"", "\"");
                    scripts.push_back({file, slot, vdjscript::Decoded(row.substr(bodyStart, bodyEnd - bodyStart)),
                                       param ? Script::Param : Script::Pad, name ? vdjscript::Decoded(*name) : std::string()});
                    if (name && name->find('`') != std::string::npos) {
                        scripts.push_back({file, slot + " name", vdjscript::Decoded(*name), Script::PadName});
                    }
                }
            } else if (file.starts_with("Mappers/")) {
                const Script::Kind kind = file == "Mappers/Corvalen.xml" ? Script::Mapper : Script::Key;
                for (auto& [key, script] : vdjscript::MapEntries(text)) {
                    scripts.push_back({file, std::move(key), std::move(script), kind});
                }
            }
        }
        return scripts;
    }

    static inline std::map<std::string, std::string>* files_ = nullptr;
    static inline std::vector<Script> scripts_;  // read from files_ once
};

TEST_F(WrittenScripts, AreTheFilesOfAFirstStart) {
    for (const char* file : {"Devices/Corvalen.xml", "Mappers/Corvalen.xml", "Mappers/KEYBOARD - AccessKeys.xml",
                             "Mappers/KEYBOARD - CustomAccessKeys.xml", "Pads/CorvalenSampler.xml",
                             "Pads/Corvalen Auto BPM Transitions.xml"}) {
        EXPECT_TRUE(Files().count(file)) << file;
    }
    std::map<Script::Kind, int> kinds;
    for (const Script& script : Scripts()) ++kinds[script.kind];
    EXPECT_GT(kinds[Script::Key], 380 + 2);
    EXPECT_GT(kinds[Script::Mapper], 900);
    EXPECT_GT(kinds[Script::Pad], 100);
}

// VirtualDJ may or may not tell "$PageKeyMode" from "$pagekeymode"; the
// files must not leave that to it: a variable one script sets and another
// reads is spelt the same everywhere.
TEST_F(WrittenScripts, EachVariableHasOneSpelling) {
    const std::regex variable("@?\\$[A-Za-z_][A-Za-z0-9_]*");
    std::map<std::string, std::set<std::string>> spellings;
    for (const auto& [file, text] : Files()) {
        const std::string read = vdjscript::Decoded(text);
        for (std::sregex_iterator it(read.begin(), read.end(), variable), end; it != end; ++it) {
            const std::string name = it->str();
            spellings[ToUtf8(core::ToLower(FromUtf8(name)))].insert(name);
        }
    }
    EXPECT_GT(spellings.size(), 30u);
    for (const auto& [name, forms] : spellings) {
        EXPECT_EQ(forms.size(), 1u) << name << ": " << testing::PrintToString(forms);
    }
}

// ---- What a script does -----------------------------------------------------

// A command's words, without the "deck N" that may stand in front.
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> words = vdjscript::Words(command);
    while (words.size() >= 2 && words[0] == "deck") words.erase(words.begin(), words.begin() + 2);
    return words;
}

// Words of the script itself: tests, variables, pauses, the display. Any
// other first word of a command is one of VirtualDJ's verbs.
const std::set<std::string> kScriptWords = {
    "show_text", "get_text", "set",         "var",          "toggle",        "cycle",        "get_var",
    "repeat_start", "doubleclick", "holding", "while_pressed", "nothing",       "param_smaller", "param_bigger",
    "param_greater", "param_equal", "param_add", "param_multiply", "param_cast", "get_build", "get_deck",
    "get_decks", "action_deck", "blink"};

// Whether the script runs one of VirtualDJ's verbs as an action (not as the
// test of a condition).
bool SendsVerb(const std::string& script) {
    for (const auto& [command, after] : vdjscript::Cut(script)) {
        if (after == '?') continue;
        const std::vector<std::string> words = Words(command);
        if (words.empty()) continue;
        const std::string verb = ToUtf8(core::ToLower(FromUtf8(words[0])));
        if (!kScriptWords.count(verb) && std::isalpha(static_cast<unsigned char>(verb[0]))) return true;
    }
    return false;
}

// The variables the script sets, toggles or cycles.
std::set<std::string> SetVariables(const std::string& script) {
    std::set<std::string> variables;
    for (const auto& [command, after] : vdjscript::Cut(script)) {
        const std::vector<std::string> words = Words(command);
        if (words.size() < 2 || (words[0] != "set" && words[0] != "toggle" && words[0] != "cycle")) continue;
        std::string name = words[1];
        std::erase(name, '\'');
        variables.insert(name);
    }
    return variables;
}

std::set<std::string> ReadVariables(const std::string& script) {
    static const std::regex read("(?:^|[^A-Za-z_])(?:var|get_var) +'?(@?\\$[A-Za-z0-9_]+)");
    std::set<std::string> variables;
    for (std::sregex_iterator it(script.begin(), script.end(), read), end; it != end; ++it) variables.insert((*it)[1]);
    return variables;
}

// The position of the ":" that closes the condition whose "?" stands at
// `question`, or npos.
std::size_t ElseOf(const std::string& script, std::size_t question) {
    int depth = 0;
    char quote = 0;
    for (std::size_t i = question + 1; i < script.size(); ++i) {
        const char c = script[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '`' || c == '\'') {
            quote = c;
        } else if (c == '?') {
            ++depth;
        } else if (c == ':' && depth-- == 0) {
            return i;
        }
    }
    return std::string::npos;
}

// The script as it runs outside help mode: each "var $helpmode ? help :"
// gives way to what follows it.
std::string OutsideHelpMode(std::string script) {
    constexpr std::string_view kHelp = "var $helpmode ?";
    for (std::size_t at = script.find(kHelp); at != std::string::npos; at = script.find(kHelp, at)) {
        const std::size_t colon = ElseOf(script, at + kHelp.size() - 1);
        if (colon == std::string::npos) break;
        script.erase(at, colon + 1 - at);
    }
    return script;
}

using vdjscript::Step;

// A show_text of a script with the commands that run before it on its way:
// its actions, and the tests whose branch it stands in.
struct Spoken {
    std::string command;
    std::vector<Step> way;
};

std::vector<Spoken> SpokenTexts(const std::string& script) {
    std::vector<Spoken> spoken;
    vdjscript::EachStep(vdjscript::Parse(script), [&](const vdjscript::Node& node, const vdjscript::Way& way) {
        if (node.test || !node.command.starts_with("show_text")) return;
        Spoken text{node.command, {}};
        for (const Step& step : way) {
            if (step.test || !step.command.starts_with("show_text")) text.way.push_back(step);
        }
        spoken.push_back(std::move(text));
    });
    return spoken;
}

// The words a show_text says: its own text ("#...") or a text of the
// keyboard help table ("%%name%%"); nothing for any other text.
std::optional<std::string> SaidText(const std::string& command, const std::map<std::string, std::string>& help) {
    const std::optional<std::string> shown = vdjscript::Shown(command);
    return shown ? vdjscript::Said(*shown, help) : std::nullopt;
}

// Whether a command runs one of VirtualDJ's verbs.
bool IsVerb(const std::string& command) {
    const std::vector<std::string> words = Words(command);
    if (words.empty()) return false;
    const std::string verb = ToUtf8(core::ToLower(FromUtf8(words[0])));
    return !kScriptWords.count(verb) && std::isalpha(static_cast<unsigned char>(verb[0]));
}

// Says that something was switched, started, set or paged ("Reverse on.",
// "Sampler page 2"), not that something is so ("Effect is on.").
bool SpeaksAnAction(std::string text) {
    static const std::regex state("\\b(is|are) +(on|off)\\b", std::regex::icase);
    static const std::regex action(
        "\\b(on|off|set|switched|started|stopped|ended|paged|page|enabled|disabled|muted|unmuted|reset|restored|"
        "follows?|stays?|up|down|doubled|halved|selected|cleared|deleted|back|take|takes)\\b",
        std::regex::icase);
    text = std::regex_replace(text, state, "");
    return std::regex_search(text, action);
}

// Whether a key or pad only reports a state: outside help mode its script
// runs no verb as an action and sets no variable; it reads and changes
// nothing. Only such a script may speak by a test alone.
bool ChangesNothing(const std::string& action) {
    const std::string body = OutsideHelpMode(action);
    return !SendsVerb(body) && SetVariables(body).empty();
}

// ---- Which way a spoken text says a thing went ------------------------------

// The way a switch was thrown or a value moved.
enum class Turn { None, On, Off, Up, Down };

std::string TurnName(Turn turn) {
    switch (turn) {
        case Turn::On: return "on";
        case Turn::Off: return "off";
        case Turn::Up: return "up";
        case Turn::Down: return "down";
        case Turn::None: break;
    }
    return "no way";
}

// The lower-case words of a text or a command, letters only: a verb's parts
// ("eq_kill_low") and its quoted names ("'vocal'") come apart as words. The
// texts name two things otherwise than VirtualDJ's verbs: the master tempo,
// VirtualDJ's key lock, and the beats, the stem VirtualDJ calls rhythm.
std::vector<std::string> LetterWords(const std::string& text) {
    static const std::vector<std::pair<std::string, std::string>> kSpokenNames = {{" master tempo ", " key lock "},
                                                                                  {" beats ", " rhythm "}};
    std::string letters = " ";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        letters += std::isalpha(u) ? static_cast<char>(std::tolower(u)) : ' ';
    }
    letters += ' ';
    for (const auto& [spoken, verbs] : kSpokenNames) {
        for (std::size_t at = letters.find(spoken); at != std::string::npos; at = letters.find(spoken, at + 1)) {
            letters.replace(at, spoken.size(), verbs);
        }
    }
    std::vector<std::string> words;
    std::istringstream in(letters);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The spoken words that say which way a thing went, and the way each says:
// "on" and "off" of a switch, "up" and "down" of a value; a thing that
// started went on, one that ended ("stopped", "ended") went off, one that
// came back ("back", "restored") went on.
const std::map<std::string, Turn> kTurnWords = {
    {"on", Turn::On},       {"off", Turn::Off},     {"up", Turn::Up},   {"down", Turn::Down},   {"started", Turn::On},
    {"stopped", Turn::Off}, {"ended", Turn::Off},   {"back", Turn::On}, {"restored", Turn::On}};

// Words that say that a thing is taken away, in a text ("Vocals muted.",
// "Low kill on.") or in a verb's name ("mute_stem", "eq_kill_low"): "on"
// of a mute is "off" of what it mutes.
bool TakesAway(const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return word == "mute" || word == "muted" || word == "kill" || word == "killed";
    });
}

// The words that choose one of several like things, each with its kind:
// the band of the equalizer, the stem, the source of the mixer, the side of
// the mixer. A text that says one speaks of that one only, and a verb names
// it only where its name, its parameters or the deck in front say the same.
const std::map<std::string, std::pair<std::string, std::string>> kChoiceWords = {
    {"low", {"band", "low"}},          {"mid", {"band", "mid"}},          {"middle", {"band", "mid"}},
    {"high", {"band", "high"}},        {"vocal", {"stem", "vocal"}},      {"melody", {"stem", "melody"}},
    {"rhythm", {"stem", "rhythm"}},    {"bass", {"stem", "bass"}},        {"mic", {"source", "mic"}},
    {"microphone", {"source", "mic"}}, {"sampler", {"source", "sampler"}}, {"aux", {"source", "aux"}},
    {"left", {"side", "left"}},        {"right", {"side", "right"}}};

// The things a text or command chooses: each kind with its choices ("band":
// "low"; "deck": "3", "side": "left").
using Choices = std::map<std::string, std::set<std::string>>;

std::optional<std::pair<std::string, std::string>> ChoiceOf(const std::string& word) {
    auto found = kChoiceWords.find(word);
    if (found == kChoiceWords.end() && word.size() > 3 && word.ends_with('s') && !word.ends_with("ss")) {
        found = kChoiceWords.find(word.substr(0, word.size() - 1));
    }
    if (found == kChoiceWords.end()) return std::nullopt;
    return found->second;
}

// A deck by its number: decks 1 and 3 play on the left, 2 and 4 on the right.
void AddDeck(Choices& choices, const std::string& number) {
    choices["deck"].insert(number);
    choices["side"].insert((number[0] - '0') % 2 == 1 ? "left" : "right");
}

Choices TextChoices(const std::string& text) {
    Choices choices;
    for (const std::string& word : LetterWords(text)) {
        if (const auto choice = ChoiceOf(word)) choices[choice->first].insert(choice->second);
    }
    static const std::regex deck("\\bdeck ([1-9])\\b", std::regex::icase);
    for (std::sregex_iterator it(text.begin(), text.end(), deck), end; it != end; ++it) AddDeck(choices, (*it)[1]);
    return choices;
}

// What a command chooses: the deck in front ("deck 3", "deck left", "deck
// 'mic'"), and the words of its verb and parameters.
Choices CommandChoices(const std::string& command) {
    Choices choices;
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string word; in >> word;) words.push_back(word);
    while (words.size() >= 2 && words[0] == "deck") {
        std::string deck = words[1];
        std::erase(deck, '\'');
        if (deck.size() == 1 && std::isdigit(static_cast<unsigned char>(deck[0]))) {
            AddDeck(choices, deck);
        } else if (const auto choice = ChoiceOf(ToUtf8(core::ToLower(FromUtf8(deck))))) {
            choices[choice->first].insert(choice->second);
        }
        words.erase(words.begin(), words.begin() + 2);
    }
    std::string rest;
    for (const std::string& word : words) rest += word + " ";
    for (const std::string& word : LetterWords(rest)) {
        if (const auto choice = ChoiceOf(word)) choices[choice->first].insert(choice->second);
    }
    return choices;
}

// Whether a command says, of each kind the text chooses, one of its choices.
bool Fits(const Choices& said, const Choices& command) {
    for (const auto& [kind, choices] : said) {
        const auto found = command.find(kind);
        if (found == command.end() ||
            std::none_of(choices.begin(), choices.end(), [&](const std::string& c) { return found->second.count(c); })) {
            return false;
        }
    }
    return true;
}

// What a text says of one thing: the way it went, whether it says that the
// thing started, whether the text speaks of taking it away, the things it
// chooses, and its own words.
struct Clause {
    Turn turn = Turn::None;
    bool started = false;
    bool takesAway = false;
    Choices choices;
    std::vector<std::string> words;
};

// A text cut at its ",", ";", ":" and ".": each part that says a way is one
// clause ("Key lock on for the left deck, off for the right deck."); a part
// that says none adds what it chooses, and its words, to the next that
// does ("Low, mid and high off."), or to the last. "Muted" says on where a
// part says no other way ("Vocals muted."); "on" before "both", "all" or
// "every" says where, not which way ("Key lock off on both decks."). A part
// that says two ways says none.
std::vector<Clause> Clauses(const std::string& text) {
    std::vector<Clause> clauses;
    Clause pending;
    std::string part;
    const auto close = [&] {
        const std::vector<std::string> words = LetterWords(part);
        std::set<Turn> turns;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto found = kTurnWords.find(words[i]);
            if (found == kTurnWords.end()) continue;
            const std::string next = i + 1 < words.size() ? words[i + 1] : std::string();
            if (words[i] == "on" && (next == "both" || next == "all" || next == "every")) continue;
            turns.insert(found->second);
        }
        if (turns.empty() && std::find(words.begin(), words.end(), "muted") != words.end()) turns.insert(Turn::On);
        pending.takesAway = pending.takesAway || TakesAway(words);
        for (const auto& [kind, choices] : TextChoices(part)) pending.choices[kind].insert(choices.begin(), choices.end());
        pending.words.insert(pending.words.end(), words.begin(), words.end());
        part.clear();
        if (turns.empty()) return;
        pending.turn = turns.size() == 1 ? *turns.begin() : Turn::None;
        pending.started = std::find(words.begin(), words.end(), "started") != words.end();
        clauses.push_back(std::move(pending));
        pending = {};
    };
    for (const char c : text) {
        if (c == ',' || c == ';' || c == ':' || c == '.') {
            close();
        } else {
            part += c;
        }
    }
    close();
    if (!clauses.empty()) {
        clauses.back().takesAway = clauses.back().takesAway || pending.takesAway;
        for (const auto& [kind, choices] : pending.choices) {
            clauses.back().choices[kind].insert(choices.begin(), choices.end());
        }
        clauses.back().words.insert(clauses.back().words.end(), pending.words.begin(), pending.words.end());
    }
    return clauses;
}

// What a text speaks of: its words of three letters or more, but the ones
// that say the way, the ones that choose among like things (tied to a verb
// by Fits) and the ones that name nothing.
std::vector<std::string> Subject(const std::vector<std::string>& words) {
    static const std::set<std::string> kNothing = {"the", "and", "for", "all", "both", "every", "deck", "decks", "once"};
    std::vector<std::string> subject;
    for (const std::string& word : words) {
        if (word.size() >= 3 && !kTurnWords.count(word) && word != "muted" && !ChoiceOf(word) && !kNothing.count(word)) {
            subject.push_back(word);
        }
    }
    return subject;
}

// Whether a command (its verb and parameters, without the deck in front)
// names what a text speaks of: a word of one begins the other ("vocal" and
// "Vocals", "mid" and "Middle", "keylock" and "key lock"), a spoken plural
// taken as its singular ("samples" and "sampler").
bool Names(const std::string& command, const std::vector<std::string>& subject) {
    std::string verb;
    for (const std::string& word : Words(command)) verb += word + " ";
    for (const std::string& word : LetterWords(verb)) {
        for (std::string spoken : subject) {
            if (spoken.size() > 3 && spoken.ends_with('s') && !spoken.ends_with("ss")) spoken.pop_back();
            const std::string& shorter = word.size() < spoken.size() ? word : spoken;
            const std::string& longer = word.size() < spoken.size() ? spoken : word;
            if (shorter.size() >= 3 && longer.starts_with(shorter)) return true;
        }
    }
    return false;
}

// Whether a command speaks of what a clause speaks of: it chooses what the
// clause chooses, and names the text's subject; a text that only chooses
// ("Low up.") is named by its choice alone.
bool Names(const std::string& command, const std::vector<std::string>& subject, const Clause& clause) {
    if (!Fits(clause.choices, CommandChoices(command))) return false;
    return subject.empty() ? !clause.choices.empty() : Names(command, subject);
}

// A command as a test asks what it left: without the values it was given
// last, "mic_talkover 30% 400ms" asked as "mic_talkover". A level, a time or
// a length says how the thing works, not which thing it is.
std::string AskedAs(const std::string& command) {
    static const std::regex value(R"(^[0-9.]+(%|ms|bt)$)", std::regex::icase);
    std::vector<std::string> words = vdjscript::Words(command);
    while (words.size() > 1 && std::regex_match(words.back(), value)) words.pop_back();
    std::string asked;
    for (const std::string& word : words) asked += (asked.empty() ? "" : " ") + word;
    return asked;
}

// A command's deck in front ("deck 1 ", empty for none) and its other words.
std::pair<std::string, std::vector<std::string>> DeckAndWords(const std::string& command) {
    std::vector<std::string> words = vdjscript::Words(command);
    std::string deck;
    while (words.size() >= 2 && words[0] == "deck") {
        deck += words[1] + " ";
        words.erase(words.begin(), words.begin() + 2);
    }
    return {deck, words};
}

// Whether a test reads what a command did: the very command asked again (or
// asked without the level or time it was given), or a hot cue asked with
// has_cue after hot_cue ("hot_cue 1", then "has_cue 1": is the cue there now),
// on the same deck.
bool Reads(const std::string& test, const std::string& command) {
    const std::string whole = vdjscript::Trim(test);
    if (whole == vdjscript::Trim(command) || whole == AskedAs(command)) return true;
    const auto [testDeck, asked] = DeckAndWords(test);
    const auto [deck, done] = DeckAndWords(command);
    return testDeck == deck && asked.size() == 2 && done.size() == 2 && asked[0] == "has_cue" &&
           done[0] == "hot_cue" && asked[1] == done[1];
}

// The way the verb at `at` of a way turns what it acts on, as VirtualDJ's
// scripts say it: "on" or "off" given to it; a relative value ("+5%",
// "-10%"); all or nothing ("100%", "0%"); a verb that ends something by its
// name ("loop_exit"); or a verb given neither, which switches over, where a
// test that reads it (Reads) chooses the text: asked after it ran, "then" is
// the state it left (on); asked before, "then" is the state it changed (it
// went off); a verb given a level or a time, asked after it ran without them,
// turns as that test finds it. A switch that nothing asks turns no known way.
Turn VerbTurn(const std::vector<Step>& way, std::size_t at) {
    const std::vector<std::string> words = Words(way[at].command);
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string word = ToUtf8(core::ToLower(FromUtf8(words[i])));
        if (word == "on" || word == "100%") return Turn::On;
        if (word == "off" || word == "0%") return Turn::Off;
        const bool relative = word.size() > 1 && (word[0] == '+' || word[0] == '-');
        if (relative && std::isdigit(static_cast<unsigned char>(word[1]))) return word[0] == '+' ? Turn::Up : Turn::Down;
    }
    const std::string verb = "_" + ToUtf8(core::ToLower(FromUtf8(words[0]))) + "_";
    if (verb.find("_exit_") != std::string::npos || verb.find("_stop_") != std::string::npos) return Turn::Off;
    const std::string& command = way[at].command;
    for (std::size_t i = at + 1; i < way.size(); ++i) {
        if (way[i].test && Reads(way[i].command, command)) return way[i].holds ? Turn::On : Turn::Off;
    }
    for (std::size_t i = at; i-- > 0;) {
        if (way[i].test && Reads(way[i].command, command)) return way[i].holds ? Turn::Off : Turn::On;
    }
    return Turn::None;
}

// The way a clause needs a command to turn (or a test to find) what it
// acts on: the clause's own, but the other of on and off where one of the
// two speaks of taking the thing away and the other does not ("Vocals
// back." of "mute_stem 'vocal' off").
Turn Needed(const Clause& clause, const std::string& command) {
    const std::vector<std::string> verb = Words(command);
    const bool flip = !verb.empty() && clause.takesAway != TakesAway(LetterWords(verb[0]));
    if (!flip) return clause.turn;
    if (clause.turn == Turn::On) return Turn::Off;
    if (clause.turn == Turn::Off) return Turn::On;
    return clause.turn;
}

// A command's verb, in lower case.
std::string VerbOf(const std::string& command) {
    const std::vector<std::string> words = Words(command);
    return words.empty() ? std::string() : ToUtf8(core::ToLower(FromUtf8(words[0])));
}

// The verbs that some script asks as a test ("automix ? ..."): verbs that
// hold a state and so switch it, where a verb nothing asks does a thing once
// ("analyze_advanced").
std::set<std::string> AskedVerbs(const std::vector<Script>& scripts) {
    std::set<std::string> asked;
    for (const Script& script : scripts) {
        for (const auto& [command, after] : vdjscript::Cut(script.action)) {
            if (after == '?' && IsVerb(command)) asked.insert(VerbOf(command));
        }
    }
    return asked;
}

// How much of the written scripts the check below has looked at.
struct Coverage {
    int checked = 0;  // spoken texts that say an action
    int turned = 0;   // clauses of them that say which way a thing went
};

// Every key or pad that speaks an action does it on the way to that text:
// it runs one of VirtualDJ's verbs there, or sets a variable there that
// another written script acts on (`actedOn`: the variables such scripts
// read, each with the scripts that read it). Where a test after that
// chooses what is said, it reads what the verb that ran did (Reads) or the
// variable that was set. Each clause that says which way a thing went
// ("Reverse on.", "Vocals muted.", "Low up.", "on for the left deck") has on
// its way a verb that names that thing (what the clause's own words speak
// of, or the whole text's where they speak of nothing but the way and the
// choice), chooses what the clause chooses (the band, the stem, the source,
// the side, the deck) and turns it that way, and no verb that names it
// turns it another way; a text may say that a thing started of a verb that
// does a thing once (one that no script asks, `switches` holding the
// others). Only a key or pad whose script changes nothing (it reports a
// state) speaks by a test alone, and then each clause in the branch that
// the state it names chooses.
// Gives what is at fault, one line each.
std::vector<std::string> SpeechFaults(const Script& script, const std::map<std::string, std::string>& help,
                                      const std::map<std::string, std::set<std::string>>& actedOn,
                                      const std::set<std::string>& switches, Coverage& coverage) {
    std::vector<std::string> faults;
    const std::string self = script.file + " " + script.id;
    const bool reports = ChangesNothing(script.action);
    for (const Spoken& spoken : SpokenTexts(OutsideHelpMode(script.action))) {
        const std::optional<std::string> said = SaidText(spoken.command, help);
        if (!said || !SpeaksAnAction(*said)) continue;
        ++coverage.checked;
        const std::string where = self + ": \"" + *said + "\"";
        const std::vector<std::string> subject = Subject(LetterWords(*said));
        std::vector<Clause> clauses = Clauses(*said);
        std::erase_if(clauses, [](const Clause& clause) { return clause.turn == Turn::None; });
        // What the way to the text does, and the tests after the last of it.
        std::vector<std::size_t> verbSteps;
        std::vector<std::string> verbs;
        std::set<std::string> variables;
        std::vector<std::string> testsAfter;
        for (std::size_t at = 0; at < spoken.way.size(); ++at) {
            const Step& step = spoken.way[at];
            if (step.test) {
                testsAfter.push_back(step.command);
                continue;
            }
            const std::set<std::string> set = SetVariables(step.command);
            if (!IsVerb(step.command) && set.empty()) continue;
            if (IsVerb(step.command)) {
                verbSteps.push_back(at);
                verbs.push_back(vdjscript::Trim(step.command));
            }
            variables.insert(set.begin(), set.end());
            testsAfter.clear();
        }
        if (verbs.empty() && variables.empty()) {
            if (testsAfter.empty()) {
                faults.push_back(where + " says so and does nothing");
                continue;
            }
            if (!reports) {
                faults.push_back(where + " is chosen by a test alone in a script that changes something: "
                                         "only a key or pad that reads and changes nothing may report a state");
                continue;
            }
            for (const Clause& clause : clauses) {
                ++coverage.turned;
                const std::vector<std::string> own = Subject(clause.words);
                const std::vector<std::string>& about = own.empty() ? subject : own;
                bool asked = false;
                for (const Step& step : spoken.way) {
                    if (!step.test || !Names(step.command, about, clause)) continue;
                    asked = true;
                    const Turn needed = Needed(clause, step.command);
                    if ((step.holds ? Turn::On : Turn::Off) != needed) {
                        faults.push_back(where + " needs \"" + step.command + "\" " + TurnName(needed) + ", and it is " +
                                         (step.holds ? "true" : "false") + " there");
                    }
                }
                if (!asked) {
                    faults.push_back(where + " says " + TurnName(clause.turn) + " where no test of " +
                                     testing::PrintToString(about) + " " + testing::PrintToString(clause.choices) +
                                     " chooses it");
                }
            }
            continue;
        }
        if (verbs.empty()) {
            bool used = false;
            for (const std::string& variable : variables) {
                const auto readers = actedOn.find(variable);
                if (readers == actedOn.end()) continue;
                for (const std::string& reader : readers->second) used = used || reader != self;
            }
            if (!used) faults.push_back(where + " sets " + testing::PrintToString(variables) + ", which nothing acts on");
        }
        for (const std::string& test : testsAfter) {
            bool asksTheAction =
                std::any_of(verbs.begin(), verbs.end(), [&](const std::string& verb) { return Reads(test, verb); });
            for (const std::string& variable : ReadVariables(test)) asksTheAction = asksTheAction || variables.count(variable);
            if (!asksTheAction) {
                faults.push_back(where + " is chosen by \"" + test + "\", not by what ran: " +
                                 testing::PrintToString(verbs) + " " + testing::PrintToString(variables));
            }
        }
        // A text whose way only sets variables is held to the rules above:
        // what a value means only the scripts that read it say.
        if (verbs.empty()) continue;
        for (const Clause& clause : clauses) {
            ++coverage.turned;
            const std::vector<std::string> own = Subject(clause.words);
            const std::vector<std::string>& about = own.empty() ? subject : own;
            bool named = false;
            bool turnedSo = false;
            bool turnedOtherwise = false;
            for (const std::size_t at : verbSteps) {
                const std::string& command = spoken.way[at].command;
                if (!Names(command, about, clause)) continue;
                named = true;
                const Turn done = VerbTurn(spoken.way, at);
                const Turn needed = Needed(clause, command);
                if (done == Turn::None) {
                    turnedSo = turnedSo || (clause.started && !switches.count(VerbOf(command)));
                    continue;
                }
                if (done == needed) {
                    turnedSo = true;
                } else {
                    turnedOtherwise = true;
                    faults.push_back(where + " needs \"" + vdjscript::Trim(command) + "\" to turn " + TurnName(needed) +
                                     ", and it turns " + TurnName(done));
                }
            }
            if (!named) {
                faults.push_back(where + " runs no verb that names " + testing::PrintToString(about) + " " +
                                 testing::PrintToString(clause.choices) + ": " + testing::PrintToString(verbs));
            } else if (!turnedSo && !turnedOtherwise) {
                faults.push_back(where + " says " + TurnName(clause.turn) + ", and no verb that names it turns it so: " +
                                 testing::PrintToString(verbs));
            }
        }
    }
    return faults;
}

// The variables that some written script acts on (a device mapper script,
// or a key or pad that runs a verb), each with the scripts, by their place,
// that read it.
std::map<std::string, std::set<std::string>> ActedOn(const std::vector<Script>& scripts) {
    std::map<std::string, std::set<std::string>> actedOn;
    for (const Script& script : scripts) {
        if (script.kind == Script::Param) continue;  // a knob only shows a value
        if (script.kind != Script::Mapper && !SendsVerb(OutsideHelpMode(script.action))) continue;
        for (const std::string& variable : ReadVariables(script.action)) actedOn[variable].insert(script.file + " " + script.id);
    }
    return actedOn;
}

// Every key of the built-in maps and every pad of the built-in pages says
// what it does (see SpeechFaults). A pad that says "on" and does nothing, or
// does something else, would be worse than silence.
TEST_F(WrittenScripts, EveryKeyAndPadThatSpeaksAnActionDoesIt) {
    const vdjscript::HelpTexts& help = vdjscript::EnglishHelp();
    const std::vector<Script>& scripts = Scripts();
    const auto actedOn = ActedOn(scripts);
    const std::set<std::string> switches = AskedVerbs(scripts);
    Coverage coverage;
    for (const Script& script : scripts) {
        if (script.kind != Script::Key && script.kind != Script::Pad) continue;
        for (const std::string& fault : SpeechFaults(script, help, actedOn, switches, coverage)) ADD_FAILURE() << fault;
    }
    EXPECT_GT(coverage.checked, 20);
    EXPECT_GT(coverage.turned, 20);
}

// ---- A value a key asks for ---------------------------------------------------

// A command of the table that answers only under tests of one script
// variable: its script opens with "var $x v ?". The values it answers for
// are those it tests, as written (the program's codes are written alike on
// both sides), 0 (the variable at rest) left out.
struct GatedCommand {
    std::string variable;
    std::set<std::string> values;
};

std::optional<GatedCommand> GateOf(const std::string& script) {
    const auto commands = vdjscript::Cut(script);
    if (commands.empty() || commands[0].after != '?') return std::nullopt;
    const std::vector<std::string> first = Words(commands[0].text);
    if (first.size() != 3 || first[0] != "var") return std::nullopt;
    GatedCommand gate{first[1], {}};
    for (const auto& [command, after] : commands) {
        const std::vector<std::string> words = Words(command);
        if (after != '?' || words.size() != 3 || words[0] != "var" || words[1] != gate.variable) continue;
        if (words[2] != "0") gate.values.insert(words[2]);
    }
    return gate;
}

// Every value some script sets a variable to.
std::map<std::string, std::set<std::string>> SetValues(const std::vector<std::string>& scripts) {
    std::map<std::string, std::set<std::string>> set;
    for (const std::string& script : scripts) {
        for (const auto& [command, after] : vdjscript::Cut(script)) {
            const std::vector<std::string> words = Words(command);
            if (words.size() == 3 && words[0] == "set") set[words[1]].insert(words[2]);
        }
    }
    return set;
}

// A key that shows a value query ("@PPN@") of a command that answers only
// for values of a variable that no written script sets asks for nothing: the
// command never has a value to give, and the key stays silent. Gives the
// faults, one line each; `commands` holds each command's name (in lower
// case) with its script.
std::vector<std::string> UnanswerableQueries(const std::vector<std::pair<std::string, std::string>>& keys,
                                             const std::vector<std::string>& allScripts,
                                             const std::map<std::string, std::string>& commands) {
    const auto set = SetValues(allScripts);
    std::vector<std::string> faults;
    static const std::regex query("show_text \"(@[A-Za-z0-9]+@)\"");
    for (const auto& [key, action] : keys) {
        for (std::sregex_iterator it(action.begin(), action.end(), query), end; it != end; ++it) {
            const std::string name = (*it)[1];
            const auto command = commands.find(ToUtf8(core::ToLower(FromUtf8(name))));
            if (command == commands.end()) continue;
            const auto gate = GateOf(command->second);
            if (!gate) continue;
            const auto made = set.find(gate->variable);
            const bool answerable =
                made != set.end() && std::any_of(gate->values.begin(), gate->values.end(),
                                                 [&](const std::string& value) { return made->second.count(value); });
            if (!answerable) {
                faults.push_back(key + " asks for " + name + ", which answers only while " + gate->variable +
                                 " holds a value that no written script sets it to");
            }
        }
    }
    return faults;
}

TEST_F(WrittenScripts, AKeyAsksOnlyForValuesThatCanBeMade) {
    std::map<std::string, std::string> commands;
    for (const auto& record : vdjlink::BuiltInCommandData()) {
        commands[ToUtf8(core::ToLower(record.ShowTextCommand))] = vdjscript::Decoded(ToUtf8(record.VDJScript));
    }
    std::vector<std::pair<std::string, std::string>> keys;
    std::vector<std::string> all;
    for (const Script& script : Scripts()) {
        all.push_back(script.action);
        if (script.kind == Script::Key) keys.push_back({script.file + " " + script.id, script.action});
    }
    ASSERT_TRUE(GateOf(commands.at("@ppn1@")).has_value());
    for (const std::string& fault : UnanswerableQueries(keys, all, commands)) ADD_FAILURE() << fault;
}

TEST(WrittenScriptCheck, TellsAQueryNoScriptCanAnswerFromOneThatCanBe) {
    const std::map<std::string, std::string> commands = {
        {"@padname@", "var $padcode 01 ? get_text \"`pad 1`\" : var $padcode 2 ? get_text \"`pad 2`\" : "
                      "get_text \"DONTSPEAK\""},
        {"@volume@", "get_text \"`volume`\""}};
    const std::string asks = "show_text \"@PadName@\" 40ms";
    struct Case {
        const char* shape;
        std::string pulse;  // another script of the files
        bool fault;
    };
    const Case cases[] = {
        {"nothing sets the variable", "set $other 1", true},
        {"only its rest value is set", "set $padcode 0", true},
        {"a pulse sets a value it answers for", "set $padcode 2 & repeat_start \"MyWait\" 100ms 1 & set $padcode 0",
         false},
    };
    for (const Case& c : cases) {
        const auto faults = UnanswerableQueries({{"key", asks}}, {asks, c.pulse}, commands);
        EXPECT_EQ(!faults.empty(), c.fault) << c.shape;
    }
    EXPECT_TRUE(UnanswerableQueries({{"key", "show_text \"@Volume@\" 40ms"}}, {}, commands).empty());
}

// Small keys and pads, each a shape the check above must tell: a fault
// beside the same key or pad done right.
TEST(WrittenScriptCheck, TellsWhatAKeyOrPadSaysFromWhatItDoes) {
    // A key that reports key lock on both decks, its two mixed texts given.
    const auto keyLockReport = [](const std::string& leftOnly, const std::string& rightOnly) {
        return "var $helpmode ? show_text \"#Tells whether key lock is on for each deck.\" : deck left keylock ? "
               "deck right keylock ? show_text \"#Key lock on for both decks.\" : show_text \"#" + leftOnly +
               "\" : deck right keylock ? show_text \"#" + rightOnly + "\" : show_text \"#Key lock off on both decks.\"";
    };
    const std::string leftOnly = "Key lock on for the left deck, off for the right deck.";
    const std::string rightOnly = "Key lock off for the left deck, on for the right deck.";
    struct Case {
        std::string shape;
        Script::Kind kind;
        std::string name;    // a pad's name
        std::string action;
        const char* fault;  // a part of the fault it has, or nullptr where it has none
    };
    const Case cases[] = {
        // Every verb on the way that names the thing, not only the last.
        {"first of three switched on", Script::Pad, "All Effects Off",
         "deck 'mic' effect_active on & deck 'sampler' effect_active off & deck 'aux' effect_active off & "
         "show_text \"#All effects off.\"",
         "\"deck 'mic' effect_active on\" to turn off"},
        {"all three off", Script::Pad, "All Effects Off",
         "deck 'mic' effect_active off & deck 'sampler' effect_active off & deck 'aux' effect_active off & "
         "show_text \"#All effects off.\"",
         nullptr},
        {"first of three stems muted", Script::Pad, "Restore Stems",
         "mute_stem 'vocal' on & mute_stem 'rhythm' off & mute_stem 'melody' off & show_text \"#Stems restored.\"",
         "\"mute_stem 'vocal' on\" to turn off"},
        {"three stems restored", Script::Pad, "Restore Stems",
         "mute_stem 'vocal' off & mute_stem 'rhythm' off & mute_stem 'melody' off & show_text \"#Stems restored.\"",
         nullptr},
        {"off, then its slider to nothing", Script::Pad, "Instant Off",
         "effect_active 'echo' off & effect_slider 'echo' 1 0% & show_text \"#Echo off at once.\"", nullptr},
        {"off, then its slider to a value", Script::Pad, "Instant Off",
         "effect_active 'echo' off & effect_slider 'echo' 1 25% & show_text \"#Echo off at once.\"", nullptr},
        {"stopped by switching on", Script::Pad, "Instant Off", "effect_active 'echo' on & show_text \"#Echo stopped.\"",
         "to turn off, and it turns on"},
        {"a switch nothing asks", Script::Pad, "Reverse", "reverse & show_text \"#Reverse on.\"",
         "no verb that names it turns it so"},
        {"raised where it says lowered", Script::Pad, "Low Down", "eq_low +5% & show_text \"#Low down.\"",
         "to turn down, and it turns up"},
        // The word that chooses a band, a stem, a source, a side or a deck,
        // tied to the verb.
        {"the high band's kill under a low text", Script::Pad, "Kill Low",
         "eq_kill_high & eq_kill_high ? show_text \"#Low kill on.\" : show_text \"#Low kill off.\"",
         "runs no verb that names"},
        {"the low band's kill", Script::Pad, "Kill Low",
         "eq_kill_low & eq_kill_low ? show_text \"#Low kill on.\" : show_text \"#Low kill off.\"", nullptr},
        {"the melody muted under a vocal text", Script::Pad, "Mute Vocals",
         "mute_stem 'melody' & mute_stem 'melody' ? show_text \"#Vocals muted.\" : show_text \"#Vocals back.\"",
         "runs no verb that names"},
        {"the vocals muted", Script::Pad, "Mute Vocals",
         "mute_stem 'vocal' & mute_stem 'vocal' ? show_text \"#Vocals muted.\" : show_text \"#Vocals back.\"", nullptr},
        {"the aux asked under a microphone text", Script::Pad, "Microphone Effect",
         "deck 'aux' effect_active ? show_text \"#Microphone effect on.\" : show_text \"#Microphone effect off.\"",
         "no test of"},
        {"the right deck switched under a left text", Script::Key, "",
         "var $helpmode ? show_text \"#Switches key lock on the left deck.\" : deck 2 keylock ? deck 2 keylock & "
         "show_text \"#Left deck key lock off.\" : deck 2 keylock & show_text \"#Left deck key lock on.\"",
         "runs no verb that names"},
        {"the left deck switched", Script::Key, "",
         "var $helpmode ? show_text \"#Switches key lock on the left deck.\" : deck 1 keylock ? deck 1 keylock & "
         "show_text \"#Left deck key lock off.\" : deck 1 keylock & show_text \"#Left deck key lock on.\"",
         nullptr},
        {"deck 1 looped under a deck 3 text", Script::Key, "",
         "deck 1 loop ? deck 1 loop_exit & show_text \"#Deck 3 loop off.\" : deck 1 loop & show_text \"#Deck 3 loop on.\"",
         "runs no verb that names"},
        // A text that says two ways, branch by branch.
        {"two mixed branches swapped", Script::Key, "", keyLockReport(rightOnly, leftOnly), "needs \"deck left keylock\" off"},
        {"each branch as its tests find it", Script::Key, "", keyLockReport(leftOnly, rightOnly), nullptr},
        // Words that say a thing ended or came back.
        {"loop ended by no loop verb", Script::Pad, "Exit Loop", "only_stem off & show_text \"#Loop ended.\"",
         "runs no verb that names"},
        {"loop ended by nothing", Script::Pad, "Exit Loop", "show_text \"#Loop ended.\"", "says so and does nothing"},
        {"loop ended", Script::Pad, "Exit Loop", "loop_exit & only_stem off & show_text \"#Loop ended.\"", nullptr},
        {"automix started by switching it over", Script::Key, "", "automix & show_text \"#Automix started.\"",
         "no verb that names it turns it so"},
        {"automix started unless it runs", Script::Key, "",
         "automix ? show_text \"#Automix is already running.\" : automix & show_text \"#Automix started.\"", nullptr},
        {"an analysis started", Script::Pad, "Analysis", "analyze_advanced & show_text \"#Advanced analysis started.\"",
         nullptr},
        {"vocals back by muting them", Script::Pad, "Vocals Back", "mute_stem 'vocal' on & show_text \"#Vocals back.\"",
         "\"mute_stem 'vocal' on\" to turn off"},
        // What a pad says it left is read after it ran: the loop that a loop
        // of a size switches, the hot cue that hot_cue may or may not set.
        {"a loop switched, its state not read", Script::Pad, "Vocal Loop",
         "loop 4 & only_stem 'vocal' on & show_text \"#Loop on, only vocals on.\"", "no verb that names it turns it so"},
        {"a loop switched and read", Script::Pad, "Vocal Loop",
         "loop 4 & only_stem 'vocal' on & loop 4 ? show_text \"#Loop on, only vocals on.\" : "
         "show_text \"#Loop off, only vocals on.\"",
         nullptr},
        {"a loop read, its stem said the other way", Script::Pad, "Vocal Loop",
         "loop 4 & only_stem 'vocal' off & loop 4 ? show_text \"#Loop on, only vocals on.\" : "
         "show_text \"#Loop off, only vocals on.\"",
         "\"only_stem 'vocal' off\" to turn on, and it turns off"},
        {"the loop of another deck read", Script::Key, "",
         "deck 1 loop 4 & deck 2 loop 4 ? show_text \"#Loop on.\" : show_text \"#Loop off.\"",
         "is chosen by \"deck 2 loop 4\""},
        {"a hot cue read after it was set", Script::Pad, "Hot Cue 1",
         "has_cue 1 ? hot_cue 1 : hot_cue 1 & has_cue 1 ? show_text \"#Hot Cue 1 Set.\" : "
         "show_text \"#Hot Cue 1 not set.\"",
         nullptr},
        {"another hot cue read", Script::Pad, "Hot Cue 1",
         "hot_cue 1 & has_cue 2 ? show_text \"#Hot Cue 1 Set.\" : show_text \"#Hot Cue 1 not set.\"",
         "is chosen by \"has_cue 2\""},
        // A report is known by what its script does, not by its name.
        {"a report not named so", Script::Pad, "Microphone Effect",
         "deck 'mic' effect_active ? show_text \"#Microphone effect on.\" : show_text \"#Microphone effect off.\"", nullptr},
        {"a report in the other branch", Script::Pad, "Reverse",
         "reverse ? show_text \"#Reverse off.\" : show_text \"#Reverse on.\"", "needs \"reverse\" off, and it is true"},
        {"a pad named a status that acts", Script::Pad, "Effects Status",
         "effect_active 'echo' ? show_text \"#Echo on.\" : effect_active 'flanger' on & show_text \"#Flanger on.\"",
         "is chosen by a test alone in a script that changes something"},
        {"chosen by a test of what did not run", Script::Pad, "Reverse",
         "mute & reverse ? show_text \"#Reverse on.\" : show_text \"#Reverse off.\"", "is chosen by \"reverse\""},
        // A switch given its level and time, asked after without them.
        {"talkover given a level and time, then read", Script::Key, "",
         "var $helpmode ? show_text \"#Switches talkover.\" : mic_talkover 30% 400ms & mic_talkover ? "
         "show_text \"#Talkover on.\" : show_text \"#Talkover off.\"",
         nullptr},
        {"talkover given a level and time, said unread", Script::Key, "",
         "var $helpmode ? show_text \"#Switches talkover.\" : mic_talkover 30% 400ms & show_text \"#Talkover on.\"",
         "no verb that names it turns it so"},
        {"talkover given a level and time, another thing read", Script::Key, "",
         "var $helpmode ? show_text \"#Switches talkover.\" : mic_talkover 30% 400ms & mic ? "
         "show_text \"#Talkover on.\" : show_text \"#Talkover off.\"",
         "is chosen by \"mic\""},
    };
    std::vector<Script> scripts;
    for (const Case& c : cases) scripts.push_back({"fixture", c.shape, c.action, c.kind, c.name});
    const std::set<std::string> switches = AskedVerbs(scripts);
    for (const Case& c : cases) {
        Coverage coverage;
        const Script script{"fixture", c.shape, c.action, c.kind, c.name};
        const std::vector<std::string> faults = SpeechFaults(script, {}, {}, switches, coverage);
        std::string found;
        for (const std::string& fault : faults) found += "\n  " + fault;
        EXPECT_GT(coverage.checked, 0) << c.shape << ": no text that says an action";
        if (c.fault == nullptr) {
            EXPECT_TRUE(faults.empty()) << c.shape << ": " << found;
        } else {
            EXPECT_NE(found.find(c.fault), std::string::npos) << c.shape << ": wants \"" << c.fault << "\", finds:" << found;
        }
    }
}

}  // namespace
