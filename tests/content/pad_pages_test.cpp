// The built-in pad pages: what each page holds, and how they are written into
// VirtualDJ's "Pads" folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "content/pad_pages.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "platform/files.h"
#include "support/test_env.h"
#include "support/xml_check.h"

namespace {

using core::ToUtf8;

struct PageShape {
    std::u16string_view file;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string pads, shiftPads, params;  // slot numbers, "1-5" or a list
    bool menu;
};

// What each page element carries and which slots it fills.
const std::vector<PageShape> kShapes = {
    {u"Corvalen.xml", {{"name", "Corvalen Custom"}}, "1 2 3 4 5", "", "1", false},
    {u"hotcues.xml", {{"shortname", "HC"}, {"name", "hotcues"}}, "1-16", "1-16", "1 2", true},
    {u"CorvalenSampler.xml", {{"name", "CorvalenSampler"}}, "1-8", "1 2 3 4 5 6 8", "1 2", true},
    {u"equalizer.xml", {}, "1-7", "1 2 3 4 5 6", "", false},
    {u"Dub Loop.xml", {}, "1-8", "1-8", "1 2", false},
    {u"Corvalen Effects.xml", {}, "1-16", "1-16", "", false},
    {u"Corvalen Mic Sampler aux Effects.xml", {}, "1-16", "1-16", "", false},
    {u"Accessibility.xml", {{"name", "Accessibility"}}, "1 2 3", "", "", false},
    {u"Stems FX.xml", {{"name", "Stems FX"}}, "1-8", "1 2 3 4 8", "1 2", false},
    {u"Corvalen Stems FX.xml", {}, "1-8", "3 4 7 8", "", false},
    {u"Corvalen Auto BPM Transitions.xml", {}, "1-9", "3", "1 2", false},
};

std::vector<std::string> Slots(const std::string& prefix, const std::string& slotList) {
    std::vector<std::string> slots;
    if (slotList.empty()) return slots;
    if (const auto dash = slotList.find('-'); dash != std::string::npos) {
        for (int n = std::stoi(slotList.substr(0, dash)); n <= std::stoi(slotList.substr(dash + 1)); ++n) {
            slots.push_back(prefix + std::to_string(n));
        }
        return slots;
    }
    for (const std::u16string& n : core::Split(core::FromUtf8(slotList), u" ")) slots.push_back(prefix + ToUtf8(n));
    return slots;
}

TEST(BuiltInPadPages, EachPageHasItsElementSlotsAndForm) {
    ASSERT_EQ(kShapes.size(), content::BuiltInPadPages.size());
    std::size_t pads = 0, shiftPads = 0, params = 0, menus = 0;
    for (std::size_t index = 0; index < kShapes.size(); ++index) {
        const PageShape& shape = kShapes[index];
        const std::string name = ToUtf8(shape.file);
        ASSERT_EQ(content::BuiltInPadPages[index], shape.file);
        const std::string bytes(content::BuiltInPadPageBytes(shape.file));
        ASSERT_FALSE(bytes.empty()) << name;
        // ASCII, CR LF everywhere, the declaration first, "</page>" CR LF last.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && c < 127; })) << name;
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == '\n') {
                EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << name << " at " << at;
            }
            if (bytes[at] == '\r') {
                EXPECT_TRUE(at + 1 < bytes.size() && bytes[at + 1] == '\n') << name << " at " << at;
            }
        }
        EXPECT_TRUE(bytes.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<page")) << name;
        EXPECT_TRUE(bytes.ends_with("\r\n</page>\r\n")) << name;

        std::vector<xmlcheck::XmlItem> items;
        std::string error;
        ASSERT_TRUE(xmlcheck::ParseXml(bytes, items, error)) << name << ": " << error;
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].name, "page") << name;
        EXPECT_EQ(items[0].attributes, shape.attributes) << name;
        std::vector<std::string> seenPads, seenShift, seenParams;
        int seenMenus = 0;
        for (std::size_t item = 1; item < items.size(); ++item) {
            const xmlcheck::XmlItem& element = items[item];
            ASSERT_EQ(element.depth, 2) << name << " " << element.name;
            const std::string label = element.Attribute("name");
            if (element.name == "menu") {
                ++seenMenus;
                continue;
            }
            // Labels are plain or one back-quoted script; every script does something.
            EXPECT_FALSE(label.empty()) << name << " " << element.name;
            EXPECT_TRUE(label.find('`') == std::string::npos || (label.front() == '`' && label.back() == '`'))
                << name << " " << label;
            EXPECT_FALSE(element.text.empty()) << name << " " << element.name;
            // Spoken feedback is a show_text whose text begins with "#".
            for (std::size_t at = element.text.find("show_text"); at != std::string::npos;
                 at = element.text.find("show_text", at + 1)) {
                EXPECT_EQ(element.text.substr(at, 12), "show_text \"#") << name << " " << element.name;
            }
            if (element.name.starts_with("shift_pad")) {
                seenShift.push_back(element.name);
            } else if (element.name.starts_with("pad")) {
                seenPads.push_back(element.name);
            } else if (element.name.starts_with("param")) {
                seenParams.push_back(element.name);
            } else {
                ADD_FAILURE() << name << ": unexpected element " << element.name;
            }
        }
        EXPECT_EQ(seenPads, Slots("pad", shape.pads)) << name;
        EXPECT_EQ(seenShift, Slots("shift_pad", shape.shiftPads)) << name;
        EXPECT_EQ(seenParams, Slots("param", shape.params)) << name;
        EXPECT_EQ(seenMenus, shape.menu ? 1 : 0) << name;
        pads += seenPads.size();
        shiftPads += seenShift.size();
        params += seenParams.size();
        menus += seenMenus;
    }
    EXPECT_EQ(pads, 104u);
    EXPECT_EQ(shiftPads, 79u);
    EXPECT_EQ(params, 11u);
    EXPECT_EQ(menus, 2u);
}

