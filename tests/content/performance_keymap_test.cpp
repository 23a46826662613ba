// The built-in performance keymap and its help page: the frame the program
// relies on (tags, first map lines, note, closing), the vocabulary its actions
// may use, and a help page that names keys the map has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/keymap_tags.h"
#include "content/mapper_macros.h"
#include "content/pad_names.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "localization/language_load.h"
#include "support/vdj_script.h"
#include "support/xml_check.h"
#include "vdjlink/builtin_commands.h"

namespace {

namespace vdjscript = testsupport::vdjscript;
using core::FromUtf8;
using core::ToUtf8;

std::string_view Keymap() { return embedded::DataText("content/performance_keymap.xml"); }
std::string_view Help() { return embedded::DataText("content/performance_keymap_help.html"); }

// The lines of a text whose every line ends with CR LF (checked).
std::vector<std::string> CrLfLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string_view::npos) << "the text does not end with CR LF";
        if (end == std::string_view::npos) break;
        lines.emplace_back(text.substr(start, end - start));
        EXPECT_EQ(lines.back().find_first_of("\r\n"), std::string::npos) << lines.back();
        start = end + 2;
    }
    return lines;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool IsMapLine(const std::string& line) { return Upper(line).find("<MAP VALUE=") != std::string::npos; }
bool IsComment(const std::string& line) { return line.starts_with("<!--"); }

std::string KeyOf(const std::string& line) {
    const std::size_t at = line.find("<map value=\"") + 12;
    return line.substr(at, line.find('"', at) - at);
}

// Every "<open>name<close>" in the text.
std::vector<std::string> Between(std::string_view text, std::string_view open, std::string_view close) {
    std::vector<std::string> found;
    for (std::size_t at = 0; (at = text.find(open, at)) != std::string_view::npos;) {
        const std::size_t from = at + open.size();
        const std::size_t to = text.find(close, from);
        if (to == std::string_view::npos) break;
        found.emplace_back(text.substr(from, to - from));
        at = to + close.size();
    }
    return found;
}

// Each key of the map with its action as VirtualDJ reads it.
std::map<std::string, std::string> KeyActions() {
    std::map<std::string, std::string> actions;
    for (auto& [key, action] : vdjscript::MapEntries(Keymap())) actions[std::move(key)] = std::move(action);
    return actions;
}

std::set<std::string> MapKeys() {
    std::set<std::string> keys;
    for (const std::string& line : CrLfLines(Keymap()))
        if (IsMapLine(line) && !IsComment(line)) keys.insert(Upper(KeyOf(line)));
    return keys;
}

TEST(PerformanceKeymap, FrameTagsAndFirstMapLines) {
    const std::string_view text = Keymap();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; }));
    const std::vector<std::string> lines = CrLfLines(text);
    ASSERT_GT(lines.size(), 20u);
    const std::vector<std::string> head = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                           "<mapper device=\"KEYBOARD\" version=\"830\" date=\"2021--03-10\">",
                                           "<info> Tarnhal Performance V7.0</info>", "<!-- (ckid)thpkm(/ckid)  -->",
                                           "<!-- (ckversion)7.0(/ckversion) -->"};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), head);

    // The template's explanatory comments follow, then the note, then the
    // map's own start and switch-back entries.
    const std::vector<std::string> templateLines =
        CrLfLines(std::string(embedded::DataText("content/custom_keymap_template.xml")) + "\r\n");
    std::size_t at = 5;
    for (std::size_t i = 2; i < templateLines.size() && IsComment(templateLines[i]) && !IsMapLine(templateLines[i]) &&
                            templateLines[i].find("Default Keyboard Commands") == std::string::npos;
         ++i, ++at) {
        EXPECT_EQ(lines[at], templateLines[i]);
    }
    EXPECT_GT(at, 6u);
    EXPECT_EQ(FromUtf8(lines[at]), localization::kGeneratedFileNote);
    EXPECT_TRUE(lines[at + 1].starts_with("\t<map value=\"ONINIT\" action=\"set $")) << lines[at + 1];
    EXPECT_TRUE(lines[at + 2].starts_with("\t<map value=\"CTRL+ALT+A\" action=")) << lines[at + 2];
    EXPECT_EQ(core::CountOf(FromUtf8(text), localization::kGeneratedFileNote), 1u);

    EXPECT_TRUE(text.ends_with("<!-- End of editing area. don't change anyting below this line. -->\r\n"
                               "</mapper>\r\n\r\n"));
    const std::u16string joined = core::ReplaceAll(FromUtf8(text), u"\r\n", u"");
    EXPECT_EQ(ToUtf8(content::KeymapTitleOf(joined)), " Tarnhal Performance V7.0");
    EXPECT_EQ(ToUtf8(content::KeymapIdOf(joined)), "thpkm");
    EXPECT_EQ(content::KeymapVersionOf(joined), 7.0f);
}

