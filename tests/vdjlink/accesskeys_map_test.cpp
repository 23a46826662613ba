// The built-in keyboard map: its key list and sections, the conventions the
// program relies on when VirtualDJ sends the map's tokens back, and the
// entries whose exact text other parts of the program look for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "support/vdj_script.h"
#include "support/xml_check.h"
#include "vdjlink/builtin_commands.h"
#include "vdjlink/vdj_files.h"

namespace {

namespace vdjscript = testsupport::vdjscript;

struct MapEntry {
    std::string key;
    std::string action;   // as stored, quotes written "&quot;"
    std::string section;  // the comment that opens its section
};

struct KeyMap {
    std::vector<std::string> lines;
    std::vector<std::string> comments;
    std::vector<MapEntry> entries;  // ONINIT first, then the keys in file order
};

// Reads the stored document line by line, as VirtualDJ's mapper lines stand.
KeyMap ReadKeyMap() {
    KeyMap map;
    const std::string text(vdjlink::AccessKeysTemplate());
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            map.lines.push_back(text.substr(start));
            break;
        }
        map.lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    std::string section;
    for (const std::string& line : map.lines) {
        const std::size_t comment = line.find("<!--");
        if (comment != std::string::npos) {
            section = line.substr(comment);
            map.comments.push_back(section);
            continue;
        }
        const std::string open = "<map value=\"";
        const std::size_t at = line.find(open);
        if (at == std::string::npos) continue;
        const std::size_t keyEnd = line.find('"', at + open.size());
        const std::string actionOpen = "\" action=\"";
        EXPECT_EQ(line.compare(keyEnd, actionOpen.size(), actionOpen), 0) << line;
        const std::size_t actionStart = keyEnd + actionOpen.size();
        const std::size_t actionEnd = line.rfind("\" />");
        EXPECT_EQ(actionEnd + 4, line.size()) << line;
        map.entries.push_back({line.substr(at + open.size(), keyEnd - at - open.size()),
                               line.substr(actionStart, actionEnd - actionStart), section});
    }
    return map;
}

const KeyMap& Map() {
    static const KeyMap map = ReadKeyMap();
    return map;
}

const MapEntry* Find(std::string_view key) {
    for (const MapEntry& entry : Map().entries) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

std::vector<std::string> WithModifiers(const std::vector<std::string>& keys, const std::vector<std::string>& mods) {
    std::vector<std::string> out;
    for (const std::string& key : keys) {
        for (const std::string& mod : mods) out.push_back(mod + key);
    }
    return out;
}

// The sections with their comment texts and keys, in file order.
std::vector<std::pair<std::string, std::vector<std::string>>> ExpectedSections() {
    std::vector<std::pair<std::string, std::vector<std::string>>> s;
    s.push_back({"<!-- Help -->",
                 {"CTRL+ALT+SHIFT+F1", "CTRL+ALT+SHIFT+F2", "CTRL+ALT+A", "CTRL+ALT+SHIFT+A", "CTRL+ALT+SHIFT+O",
                  "CTRL+ALT+SHIFT+F3", "CTRL+ALT+SHIFT+F4"}});
    s.push_back({"<!-- Speech Settings Commands -->", {"ESCAPE", "SHIFT+ESCAPE"}});
    s.push_back({"<!-- Plus and Minus Key Functions -->",
                 WithModifiers({"=", "-"}, {"", "SHIFT+", "CTRL+", "ALT+", "CTRL+SHIFT+", "ALT+SHIFT+"})});
    s.push_back({"<!-- File Browser Keyboard Commands  -->",
                 {"LEFT", "RIGHT", "ALT+UP", "ALT+DOWN", "F", "RETURN", "SHIFT+RETURN", "A", "SHIFT+A", "S",
                  "CTRL+ALT+S", "CTRL+ALT+E", "E", "CTRL+ALT+SPACE", "CTRL+ALT+P", "CTRL+ALT+SHIFT+P", "SHIFT+B",
                  "CTRL+ALT+L", "SHIFT+TAB"}});
    s.push_back({"<!-- Deck Keyboard Commands -->",
                 {"[", "]", "TAB", "P", "CTRL+P", "ALT+P", "CTRL+SHIFT+P", "ALT+SHIFT+P", "L", "CTRL+L", "ALT+L",
                  "U", "CTRL+U", "ALT+U", "Q", "CTRL+Q", "ALT+Q", "D", "CTRL+D", "ALT+D", "CTRL+ALT+D"}});
    s.push_back({"<!-- Deck Information Announcement Commands (Remain, BPM etc) -->",
                 WithModifiers({"F1", "F2", "F3", "F4"}, {"", "SHIFT+", "CTRL+"})});
    s.push_back({"<!-- Seek Mode an Track Position Keyboard Commands -->",
                 {"CTRL+RIGHT", "CTRL+LEFT", "ALT+RIGHT", "ALT+LEFT", "CTRL+ALT+END", "CTRL+ALT+HOME", "CTRL+END",
                  "CTRL+HOME", "ALT+END", "ALT+HOME", "CTRL+ALT+UP", "CTRL+ALT+DOWN"}});
    std::vector<std::string> sliders = {"SHIFT+V", "SHIFT+G", "SHIFT+I", "SHIFT+K"};
    for (const auto& k : WithModifiers({"PAGE.UP", "PAGE.DOWN"},
                                       {"", "SHIFT+", "CTRL+", "CTRL+SHIFT+", "ALT+", "ALT+SHIFT+", "CTRL+ALT+"}))
        sliders.push_back(k);
    for (const char* k : {"SHIFT+LEFT", "SHIFT+RIGHT", "END", "HOME"}) sliders.push_back(k);
    for (const auto& k : WithModifiers({",", ".", "VKEY_43", "VKEY_47"}, {"", "SHIFT+", "CTRL+", "ALT+"}))
        sliders.push_back(k);
    for (const char* k : {"CTRL+ALT+SHIFT+C", "ALT+SHIFT+LEFT", "ALT+SHIFT+RIGHT"}) sliders.push_back(k);
    s.push_back({"<!-- Volume and Crossfade Slider Keyboard Commands -->", sliders});
    s.push_back({"<!-- Volume and Crossfade Level Announcement Commands -->",
                 {"V", "CTRL+V", "ALT+V", "CTRL+ALT+V", "C", "SHIFT+C", "CTRL+C", "ALT+C"}});
    const std::vector<std::string> digits = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    std::vector<std::string> numbers = {"SHIFT+E", "SHIFT+L", "SHIFT+S", "SHIFT+Q", "SHIFT+M", "SHIFT+W"};
    for (const auto& k : WithModifiers(digits, {"", "SHIFT+", "CTRL+", "CTRL+SHIFT+", "ALT+", "ALT+SHIFT+",
                                               "MAC+SHIFT+", "CTRL+ALT+", "CTRL+ALT+SHIFT+"}))
        if (k != "CTRL+ALT+9") numbers.push_back(k);
    s.push_back({"<!-- Numeric Keys Commands -->", numbers});
    std::vector<std::string> pad;
    for (const auto& d : digits) {
        for (const auto& k : WithModifiers({"NUM" + d}, {"", "SHIFT+", "CTRL+", "CTRL+SHIFT+", "ALT+", "ALT+SHIFT+",
                                                         "CTRL+ALT+", "CTRL+ALT+SHIFT+"}))
            if (k != "CTRL+ALT+NUM9") pad.push_back(k);
    }
    for (const auto& k : WithModifiers({"NUM=", "NUM-"}, {"", "CTRL+", "ALT+", "CTRL+SHIFT+", "ALT+SHIFT+"}))
        pad.push_back(k);
    s.push_back({"<!-- Number pad Keys Commands -->", pad});
    s.push_back({"<!-- Switches and settings -->",
                 {"CTRL+TAB", "CTRL+SHIFT+TAB", "F5", "SHIFT+F5", "F6", "SHIFT+F6", "CTRL+SHIFT+F6", "F7", "SHIFT+F7",
                  "CTRL+SHIFT+F7", "F8", "SHIFT+F8", "F9", "SHIFT+F9", "F10", "SHIFT+F10", "CTRL+F10", "SHIFT+F11",
                  "F11", "F12", "SHIFT+F12", "SHIFT+DELETE", "DELETE"}});
    s.push_back({"<!-- Popup Menu Options -->", {"O", "CTRL+O", "ALT+O", "CTRL+SHIFT+O", "ALT+SHIFT+O", "SHIFT+F"}});
    s.push_back({"<!-- Beat Grid, Tempo and Metronome  Commands -->",
                 {"M", "CTRL+ALT+M", "SPACE", "CTRL+ALT+B", "B", "CTRL+ALT+LEFT", "CTRL+ALT+RIGHT",
                  "CTRL+ALT+SHIFT+LEFT", "CTRL+ALT+SHIFT+RIGHT", "SHIFT+T"}});
    s.push_back({"<!-- Headphone and Microphone Commands  -->",
                 {"H", "SHIFT+H", "CTRL+H", "ALT+H", "ALT+SHIFT+H", "CTRL+SHIFT+H", "I", "CTRL+ALT+I",
                  "CTRL+ALT+SHIFT+I", "CTRL+I", "ALT+I"}});
    s.push_back({"<!--  Key and Pitch Commands -->",
                 {"CTRL+ALT+K", "CTRL+ALT+RETURN", "CTRL+SPACE", "ALT+SPACE", "CTRL+SHIFT+K", "ALT+SHIFT+K"}});
    s.push_back({"<!-- Recording and Broadcast Commands -->", {"CTRL+R", "ALT+R", "R", "SHIFT+R", "CTRL+ALT+R"}});
    s.push_back({"<!-- Karaoke Commands -->", {"N"}});
    s.push_back({"<!-- Temporary Commands -->", {}});
    return s;
}

// Every "<start>name<end>" occurrence in the text.
std::vector<std::string> Between(std::string_view text, std::string_view start, std::string_view end) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while ((at = text.find(start, at)) != std::string_view::npos) {
        const std::size_t from = at + start.size();
        const std::size_t to = text.find(end, from);
        if (to == std::string_view::npos) break;
        out.emplace_back(text.substr(from, to - from));
        at = to + end.size();
    }
    return out;
}

