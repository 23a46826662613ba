// What the AccessKeys map's texts say about other keys and about the modes the
// number keys follow, held to the map itself: a key that a text names is a key
// of the map, the help-mode text names the keys that still act in help mode, a
// mode key tells of the pad name announcement where the number keys follow it,
// a key that scrolls the browser says by how many lines, and no keyboard-help
// text is named after a key that no built-in map holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "embedded/Data.h"
#include "support/vdj_script.h"

namespace namedkeys {

namespace vdjscript = testsupport::vdjscript;
using vdjscript::Chain;
using vdjscript::Node;
using vdjscript::Way;

struct KeyTree {
    std::string key;
    Chain script;
};

// The keys of the built-in map, in file order, without ONINIT.
const std::vector<KeyTree>& AccessKeys() {
    static const std::vector<KeyTree> keys = [] {
        std::vector<KeyTree> all;
        for (const auto& [key, script] : vdjscript::BuiltInMap()) {
            if (key != "ONINIT") all.push_back({key, vdjscript::Parse(script)});
        }
        return all;
    }();
    return keys;
}

// Whether a way runs in help mode: through the branch of "var $helpmode" that holds.
bool InHelpMode(const Way& way) {
    return std::any_of(way.begin(), way.end(), [](const vdjscript::Step& step) {
        return step.test && step.holds && step.command == "var $helpmode";
    });
}

bool HasHelpTest(const Chain& script) {
    bool found = false;
    vdjscript::EachStep(
        script, [&](const Node& node, const Way&) { found = found || (node.test && node.command == "var $helpmode"); });
    return found;
}

// The keyboard-help texts ("%%name%%", with or without values after it) a
// script shows in help mode, or outside it, by name, in script order.
std::vector<std::string> ShownHelp(const Chain& script, bool inHelpMode) {
    std::vector<std::string> names;
    vdjscript::EachStep(script, [&](const Node& node, const Way& way) {
        const auto shown = vdjscript::Shown(node.command);
        if (node.test || !shown || InHelpMode(way) != inHelpMode) return;
        if (const auto name = vdjscript::HelpName(*shown)) names.push_back(*name);
    });
    return names;
}

// What the texts of `names` say, one after the other.
std::string SaidBy(const std::vector<std::string>& names) {
    std::string said;
    for (const std::string& name : names) {
        const auto text = vdjscript::EnglishHelp().find(name);
        if (text != vdjscript::EnglishHelp().end()) said += text->second + " ";
    }
    return said;
}

// The keys a text names as a DJ hears them ("Control plus Alt plus End",
// "Shift plus F12", "F10"), in the map's notation.
std::set<std::string> KeysNamedIn(const std::string& text) {
    static const std::regex named(
        R"(\b((?:(?:Control|Alt|Shift) plus )*)(F[0-9]{1,2}|[A-Z]|[0-9]|End|Home|Enter|Space|Tab|Delete|Escape)\b)");
    static const std::map<std::string, std::string> words = {
        {"Control", "CTRL"}, {"Alt", "ALT"},     {"Shift", "SHIFT"}, {"End", "END"},       {"Home", "HOME"},
        {"Enter", "RETURN"}, {"Space", "SPACE"}, {"Tab", "TAB"},     {"Delete", "DELETE"}, {"Escape", "ESCAPE"}};
    std::set<std::string> keys;
    for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
        const std::string modifiers = (*it)[1], name = (*it)[2];
        // A lone capital or digit is a word of the sentence ("A", "I"), not a key.
        if (modifiers.empty() &&
            !(name.size() > 1 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1]))))
            continue;
        std::string key;
        std::istringstream in(modifiers);
        for (std::string word; in >> word;) {
            if (word != "plus") key += words.at(word) + "+";
        }
        const auto word = words.find(name);
        keys.insert(key + (word == words.end() ? name : word->second));
    }
    return keys;
}

// A keyboard-help text's name read as a key ("KBHCSf6_1": CTRL+SHIFT+F6), or
// empty where the name is not one of a key ("KBHmicmode", "KBHNoBrowserCommand").
std::string KeyOfTextName(std::string_view name) {
    static const std::map<std::string, std::string> keyNames = {
        {"escape", "ESCAPE"}, {"plus", "="},    {"minus", "-"},       {"left", "LEFT"},      {"right", "RIGHT"},
        {"up", "UP"},         {"down", "DOWN"}, {"return", "RETURN"}, {"tab", "TAB"},        {"space", "SPACE"},
        {"delete", "DELETE"}, {"home", "HOME"}, {"end", "END"},       {"pageup", "PAGE.UP"}, {"pagedown", "PAGE.DOWN"},
        {"comma", ","},       {"period", "."},  {"lbracket", "["},    {"rbracket", "]"}};
    if (!name.starts_with("KBH")) return {};
    name.remove_prefix(3);
    std::string key;
    for (const auto& [letter, modifier] : {std::pair{'C', "CTRL+"}, std::pair{'A', "ALT+"}, std::pair{'S', "SHIFT+"}}) {
        if (!name.empty() && name[0] == letter) {
            key += modifier;
            name.remove_prefix(1);
        }
    }
    const std::string base(name.substr(0, name.find('_')));
    if (const auto it = keyNames.find(base); it != keyNames.end()) return key + it->second;
    if (base.size() == 1 && ((base[0] >= 'a' && base[0] <= 'w') || std::isdigit(static_cast<unsigned char>(base[0]))))
        return key + static_cast<char>(std::toupper(static_cast<unsigned char>(base[0])));
    static const std::regex function(R"(f([1-9]|1[0-2]))");
    if (std::regex_match(base, function)) return key + "F" + base.substr(1);
    return {};
}