TEST(PerformanceKeymap, MapLinesKeysAndGroups) {
    const std::vector<std::string> lines = CrLfLines(Keymap());
    int mapLines = 0, commented = 0, groups = 0;
    bool inMaps = false, inEditingArea = false;
    std::set<std::string> keys;
    for (const std::string& line : lines) {
        if (line.find("Editing area") != std::string::npos) inEditingArea = true;
        if (IsMapLine(line)) {
            if (IsComment(line)) {
                ++commented;
                continue;
            }
            inMaps = true;
            ++mapLines;
            EXPECT_FALSE(inEditingArea) << line;
            EXPECT_TRUE(keys.insert(Upper(KeyOf(line))).second) << "twice: " << KeyOf(line);
        } else if (inMaps && !inEditingArea && IsComment(line)) {
            ++groups;
        }
    }
    EXPECT_EQ(mapLines, 255);
    EXPECT_EQ(commented, 1);
    EXPECT_EQ(groups, 15);
}

TEST(PerformanceKeymap, ActionsUseOnlyTheProgramsVocabulary) {
    // The actions of the map lines (the comments hold examples).
    std::string text;
    for (const std::string& line : CrLfLines(Keymap()))
        if (IsMapLine(line) && !IsComment(line)) text += line + "\n";
    // Keyboard-help keys: each one the announcement engine knows.
    std::set<std::string> helpKeys;
    for (const auto& row : localization::ReadHelpTable(localization::HelpTable::AccessKeys))
        helpKeys.insert(ToUtf8(row.Key));
    std::set<std::string> used;
    for (const std::string& key : Between(text, "&quot;%%", "%%&quot;")) {
        EXPECT_TRUE(helpKeys.count(key)) << key;
        used.insert(key);
    }
    EXPECT_EQ(used.size(), 105u);
    EXPECT_TRUE(used.count("AccessKeysMapperSelected"));

    // Announcement tokens: built-in commands, the engine's own commands and
    // pad names only.
    std::set<std::string> known = {"OCR", "ContextMenu", "SavePrepareStems", "RemoveFavoriteFolder", "HideFolder",
                                   "CopyFile", "VDJVersion", "ShutUp", "SpeechRatePlus", "SpeechRateMinus",
                                   "SpeechVolumePlus", "SpeechVolumeMinus", "MuteSpeech", "AllPadPages", "AutoVolume",
                                   "AutoLoops", "AutoEq", "AutoBpm", "AutoParam", "AutoFilterParam",
                                   "WarningNotifications", "AutoCrossfade"};
    for (const auto& record : vdjlink::BuiltInCommandData()) {
        const std::string name = ToUtf8(record.ShowTextCommand);
        if (name.size() > 2 && name.front() == '@' && name.back() == '@') known.insert(name.substr(1, name.size() - 2));
    }
    for (const auto& token : content::PadNameTokens()) known.insert(ToUtf8(token.Name));
    int padNames = 0;
    for (const std::string& token : Between(text, "show_text &quot;@", "@&quot;")) {
        EXPECT_TRUE(known.count(token)) << token;
        if (token.find("Pad") != std::string::npos && token != "PPN") ++padNames;
    }
    EXPECT_GT(padNames, 0);

    // A display text chained right after another would replace it unheard.
    EXPECT_EQ(text.find("40ms &amp; show_text"), std::string::npos);
    EXPECT_EQ(text.find("40ms & show_text"), std::string::npos);

    // Nothing for the macro engine to expand but the talkover level and time,
    // in the one form that deployment and the options window keep equal to
    // the program's settings: the map goes into VirtualDJ as written, apart
    // from those and the two entries the deployment puts first.
    for (const char* placeholder :
         {"%%VARIBLES%%", "%%PadPageQS", "%%SamplerBankQS", "^^", "%%CustomAccessKeysMapperSelected%%"}) {
        EXPECT_EQ(text.find(placeholder), std::string::npos) << placeholder;
    }
    const std::u16string actions = FromUtf8(text);
    EXPECT_EQ(core::CountOf(actions, u"set $dmmvt 1 & mic_talkover %%talkoverlevel%%% %%talkovertime%%ms "), 1u);
    EXPECT_EQ(core::CountOf(actions, u"%%talkoverlevel%%"), 1u);
    EXPECT_EQ(core::CountOf(actions, u"%%talkovertime%%"), 1u);
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    ASSERT_TRUE(xmlcheck::ParseXml(xmlcheck::StrictXml(std::string(Keymap())), items, error)) << error;
    EXPECT_EQ(items.front().name, "mapper");
}