TEST(BuiltInPadPages, TheAccessibilityPageUsesItsVariables) {
    const std::string accessibility(content::BuiltInPadPageBytes(u"Accessibility.xml"));
    for (const char* deck : {"one", "two", "three", "four"}) {
        for (const char* what : {"remain", "bpmandkey", "info"}) {
            const std::string variable = std::string("$deck") + deck + what;
            EXPECT_NE(accessibility.find("set " + variable + " 1 &amp; repeat_start &quot;MyWait&quot; 50ms"),
                      std::string::npos)
                << variable;
            EXPECT_NE(accessibility.find("set " + variable + " 0"), std::string::npos) << variable;
        }
    }
}

// The elements of a built-in page, by slot ("pad1", "shift_pad3", ...).
std::map<std::string, xmlcheck::XmlItem> PageSlots(std::u16string_view file) {
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    EXPECT_TRUE(xmlcheck::ParseXml(std::string(content::BuiltInPadPageBytes(file)), items, error)) << error;
    std::map<std::string, xmlcheck::XmlItem> slots;
    for (const xmlcheck::XmlItem& item : items) slots[item.name] = item;
    return slots;
}

// The branch that VirtualDJ takes through a chain of tests of script
// variables ("var 'NAME' N ? this : that"), with the variables' values (an
// unset variable is 0). Quoted texts are passed over whole.
std::string Branch(std::string script, const std::map<std::string, int>& vars) {
    const auto top = [](const std::string& text, std::size_t from, const auto& stop) {
        char quote = 0;
        for (std::size_t i = from; i < text.size(); ++i) {
            const char c = text[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '`' || c == '\'') {
                quote = c;
            } else if (stop(c, i)) {
                return i;
            }
        }
        return std::string::npos;
    };
    const std::regex test("\\s*var '?([^' ]+)'? (\\d+)\\s*");
    for (;;) {
        const std::size_t question = top(script, 0, [](char c, std::size_t) { return c == '?'; });
        if (question == std::string::npos) return script;
        std::smatch match;
        const std::string condition = script.substr(0, question);
        if (!std::regex_match(condition, match, test)) {
            ADD_FAILURE() << "not a test of a variable: " << condition;
            return script;
        }
        int depth = 0;
        const std::size_t colon = top(script, question + 1, [&depth](char c, std::size_t) {
            if (c == '?') ++depth;
            if (c == ':' && depth-- == 0) return true;
            return false;
        });
        const auto found = vars.find(match[1]);
        const int value = found == vars.end() ? 0 : found->second;
        if (value == std::stoi(match[2])) {
            script = script.substr(question + 1, colon == std::string::npos ? std::string::npos : colon - question - 1);
        } else if (colon == std::string::npos) {
            return "";
        } else {
            script = script.substr(colon + 1);
        }
    }
}

