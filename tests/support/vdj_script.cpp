#include "support/vdj_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "announce/tokens.h"
#include "core/text.h"
#include "localization/help_tables.h"
#include "localization/help_tokens.h"
#include "vdjlink/attribute_text.h"
#include "vdjlink/vdj_files.h"

namespace testsupport::vdjscript {

namespace {

// The whole word as a whole number, or nothing.
std::optional<int> Number(std::string_view word) {
    int value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The script of the first entry of a key; empty when the map has none.
std::string ScriptOf(const std::vector<MapEntry>& map, std::string_view key) {
    for (const MapEntry& entry : map) {
        if (entry.key == key) return entry.script;
    }
    return {};
}

bool IsQuote(char c) { return c == '"' || c == '`' || c == '\''; }

// A chain from the piece at `at`: commands joined by "&" up to a test, which
// takes the rest as its two branches, or up to the ":" or the end that
// closes the branch the chain stands in.
Chain ReadChain(const std::vector<Piece>& pieces, std::size_t& at) {
    Chain chain;
    while (at < pieces.size()) {
        const Piece& piece = pieces[at++];
        if (piece.after == '?') {
            Node node{piece.text, true};
            node.then = ReadChain(pieces, at);
            node.otherwise = ReadChain(pieces, at);
            chain.push_back(std::move(node));
            return chain;
        }
        chain.push_back({piece.text});
        if (piece.after != '&') return chain;
    }
    return chain;
}

void EachStep(const Chain& chain, Way way, const std::function<void(const Node&, const Way&)>& visit) {
    for (const Node& node : chain) {
        visit(node, way);
        if (node.test) {
            way.push_back({node.command, true, true});
            EachStep(node.then, way, visit);
            way.back().holds = false;
            EachStep(node.otherwise, way, visit);
            return;
        }
        way.push_back({node.command});
    }
}

}  // namespace

// ---- Reading ------------------------------------------------------------------

std::string Decoded(std::string_view stored) {
    return core::ToUtf8(vdjlink::DecodeAttributeEntities(core::FromUtf8(stored)));
}

std::vector<MapEntry> MapEntries(std::string_view mapText) {
    constexpr std::string_view open = "<map value=\"", action = " action=\"";
    std::vector<MapEntry> entries;
    std::size_t at = 0;
    std::size_t comment = mapText.find("<!--");  // the first comment not yet passed
    while ((at = mapText.find(open, at)) != std::string_view::npos) {
        // An entry inside a comment is an example, which VirtualDJ does not read.
        if (comment < at) {
            const std::size_t commentEnd = mapText.find("-->", comment + 4);
            if (commentEnd == std::string_view::npos) break;
            comment = mapText.find("<!--", commentEnd + 3);
            at = std::max(at, commentEnd + 3);
            continue;
        }
        const std::size_t keyStart = at + open.size();
        const std::size_t keyEnd = mapText.find('"', keyStart);
        if (keyEnd == std::string_view::npos) break;
        at = keyEnd + 1;
        if (mapText.compare(at, action.size(), action) != 0) continue;
        const std::size_t scriptStart = at + action.size();
        const std::size_t scriptEnd = mapText.find('"', scriptStart);
        if (scriptEnd == std::string_view::npos) break;
        entries.push_back({std::string(mapText.substr(keyStart, keyEnd - keyStart)),
                           Decoded(mapText.substr(scriptStart, scriptEnd - scriptStart))});
        at = scriptEnd + 1;
    }
    return entries;
}

const std::vector<MapEntry>& BuiltInMap() {
    static const std::vector<MapEntry> entries = MapEntries(vdjlink::AccessKeysTemplate());
    return entries;
}

std::string KeyScript(std::string_view key) { return ScriptOf(BuiltInMap(), key); }

// ---- Words --------------------------------------------------------------------

std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(' ') + 1 - first));
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::vector<std::string> Words(std::string_view command) {
    std::vector<std::string> words;
    std::istringstream in{std::string(command)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::vector<std::string> QuotedWords(std::string_view command) {
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    for (const char c : command) {
        if (quote == 0 && c == ' ') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            continue;
        }
        if (c == quote) {
            quote = 0;
        } else if (quote == 0 && IsQuote(c)) {
            quote = c;
        }
        word += c;
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

std::string Unquoted(std::string_view word) {
    if (word.size() >= 2 && IsQuote(word[0]) && word.back() == word[0]) return std::string(word.substr(1, word.size() - 2));
    return std::string(word);
}

std::optional<std::string> Shown(std::string_view command) {
    constexpr std::string_view open = "show_text \"";
    if (!command.starts_with(open)) return std::nullopt;
    const std::size_t close = command.find('"', open.size());
    if (close == std::string_view::npos) return std::nullopt;
    return std::string(command.substr(open.size(), close - open.size()));
}

// ---- Cutting and the tree -------------------------------------------------------

std::vector<Piece> Cut(std::string_view script) {
    std::vector<Piece> pieces;
    std::string current;
    char quote = 0;
    for (const char c : script) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (IsQuote(c)) {
            quote = c;
        } else if (c == '&' || c == '?' || c == ':') {
            pieces.push_back({Trim(current), c});
            current.clear();
            continue;
        }
        current += c;
    }
    pieces.push_back({Trim(current), 0});
    return pieces;
}

Chain Parse(std::string_view script) {
    std::size_t at = 0;
    return ReadChain(Cut(script), at);
}

void EachStep(const Chain& chain, const std::function<void(const Node&, const Way&)>& visit) {
    EachStep(chain, {}, visit);
}

void Run(const Chain& chain, const std::function<bool(const std::string&)>& ask,
         const std::function<void(const std::string&)>& act) {
    for (const Node& node : chain) {
        if (!node.test) {
            act(node.command);
            continue;
        }
        // A test is the last node of its chain.
        Run(ask(node.command) ? node.then : node.otherwise, ask, act);
    }
}

// ---- A stand-in of VirtualDJ ------------------------------------------------------

bool StandIn::Ask(const std::string& test) {
    if (test == "doubleclick") return doubleclick;
    const std::vector<std::string> words = Words(test);
    if ((words.size() == 2 || words.size() == 3) && words[0] == "var") {
        const auto found = variables.find(words[1]);
        const int value = found == variables.end() ? 0 : found->second;
        if (words.size() == 2) return value != 0;
        if (const std::optional<int> wanted = Number(words[2])) return value == *wanted;
    }
    if (const auto found = switches.find(test); found != switches.end()) return found->second;
    if (trueTests.count(test)) return true;
    if (unknownTestsFail) ADD_FAILURE() << "the stand-in cannot ask \"" << test << "\"";
    return false;
}

void StandIn::Do(const std::string& command) {
    if (command.empty()) return;
    if (std::optional<std::string> text = Shown(command)) {
        // VirtualDJ puts the answer of a back-quoted query in the text as it
        // shows it.
        constexpr std::string_view kBank = "`get_sampler_bank`";
        for (std::size_t at; (at = text->find(kBank)) != std::string::npos;) text->replace(at, kBank.size(), samplerBank);
        shown.push_back(*text);
        return;
    }
    const std::vector<std::string> words = Words(command);
    if (words[0] == "repeat_start") {
        paused.push_back(variables);
        return;
    }
    if (words[0] == "set" && words.size() == 3) {
        if (const std::optional<int> value = Number(words[2])) {
            variables[words[1]] = *value;
            return;
        }
    }
    verbs.push_back(command);
    if (words[0] == "sampler_bank" && words.size() >= 2) {
        // A bank asked for by its name, with or without the ".bank" of its
        // file; a name that no bank has leaves the sampler as it was.
        const std::string asked = Lower(Unquoted(Trim(command.substr(command.find(' ')))));
        for (const std::string& bank : samplerBanks) {
            if (Lower(bank) == asked || Lower(bank) == asked + ".bank") samplerBank = bank;
        }
        return;
    }
    // A switch thrown bare goes over; given "on" or "off", it goes so.
    std::string name = command;
    std::optional<bool> given;
    if (!switches.count(name) && words.size() >= 2 && (words.back() == "on" || words.back() == "off")) {
        name = Trim(command.substr(0, command.size() - words.back().size()));
        given = words.back() == "on";
    }
    if (!switches.count(name)) {
        for (const std::string& valued : onWithValues) {
            if (command.starts_with(valued + " ")) {
                name = valued;
                given = true;
            }
        }
    }
    const auto found = switches.find(name);
    if (found == switches.end()) return;
    const bool wanted = given.value_or(!found->second);
    if (!(wanted && stuck.count(name))) found->second = wanted;
}

void StandIn::Run(const Chain& script) {
    vdjscript::Run(
        script, [this](const std::string& test) { return Ask(test); },
        [this](const std::string& command) { Do(command); });
}

void StandIn::Run(std::string_view script) { Run(Parse(script)); }

std::vector<std::string> StandIn::Press(std::string_view key, bool twice) {
    const std::string script = ScriptOf(*map, key);
    EXPECT_FALSE(script.empty()) << key << " is not in the map";
    const Chain tree = Parse(script);
    shown.clear();
    verbs.clear();
    paused.clear();
    doubleclick = false;
    Run(tree);
    std::size_t from = 0;
    if (twice) {
        from = shown.size();
        doubleclick = true;
        Run(tree);
    }
    return {shown.begin() + static_cast<std::ptrdiff_t>(from), shown.end()};
}

std::string StandIn::Said() const { return shown.empty() ? std::string() : shown.back(); }

// ---- Help texts -------------------------------------------------------------------

const HelpTexts& EnglishHelp() {
    static const HelpTexts texts = [] {
        HelpTexts all;
        for (const auto& row : localization::ReadHelpTable(localization::HelpTable::AccessKeys)) {
            all.emplace(core::ToUtf8(row.Key), core::ToUtf8(row.Text));
        }
        return all;
    }();
    return texts;
}

std::optional<std::string> HelpName(std::string_view shown) {
    const std::u16string token = core::FromUtf8(shown);
    const std::optional<localization::KeyboardHelpToken> read = localization::ReadKeyboardHelpToken(token);
    if (!read) return std::nullopt;
    return core::ToUtf8(read->Key);
}

namespace {

// The keyboard-help text of a token as the program speaks it, from `help`;
// nothing for a text that is not such a token, an empty text where `help`
// has none.
std::optional<std::string> SpokenHelpOf(std::string_view shown, const HelpTexts& help, bool* found = nullptr) {
    const std::u16string token = core::FromUtf8(shown);
    const std::optional<localization::KeyboardHelpToken> read = localization::ReadKeyboardHelpToken(token);
    if (!read) return std::nullopt;
    // Spoken as the engine speaks it, the key's text (or the text it speaks
    // in its place) taken from `help`.
    const std::optional<std::u16string> said =
        announce::SpokenHelpToken(token, [&help](std::u16string_view key) -> std::optional<std::u16string> {
            const auto text = help.find(core::ToUtf8(key));
            if (text == help.end()) return std::nullopt;
            return core::FromUtf8(text->second);
        });
    if (found) *found = said.has_value();
    return said ? core::ToUtf8(*said) : std::string();
}

}  // namespace

std::optional<std::string> Said(std::string_view shown, const HelpTexts& help) {
    if (shown.starts_with("#")) return std::string(shown.substr(1));
    return SpokenHelpOf(shown, help);
}

std::string English(std::string_view token) {
    bool found = false;
    if (const std::optional<std::string> said = SpokenHelpOf(token, EnglishHelp(), &found)) {
        return found ? *said : "<no text for " + std::string(token) + ">";
    }
    return std::string(token.starts_with("#") ? token.substr(1) : token);
}

}  // namespace testsupport::vdjscript