const std::vector<vdjscript::MapEntry>& KeymapEntries() {
    static const std::vector<vdjscript::MapEntry> entries = vdjscript::MapEntries(Keymap());
    return entries;
}

// CTRL+ALT+I, in this map and in the AccessKeys map alike, switches talkover
// on with the level and time that deployment puts in place of the
// placeholders, marking $dmmvt as the AccessKeys map's I key does, and off
// again bare; after either it says what VirtualDJ's talkover now is.
TEST(PerformanceKeymap, TheTalkoverKeySwitchesWithTheProgramsLevelAndTimeAndSaysWhatIs) {
    for (const auto* map : {&KeymapEntries(), &vdjscript::BuiltInMap()}) {
        SCOPED_TRACE(map == &KeymapEntries() ? "performance keymap" : "AccessKeys map");
        vdjscript::StandIn vdj;
        vdj.map = map;
        vdj.switches["mic_talkover"] = false;
        vdj.onWithValues = {"mic_talkover"};
        const std::string withLevelAndTime = "mic_talkover %%talkoverlevel%%% %%talkovertime%%ms";

        EXPECT_EQ(vdj.Press("CTRL+ALT+I"), std::vector<std::string>{"%%KBHCAi_2%%"});
        EXPECT_EQ(vdj.verbs, std::vector<std::string>{withLevelAndTime});
        EXPECT_TRUE(vdj.switches["mic_talkover"]);
        EXPECT_EQ(vdj.variables["$dmmvt"], 1);
        EXPECT_EQ(vdjscript::English("%%KBHCAi_2%%"), "Talkover on.");

        EXPECT_EQ(vdj.Press("CTRL+ALT+I"), std::vector<std::string>{"%%KBHCAi_3%%"});
        EXPECT_EQ(vdj.verbs, std::vector<std::string>{"mic_talkover"});
        EXPECT_FALSE(vdj.switches["mic_talkover"]);
        EXPECT_EQ(vdj.variables["$dmmvt"], 0);
        EXPECT_EQ(vdjscript::English("%%KBHCAi_3%%"), "Talkover off.");

        // A talkover that VirtualDJ does not switch on is said to be off.
        vdj.stuck = {"mic_talkover"};
        EXPECT_EQ(vdj.Press("CTRL+ALT+I"), std::vector<std::string>{"%%KBHCAi_3%%"});
        EXPECT_EQ(vdj.verbs, std::vector<std::string>{withLevelAndTime});

        // In help mode it only speaks its help.
        vdj.variables["$helpmode"] = 1;
        EXPECT_EQ(vdj.Press("CTRL+ALT+I"), std::vector<std::string>{"%%KBHCAi_1%%"});
        EXPECT_TRUE(vdj.verbs.empty());
    }
}