std::string TrimmedBranch(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Page N of the sampler page holds samples 8(N-1)+1 to 8N: its eight pads
// play them and are named after them, and "Next Page" steps through the
// eight pages and says which one it chose.
TEST(BuiltInPadPages, TheSamplerPadsPlayAndNameTheSamplesOfTheCurrentPage) {
    const auto slots = PageSlots(u"CorvalenSampler.xml");
    std::map<std::string, int> vars;  // the page variable starts unset: page 1
    const std::regex next("set '@\\$CorvalenSamplerPage' (\\d+) & show_text \"#Sampler page (\\d+), samples (\\d+) to (\\d+)\\.\"");
    for (int page = 1; page <= 8; ++page) {
        for (int pad = 1; pad <= 8; ++pad) {
            const xmlcheck::XmlItem& element = slots.at("pad" + std::to_string(pad));
            const std::string sample = std::to_string(8 * (page - 1) + pad);
            EXPECT_EQ(TrimmedBranch(Branch(element.text, vars)), "sampler_pad " + sample) << "page " << page << " pad " << pad;
            const std::string name = element.Attribute("name");
            ASSERT_TRUE(name.size() > 2 && name.front() == '`' && name.back() == '`') << name;
            EXPECT_EQ(TrimmedBranch(Branch(name.substr(1, name.size() - 2), vars)), "get_sample_name " + sample)
                << "page " << page << " pad " << pad;
        }
        std::smatch step;
        const std::string chosen = TrimmedBranch(Branch(slots.at("shift_pad3").text, vars));
        ASSERT_TRUE(std::regex_match(chosen, step, next)) << chosen;
        const int following = page % 8 + 1;
        EXPECT_EQ(std::stoi(step[2]), following);
        EXPECT_EQ(std::stoi(step[3]), 8 * (following - 1) + 1);
        EXPECT_EQ(std::stoi(step[4]), 8 * following);
        vars["@$CorvalenSamplerPage"] = std::stoi(step[1]);
    }
    EXPECT_EQ(vars["@$CorvalenSamplerPage"], 0);  // round to page 1
}

// Each pad of the automatic tempo transition page acts through VirtualDJ and
// speaks what VirtualDJ then reports: a switch asks, for what it says, the
// very verb it has just sent (the transition itself, a stem, the key lock);
// a length pad says the number of beats it gives the length option that
// VirtualDJ keeps for the transition; the page's state knob shows
// VirtualDJ's own transition, however it was switched.
TEST(BuiltInPadPages, TheAutoBpmPageSwitchesVirtualDJsOwnTransitionAndItsOptions) {
    const auto slots = PageSlots(u"Corvalen Auto BPM Transitions.xml");
    const std::regex toggle("([a-z_]+(?: '[a-z]+')?) & \\1 \\? (.*)show_text \"#([^\"]+)\" : (.*)show_text \"#([^\"]+)\"");
    std::map<std::string, std::smatch> switches;
    for (const char* slot : {"pad1", "pad5", "pad6", "pad7", "pad8", "pad9"}) {
        std::smatch& m = switches[slot];
        ASSERT_TRUE(std::regex_match(slots.at(slot).text, m, toggle)) << slot << ": " << slots.at(slot).text;
        EXPECT_NE(m[3], m[5]) << slot;
    }
    const std::smatch& transition = switches.at("pad1");
    EXPECT_EQ(transition[1], "auto_bpm_transition");
    EXPECT_EQ(transition[2], "");
    EXPECT_EQ(transition[4], "");
    EXPECT_EQ(slots.at("param2").text, "auto_bpm_transition");
    EXPECT_TRUE(slots.at("shift_pad3").text.starts_with("auto_bpm_transition ? ")) << slots.at("shift_pad3").text;

    // The length is one of VirtualDJ's own options, as the options editor
    // knows them; each pad gives it another length and says which.
    const std::string options(embedded::DataText("vdjsettings/SettingsValueTable.txt"));
    const std::regex length("setting 'autoBpmTransitionLength' (\\d+) & show_text \"#[^\"]* (\\d+) beats\\.\"");
    EXPECT_TRUE(std::regex_search(options, std::regex("\nautoBpmTransitionLength\r?\nFLOAT\r?\n")));
    std::set<std::string> lengths;
    for (const char* slot : {"pad2", "pad3", "pad4"}) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(slots.at(slot).text, m, length)) << slot << ": " << slots.at(slot).text;
        EXPECT_EQ(m[1], m[2]) << slot;
        lengths.insert(m[1]);
    }
    EXPECT_EQ(lengths.size(), 3u);
}