template <typename Entries>
std::set<std::string> KeySet(const Entries& entries) {
    std::set<std::string> set;
    for (const auto& entry : entries) set.insert(entry.key);
    return set;
}

TEST(AccessKeysNamedKeys, ReadTheKeysATextNamesAndTheKeyATextIsNamedAfter) {
    EXPECT_EQ(KeysNamedIn("Control plus Alt plus End sets the step. Press Shift plus A, or F10; I hear A."),
              (std::set<std::string>{"CTRL+ALT+END", "SHIFT+A", "F10"}));
    EXPECT_EQ(KeysNamedIn("the plus and minus keys, Control and Alt keys, Windows 10"), std::set<std::string>{});
    EXPECT_EQ(KeyOfTextName("KBHCSf6_1"), "CTRL+SHIFT+F6");
    EXPECT_EQ(KeyOfTextName("KBHCApageup_1"), "CTRL+ALT+PAGE.UP");
    EXPECT_EQ(KeyOfTextName("KBHSw_1"), "SHIFT+W");
    EXPECT_EQ(KeyOfTextName("KBHmicmode"), "");
    EXPECT_EQ(KeyOfTextName("numrowsettopads"), "");
    const Chain deckThree = vdjscript::Parse(
        "get_decks 4 ? var $helpmode ? doubleclick ? show_text \"%%A%%\" : show_text \"%%B%%x|y\" : show_text "
        "\"%%C%%\" : nothing");
    EXPECT_EQ(ShownHelp(deckThree, true), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ShownHelp(deckThree, false), std::vector<std::string>{"C"});
    EXPECT_TRUE(HasHelpTest(deckThree));
    EXPECT_FALSE(HasHelpTest(vdjscript::Parse("show_text \"@OCR@\" 40ms")));
}

// Every key that a text of the map names ("Shift plus F12 chooses ...",
// "Control plus Alt plus D switches this key ...") is a key of the map.
TEST(AccessKeysNamedKeys, AKeyATextNamesIsAKeyOfTheMap) {
    const std::set<std::string> keys = KeySet(AccessKeys());
    std::map<std::string, std::set<std::string>> namedBy;  // the keys each text names, read once a text
    int named = 0;
    for (const KeyTree& key : AccessKeys()) {
        for (const bool help : {true, false}) {
            for (const std::string& name : ShownHelp(key.script, help)) {
                const std::string text = SaidBy({name});
                auto read = namedBy.find(name);
                if (read == namedBy.end()) read = namedBy.emplace(name, KeysNamedIn(text)).first;
                for (const std::string& other : read->second) {
                    ++named;
                    EXPECT_TRUE(keys.count(other)) << key.key << " speaks " << name << " (\"" << text
                                                   << "\"), which names " << other << ", a key the map does not have";
                }
            }
        }
    }
    EXPECT_GT(named, 10);
}

// The text that help mode opens with names the keys that still act in it: the
// keys without a help test.
TEST(AccessKeysNamedKeys, TheHelpModeTextNamesTheKeysThatStillActInHelpMode) {
    std::set<std::string> acting;
    const Chain* helpSwitch = nullptr;
    for (const KeyTree& key : AccessKeys()) {
        if (!HasHelpTest(key.script)) acting.insert(key.key);
        if (key.key == "CTRL+ALT+SHIFT+F1") helpSwitch = &key.script;
    }
    ASSERT_NE(helpSwitch, nullptr);
    // What it says outside help mode, as it switches help mode on.
    const std::vector<std::string> entering = ShownHelp(*helpSwitch, false);
    ASSERT_EQ(entering.size(), 1u);
    const std::string text = SaidBy(entering);
    EXPECT_EQ(KeysNamedIn(text), acting) << entering[0] << ": \"" << text << "\"";
}

