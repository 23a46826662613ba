// The tests' model of how VirtualDJ reads and runs a script
// (support/vdj_script.h), on small scripts and maps. The checks of the
// keyboard map and the pad pages hold only as far as the model runs a
// script as VirtualDJ does: a branch run that should not be, or a switch
// that comes on where it should stay off, would let a wrong key pass.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/vdj_script.h"

namespace {
namespace scriptmodel {

namespace vdjscript = testsupport::vdjscript;
using vdjscript::StandIn;

// What the commands of each script run, with the variables given: "&"
// chains, a test ends its chain and its else runs on to the end, quoted
// texts and back-quoted scripts keep their operators.
TEST(VdjScriptModel, RunsTheBranchesAsVirtualDJDoes) {
    struct Case {
        const char* script;
        std::map<std::string, int> variables;
        std::vector<std::string> verbs;
        std::vector<std::string> shown = {};
    };
    const Case cases[] = {
        {"play & var $x ? stop : pause & load", {}, {"play", "pause", "load"}},
        {"play & var $x ? stop : pause & load", {{"$x", 1}}, {"play", "stop"}},
        {"var $a ? var $b ? one : two & three : four", {{"$a", 1}}, {"two", "three"}},
        {"var $a ? var $b ? one : two & three : four", {{"$a", 1}, {"$b", 1}}, {"one"}},
        {"var $a ? var $b ? one : two & three : four", {{"$b", 1}}, {"four"}},
        {"var $a 2 ? one : two", {{"$a", 2}}, {"one"}},
        {"var $a 2 ? one : two", {{"$a", 1}}, {"two"}},
        {"var $a ? one", {}, {}},
        {"play : stop", {}, {"play"}},
        {"set $x 2 & var $x 2 ? one : two", {}, {"one"}},
        {"set $p 1 & repeat_start \"MyWait\" 50ms 1 & set $p 0 & var $p ? one : two", {}, {"two"}},
        {"show_text \"#Rock & roll: on?\" 40ms & deck 'mic: a?' effect_active & param_cast `var $a ? 1 : 2` & load",
         {},
         {"deck 'mic: a?' effect_active", "param_cast `var $a ? 1 : 2`", "load"},
         {"#Rock & roll: on?"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " with " + testing::PrintToString(c.variables));
        StandIn vdj;
        vdj.variables = c.variables;
        vdj.Run(std::string_view(c.script));
        EXPECT_EQ(vdj.verbs, c.verbs);
        EXPECT_EQ(vdj.shown, c.shown);
    }
}

// At a pause the stand-in notes the variables as VirtualDJ's outputs read
// them while the press waits there (a pulse's value), and runs on.
TEST(VdjScriptModel, NotesTheVariablesAtEachPause) {
    StandIn vdj;
    vdj.variables = {{"$k", 7}};
    vdj.Run(std::string_view("set $p 11 & set $k 2 & repeat_start \"MyWait\" 100ms 1 & set $p  0 & set $k 0 & "
                             "repeat_start \"MyWait\" 100ms 1"));
    EXPECT_EQ(vdj.paused, (std::vector<std::map<std::string, int>>{{{"$k", 2}, {"$p", 11}}, {{"$k", 0}, {"$p", 0}}}));
    EXPECT_EQ(vdj.variables, (std::map<std::string, int>{{"$k", 0}, {"$p", 0}}));
}

// A switch goes over when thrown bare and goes so given "on" or "off"; a
// stuck one does not come on; the same text as a test reads it.
TEST(VdjScriptModel, SwitchesFlipAndAStuckOneStaysOff) {
    StandIn vdj;
    vdj.switches = {{"record", false}, {"deck 1 keylock", true}};
    vdj.stuck = {"record"};
    const std::string report = " ? show_text \"#On.\" 40ms : show_text \"#Off.\" 40ms";
    vdj.Run("record & record" + report);
    EXPECT_EQ(vdj.Said(), "#Off.") << "a stuck switch stays off";
    vdj.Run("deck 1 keylock & deck 1 keylock" + report);
    EXPECT_EQ(vdj.Said(), "#Off.");
    vdj.Run("deck 1 keylock on & deck 1 keylock on & deck 1 keylock" + report);
    EXPECT_EQ(vdj.Said(), "#On.");
    vdj.stuck.clear();
    vdj.Run("record on & record" + report);
    EXPECT_EQ(vdj.Said(), "#On.");
    vdj.Run("record off & record" + report);
    EXPECT_EQ(vdj.Said(), "#Off.");
    EXPECT_EQ(vdj.verbs, (std::vector<std::string>{"record", "deck 1 keylock", "deck 1 keylock on", "deck 1 keylock on",
                                                   "record on", "record off"}));
}

// A test the stand-in is not told about fails the test that runs it, or,
// where the test says so, is false.
TEST(VdjScriptModel, AnUnknownTestFailsOrIsFalse) {
    EXPECT_NONFATAL_FAILURE(
        {
            StandIn vdj;
            vdj.Run(std::string_view("browser_window 'sideview' ? one : two"));
        },
        "the stand-in cannot ask \"browser_window 'sideview'\"");
    StandIn vdj;
    vdj.unknownTestsFail = false;
    vdj.Run(std::string_view("browser_window 'sideview' ? one : two"));
    EXPECT_EQ(vdj.verbs, std::vector<std::string>{"two"});
    vdj.trueTests = {"browser_window 'sideview'"};
    vdj.Run(std::string_view("browser_window 'sideview' ? one : two"));
    EXPECT_EQ(vdj.verbs, (std::vector<std::string>{"two", "one"}));
}

TEST(VdjScriptModel, RunsAScriptAsVirtualDJDoes) {
    StandIn vdj;
    vdj.unknownTestsFail = false;
    const vdjscript::Chain script =
        vdjscript::Parse("var $a 1 ? set $b 2 & play ? show_text \"x\" 40ms : stop & show_text \"y\" 40ms : load");
    vdj.Run(script);
    EXPECT_EQ(vdj.verbs, std::vector<std::string>{"load"});
    vdj.variables["$a"] = 1;
    vdj.Run(script);
    EXPECT_EQ(vdj.variables["$b"], 2);
    EXPECT_EQ(vdj.Said(), "y");
    EXPECT_EQ(vdj.verbs, (std::vector<std::string>{"load", "stop"}));
}

// The entries of a written map as VirtualDJ reads them (an example inside a
// comment is none), and its keys pressed: a double press runs the single
// press first, then the double-press branch; each press forgets the one
// before.
TEST(VdjScriptModel, ReadsAWrittenMapAndPressesItsKeys) {
    const std::string map =
        "<mapper device=\"KEYBOARD\">\r\n"
        "<!-- Tempo -->\r\n"
        "\t<map value=\"M\" action=\"doubleclick ? pitch_reset &amp; show_text &quot;#Tempo reset.&quot; 40ms : "
        "match_bpm & show_text &quot;#Matched.&quot; 40ms\" />\r\n"
        "\t<map value=\"NOACTION\" />\r\n"
        "<!-- An example: <map value=\"X\" action=\"play\" />\r\n"
        "\t<map value=\"Y\" action=\"stop\" /> -->\r\n"
        "\t<map value=\"B\" action=\"show_text &quot;#Rock &#38; roll&apos;s on.&quot; 40ms\"/>\r\n"
        "</mapper>\r\n";
    const std::vector<vdjscript::MapEntry> entries = vdjscript::MapEntries(map);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].key, "M");
    EXPECT_EQ(entries[0].script,
              "doubleclick ? pitch_reset & show_text \"#Tempo reset.\" 40ms : match_bpm & show_text \"#Matched.\" 40ms");
    EXPECT_EQ(entries[1].key, "B");
    EXPECT_EQ(entries[1].script, "show_text \"#Rock & roll's on.\" 40ms");