class ExtractPadPagesTest : public testing::Test {
protected:
    ExtractPadPagesTest() {
        docs_ = folders.Documents() + u"\\VirtualDJ";
        pads_ = docs_ + u"\\Pads";
        core::Identity().VDJDocsPath = docs_;
        std::filesystem::create_directories(folders.Native(pads_));
    }
    ~ExtractPadPagesTest() override { core::Identity().VDJDocsPath.clear(); }
    std::u16string Page(std::u16string_view file) const { return pads_ + u"\\" + std::u16string(file); }
    bool Exists(std::u16string_view path) const { return platform::FileSize(path) >= 0; }
    void ExpectAllIntact() const {
        for (std::u16string_view page : content::BuiltInPadPages) {
            EXPECT_EQ(folders.Read(Page(page)), content::BuiltInPadPageBytes(page)) << ToUtf8(page);
        }
    }

    testsupport::TestFolders folders;
    std::u16string docs_, pads_;
};

TEST_F(ExtractPadPagesTest, WritesEveryPageIntoAnEmptyFolderByteForByte) {
    content::ExtractPadPages(0);
    ExpectAllIntact();
    // Written again by force, nothing changes and nothing is kept aside.
    content::ExtractPadPages(1);
    ExpectAllIntact();
    for (std::u16string_view page : content::BuiltInPadPages) EXPECT_FALSE(Exists(Page(page) + u".bak"));
}

TEST_F(ExtractPadPagesTest, UnforcedRewritesOnlyMissingOrDamagedPages) {
    folders.Write(Page(u"equalizer.xml"), std::string(19, 'x'));
    folders.Write(Page(u"hotcues.xml"), std::string(20, 'y'));
    content::ExtractPadPages(0);
    EXPECT_EQ(folders.Read(Page(u"equalizer.xml")), content::BuiltInPadPageBytes(u"equalizer.xml"));
    EXPECT_EQ(folders.Read(Page(u"equalizer.xml.bak")), std::string(19, 'x'));
    EXPECT_EQ(folders.Read(Page(u"hotcues.xml")), std::string(20, 'y'));
    // By force the user's edit goes, kept once as ".bak".
    content::ExtractPadPages(1);
    ExpectAllIntact();
    EXPECT_EQ(folders.Read(Page(u"hotcues.xml.bak")), std::string(20, 'y'));
}

TEST_F(ExtractPadPagesTest, AFolderNamedLikeAPageIsPassedOver) {
    std::filesystem::create_directories(folders.Native(Page(u"Stems FX.xml")));
    content::ExtractPadPages(1);
    EXPECT_EQ(platform::FileSize(Page(u"Stems FX.xml")), -2);
    for (std::u16string_view page : content::BuiltInPadPages) {
        if (page != u"Stems FX.xml") {
            EXPECT_EQ(folders.Read(Page(page)), content::BuiltInPadPageBytes(page));
        }
    }
}

TEST_F(ExtractPadPagesTest, TheOldPageGoesOnlyWhenItHoldsSomething) {
    folders.Write(Page(content::kOldCustomPageFile), "");
    content::ExtractPadPages(0);
    EXPECT_TRUE(Exists(Page(content::kOldCustomPageFile)));
    folders.Write(Page(content::kOldCustomPageFile), "<page/>");
    content::ExtractPadPages(0);
    EXPECT_FALSE(Exists(Page(content::kOldCustomPageFile)));
}

TEST_F(ExtractPadPagesTest, WithoutAPadsFolderOrDocumentsFolderNothingIsWritten) {
    std::filesystem::remove_all(folders.Native(pads_));
    content::ExtractPadPages(1);
    EXPECT_FALSE(Exists(pads_));
    core::Identity().VDJDocsPath.clear();
    content::ExtractPadPages(1);  // returns; the program goes on
    EXPECT_FALSE(Exists(pads_));
}

TEST_F(ExtractPadPagesTest, TheListingTakesPageFilesOnly) {
    content::ExtractPadPages(1);
    folders.Write(Page(u"not a page.xml"), "<?xml version=\"1.0\"?>\r\n<mapper>\r\n</mapper>\r\n");
    folders.Write(Page(u"hotcues.xml.bak"), "<page>\r\n</page>\r\n");
    folders.Write(Page(u"Mine.XML"), "<page>\n</page>");
    std::filesystem::create_directories(folders.Native(Page(u"folder.xml")));
    std::vector<std::u16string> names = content::PadPageFileNames(pads_);
    std::sort(names.begin(), names.end());
    std::vector<std::u16string> expected = {u"Mine"};
    for (std::u16string_view page : content::BuiltInPadPages) expected.emplace_back(page.substr(0, page.size() - 4));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(content::PadPageFileNames(pads_ + u"\\missing").empty());
}

}  // namespace