// A mode key's help speaks of the pad name announcement when the number keys,
// in the mode it sets, speak a pad's or sample's name instead of playing it
// while the announcement is on.
TEST(AccessKeysNamedKeys, AModeKeyTellsOfThePadNameAnnouncementWhereTheNumberKeysFollowIt) {
    static const std::regex numberKey(R"(^(?:(?:CTRL|ALT|SHIFT|MAC)\+)*(?:NUM)?[0-9]$)");
    static const std::regex modeTest(R"(^var \$(?:numrowmode|numpadmode) ([0-9])$)");
    static const std::regex setsRowMode(R"(^set \$numrowmode ([0-9])$)");
    std::set<std::string> namingModes;
    for (const KeyTree& key : AccessKeys()) {
        if (!std::regex_match(key.key, numberKey)) continue;
        vdjscript::EachStep(key.script, [&](const Node& node, const Way& way) {
            if (!node.test || node.command != "var $corvalenannouncepadname 1" || InHelpMode(way)) return;
            for (const vdjscript::Step& step : way) {
                std::smatch mode;
                if (step.test && step.holds && std::regex_match(step.command, mode, modeTest))
                    namingModes.insert(mode[1]);
            }
        });
    }
    // Sampler and pads mode: the check holds the keys of both.
    EXPECT_TRUE(namingModes.count("2") && namingModes.count("5")) << testing::PrintToString(namingModes);
    std::set<std::string> modeKeys;
    for (const KeyTree& key : AccessKeys()) {
        if (!HasHelpTest(key.script)) continue;
        std::set<std::string> modes;
        vdjscript::EachStep(key.script, [&](const Node& node, const Way& way) {
            std::smatch mode;
            if (!node.test && !InHelpMode(way) && std::regex_match(node.command, mode, setsRowMode))
                modes.insert(mode[1]);
        });
        if (modes.size() != 1 || !namingModes.count(*modes.begin())) continue;
        modeKeys.insert(key.key);
        const std::string said = SaidBy(ShownHelp(key.script, true));
        EXPECT_NE(core::ToLower(core::FromUtf8(said)).find(u"pad name announcement"), std::u16string::npos)
            << key.key << " sets the number row to mode " << *modes.begin()
            << ", in which the number keys say names while the pad name announcement is on, but its help says: "
            << said;
    }
    EXPECT_TRUE(modeKeys.count("SHIFT+S") && modeKeys.count("SHIFT+W")) << testing::PrintToString(modeKeys);
}

// browser_scroll with a number moves the browser selection by that many lines;
// a key that sends it says so in its help, in those words.
TEST(AccessKeysNamedKeys, AKeyThatScrollsTheBrowserSaysByHowManyLines) {
    static const std::regex scroll(R"(^browser_scroll [+-]?([0-9]+)$)");
    int scrolling = 0;
    for (const KeyTree& key : AccessKeys()) {
        std::set<std::string> amounts;
        vdjscript::EachStep(key.script, [&](const Node& node, const Way& way) {
            std::smatch amount;
            if (!node.test && !InHelpMode(way) && std::regex_match(node.command, amount, scroll))
                amounts.insert(amount[1]);
        });
        if (amounts.empty()) continue;
        ++scrolling;
        const std::string said = SaidBy(ShownHelp(key.script, true));
        for (const std::string& amount : amounts) {
            const std::string words = amount == "1" ? "one line" : amount + " lines";
            EXPECT_NE(said.find(words), std::string::npos)
                << key.key << " moves the browser selection by " << amount << " but its help does not say \"" << words
                << "\": " << said;
        }
    }
    EXPECT_GE(scrolling, 8);
}

// A keyboard-help text named after a key ("KBH" + modifiers + key) belongs to
// a key of the AccessKeys map or of the performance map, unless it is one of
// the texts kept for the maps of others, which every language still has.
TEST(AccessKeysNamedKeys, AKeyboardHelpTextNamedAfterAKeyBelongsToAKeyOfABuiltInMap) {
    std::set<std::string> keys = KeySet(vdjscript::BuiltInMap());
    for (const std::string& key : KeySet(vdjscript::MapEntries(embedded::DataText("content/performance_keymap.xml"))))
        keys.insert(key);
    const std::set<std::string> kept(vdjscript::kHelpKeysForOtherMaps.begin(), vdjscript::kHelpKeysForOtherMaps.end());
    for (const std::string& name : kept) EXPECT_TRUE(vdjscript::EnglishHelp().count(name)) << name;
    int checked = 0;
    for (const auto& [name, text] : vdjscript::EnglishHelp()) {
        const std::string key = KeyOfTextName(name);
        if (key.empty() || kept.count(name)) continue;
        ++checked;
        EXPECT_TRUE(keys.count(key)) << name << " (\"" << text << "\") is named after " << key
                                     << ", which no built-in keyboard map holds";
    }
    EXPECT_GT(checked, 300);
}

}  // namespace namedkeys