// The keys that work on one list of the browser act only while the browser's
// focus is in that pane, and elsewhere say that the command is not available
// there: a DELETE in the songs list removes nothing.
TEST(PerformanceKeymap, BrowserKeysActOnlyInThePaneTheirHelpNames) {
    struct Case {
        const char* key;
        const char* pane;  // the pane it acts in
        const char* help;  // the help text, which names that pane
        std::vector<std::string> acts;
        std::vector<std::string> shows;
    };
    const Case cases[] = {
        {"DELETE", "sideview", "KBHdelete_1", {"browser_remove"}, {}},
        {"SHIFT+=", "sideview", "KBHSplus_1", {"browser_move +1"}, {}},
        {"SHIFT+-", "sideview", "KBHSminus_1", {"browser_move -1"}, {}},
        {"CTRL+O", "songs", "KBHCo_1", {}, {"@CopyFile@"}},
        {"ALT+O", "folders", "KBHAo_1", {}, {"@HideFolder@"}},
        {"CTRL+SHIFT+O", "folders", "KBHCSo_1", {}, {"@RemoveFavoriteFolder@"}},
    };
    const std::map<std::string, std::string> paneWords = {
        {"sideview", "side view"}, {"songs", "songs list"}, {"folders", "folder"}};
    for (const Case& c : cases) {
        for (const std::string pane : {"folders", "songs", "sideview"}) {
            vdjscript::StandIn vdj;
            vdj.map = &KeymapEntries();
            vdj.unknownTestsFail = false;
            vdj.trueTests = {"browser_window '" + pane + "'"};
            const std::vector<std::string> shown = vdj.Press(c.key);
            if (pane == c.pane) {
                EXPECT_EQ(vdj.verbs, c.acts) << c.key << " in " << pane;
                EXPECT_EQ(shown, c.shows) << c.key << " in " << pane;
            } else {
                EXPECT_TRUE(vdj.verbs.empty()) << c.key << " in " << pane << " runs " << vdj.verbs.front();
                EXPECT_EQ(shown, std::vector<std::string>{"%%KBHNoBrowserCommand%%"}) << c.key << " in " << pane;
            }
        }
        vdjscript::StandIn help;
        help.map = &KeymapEntries();
        help.variables["$helpmode"] = 1;
        ASSERT_EQ(help.Press(c.key), std::vector<std::string>{"%%" + std::string(c.help) + "%%"}) << c.key;
        EXPECT_NE(vdjscript::English(help.Said()).find(paneWords.at(c.pane)), std::string::npos)
            << c.key << "'s help does not name the " << paneWords.at(c.pane) << ": " << vdjscript::English(help.Said());
    }
}

TEST(PerformanceKeymapHelp, SectionsAndKeyLinesNameKeysOfTheMap) {
    const std::string_view text = Help();
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c > 0 && c < 0x7F; }));
    EXPECT_EQ(Upper(std::string(text)).find("<BR"), std::string::npos);
    EXPECT_EQ(Upper(std::string(text)).find("</BR"), std::string::npos);
    const std::vector<std::string> lines = CrLfLines(text);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "<HTML>");
    EXPECT_NE(std::find(lines.end() - 3, lines.end(), "</HTML>"), lines.end());

    const std::set<std::string> mapKeys = MapKeys();
    int inH3 = 0, inBold = 0, keyLines = 0;
    std::set<std::string> named;
    for (const std::string& line : lines) {
        if (line.starts_with("<h3>-- ") && line.ends_with(" --</h3>")) ++inH3;
        if (line.starts_with("<b>-- ") && line.ends_with(" --</b>")) ++inBold;
        const std::size_t split = line.find("</b>  :  ");
        if (!line.starts_with("<b>") || split == std::string::npos) continue;
        ++keyLines;
        const std::string key = Upper(line.substr(3, split - 3));
        EXPECT_TRUE(mapKeys.count(key)) << "not in the map: " << key;
        EXPECT_TRUE(named.insert(key).second) << "twice: " << key;
        EXPECT_GT(line.size(), split + 12) << "no description: " << line;
    }
    EXPECT_EQ(inH3, 21);
    EXPECT_EQ(inBold, 1);
    EXPECT_EQ(keyLines, 231);
    for (const char* section : {"<h3>-- Miscellaneous Commands --</h3>", "<h3>-- Browser Commands --</h3>"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), section), lines.end()) << section;
}

// The help page, the map's title and its version tag name one version: the
// tag decides whether a user's installed copy is replaced by a newer build's,
// and the title and the page are what the user hears and reads of it.
TEST(PerformanceKeymapHelp, NamesTheVersionOfTheMap) {
    const std::u16string joined = core::ReplaceAll(FromUtf8(Keymap()), u"\r\n", u"");
    const std::string version = ToUtf8(core::GetStringBetweenTwoStrings(joined, u"(ckversion)", u"(/ckversion)", 1));
    ASSERT_FALSE(version.empty());
    EXPECT_TRUE(ToUtf8(content::KeymapTitleOf(joined)).ends_with(" V" + version));
    const std::vector<std::string> lines = CrLfLines(Help());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<h1>Tarnhal Performance KeyMap V" + version + "</h1>"),
              lines.end())
        << "the help page's heading does not name version " << version;
}