    StandIn vdj;
    vdj.map = &entries;
    EXPECT_EQ(vdj.Press("M"), std::vector<std::string>{"#Matched."});
    EXPECT_EQ(vdj.verbs, std::vector<std::string>{"match_bpm"});
    EXPECT_EQ(vdj.Press("M", true), std::vector<std::string>{"#Tempo reset."});
    EXPECT_EQ(vdj.verbs, (std::vector<std::string>{"match_bpm", "pitch_reset"}));
    EXPECT_EQ(vdj.shown, (std::vector<std::string>{"#Matched.", "#Tempo reset."}));
    EXPECT_EQ(vdj.Press("B"), std::vector<std::string>{"#Rock & roll's on."});
    EXPECT_TRUE(vdj.verbs.empty());
    EXPECT_NONFATAL_FAILURE(vdj.Press("NOACTION"), "NOACTION is not in the map");
}

// The words a shown token speaks.
TEST(VdjScriptModel, SaysWhatATokenSpeaks) {
    const vdjscript::HelpTexts help = {{"KBHfixture_1", "Loop on."}};
    EXPECT_EQ(vdjscript::Said("#Loop off.", help), "Loop off.");
    EXPECT_EQ(vdjscript::Said("%%KBHfixture_1%%", help), "Loop on.");
    EXPECT_EQ(vdjscript::Said("%%KBHfixture_2%%", help), "");
    EXPECT_FALSE(vdjscript::Said("@MasterVolume@", help).has_value());
    EXPECT_EQ(vdjscript::English("#Loop off."), "Loop off.");
    EXPECT_EQ(vdjscript::English("@MasterVolume@"), "@MasterVolume@");
    EXPECT_EQ(vdjscript::English("%%KBHfixture_1%%"), "<no text for %%KBHfixture_1%%>");
    // A help token with values after it: the text with the values in its
    // markers; without values, a marker says nothing.
    const vdjscript::HelpTexts named = {{"KBHfixture_3", "Page @1@, bank @2@."}};
    EXPECT_EQ(vdjscript::Said("%%KBHfixture_3%%loop|VIDEO & SCRATCH", named), "Page loop, bank VIDEO & SCRATCH.");
    EXPECT_EQ(vdjscript::Said("%%KBHfixture_3%%", named), "Page , bank .");
    EXPECT_EQ(vdjscript::HelpName("%%KBHfixture_3%%loop|FAMOUS"), "KBHfixture_3");
    EXPECT_EQ(vdjscript::HelpName("%%KBHfixture_1%%"), "KBHfixture_1");
    EXPECT_FALSE(vdjscript::HelpName("#Loop off.").has_value());
    EXPECT_EQ(vdjscript::English("%%KBHCASqsrow_1%%FAMOUS"),
              "Sampler bank FAMOUS selected, number row set to sampler mode.");
}

}  // namespace scriptmodel
}  // namespace