// The first branch of a condition at the start of `rest` (the text after
// its "?"): up to the ":" that closes it, nested conditions skipped.
std::string HelpBranch(std::string_view rest) {
    int depth = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest.compare(i, 6, "&quot;") == 0) {
            const std::size_t close = rest.find("&quot;", i + 6);
            if (close == std::string_view::npos) break;
            i = close + 5;
            continue;
        }
        if (rest[i] == '?') ++depth;
        if (rest[i] == ':') {
            if (depth == 0) return std::string(rest.substr(0, i));
            --depth;
        }
    }
    return std::string(rest);
}

std::string Erased(std::string text, std::string_view word) {
    for (std::size_t at; (at = text.find(word)) != std::string::npos;) text.erase(at, word.size());
    return text;
}

// The text with every "show_text &quot;...&quot; 40ms" taken out.
std::string WithoutShownTexts(std::string text) {
    const std::string open = "show_text &quot;";
    for (std::size_t at; (at = text.find(open)) != std::string::npos;) {
        const std::size_t close = text.find("&quot; 40ms", at + open.size());
        if (close == std::string::npos) break;
        text.erase(at, close + 11 - at);
    }
    return text;
}

const std::vector<std::string> kProgramCommands = {
    "MuteSpeech", "ShutUp", "SpeechRatePlus", "SpeechRateMinus", "SpeechVolumePlus", "SpeechVolumeMinus",
    "OCR", "ContextMenu", "CopyFile", "HideFolder", "RemoveFavoriteFolder", "AllPadPages", "AutoVolume",
    "AutoLoops", "AutoEq", "AutoBpm", "AutoParam", "AutoFilterParam", "WarningNotifications", "AutoCrossfade"};

