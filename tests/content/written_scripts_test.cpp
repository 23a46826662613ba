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
#include "vdjlink/attribute_text.h"
#include "vdjlink/command_table.h"
#include "vdjlink/vdj_files.h"

namespace {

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

std::string Decoded(const std::string& raw) { return ToUtf8(vdjlink::DecodeAttributeEntities(FromUtf8(raw))); }

std::string Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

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

    // Read by searching rather than with std::regex, whose matching recurses
    // once per character: a whole map would take more stack than a thread has.
    static std::vector<Script> Scripts() {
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
                    scripts.push_back({file, slot, Decoded(row.substr(bodyStart, bodyEnd - bodyStart)),
                                       param ? Script::Param : Script::Pad, name ? Decoded(*name) : std::string()});
                    if (name && name->find('`') != std::string::npos) {
                        scripts.push_back({file, slot + " name", Decoded(*name), Script::PadName});
                    }
                }
            } else if (file.starts_with("Mappers/")) {
                const Script::Kind kind = file == "Mappers/Corvalen.xml" ? Script::Mapper : Script::Key;
                std::size_t at = 0;
                while (const auto value = between(text, at, "<map value=\"", "\"")) {
                    if (text.compare(at, 9, " action=\"") != 0) continue;
                    const auto action = between(text, at, " action=\"", "\"");
                    if (!action) break;
                    scripts.push_back({file, *value, Decoded(*action), kind});
                }
            }
        }
        return scripts;
    }

private:
    static inline std::map<std::string, std::string>* files_ = nullptr;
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
        const std::string read = Decoded(text);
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

// The script cut at its "&", "?" and ":" (quoted texts and back-quoted
// scripts kept whole): each command with the operator after it.
std::vector<std::pair<std::string, char>> Commands(const std::string& script) {
    std::vector<std::pair<std::string, char>> commands;
    std::string current;
    char quote = 0;
    for (char c : script) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '`' || c == '\'') {
            quote = c;
        } else if (c == '&' || c == '?' || c == ':') {
            commands.emplace_back(Trimmed(current), c);
            current.clear();
            continue;
        }
        current += c;
    }
    commands.emplace_back(Trimmed(current), 0);
    return commands;
}