// The help page says what the keys say: a key whose help speaks one text
// has that text as its line, and a key of decks 3 and 4 (which does nothing
// while two decks are shown) says so after it. A key whose help follows a
// mode has a line of its own that names every mode.
TEST(PerformanceKeymapHelp, AKeysLineIsTheTextItsHelpSpeaks) {
    static const std::regex oneText(R"re(^(get_decks 4 \? )?var \$helpmode \? show_text "([^"]*)" 40ms : )re");
    const std::map<std::string, std::string> actions = KeyActions();
    const vdjscript::HelpTexts& english = vdjscript::EnglishHelp();
    int compared = 0;
    for (const std::string& line : CrLfLines(Help())) {
        const std::size_t split = line.find("</b>  :  ");
        if (!line.starts_with("<b>") || split == std::string::npos) continue;
        const std::string key = line.substr(3, split - 3);
        const auto action = actions.find(key);
        std::smatch help;
        if (action == actions.end() || !std::regex_search(action->second, help, oneText)) continue;
        std::string said = help[2];
        if (said.starts_with("%%")) {
            const auto text = english.find(said.substr(2, said.size() - 4));
            ASSERT_NE(text, english.end()) << said;
            said = text->second;
        } else {
            said = said.substr(1);
        }
        if (help[1].matched) said += " Works only while Virtual DJ shows four decks.";
        EXPECT_EQ(line.substr(split + 9), said) << key;
        ++compared;
    }
    EXPECT_GT(compared, 180);
}

// A key whose help speaks of the selected deck and whose announcement
// depends on which deck is selected names the right deck with four decks too:
// it tests decks 1, 2 and 3 in turn (deck 4 is what is left). A key that only
// knows decks 1 and 2 says so in its help instead.
TEST(PerformanceKeymap, AnAnnouncementOfTheSelectedDeckFollowsAllFourDecks) {
    // A deck's announcement, after the key a pad's name tells to switch the
    // names off.
    const auto announces = [](const std::string& action, int deck) {
        return std::regex_search(action, std::regex("deck " + std::to_string(deck) +
                                                    R"re( select \? (set \$padnamesoffkey \d+ & )?show_text "@)re"));
    };
    int checked = 0;
    for (const auto& [key, action] : KeyActions()) {
        if (!announces(action, 1)) continue;
        ++checked;
        if (action.find("selected deck") == std::string::npos) continue;
        for (int deck : {2, 3}) EXPECT_TRUE(announces(action, deck)) << key << " does not announce deck " << deck;
    }
    EXPECT_EQ(checked, 15) << "D, SHIFT+H, NUM/, NUM1 to NUM8 and SHIFT+NUM1 to SHIFT+NUM4";
}

// VirtualDJ runs the first press of a double press as a single press, so a
// double press that says by how many milliseconds it moved something counts
// the first press too.
TEST(PerformanceKeymap, ADoublePressThatSaysHowFarCountsBothPresses) {
    static const std::regex shape(
        R"re(doubleclick \? (\w+) ([+-]\d+)ms & show_text "%%(\w+)%%" 40ms : (\w+) ([+-]\d+)ms)re");
    static const std::regex amount(R"((\d+) milliseconds)");
    const vdjscript::HelpTexts& english = vdjscript::EnglishHelp();
    int checked = 0;
    for (const auto& [key, action] : KeyActions()) {
        std::smatch press;
        if (!std::regex_search(action, press, shape) || press[1] != press[4]) continue;
        const int both = std::abs(std::stoi(press[2])) + std::abs(std::stoi(press[5]));
        const auto text = english.find(press[3]);
        ASSERT_NE(text, english.end()) << key;
        std::smatch said;
        ASSERT_TRUE(std::regex_search(text->second, said, amount)) << key << ": " << text->second;
        EXPECT_EQ(std::stoi(said[1]), both) << key << " says \"" << text->second << "\"";
        ++checked;
    }
    EXPECT_EQ(checked, 2) << "the beat grid keys, CTRL+ALT+LEFT and CTRL+ALT+RIGHT";
}

}  // namespace