TEST(AccessKeysMap, DocumentFrameIsUtf8WithCrLfAndTheMapperRoot) {
    const std::string_view text = vdjlink::AccessKeysTemplate();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::u16string wide = core::FromUtf8(text);
    EXPECT_EQ(core::ToUtf8(wide), text) << "not valid UTF-8";
    EXPECT_EQ(core::CountOf(wide, u"\r"), core::CountOf(wide, u"\r\n"));
    EXPECT_EQ(core::CountOf(wide, u"\n"), core::CountOf(wide, u"\r\n"));

    const KeyMap& map = Map();
    ASSERT_GE(map.lines.size(), 4u);
    EXPECT_EQ(map.lines[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(map.lines[1], "<mapper device=\"KEYBOARD\" version=\"830\" date=\"2025-10-22\">");
    EXPECT_EQ(map.lines.back(), "</mapper>");
    ASSERT_FALSE(map.entries.empty());
    EXPECT_EQ(map.entries.front().key, "ONINIT");
    EXPECT_EQ(map.entries.front().action, "%%VARIBLES%%");
    EXPECT_TRUE(map.entries.front().section.empty()) << "ONINIT stands before the first comment";

    // Read strictly once VirtualDJ's two liberties are written out: one root,
    // every key a map element directly below it.
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    ASSERT_TRUE(xmlcheck::ParseXml(xmlcheck::StrictXml(text), items, error)) << error;
    std::size_t maps = 0;
    for (const auto& item : items) {
        if (item.isComment) continue;
        if (item.depth == 1) {
            EXPECT_EQ(item.name, "mapper");
        } else {
            EXPECT_EQ(item.depth, 2);
            EXPECT_EQ(item.name, "map");
            EXPECT_FALSE(item.Attribute("action").empty()) << item.Attribute("value");
            ++maps;
        }
    }
    EXPECT_EQ(maps, map.entries.size());
}

TEST(AccessKeysMap, HoldsExactlyTheKeysOfEachSectionInOrder) {
    const KeyMap& map = Map();
    const auto expected = ExpectedSections();
    std::vector<std::string> comments;
    for (const auto& [comment, keys] : expected) comments.push_back(comment);
    EXPECT_EQ(map.comments, comments);

    std::map<std::string, std::vector<std::string>> found;
    for (std::size_t i = 1; i < map.entries.size(); ++i) found[map.entries[i].section].push_back(map.entries[i].key);
    std::size_t total = 0;
    for (const auto& [comment, keys] : expected) {
        EXPECT_EQ(found[comment], keys) << comment;
        total += keys.size();
    }
    EXPECT_EQ(map.entries.size() - 1, total);
    EXPECT_EQ(total, 380u);

    std::set<std::string> distinct;
    for (const MapEntry& entry : map.entries) EXPECT_TRUE(distinct.insert(entry.key).second) << entry.key;
}

TEST(AccessKeysMap, ModifiersAreWrittenInOrderAndCountedAsThePartsOfTheLayout) {
    std::map<std::string, int> counts;
    for (std::size_t i = 1; i < Map().entries.size(); ++i) {
        const std::string& key = Map().entries[i].key;
        const std::size_t plus = key.size() > 1 ? key.rfind('+', key.size() - 2) : std::string::npos;
        const std::string modifiers = plus == std::string::npos ? "" : key.substr(0, plus);
        ++counts[modifiers];
    }
    const std::map<std::string, int> expected = {
        {"", 71},           {"SHIFT", 63},          {"CTRL", 52},           {"ALT", 48},       {"CTRL+ALT", 40},
        {"CTRL+SHIFT", 33}, {"ALT+SHIFT", 32},      {"CTRL+ALT+SHIFT", 31}, {"MAC+SHIFT", 10},
    };
    EXPECT_EQ(counts, expected);
}

TEST(AccessKeysMap, EntriesThatOtherPartsLookForStandExactly) {
    const std::vector<std::pair<std::string, std::string>> exact = {
        {"ONINIT", "%%VARIBLES%%"},
        {"CTRL+ALT+SHIFT+F1",
         "var $helpmode ? set $helpmode 0 & show_text &quot;%%KBHCASf1_1%%&quot; 40ms : set  $helpmode 1 & "
         "show_text &quot;%%KBHCASf1_2%%&quot; 40ms "},
        {"ESCAPE",
         "var $helpmode ? show_text &quot;%%KBHescape%%&quot; 40ms : doubleclick ? show_text "
         "&quot;@MuteSpeech@&quot; 40ms : show_text &quot;@ShutUp@&quot; 40ms"},
        {"F1", "var $helpmode ? show_text &quot;%%KBHf1_1%%&quot; 40ms : set $deckoneremain 1 while_pressed"},
        {"V", "var $helpmode ? show_text &quot;%%KBHv_1%%&quot; 40ms : show_text &quot;@MasterVolume@&quot; 40ms"},
        {"SHIFT+V",
         "var $helpmode ? show_text &quot;%%KBHSv_1%%&quot; 40ms : set $pagekeymode 0 &amp; show_text "
         "&quot;%%KBHSv_2%%&quot; 40ms"},
        {"CTRL+ALT+A",
         "var $helpmode ? show_text &quot;%%KeymapSwitcherHelp%%&quot; 40ms : show_text "
         "&quot;%%CustomAccessKeysMapperSelected%%&quot; 40ms & controller_mapping &quot;KEYBOARD&quot; "
         "&quot;CustomAccessKeys&quot;"},
        {"CTRL+ALT+SHIFT+O", "show_text &quot;@OCR@&quot; 40ms"},
        {"CTRL+ALT+SHIFT+F3", "rescan_controllers"},
    };
    for (const auto& [key, action] : exact) {
        const MapEntry* entry = Find(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->action, action) << key;
    }
}

// The keys that act in help mode as they always do: the way out of help
// mode, the screen reader and the controller rescan.
const std::set<std::string> kKeysWithoutHelp = {"CTRL+ALT+SHIFT+F4", "CTRL+ALT+SHIFT+O", "CTRL+ALT+SHIFT+F3"};

// What is wrong with a key's help mode (action as stored), in words a
// developer can act on; empty when nothing is. Every key but those of
// kKeysWithoutHelp begins with "var $helpmode ? <help> : <action>" (the keys
// of decks 3 and 4 with "get_decks 4 ? " in front), and its help branch only
// speaks: once its shown texts are taken out, nothing is left but the tests
// ("doubleclick", "var $x", "var $x 2") that choose among them.
std::vector<std::string> HelpModeFaults(const std::string& key, const std::string& action) {
    const std::string helpTest = "var $helpmode ? ";
    if (kKeysWithoutHelp.count(key)) {
        if (action.find("$helpmode ?") == std::string::npos) return {};
        return {key + ": tests help mode, but it is one of the keys that act in help mode as they always do"};
    }
    const std::size_t at = action.find(helpTest);
    if (at == std::string::npos) {
        return {key + ": has no help test, so in help mode it acts (\"" + action +
                "\"): begin its action with \"var $helpmode ? <its help> : \""};
    }
    if (at != 0 && action.substr(0, at) != "get_decks 4 ? ") {
        return {key + ": runs \"" + action.substr(0, at) +
                "\" before its help test, so in help mode that runs too: put \"var $helpmode ?\" first (or right after "
                "\"get_decks 4 ? \" on a key of decks 3 and 4)"};
    }
    // The switch of help mode itself sets $helpmode in both branches.
    if (key == "CTRL+ALT+SHIFT+F1") return {};
    const std::string branch = HelpBranch(action.substr(at + helpTest.size()));
    std::string help = WithoutShownTexts(branch);
    for (const char* word : {"doubleclick", "?", ":"}) help = Erased(help, word);
    for (std::size_t v; (v = help.find("var $")) != std::string::npos;) {
        std::size_t end = help.find(' ', v + 5);
        if (end != std::string::npos && end + 1 < help.size() &&
            std::isdigit(static_cast<unsigned char>(help[end + 1])))
            end = help.find(' ', end + 1);
        help.erase(v, end == std::string::npos ? std::string::npos : end - v);
    }
    if (help.find_first_not_of(' ') == std::string::npos) return {};
    return {key + ": its help branch (\"" + branch + "\") acts in help mode (\"" +
            help.substr(help.find_first_not_of(' ')) +
            "\"): a help branch only speaks, choosing its text by \"doubleclick\" and mode variables"};
}

TEST(AccessKeysMap, HelpModeSpeaksFirstExceptOnTheKeysThatAlwaysAct) {
    for (std::size_t i = 1; i < Map().entries.size(); ++i) {
        const MapEntry& entry = Map().entries[i];
        for (const std::string& fault : HelpModeFaults(entry.key, entry.action)) ADD_FAILURE() << fault;
    }
    for (const std::string& key : kKeysWithoutHelp) EXPECT_NE(Find(key), nullptr) << key;
}

// Small keys, each a shape the check above must tell: a key that acts in
// help mode beside the same key done right.
TEST(AccessKeysMap, HelpModeCheckTellsAKeyThatActsInHelpModeFromOneThatOnlySpeaks) {
    struct Case {
        std::string key;
        std::string action;  // as stored
        const char* fault;   // a part of the fault it has, or nullptr where it has none
    };
    const std::string help = "show_text &quot;%%KBHfixture_1%%&quot; 40ms";
    const Case cases[] = {
        {"SHIFT+RETURN", "browser_enter",
         "SHIFT+RETURN: has no help test, so in help mode it acts (\"browser_enter\")"},
        {"SHIFT+RETURN", "var $helpmode ? " + help + " : browser_enter", nullptr},
        {"CTRL+R", "record", "has no help test"},
        {"ALT+R", "doubleclick ? var $helpmode ? " + help + " : record : nothing",
         "runs \"doubleclick ? \" before its help test"},
        {"F3", "get_decks 4 ? var $helpmode ? " + help + " : set $deckthreeremain 1 while_pressed : nothing", nullptr},
        {"CTRL+R", "var $helpmode ? record &amp; " + help + " : record", "acts in help mode (\"record"},
        {"A", "var $helpmode ? doubleclick ? " + help + " : " + help + " : playlist_add", nullptr},
        {"1",
         "var $helpmode ? var $numrowmode 2 ? " + help + " : var $corvalenannouncepadname 1 ? " + help + " : " + help +
             " : sampler_pad 1",
         nullptr},
        {"1", "var $helpmode ? var $numrowmode 2 ? set $spadbank 0 &amp; " + help + " : " + help + " : sampler_pad 1",
         "acts in help mode (\"set $spadbank"},
        {"CTRL+ALT+SHIFT+O", "show_text &quot;@OCR@&quot; 40ms", nullptr},
        {"CTRL+ALT+SHIFT+F3", "var $helpmode ? " + help + " : rescan_controllers",
         "one of the keys that act in help mode"},
    };
    for (const Case& c : cases) {
        std::string found;
        for (const std::string& fault : HelpModeFaults(c.key, c.action)) found += "\n  " + fault;
        if (c.fault == nullptr) {
            EXPECT_TRUE(found.empty()) << c.key << " " << c.action << ":" << found;
        } else {
            EXPECT_NE(found.find(c.fault), std::string::npos)
                << c.action << ": wants \"" << c.fault << "\", finds:" << found;
        }
    }
}

TEST(AccessKeysMap, EveryHelpKeyHasATextInTheKeyboardHelpList) {
    std::set<std::u16string> listed;
    for (const auto& row : localization::ReadHelpTable(localization::HelpTable::AccessKeys)) listed.insert(row.Key);
    // Placeholders that the program fills in when it writes the map.
    std::set<std::string> placeholders = {"VARIBLES", "talkoverlevel", "talkovertime"};
    for (int i = 0; i <= 9; ++i) {
        placeholders.insert("PadPageQS" + std::to_string(i));
        placeholders.insert("SamplerBankQS" + std::to_string(i));
    }
    std::set<std::string> helpKeys;
    for (const MapEntry& entry : Map().entries) {
        for (const std::string& shown : Between(entry.action, "show_text &quot;", "&quot;")) {
            SCOPED_TRACE(entry.key + ": " + shown);
            EXPECT_FALSE(shown.empty());
            if (shown.rfind("%%", 0) == 0) {
                const std::optional<std::string> name = vdjscript::HelpName(shown);
                ASSERT_TRUE(name.has_value());
                helpKeys.insert(*name);
                // Values after the help key are names that the map writer fills
                // in; a sampler bank's confirmation ends with the bank that
                // VirtualDJ's sampler holds when it shows the text.
                const std::string values = shown.substr(name->size() + 4);
                const bool readsBankBack = *name == "KBHCASqsrow_1" || *name == "KBHCASqspad_1";
                for (std::size_t from = 0; !values.empty() && from <= values.size();) {
                    const std::size_t bar = std::min(values.find('|', from), values.size());
                    const std::string value = values.substr(from, bar - from);
                    from = bar + 1;
                    if (readsBankBack && bar == values.size()) {
                        EXPECT_EQ(value, "`get_sampler_bank`");
                        continue;
                    }
                    EXPECT_TRUE(value.size() > 4 && value.starts_with("%%") && value.ends_with("%%") &&
                                placeholders.count(value.substr(2, value.size() - 4)))
                        << value << " is no placeholder that the map writer fills in";
                }
            } else if (shown[0] == '#') {
                for (const std::string& name : Between(shown, "%%", "%%")) EXPECT_TRUE(placeholders.count(name)) << name;
            } else {
                EXPECT_EQ(shown.front(), '@');
                EXPECT_EQ(shown.back(), '@');
            }
        }
    }
    EXPECT_GT(helpKeys.size(), 300u);
    for (const std::string& key : helpKeys) {
        EXPECT_TRUE(listed.count(core::FromUtf8(key))) << key << " has no keyboard-help text";
    }
}

TEST(AccessKeysMap, TokensAreShownFor40msWithTheirQuotesEscaped) {
    for (const MapEntry& entry : Map().entries) {
        SCOPED_TRACE(entry.key);
        EXPECT_EQ(entry.action.find('"'), std::string::npos);
        EXPECT_FALSE(entry.action.empty());
        std::size_t at = 0;
        while ((at = entry.action.find("show_text ", at)) != std::string::npos) {
            ASSERT_EQ(entry.action.compare(at, 16, "show_text &quot;"), 0);
            const std::size_t close = entry.action.find("&quot;", at + 16);
            ASSERT_NE(close, std::string::npos);
            EXPECT_EQ(entry.action.compare(close, 11, "&quot; 40ms"), 0);
            at = close;
        }
        // VirtualDJ sends the display text once the action has run: a second
        // token right after the first would replace it unheard.
        EXPECT_EQ(entry.action.find("40ms &amp; show_text"), std::string::npos);
        EXPECT_EQ(entry.action.find("40ms & show_text"), std::string::npos);
    }
}

TEST(AccessKeysMap, UsesEachProgramCommand) {
    std::set<std::string> used;
    for (const MapEntry& entry : Map().entries) {
        for (const std::string& token : Between(entry.action, "show_text &quot;@", "@&quot;")) used.insert(token);
    }
    for (const std::string& command : kProgramCommands) EXPECT_TRUE(used.count(command)) << command;
}

// The tokens between two "@" that the announcement engine acts on itself.
const std::set<std::string> kAllProgramCommands = {
    "OCR", "ContextMenu", "SavePrepareStems", "RemoveFavoriteFolder", "HideFolder", "CopyFile", "VDJVersion",
    "ShutUp", "SpeechRatePlus", "SpeechRateMinus", "SpeechVolumePlus", "SpeechVolumeMinus", "MuteSpeech",
    "AllPadPages", "AutoVolume", "AutoLoops", "AutoEq", "AutoBpm", "AutoParam", "AutoFilterParam",
    "WarningNotifications", "AutoCrossfade"};

// The numbers 1 to 32 as the pad-name tokens write them.
const char* const kPadNumbers[] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight",
                                   "Nine", "Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen",
                                   "Sixteen", "Seventeen", "Eighteen", "Nineteen", "Twenty", "Twentyone",
                                   "Twentytwo", "Twentythree", "Twentyfour", "Twentyfive", "Twentysix",
                                   "Twentyseven", "Twentyeight", "Twentynine", "Thirty", "Thirtyone",
                                   "Thirtytwo"};

// A number as the pad-name tokens write it ("Twelve": 12).
int PadNumber(const std::string& word) {
    static const std::map<std::string, int> numbers = [] {
        std::map<std::string, int> all;
        for (int i = 0; i < 32; ++i) all[kPadNumbers[i]] = i + 1;
        return all;
    }();
    return numbers.at(word);
}

// The pad-name tokens that the map writer turns into pulses of a variable.
bool IsPadNameToken(const std::string& token) {
    static const std::set<std::string> names = [] {
        std::set<std::string> all;
        for (const char* n : kPadNumbers) all.insert(std::string("SamplePad") + n + "Name");
        for (int deck = 0; deck < 4; ++deck) {
            for (int pad = 0; pad < 16; ++pad) {
                all.insert(std::string("Deck") + kPadNumbers[deck] + "Pad" + kPadNumbers[pad]);
                all.insert(std::string("Deck") + kPadNumbers[deck] + "PadShift" + kPadNumbers[pad]);
            }
        }
        return all;
    }();
    return names.count(token) > 0;
}

TEST(AccessKeysMap, EveryOtherTokenAsksForTheValueOfABuiltInCommand) {
    std::set<std::string> builtIn;
    for (const auto& record : vdjlink::BuiltInCommandData()) builtIn.insert(core::ToUtf8(record.ShowTextCommand));
    ASSERT_FALSE(builtIn.empty());
    std::set<std::string> queries;
    for (const MapEntry& entry : Map().entries) {
        for (const std::string& token : Between(entry.action, "show_text &quot;@", "@&quot;")) {
            if (kAllProgramCommands.count(token) || IsPadNameToken(token)) continue;
            EXPECT_TRUE(builtIn.count("@" + token + "@")) << entry.key << ": @" << token << "@ is no built-in command";
            queries.insert(token);
        }
    }
    EXPECT_GT(queries.size(), 10u);
}

// Every value the map asks for is asked for by a key whose help says that
// it tells that value, and every such key asks for it: headphone cue,
// equalizers, effect names and track counts included.
TEST(AccessKeysMap, EachValueQueryIsAskedForByTheKeyWhoseHelpPromisesIt) {
    struct Promise {
        std::string key;
        const char* help;  // words of the key's help text
        std::vector<const char*> queries;
        std::string when = {};  // the mode test in front of that text, for a key whose help follows a mode
    };
    const std::vector<Promise> promises = {
        {"V", "master volume", {"MasterVolume"}},
        {"CTRL+V", "volume of the left deck", {"DeckOneVolume", "DeckThreeVolume"}},
        {"CTRL+V", "left deck is heard in the headphones", {"PFL1", "PFL3"}},
        {"ALT+V", "volume of the right deck", {"DeckTwoVolume", "DeckFourVolume"}},
        {"ALT+V", "right deck is heard in the headphones", {"PFL2", "PFL4"}},
        {"CTRL+ALT+V", "headphone and sampler volumes", {"HeadphoneVolume", "SamplerVolume"}},
        {"C", "position of the crossfader", {"AudioCrossfade"}},
        {"SHIFT+C", "microphone volume", {"MicVolume"}},
        {"SHIFT+C", "low, middle and high equalizer of the microphone", {"MicEQLow", "MicEQMid", "MicEQHigh"}},
        {"CTRL+C", "gain of deck 1", {"DeckOneGain"}},
        {"CTRL+C", "gain of deck 3", {"DeckThreeGain"}},
        {"CTRL+C", "low, middle and high equalizer of deck 1", {"LeftEQLow", "LeftEQMid", "LeftEQHigh"}},
        {"ALT+C", "gain of deck 2", {"DeckTwoGain"}},
        {"ALT+C", "gain of deck 4", {"DeckFourGain"}},
        {"ALT+C", "low, middle and high equalizer of deck 2", {"RightEQLow", "RightEQMid", "RightEQHigh"}},
        {"CTRL+ALT+M", "BPM and key of the selected deck", {"DeckOneBpm", "DeckTwoBpm", "DeckThreeBpm", "DeckFourBpm"}},
        {"SHIFT+A", "songs list, the side list and the karaoke list", {"SongsCount", "SidelistCount", "KaraokeCount"}},
    };
    std::vector<Promise> all = promises;
    // The effects mode of the number row and of the number pad.
    for (const char* prefix : {"", "NUM"}) {
        const std::string seven = prefix + std::string("7"), eight = prefix + std::string("8");
        const std::string effects = prefix[0] ? "var $numpadmode 1 ? " : "var $numrowmode 1 ? ";
        all.push_back({seven, "effects in the first three slots of deck 1", {"fx11", "fx12", "fx13"}, effects});
        all.push_back({eight, "effects in the first three slots of deck 2", {"fx21", "fx22", "fx23"}, effects});
        all.push_back({"SHIFT+" + seven, "effects of the microphone, the sampler, the auxiliary input and the master",
                       {"fxmic", "fxsampler", "fxaux", "fxmaster"}, effects});
    }
    // The Mac form of Shift plus 7 shares its help, and so its promise.
    all.push_back({"MAC+SHIFT+7", "effects of the microphone, the sampler, the auxiliary input and the master",
                   {"fxmic", "fxsampler", "fxaux", "fxmaster"}, "var $numrowmode 1 ? "});

    std::set<std::pair<std::string, std::string>> promised;  // key, query
    for (const Promise& promise : all) {
        const MapEntry* entry = Find(promise.key);
        ASSERT_NE(entry, nullptr) << promise.key;
        // A key whose help follows a mode speaks one of several texts: one of
        // them makes the promise, and where the promise belongs to one mode,
        // the text of that mode makes it.
        const std::size_t helpStart = entry->action.find("var $helpmode ? ");
        ASSERT_NE(helpStart, std::string::npos) << promise.key;
        const std::vector<std::string> help =
            promise.when.empty()
                ? Between(HelpBranch(std::string_view(entry->action).substr(helpStart + 16)), "show_text &quot;%%",
                          "%%&quot;")
                : Between(entry->action, "var $helpmode ? " + promise.when + "show_text &quot;%%", "%%&quot;");
        ASSERT_FALSE(help.empty()) << promise.key;
        std::string said;
        for (const std::string& key : help) said += vdjscript::English("%%" + key + "%%") + "\n";
        EXPECT_NE(said.find(promise.help), std::string::npos) << promise.key << ": " << said;
        for (const char* query : promise.queries) promised.insert({promise.key, query});
    }
    std::set<std::pair<std::string, std::string>> asked;
    for (const MapEntry& entry : Map().entries) {
        for (const std::string& token : Between(entry.action, "show_text &quot;@", "@&quot;")) {
            if (kAllProgramCommands.count(token) || IsPadNameToken(token)) continue;
            asked.insert({entry.key, token});
        }
    }
    EXPECT_EQ(asked, promised);
}

// The pad numbers of a key's pad-name tokens and of the pads it plays, in
// the order they stand, a number repeated right after itself counted once:
// the branch that speaks a pad's name and the one that plays it choose the
// pad by the same tests in the same order.
std::vector<int> PadNumbersInOrder(const std::string& action, const std::regex& pattern) {
    std::vector<int> out;
    for (std::sregex_iterator it(action.begin(), action.end(), pattern), end; it != end; ++it) {
        const std::string found = (*it)[1];
        const int n = std::isdigit(static_cast<unsigned char>(found[0])) ? std::stoi(found) : PadNumber(found);
        if (out.empty() || out.back() != n) out.push_back(n);
    }
    return out;
}

TEST(AccessKeysMap, PadKeysNameThePadsTheyPlay) {
    struct Kind {
        const char* name;
        std::regex token;   // a pad-name token, its number in words
        std::regex played;  // the verb that plays the pad, its number
    };
    const Kind kinds[] = {
        {"sampler", std::regex("@SamplePad([A-Za-z]+)Name@"), std::regex("sampler_pad (\\d+)")},
        {"deck pad", std::regex("@Deck(?:One|Two|Three|Four)Pad([A-Z][a-z]+)@"), std::regex("[ ?:]pad (\\d+)")},
        {"shifted pad", std::regex("@Deck(?:One|Two|Three|Four)PadShift([A-Za-z]+)@"),
         std::regex("[ ?:]padshift (\\d+)")},
    };
    std::set<std::string> keysWithNames;
    for (const MapEntry& entry : Map().entries) {
        for (const Kind& kind : kinds) {
            const std::vector<int> named = PadNumbersInOrder(entry.action, kind.token);
            if (named.empty()) continue;
            keysWithNames.insert(entry.key);
            EXPECT_EQ(named, PadNumbersInOrder(entry.action, kind.played)) << entry.key << ", " << kind.name;
        }
    }
    // The number keys 1 to 8 with and without SHIFT, CTRL and ALT, on the row
    // and on the number pad, in sampler mode and in pads mode.
    EXPECT_EQ(keysWithNames.size(), 104u);
    EXPECT_EQ(PadNumbersInOrder(Find("1")->action, kinds[0].token), (std::vector<int>{9, 17, 25, 1}));
    EXPECT_EQ(PadNumbersInOrder(Find("CTRL+NUM8")->action, kinds[1].token), (std::vector<int>{16, 8}));
    EXPECT_EQ(PadNumbersInOrder(Find("ALT+SHIFT+3")->action, kinds[2].token), (std::vector<int>{11, 3}));
}

// ---- The number keys 1 to 8: what their help says in each mode ----------

// The state the number keys read: their script variables, the selected
// deck and whether VirtualDJ is older than the build that has stems. The
// check runs every key in thousands of states, so a state is a few numbers
// and each test of a key is read once, not at every question.
constexpr int kNumkeyMode = 0, kNumkeyHelpMode = 6, kNumkeyPlaces = 7;
struct NumkeyState {
    // The number-key mode ($numrowmode on the row, $numpadmode on the pad),
    // $spadbank, $padbank, $corvalenannouncepadname, $leftdecknumber,
    // $rightdecknumber and $helpmode, in this order.
    int values[kNumkeyPlaces] = {};
    int selectedDeck = 1;
    bool oldBuild = false;
};

// The names of the variables of a state, for the key row or the number pad.
std::vector<std::string> NumkeyVariables(bool numberPad) {
    return {numberPad ? "$numpadmode" : "$numrowmode", "$spadbank", "$padbank", "$corvalenannouncepadname",
            "$leftdecknumber", "$rightdecknumber", "$helpmode"};
}

std::string NumkeyStateText(const NumkeyState& state, const std::vector<std::string>& names) {
    std::string text;
    for (int place = 0; place < kNumkeyHelpMode; ++place) {
        text += (place ? ", " : "") + names[place] + " " + std::to_string(state.values[place]);
    }
    return text + ", selected deck " + std::to_string(state.selectedDeck) + (state.oldBuild ? ", old VirtualDJ" : "");
}

// One test of a number key, read: a variable (by its place in the state)
// compared with a value or with 0, the selected deck, or VirtualDJ's build.
struct NumkeyTest {
    enum Kind { Variable, SelectedDeck, OldBuild } kind = Variable;
    int place = 0;
    int value = 0;
    bool comparesValue = false;
};

NumkeyTest ReadNumkeyTest(const std::string& test, const std::vector<std::string>& names) {
    if (test.rfind("var $", 0) == 0) {
        const std::size_t blank = test.find(' ', 4);
        const auto name = std::find(names.begin(), names.end(), test.substr(4, blank - 4));
        if (name == names.end()) ADD_FAILURE() << "a variable the number keys do not use: " << test;
        NumkeyTest read{NumkeyTest::Variable, static_cast<int>(name - names.begin()) % kNumkeyPlaces, 0, false};
        if (blank != std::string::npos) read = {NumkeyTest::Variable, read.place, std::stoi(test.substr(blank + 1)), true};
        return read;
    }
    if (test.size() == 13 && test.rfind("deck ", 0) == 0 && test.compare(6, 7, " select") == 0 &&
        std::isdigit(static_cast<unsigned char>(test[5]))) {
        return {NumkeyTest::SelectedDeck, 0, test[5] - '0', true};
    }
    if (test.rfind("param_smaller \"`get_build`\"", 0) == 0) return {NumkeyTest::OldBuild, 0, 0, false};
    ADD_FAILURE() << "a test the number keys do not use: " << test;
    return {};
}

bool NumkeyAsk(const NumkeyTest& test, const NumkeyState& state) {
    switch (test.kind) {
        case NumkeyTest::SelectedDeck: return state.selectedDeck == test.value;
        case NumkeyTest::OldBuild: return state.oldBuild;
        case NumkeyTest::Variable: break;
    }
    const int value = state.values[test.place];
    return test.comparesValue ? value == test.value : value != 0;
}

// Every command a number key's script runs in that state, in order; `tests`
// holds each of its tests, read.
std::vector<std::string> NumkeyRun(const vdjscript::Chain& script, const std::map<std::string, NumkeyTest>& tests,
                                   const NumkeyState& state) {
    std::vector<std::string> done;
    vdjscript::Run(
        script, [&](const std::string& test) { return NumkeyAsk(tests.at(test), state); },
        [&done](const std::string& command) { done.push_back(command); });
    return done;
}

// The words a number key's help must hold for each thing its action does:
// the mode it is in, the sample, pad, slot or cue by its number, the loop
// by its size, the stem, the deck by its side, and the key held or not.
std::vector<std::string> NumkeyWordsFor(const std::string& command, const std::string& side) {
    static const std::map<std::string, std::string> sizes = {
        {"0.25", "a quarter beat"}, {"0.5", "half a beat"}, {"1", "1 beat"}, {"2", "2 beats"},
        {"4", "4 beats"},           {"8", "8 beats"},       {"16", "16 beats"}, {"32", "32 beats"}};
    static const std::map<std::string, std::string> stems = {
        {"Vocal", "vocal"}, {"Instru", "instrumental"}, {"Bass", "bass"}, {"Kick", "kick"}, {"HiHat", "hi-hat"}};
    static const std::regex verb("(?:deck (\\d) )?(\\w+)(?: '?([\\w.]+)'?)?( while_pressed)?");
    static const std::regex sampleName("show_text \"@SamplePad(\\w+)Name@\" 40ms");
    static const std::regex padName("show_text \"@Deck(?:One|Two|Three|Four)Pad(Shift)?([A-Z][a-z]+)@\" 40ms");
    std::smatch m;
    if (std::regex_match(command, m, sampleName)) return {"says the name of sample " + std::to_string(PadNumber(m[1])) + " of"};
    if (std::regex_match(command, m, padName)) {
        const std::string pad = "pad " + std::to_string(PadNumber(m[2])) + " of the pad page " + side;
        return {m[1].matched ? "says the name of the shift action of " + pad : "says the name of " + pad};
    }
    if (command == "show_text \"%%VDJ2021ONLY%%\" 40ms") return {"needs Virtual DJ 2021 or newer"};
    if (command == "show_text \"@fx11@\" 40ms") return {"effects in the first three slots of deck 1"};
    if (command == "show_text \"@fx21@\" 40ms") return {"effects in the first three slots of deck 2"};
    if (command == "show_text \"@fxmic@\" 40ms") return {"effects of the microphone"};
    if (command.rfind("show_text", 0) == 0 || command.rfind("repeat_start", 0) == 0) return {};
    // Tells the device mapper which key switches pad names off, for the words
    // of the name's announcement; nothing a press does.
    if (command.rfind("set $padnamesoffkey ", 0) == 0) return {};
    if (command == "nothing") return {"Does nothing in"};
    if (!std::regex_match(command, m, verb)) return {"(a command the check does not know: " + command + ")"};
    const std::string name = m[2], value = m[3];
    const bool held = m[4].matched;
    if (m[1].matched) {
        const bool left = (m[1].str() == "1" || m[1].str() == "3");
        if (side != (left ? "of the left deck" : "of the right deck")) return {"(deck " + m[1].str() + " from a key of " + side + ")"};
    }
    const std::string whileHeld = "while the key is held";
    if (name == "sampler_pad") {
        std::vector<std::string> words = {"plays sample " + value + " of the current sampler bank"};
        if (held) words.push_back(whileHeld);
        return words;
    }
    if (name == "pad") return {"plays pad " + value + " of the pad page " + side};
    if (name == "padshift") return {"plays the shift action of pad " + value + " of the pad page " + side};
    if (name == "loop") return {"sets a loop of " + sizes.at(value) + " " + std::string(side).replace(0, 2, "on")};
    if (name == "loop_roll") return {"starts a loop roll of " + sizes.at(value) + " " + std::string(side).replace(0, 2, "on")};
    if (name == "hot_cue") return {"sets hot cue " + value + " " + side};
    if (name == "delete_cue") return {"deletes hot cue " + value + " " + side};
    if (name == "effect_active") return {"switches effect slot " + value + " " + side + (held ? " on " + whileHeld : " on or off")};
    if (name == "only_stem") return {"plays only the " + stems.at(value) + " stem " + side};
    if (name == "mute_stem") return {"mutes the " + stems.at(value) + " stem " + side};
    return {"(a verb the check does not know: " + name + ")"};
}

// Each number key 1 to 8, on the row and on the number pad and with every
// modifier but the quick-select one, says in help mode what a press does at
// that moment: in each number-key mode, with each sampler and pad bank, with
// pad names announced or not, on decks 1 and 2 or 3 and 4, on an old or a
// new VirtualDJ. The help follows the same variables as the action.
TEST(AccessKeysMap, NumberKeyHelpSaysWhatAPressDoesInEachMode) {
    const vdjscript::HelpTexts& english = vdjscript::EnglishHelp();
    static const char* const kModes[] = {"loops mode", "effects mode", "sampler mode", "hot cues mode", "stems mode",
                                         "pads mode"};
    const std::vector<std::string> modifiers = {"", "SHIFT+", "MAC+SHIFT+", "CTRL+", "CTRL+SHIFT+",
                                                "ALT+", "ALT+SHIFT+", "CTRL+ALT+"};
    const auto lower = [](const std::string& text) { return core::ToUtf8(core::ToLower(core::FromUtf8(text))); };
    std::map<std::string, std::string> lowerText;  // each help text in lower case, by its key
    int checked = 0;
    for (const std::string& pad : {std::string(), std::string("NUM")}) {
        for (const std::string& modifier : modifiers) {
            for (char digit = '1'; digit <= '8'; ++digit) {
                const std::string key = modifier + pad + digit;
                const MapEntry* entry = Find(key);
                if (entry == nullptr) {
                    EXPECT_TRUE(pad == "NUM" && modifier == "MAC+SHIFT+") << key;
                    continue;
                }
                const vdjscript::Chain script = vdjscript::Parse(vdjscript::Decoded(entry->action));
                const std::string side = modifier.rfind("CTRL+", 0) == 0 && modifier != "CTRL+ALT+" ? "of the left deck"
                                         : modifier.rfind("ALT+", 0) == 0                           ? "of the right deck"
                                                                                                    : "of the selected deck";
                // What each command of this key asks its help to say, worked out once.
                std::map<std::string, std::vector<std::string>> wordsOf;
                // The key's tests, read once. Two states that answer each of them
                // (but help mode's) alike run the key alike, and are checked once.
                const std::vector<std::string> names = NumkeyVariables(!pad.empty());
                std::map<std::string, NumkeyTest> tests;
                vdjscript::EachStep(script, [&](const vdjscript::Node& node, const vdjscript::Way&) {
                    if (node.test && !tests.count(node.command)) tests.emplace(node.command, ReadNumkeyTest(node.command, names));
                });
                std::vector<NumkeyTest> deciding;
                for (const auto& [test, read] : tests) {
                    if (!(read.kind == NumkeyTest::Variable && read.place == kNumkeyHelpMode)) deciding.push_back(read);
                }
                ASSERT_LE(deciding.size(), 64u) << key << ": more tests than a state's answers hold";
                std::set<std::uint64_t> seen;  // the answers of the states checked, one bit a test
                std::string fault;
                for (int mode = 0; mode <= 6 && fault.empty(); ++mode) {
                    for (int bits = 0; bits < 256 && fault.empty(); ++bits) {
                        NumkeyState state;
                        state.values[kNumkeyMode] = mode;
                        state.values[1] = bits & 3;          // $spadbank
                        state.values[2] = (bits >> 2) & 1;   // $padbank
                        state.values[3] = (bits >> 3) & 1;   // $corvalenannouncepadname
                        state.values[4] = (bits >> 4) & 1;   // $leftdecknumber
                        state.values[5] = (bits >> 4) & 1;   // $rightdecknumber
                        state.oldBuild = (bits >> 5) & 1;
                        state.selectedDeck = 1 + ((bits >> 6) & 3);
                        std::uint64_t answers = 0;
                        for (std::size_t i = 0; i < deciding.size(); ++i) {
                            if (NumkeyAsk(deciding[i], state)) answers |= std::uint64_t{1} << i;
                        }
                        if (!seen.insert(answers).second) continue;
                        state.values[kNumkeyHelpMode] = 1;
                        const std::vector<std::string> help = NumkeyRun(script, tests, state);
                        state.values[kNumkeyHelpMode] = 0;
                        const std::vector<std::string> done = NumkeyRun(script, tests, state);
                        ++checked;
                        const std::vector<std::string> keys = Between(help.size() == 1 ? help[0] : "", "\"%%", "%%\"");
                        const auto text = keys.size() == 1 ? english.find(keys[0]) : english.end();
                        // Where the key is, put in words only for a fault.
                        const auto where = [&] { return "with " + NumkeyStateText(state, names); };
                        if (text == english.end()) {
                            fault = "help speaks no one text of the help list " + where() + ": " + testing::PrintToString(help);
                            break;
                        }
                        std::vector<std::string> words;
                        // A quick press in every mode, or the text of the mode the key is in.
                        if (modifier != "CTRL+ALT+") words.push_back(kModes[mode <= 5 ? mode : 0]);  // already lower case
                        for (const std::string& command : done) {
                            auto known = wordsOf.find(command);
                            if (known == wordsOf.end()) {
                                std::vector<std::string> wanted = NumkeyWordsFor(command, side);
                                for (std::string& word : wanted) word = lower(word);
                                known = wordsOf.emplace(command, std::move(wanted)).first;
                            }
                            words.insert(words.end(), known->second.begin(), known->second.end());
                        }
                        auto said = lowerText.find(text->first);
                        if (said == lowerText.end()) said = lowerText.emplace(text->first, lower(text->second)).first;
                        for (const std::string& word : words) {
                            if (said->second.find(word) == std::string::npos) {
                                fault = "\"" + text->first + "\" (" + text->second + ") does not say \"" + word + "\", " +
                                        where() + ", where the key runs " + testing::PrintToString(done);
                                break;
                            }
                        }
                    }
                }
                EXPECT_TRUE(fault.empty()) << key << ": " << fault;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

TEST(AccessKeysMap, RequestVariablesAreSetByTheirKeys) {
    const auto pulse = [](const std::string& variable) {
        return "set $" + variable + " 1 &amp; repeat_start &quot;MyWait&quot; 50ms 1 &amp; set $" + variable + " 0";
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"F1", "set $deckoneremain 1 while_pressed"},
        {"F2", "set $decktworemain 1 while_pressed"},
        {"F3", "set $deckthreeremain 1 while_pressed"},
        {"F4", "set $deckfourremain 1 while_pressed"},
        {"CTRL+F1", "set $deckoneinfo 1 while_pressed"},
        {"CTRL+F2", "set $decktwoinfo 1 while_pressed"},
        {"CTRL+F3", "set $deckthreeinfo 1 while_pressed"},
        {"CTRL+F4", "set $deckfourinfo 1 while_pressed"},
        {"SHIFT+F1", pulse("deckonebpmandkey")},
        {"SHIFT+F4", pulse("deckfourbpmandkey")},
        {"R", pulse("elapsedrecord")},
        {"SHIFT+R", pulse("elapsedrecord")},
        {"A", "doubleclick ? " + pulse("CorvalenAutomixLength")},
        {"E", "doubleclick ? " + pulse("corvalenbrowserstatus")},
        {"CTRL+ALT+SPACE", pulse("corvalenbrowserstatus")},
        {"F9", "var $swdeckselect 1 ? set $swdeckselect 0 : set $swdeckselect 1"},
    };
    for (const auto& [key, fragment] : cases) {
        const MapEntry* entry = Find(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_NE(entry->action.find(fragment), std::string::npos) << key << ": " << entry->action;
    }
    // Decks 3 and 4 are asked for only while VirtualDJ shows four decks.
    for (const char* key : {"F3", "F4", "CTRL+F3", "CTRL+F4", "SHIFT+F3", "SHIFT+F4"}) {
        EXPECT_EQ(Find(key)->action.rfind("get_decks 4 ? ", 0), 0u) << key;
    }
}

TEST(AccessKeysMap, PlaceholdersStandInTheFormsTheMapWriterExpands) {
    const auto countIn = [](std::string_view text, std::string_view fragment) {
        int n = 0;
        for (std::size_t at = 0; (at = text.find(fragment, at)) != std::string_view::npos; ++at) ++n;
        return n;
    };
    const auto count = [&countIn](std::string_view fragment) {
        int n = 0;
        for (const MapEntry& entry : Map().entries) n += countIn(entry.action, fragment);
        return n;
    };
    EXPECT_EQ(count("%%VARIBLES%%"), 1);
    EXPECT_NE(Find("CTRL+ALT+A")->action.find("%%CustomAccessKeysMapperSelected%%"), std::string::npos);
    const std::string talkover = "set $dmmvt 1 & mic_talkover %%talkoverlevel%%% %%talkovertime%%ms ";
    EXPECT_EQ(count(talkover), 3);  // the I key's two talkover modes and CTRL+ALT+I
    EXPECT_EQ(count(talkover), count("%%talkoverlevel%%"));
    EXPECT_EQ(count(talkover), count("%%talkovertime%%"));
    // The quick-select keys: Control plus Alt plus Shift with a digit of the
    // number row or of the number pad. Each digit's pad page stands ten times
    // in the map and its sampler bank six, all in that digit's two keys: four
    // pad pages and the help's page on each key; on each key the bank, the
    // help's bank and the bank of the double press's confirmation. The help
    // and the confirmation name the values after the group's help key; the
    // confirmation's second value is the bank VirtualDJ's sampler holds when
    // the text is shown, after the switch.
    for (int i = 0; i <= 9; ++i) {
        const std::string digit = std::to_string(i);
        const std::string page = "%%PadPageQS" + digit + "%%";
        const std::string bank = "%%SamplerBankQS" + digit + "%%";
        EXPECT_EQ(count(page), 10) << page;
        EXPECT_EQ(count(bank), 6) << bank;
        struct Group {
            const MapEntry* key;
            const char* name;      // of the group's help texts
            const char* variable;  // the group's mode
        };
        const Group groups[] = {{Find("CTRL+ALT+SHIFT+" + digit), "qsrow", "$numrowmode"},
                                {Find("CTRL+ALT+SHIFT+NUM" + digit), "qspad", "$numpadmode"}};
        for (const Group& group : groups) {
            ASSERT_NE(group.key, nullptr) << digit;
            const std::string& action = group.key->action;
            SCOPED_TRACE(group.key->key + ": " + action);
            EXPECT_EQ(countIn(action, page), 5);
            EXPECT_EQ(countIn(action, bank), 3);
            const std::string help = std::string("%%KBHCAS") + group.name;
            EXPECT_EQ(action.rfind("var $helpmode ? show_text &quot;" + help + "_h%%" + page + "|" + bank +
                                       "&quot; 40ms : doubleclick ? ",
                                   0),
                      0u);
            EXPECT_NE(action.find("sampler_bank &quot;" + bank + "&quot; &amp; set " + group.variable +
                                  " 2 &amp; show_text &quot;" + help + "_1%%" + bank + "|`get_sampler_bank`&quot; 40ms : "),
                      std::string::npos);
        }
    }
    // Pad-name tokens are written as the writer finds them: shown for 40 ms.
    for (const MapEntry& entry : Map().entries) {
        for (const std::string& token : Between(entry.action, "&quot;@", "@&quot;")) {
            if (token.rfind("SamplePad", 0) == 0 || token.rfind("DeckOnePad", 0) == 0 ||
                token.rfind("DeckTwoPad", 0) == 0 || token.rfind("DeckThreePad", 0) == 0 ||
                token.rfind("DeckFourPad", 0) == 0) {
                if (token.find("PadPageName") != std::string::npos) continue;
                EXPECT_NE(entry.action.find("show_text &quot;@" + token + "@&quot; 40ms"), std::string::npos)
                    << entry.key << " " << token;
            }
        }
    }
}

}  // namespace