// A command's words, without the "deck N" that may stand in front.
std::vector<std::string> Words(const std::string& command) {
    std::vector<std::string> words;
    std::istringstream in(command);
    for (std::string word; in >> word;) words.push_back(word);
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
    for (const auto& [command, after] : Commands(script)) {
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
    for (const auto& [command, after] : Commands(script)) {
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

// One command on the way to a spoken text: an action, or the test of a
// condition whose branch the text stands in ("then", or "otherwise").
struct Step {
    std::string command;
    bool test = false;
    bool otherwise = false;
};

// A show_text of a script with the commands that run before it on its way.
struct Spoken {
    std::string command;
    std::vector<Step> way;
};

// Walks the commands from `at` as VirtualDJ runs them: a chain joined by
// "&", in which a test ("test ? then : else") branches to the chain's end.
// Gives the index after the ":" that closes the branch it walked, or the
// end.
std::size_t WalkCommands(const std::vector<std::pair<std::string, char>>& commands, std::size_t at,
                         std::vector<Step> way, std::vector<Spoken>& spoken) {
    while (at < commands.size()) {
        const auto& [command, after] = commands[at++];
        if (after == '?') {
            way.push_back({command, true});
            at = WalkCommands(commands, at, way, spoken);
            way.back().otherwise = true;
            return WalkCommands(commands, at, way, spoken);
        }
        if (command.starts_with("show_text")) {
            spoken.push_back({command, way});
        } else {
            way.push_back({command, false});
        }
        if (after != '&') return at;
    }
    return at;
}

std::vector<Spoken> SpokenTexts(const std::string& script) {
    std::vector<Spoken> spoken;
    WalkCommands(Commands(script), 0, {}, spoken);
    return spoken;
}

// The words a show_text says: its own text ("#...") or a text of the
// keyboard help table ("%%name%%"); nothing for any other text.
std::optional<std::string> SaidText(const std::string& command, const std::map<std::string, std::string>& help) {
    static const std::regex shown("show_text \"([^\"]*)\"");
    std::smatch quoted;
    if (!std::regex_search(command, quoted, shown)) return std::nullopt;
    const std::string text = quoted[1];
    if (text.starts_with("#")) return text.substr(1);
    if (text.size() > 4 && text.starts_with("%%") && text.ends_with("%%")) {
        const auto row = help.find(text.substr(2, text.size() - 4));
        return row == help.end() ? std::string() : row->second;
    }
    return std::nullopt;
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
        "\\b(on|off|set|switched|started|stopped|paged|page|enabled|disabled|muted|unmuted|reset|restored|"
        "follows?|stays?|up|down|doubled|halved|selected|cleared|deleted|back|take|takes)\\b",
        std::regex::icase);
    text = std::regex_replace(text, state, "");
    return std::regex_search(text, action);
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
// "on" and "off" of a switch, "up" and "down" of a value.
const std::map<std::string, Turn> kTurnWords = {
    {"on", Turn::On}, {"off", Turn::Off}, {"up", Turn::Up}, {"down", Turn::Down}};

// The way a text says, by those words, and by "muted" (on) where neither
// "on" nor "off" is said ("Vocals muted." but "Vocals muted off."). A text
// that says two ways ("Key lock off on both decks.") says none.
Turn SaidTurn(const std::vector<std::string>& words) {
    std::set<Turn> turns;
    for (const std::string& word : words) {
        if (const auto found = kTurnWords.find(word); found != kTurnWords.end()) turns.insert(found->second);
    }
    if (turns.empty() && std::find(words.begin(), words.end(), "muted") != words.end()) turns.insert(Turn::On);
    return turns.size() == 1 ? *turns.begin() : Turn::None;
}

// What a text speaks of: its words of three letters or more, but the ones
// that say the way.
std::vector<std::string> Subject(const std::vector<std::string>& words) {
    std::vector<std::string> subject;
    for (const std::string& word : words) {
        if (word.size() >= 3 && !kTurnWords.count(word) && word != "muted") subject.push_back(word);
    }
    return subject;
}

// Whether a command (its verb and parameters, without the deck in front)
// names what a text speaks of: a word of one begins the other ("vocal" and
// "Vocals", "mid" and "Middle", "keylock" and "key lock").
bool Names(const std::string& command, const std::vector<std::string>& subject) {
    std::string verb;
    for (const std::string& word : Words(command)) verb += word + " ";
    for (const std::string& word : LetterWords(verb)) {
        for (const std::string& spoken : subject) {
            const std::string& shorter = word.size() < spoken.size() ? word : spoken;
            const std::string& longer = word.size() < spoken.size() ? spoken : word;
            if (shorter.size() >= 3 && longer.starts_with(shorter)) return true;
        }
    }
    return false;
}

// The way the verb at `at` of a way turns what it acts on, as VirtualDJ's
// scripts say it: "on" or "off" given to it; a relative value ("+5%",
// "-10%"); a verb that ends something by its name ("loop_exit"); or a verb
// given neither, which switches over, where a test of that very command
// chooses the text: asked after it ran, "then" is the state it left (on);
// asked before, "then" is the state it changed (it went off). A switch that
// nothing asks turns no known way.
Turn VerbTurn(const std::vector<Step>& way, std::size_t at) {
    const std::vector<std::string> words = Words(way[at].command);
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string word = ToUtf8(core::ToLower(FromUtf8(words[i])));
        if (word == "on") return Turn::On;
        if (word == "off") return Turn::Off;
        const bool relative = word.size() > 1 && (word[0] == '+' || word[0] == '-');
        if (relative && std::isdigit(static_cast<unsigned char>(word[1]))) return word[0] == '+' ? Turn::Up : Turn::Down;
    }
    const std::string verb = "_" + ToUtf8(core::ToLower(FromUtf8(words[0]))) + "_";
    if (verb.find("_exit_") != std::string::npos || verb.find("_stop_") != std::string::npos) return Turn::Off;
    const std::string command = Trimmed(way[at].command);
    for (std::size_t i = at + 1; i < way.size(); ++i) {
        if (way[i].test && Trimmed(way[i].command) == command) return way[i].otherwise ? Turn::Off : Turn::On;
    }
    for (std::size_t i = at; i-- > 0;) {
        if (way[i].test && Trimmed(way[i].command) == command) return way[i].otherwise ? Turn::On : Turn::Off;
    }
    return Turn::None;
}

// Whether a key or pad only reports a state, and so may speak by a test
// alone: a pad named for it ("Effects Status"), or a key whose help says it
// announces something ("Announces whether key lock is on ...").
bool Reports(const Script& script, const std::map<std::string, std::string>& help) {
    static const std::regex status("\\bstatus\\b", std::regex::icase);
    if (script.kind == Script::Pad) return std::regex_search(script.name, status);
    for (const Spoken& spoken : SpokenTexts(script.action)) {
        if (spoken.way.empty() || !spoken.way[0].test || spoken.way[0].otherwise ||
            Words(spoken.way[0].command) != std::vector<std::string>{"var", "$helpmode"}) {
            continue;
        }
        const std::optional<std::string> text = SaidText(spoken.command, help);
        return text && text->starts_with("Announces ");
    }
    return false;
}

// Every key of the built-in maps and every pad of the built-in pages that
// speaks an action does it on the way to that text: it runs one of
// VirtualDJ's verbs there, or sets a variable there that another written
// script acts on (the device mapper, whose texts the program speaks, or a
// key or pad that runs a verb). Where a test after that chooses what is said
// ("on" or "off"), it asks the very verb that ran or reads the variable that
// was set, so the text says what the action did. A text that says which way
// a thing went ("Reverse on.", "Vocals muted.", "Low up.") has on its way a
// verb that names that thing and turns it that way. A pad that says "on" and
// does nothing, or does something else, would be worse than silence. Only a
// key or pad that reports a state speaks by a test alone, and then in the
// branch that the state it names chooses.
TEST_F(WrittenScripts, EveryKeyAndPadThatSpeaksAnActionDoesIt) {
    std::map<std::string, std::string> help;
    for (const auto& row : localization::ReadHelpTable(localization::HelpTable::AccessKeys)) {
        help.emplace(ToUtf8(row.Key), ToUtf8(row.Text));
    }
    const std::vector<Script> scripts = Scripts();
    // Variables that some script acts on: the script, by its place.
    std::map<std::string, std::set<std::string>> actedOn;
    for (const Script& script : scripts) {
        if (script.kind == Script::Param) continue;  // a knob only shows a value
        const std::string body = OutsideHelpMode(script.action);
        if (script.kind != Script::Mapper && !SendsVerb(body)) continue;
        for (const std::string& variable : ReadVariables(script.action)) actedOn[variable].insert(script.file + " " + script.id);
    }
    int checked = 0;
    int turned = 0;
    for (const Script& script : scripts) {
        if (script.kind != Script::Key && script.kind != Script::Pad) continue;
        const std::string self = script.file + " " + script.id;
        const bool reports = Reports(script, help);
        for (const Spoken& spoken : SpokenTexts(OutsideHelpMode(script.action))) {
            const std::optional<std::string> said = SaidText(spoken.command, help);
            if (!said || !SpeaksAnAction(*said)) continue;
            ++checked;
            const std::string where = self + ": \"" + *said + "\"";
            const std::vector<std::string> words = LetterWords(*said);
            const Turn turn = SaidTurn(words);
            const std::vector<std::string> subject = Subject(words);
            // What the way to the text does, and the tests after the last
            // of it.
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
                    verbs.push_back(Trimmed(step.command));
                }
                variables.insert(set.begin(), set.end());
                testsAfter.clear();
            }
            if (verbs.empty() && variables.empty()) {
                EXPECT_FALSE(testsAfter.empty()) << where << " says so and does nothing";
                EXPECT_TRUE(reports) << where << " is chosen by a test alone, as only a status report may be: "
                                     << "it says so and does nothing";
                if (turn == Turn::None) continue;
                ++turned;
                bool asked = false;
                for (const Step& step : spoken.way) {
                    if (!step.test || !Names(step.command, subject)) continue;
                    asked = true;
                    EXPECT_TRUE((step.otherwise ? Turn::Off : Turn::On) == turn)
                        << where << " says " << TurnName(turn) << " where \"" << step.command << "\" is "
                        << (step.otherwise ? "false" : "true");
                }
                EXPECT_TRUE(asked) << where << " is chosen by no test of what it speaks of";
                continue;
            }
            if (verbs.empty()) {
                bool used = false;
                for (const std::string& variable : variables) {
                    for (const std::string& reader : actedOn[variable]) used = used || reader != self;
                }
                EXPECT_TRUE(used) << where << " sets " << testing::PrintToString(variables) << ", which nothing acts on";
            }
            for (const std::string& test : testsAfter) {
                bool asksTheAction = std::find(verbs.begin(), verbs.end(), Trimmed(test)) != verbs.end();
                for (const std::string& variable : ReadVariables(test)) asksTheAction = asksTheAction || variables.count(variable);
                EXPECT_TRUE(asksTheAction) << where << " is chosen by \"" << test << "\", not by what ran: "
                                           << testing::PrintToString(verbs) << " " << testing::PrintToString(variables);
            }
            // The last verb on the way that names what the text speaks of
            // leaves it as the text says. A text whose way only sets
            // variables is held to the rules above: what a value means only
            // the scripts that read it say.
            if (turn == Turn::None || verbs.empty()) continue;
            ++turned;
            std::optional<std::size_t> naming;
            for (const std::size_t at : verbSteps) {
                if (Names(spoken.way[at].command, subject)) naming = at;
            }
            if (!naming) {
                ADD_FAILURE() << where << " runs no verb that names " << testing::PrintToString(subject) << ": "
                              << testing::PrintToString(verbs);
                continue;
            }
            const Turn done = VerbTurn(spoken.way, *naming);
            EXPECT_TRUE(done == turn) << where << " says " << TurnName(turn) << ", and \""
                                      << Trimmed(spoken.way[*naming].command) << "\" turns it " << TurnName(done);
        }
    }
    EXPECT_GT(checked, 20);
    EXPECT_GT(turned, 20);
}

}  // namespace
