// The text work on controller maps: which maps are deployed and edited, the
// assembled copy with its note, the listed map lines, and the edits (typed
// actions, help mode, quick-select pad pages) written back into the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/controller_map_text.h"
#include "core/text.h"
#include "embedded/Fixtures_content.h"
#include "localization/language_load.h"
#include "support/xml_check.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;

// The generated-file note in UTF-8, spliced into the expected texts that the cases build as byte
// strings.
const std::string kNote = ToUtf8(localization::kGeneratedFileNote);

// Reads a controller fixture as UTF-16 and strips any UTF-8 byte order mark first, so the readers
// and the assembly start at the first real character.
std::u16string FixtureText(std::string_view name) {
    return FromUtf8(core::StripUtf8Bom(embedded::Fixtures_contentText("controllers/" + std::string(name))));
}

// Writes the entries' actions back into the text and drops the changed flag, for cases that only
// look at the resulting bytes.
std::string Saved(std::u16string_view text, content::ControllerMapEntries& entries) {
    bool changed = false;
    return ToUtf8(content::ControllerMapTextWithEdits(text, entries, changed));
}

// True only when the strict XML checker accepts the whole text; the parsed items and the error
// message are discarded.
bool ParsesStrictly(std::string_view text) {
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    return xmlcheck::ParseXml(text, items, error);
}

// A file name counts when it has an ".xml" extension in any letter case and a non-empty name
// before it. Only the exact-case custom keymap name is left out, so its lower-case spelling
// counts.
TEST(ControllerMapText, FileNamesAndDevicesThatCount) {
    struct Name {
        const char16_t* name;
        bool counts;
    } names[] = {
        {u"Tideline.xml", true},   {u"Tideline.XML", true},  {u"a.xmlx", false},
        {u"a.xml.bak", false},     {u".xml", false},         {u"KEYBOARD - CustomAccessKeys.xml", false},
        {u"keyboard - customaccesskeys.xml", true},          {u"map.map", false},
    };
    for (const Name& n : names) EXPECT_EQ(content::IsControllerMapFileName(n.name), n.counts) << ToUtf8(n.name);

    // Device texts are judged on the raw text. The exact double-quoted "KEYBOARD" device, devices
    // named like CorvalenSBox or CorvalenAnything, SIMPLE_MIDI_ with or without a number, a custom
    // command file, and a keyboard mapper on a later line all make the text not count.
    struct Text {
        const char* text;
        bool counts;
    } texts[] = {
        {"<mapper device=\"Tideline DM4\">", true},
        {"<mapper device=\"KEYBOARD\">", false},
        {"<mapper device=\"keyboard\">", true},            // other letter case is another device
        {"<mapper device='KEYBOARD'>", true},              // only the double-quoted form is excluded
        {"<mapper device=\"KEYBOARD2\">", true},
        {"<mapper device=\"CorvalenSBox\">", false},
        {"<mapper device=\"CorvalenAnything\">", false},
        {"<mapper device=\"SIMPLE_MIDI_\">", false},
        {"<mapper device=\"SIMPLE_MIDI_7\">", false},
        {"<corvalen command=\"@X@\" />", false},            // a custom command file
        {"<mapper device=\"A\">\r\n<mapper device=\"KEYBOARD\"", false},
    };
    for (const Text& t : texts) EXPECT_EQ(content::IsCustomControllerMapText(FromUtf8(t.text)), t.counts) << t.text;
}

// Assembly turns CR and LF line ends into CRLF, ends a non-empty text with CRLF and leaves an
// empty one empty. The note goes in with a blank line on each side. In the third case the lone CR
// ends the mapper line, so the note lands between it and the first "<map " line.
TEST(ControllerMapText, AssemblyPutsOneNoteBeforeTheFirstMapLine) {
    struct Case {
        std::string source, assembled;
    } cases[] = {
        {"", ""},
        {"<mapper device=\"A\">\n</mapper>", "<mapper device=\"A\">\r\n</mapper>\r\n"},
        {"<mapper device=\"A\">\r<map value=\"X\" action=\"y\" />\n<map value=\"Z\" />",
         "<mapper device=\"A\">\r\n\r\n" + kNote + "\r\n\r\n<map value=\"X\" action=\"y\" />\r\n<map value=\"Z\" />\r\n"},
        // A note anywhere (also with other text on its line) is dropped; the
        // new one goes before the first map line.
        {"a\r\n" + kNote + "\r\n\r\n<map value=\"X\" />\r\n x " + kNote + " y\r\n<map value=\"Y\" />",
         "a\r\n\r\n\r\n" + kNote + "\r\n\r\n<map value=\"X\" />\r\n<map value=\"Y\" />\r\n"},
        // The map-line test is case-sensitive.
        {"<MAP VALUE=\"X\" />", "<MAP VALUE=\"X\" />\r\n"},
    };
    // In the fourth case both lines holding a note are dropped whole. "a" keeps the one blank line
    // that followed the old note, and the new note's leading blank line makes the second; the " x
    // ... y" line goes with its other text.
    for (const Case& c : cases) EXPECT_EQ(ToUtf8(content::AssembledControllerMapText(FromUtf8(c.source))), c.assembled);

    // The fixture already holds a note, and assembly still yields a single one.
    const std::u16string once = content::AssembledControllerMapText(FixtureText("with_note.xml"));
    EXPECT_EQ(core::CountOf(once, localization::kGeneratedFileNote), 1u);
    // A deployed copy put back as a source still gets one note.
    EXPECT_EQ(core::CountOf(content::AssembledControllerMapText(once), localization::kGeneratedFileNote), 1u);
    // The note sits before the PLAY map line, and the fixture's "trailing text" is gone from the
    // result.
    EXPECT_LT(core::Find(once, localization::kGeneratedFileNote), core::Find(once, u"\"PLAY\""));
    EXPECT_FALSE(core::Contains(once, u"trailing text"));
}

// Once LED and BAR lines are left out the fixture lists thirteen map lines; PAD1 appears twice
// because each line is its own entry. Action keeps the file's escaped form, "&amp;" included, and
// ShownMapText decodes it for display. OriginalLine keeps the leading tab but no line end.
TEST(ControllerMapText, ListsMapLinesButNotLedAndBarLines) {
    const std::u16string text = FixtureText("tideline_dm4.xml");
    const content::ControllerMapEntries entries = content::ReadControllerMapEntries(text);
    std::vector<std::string> values;
    for (const auto& e : entries) values.push_back(ToUtf8(e.Value));
    EXPECT_EQ(values, (std::vector<std::string>{"PLAY", "CUE", "SYNC", "JOG", "PITCH", "CROSSFADER", "LOAD", "PAGE1",
                                                "PAGE3", "PAGE10", "PAGE12", "PAD1", "PAD1"}));
    EXPECT_EQ(ToUtf8(entries[6].Action), "deck 1 load &amp; deck 1 play");
    EXPECT_EQ(ToUtf8(content::ShownMapText(entries[6].Action)), "deck 1 load & deck 1 play");
    EXPECT_EQ(ToUtf8(entries[0].OriginalLine), "\t<map value=\"PLAY\" action=\"play_pause\" />");

    // Single quotes, a line without action, LED and BAR by their prefix, a
    // value or action not closed on its line (not listed).
    const content::ControllerMapEntries other = content::ReadControllerMapEntries(FromUtf8(
        "<map value='SHIFT' action='shift' />\n<map value=\"SPARE\" />\n<map value=\"LEDX\" action=\"a\" />\n"
        "<map value=\"BARX\" />\n<map value=\"OPEN action=\"x\" />\n<map value=\"Q\" action=\"cut\n on\" />\n"
        "<map value=\"R\" key_action=\"k\" action=\"r\" />\n<map value=\"S\" action = 'spaced' />"));
    // Four of the eight lines are listed: SHIFT in single quotes; SPARE without an action; R,
    // whose action is still found after a key_action attribute; and S, with spaces around "=".
    // LEDX and BARX are left out by their prefix, and the OPEN and Q lines do not close on their
    // own line.
    ASSERT_EQ(other.size(), 4u);
    EXPECT_EQ(ToUtf8(other[0].Value + u"|" + other[0].Action), "SHIFT|shift");
    EXPECT_FALSE(other[1].HasAction);
    EXPECT_EQ(ToUtf8(other[2].Action), "r");
    EXPECT_EQ(ToUtf8(other[3].Action), "spaced");
}

TEST(ControllerMapText, SaveChangesOnlyTheEditedActionsValues) {
    // The text mixes a byte order mark, LF, CRLF and lone CR line ends, a stray "?" and a byte
    // that is not valid UTF-8, so any change outside the action values would show in the
    // comparison.
    const std::u16string text = FromUtf8(
        "\xEF\xBB\xBF?<mapper device=\"A\">\n  <map value=\"PAD1\"   action=\"play\"  color=\"red\"/>\n"
        "\t\t<map value=\"PAD1\" action=\"play\" />\r\n<map value=\"SPARE\" />\r<map value='Q' action='it&apos;s' />\n"
        "\xFF bytes</mapper>");
    content::ControllerMapEntries entries = content::ReadControllerMapEntries(text);
    ASSERT_EQ(entries.size(), 4u);
    // Nothing changed: the text comes back as it was, and nothing is reported.
    bool changed = true;
    // changed starts as true, so the check proves the writer clears it.
    EXPECT_EQ(content::ControllerMapTextWithEdits(text, entries, changed), text);
    EXPECT_FALSE(changed);

    // Two identical lines edited differently keep both edits.
    entries[0].Action = u"stop";
    // TypedControllerAction escapes the double quotes, "&", "<" and the apostrophe, leaves ">" as
    // it is and turns the CRLF into two spaces, giving "say &quot;hi&quot; &amp; &lt;b>
    // it&apos;s".
    entries[1].Action = content::TypedControllerAction(u"say \"hi\" & <b>\r\nit's");
    // SPARE had no action attribute, and saving adds action="cue" before " />".
    entries[2].Action = u"cue";
    // This action is assigned raw, not typed. The writer itself escapes its double quotes, and the
    // Q line keeps its single quotes around the new value.
    entries[3].Action = u"x \"y\"";
    // The expected bytes go through the same UTF-8 round trip as the input, so the invalid byte
    // compares equal however the conversion treats it.
    const std::string expected = ToUtf8(FromUtf8(
        "\xEF\xBB\xBF?<mapper device=\"A\">\n  <map value=\"PAD1\"   action=\"stop\"  color=\"red\"/>\n"
        "\t\t<map value=\"PAD1\" action=\"say &quot;hi&quot; &amp; &lt;b>  it&apos;s\" />\r\n"
        "<map value=\"SPARE\" action=\"cue\" />\r<map value='Q' action='x &quot;y&quot;' />\n\xFF bytes</mapper>"));
    EXPECT_EQ(Saved(text, entries), expected);
    // NewLine holds the rewritten line without its line end, with the extra spaces and the color
    // attribute untouched.
    EXPECT_EQ(ToUtf8(entries[0].NewLine), "  <map value=\"PAD1\"   action=\"stop\"  color=\"red\"/>");
    EXPECT_EQ(ToUtf8(entries[2].NewLine), "<map value=\"SPARE\" action=\"cue\" />");
}

// An "&" is escaped unless it already begins "&amp;" or "&quot;". CRLF becomes two spaces and LF
// one, so "one\r\ntwo\nthree" gives "one  two three". Each result must parse inside a
// double-quoted attribute.
TEST(ControllerMapText, TypedActionsCannotBreakTheMap) {
    struct Case {
        const char16_t* typed;
        const char* kept;
    } cases[] = {
        {u"play", "play"},
        {u"a & b", "a &amp; b"},
        {u"a &amp; b", "a &amp; b"},
        {u"show_text \"x\"", "show_text &quot;x&quot;"},
        {u"show_text &quot;x&quot;", "show_text &quot;x&quot;"},
        {u"get_var 'a'", "get_var &apos;a&apos;"},
        {u"a < b", "a &lt; b"},
        {u"one\r\ntwo\nthree", "one  two three"},
    };
    for (const Case& c : cases) {
        const std::string kept = ToUtf8(content::TypedControllerAction(c.typed));
        EXPECT_EQ(kept, c.kept) << ToUtf8(c.typed);
        EXPECT_TRUE(ParsesStrictly("<map value=\"A\" action=\"" + kept + "\" />")) << kept;
    }
}

TEST(ControllerMapText, HelpModeComesAndGoes) {
    content::ControllerMapEntries entries = content::ReadControllerMapEntries(
        FromUtf8("<map value=\"PAD1\" action=\"play\" />\n<map value=\"B\" action=\"var $helpmode 1\" />\n"
                 "<map value=\"C\" action=\"x &amp; var $helpmode 1 ? y : z\" />"));
    EXPECT_TRUE(content::HasControllerHelpMode(entries));  // anywhere in an action
    // Removal leaves both B, which has no " : ", and C, whose action does not begin with the help
    // prefix.
    content::RemoveControllerHelpMode(entries);
    EXPECT_EQ(ToUtf8(entries[1].Action), "var $helpmode 1");  // no " : ": kept
    EXPECT_EQ(ToUtf8(entries[2].Action), "x &amp; var $helpmode 1 ? y : z");

    // With only PAD1 left there is no help mode. AddControllerHelpMode prefixes "var $helpmode 1 ?
    // show_text "#<value>" 40ms : " with raw double quotes, and the writer escapes them on save.
    entries.resize(1);
    EXPECT_FALSE(content::HasControllerHelpMode(entries));
    content::AddControllerHelpMode(entries);
    EXPECT_EQ(ToUtf8(entries[0].Action), "var $helpmode 1 ? show_text \"#PAD1\" 40ms : play");
    const std::string saved = Saved(u"<map value=\"PAD1\" action=\"play\" />", entries);
    EXPECT_EQ(saved, "<map value=\"PAD1\" action=\"var $helpmode 1 ? show_text &quot;#PAD1&quot; 40ms : play\" />");
    // Reading the saved line back and removing help mode restores "play", so adding and removing
    // round-trip through the file form.
    content::ControllerMapEntries again = content::ReadControllerMapEntries(FromUtf8(saved));
    content::RemoveControllerHelpMode(again);
    EXPECT_EQ(ToUtf8(again[0].Action), "play");
}

// Entries 7 to 10 are PAGE1, PAGE3, PAGE10 and PAGE12. "pad_page n" becomes a show_text of
// ^^QSPPn^^ for the pages seen here from 1 to 10. "pad_pages n" keeps its verb and takes the
// %%PadPageQSn%% macro. SwitchToDefaultPadPages reverses both.
TEST(ControllerMapText, PadPagesSwitchToQuickSelectAndBack) {
    const std::u16string text = FixtureText("tideline_dm4.xml");
    content::ControllerMapEntries entries = content::ReadControllerMapEntries(text);
    EXPECT_FALSE(content::HasQuickSelectPadPages(entries));
    content::SwitchToQuickSelectPadPages(entries);
    EXPECT_TRUE(content::HasQuickSelectPadPages(entries));
    EXPECT_EQ(ToUtf8(entries[7].Action), "show_text &quot;^^QSPP1^^&quot;");
    EXPECT_EQ(ToUtf8(entries[8].Action), "pad_pages &quot;%%PadPageQS3%%&quot;");  // the verb stays
    EXPECT_EQ(ToUtf8(entries[9].Action), "show_text &quot;^^QSPP10^^&quot;");
    EXPECT_EQ(ToUtf8(entries[10].Action), "pad_page 12");  // no page 12 among the ten
    content::SwitchToDefaultPadPages(entries);
    EXPECT_EQ(ToUtf8(entries[7].Action), "pad_page 1");
    EXPECT_EQ(ToUtf8(entries[8].Action), "pad_pages 3");
    EXPECT_EQ(ToUtf8(entries[9].Action), "pad_page 10");

    // pad_page 0, 11 and 01 stay as they are. "pad_pages 10" becomes %%PadPageQS0%% yet switches
    // back to "pad_pages 10", so ten and macro 0 map to each other in both directions.
    content::ControllerMapEntries mixed = content::ReadControllerMapEntries(
        u"<map value=\"A\" action=\"pad_page 1 &amp; pad_pages 2 &amp; pad_page 0 &amp; pad_page 11 &amp; "
        u"pad_page 01 &amp; pad_pages 10\" />");
    content::SwitchToQuickSelectPadPages(mixed);
    EXPECT_EQ(ToUtf8(mixed[0].Action),
              "show_text &quot;^^QSPP1^^&quot; &amp; pad_pages &quot;%%PadPageQS2%%&quot; &amp; pad_page 0 &amp; "
              "pad_page 11 &amp; pad_page 01 &amp; pad_pages &quot;%%PadPageQS0%%&quot;");
    content::SwitchToDefaultPadPages(mixed);
    EXPECT_EQ(ToUtf8(mixed[0].Action),
              "pad_page 1 &amp; pad_pages 2 &amp; pad_page 0 &amp; pad_page 11 &amp; pad_page 01 &amp; pad_pages 10");
}

// A factory map selects its pad modes with "pad_pages n": switching to
// quick-select pad pages and back gives the map back byte for byte, and the
// quick-select form is the one the deployment expands.
TEST(ControllerMapText, AFactoryMapComesBackWholeFromQuickSelectPadPages) {
    const std::u16string text = FixtureText("nordlicht_d2.xml");
    content::ControllerMapEntries entries = content::ReadControllerMapEntries(text);
    content::SwitchToQuickSelectPadPages(entries);
    bool changed = false;
    const std::u16string on = content::ControllerMapTextWithEdits(text, entries, changed);
    EXPECT_TRUE(changed);
    const std::string onText = ToUtf8(on);
    // The LED line keeps "pad_pages 1" because LED lines are not listed and so are never edited.
    for (const char* line : {"<map value=\"PAD_MODE_HOTCUES\" action=\"pad_pages &quot;%%PadPageQS1%%&quot;\" />\r\n",
                             "<map value=\"PAD_MODE_SAMPLER\" action=\"pad_pages &quot;%%PadPageQS3%%&quot; &amp; "
                             "show_text &quot;SAMPLER&quot;\" />\r\n",
                             "<map value=\"SHIFT_PAD_MODE_HOTCUES\" action=\"show_text &quot;^^QSPP10^^&quot;\" />\r\n",
                             "<map value=\"LED_PAD_MODE_HOTCUES\" action=\"pad_pages 1\" />\r\n"}) {
        EXPECT_NE(onText.find(line), std::string::npos) << line;
    }
    EXPECT_TRUE(ParsesStrictly(onText));

    // Reading the edited text again and switching back must give the original bytes.
    content::ControllerMapEntries again = content::ReadControllerMapEntries(on);
    ASSERT_TRUE(content::HasQuickSelectPadPages(again));
    content::SwitchToDefaultPadPages(again);
    EXPECT_EQ(ToUtf8(content::ControllerMapTextWithEdits(on, again, changed)), ToUtf8(text));

    // Saved without a change the map keeps every byte; one typed action
    // changes only its own line.
    content::ControllerMapEntries plain = content::ReadControllerMapEntries(text);
    // changed is still true from the first write, so false here proves that a write with no edit
    // resets it.
    EXPECT_EQ(content::ControllerMapTextWithEdits(text, plain, changed), text);
    EXPECT_FALSE(changed);
    // Entry 4 is the line whose action the file holds as "set &apos;shift&apos; 1 while_pressed";
    // the typed action replaces that whole value and nothing else.
    plain[4].Action = content::TypedControllerAction(u"set 'shift' 1 & show_text \"SHIFT\"");
    std::string expected = ToUtf8(text);
    const std::string shift = "action=\"set &apos;shift&apos; 1 while_pressed\"";
    expected.replace(expected.find(shift), shift.size(),
                     "action=\"set &apos;shift&apos; 1 &amp; show_text &quot;SHIFT&quot;\"");
    EXPECT_EQ(ToUtf8(content::ControllerMapTextWithEdits(text, plain, changed)), expected);
}

// Each fixture gets help mode, quick-select pad pages and, on its last entry, a typed action with
// quotes, "&", an apostrophe and "<". The saved text must parse exactly when the original did, and
// it must parse in every case.
TEST(ControllerMapText, EditedFixturesStillParseWhereTheyDid) {
    for (const char* name : {"tideline_dm4.xml", "pulsar_mini.xml", "with_note.xml", "nordlicht_d2.xml"}) {
        const std::u16string text = FixtureText(name);
        content::ControllerMapEntries entries = content::ReadControllerMapEntries(text);
        content::AddControllerHelpMode(entries);
        content::SwitchToQuickSelectPadPages(entries);
        // The guard skips the typed edit when a fixture lists no entries.
        if (!entries.empty()) entries.back().Action = content::TypedControllerAction(u"a \"b\" & 'c' < d");
        const std::string saved = Saved(text, entries);
        EXPECT_EQ(ParsesStrictly(saved), ParsesStrictly(ToUtf8(text))) << name;
        EXPECT_TRUE(ParsesStrictly(saved)) << name;
    }
}

}  // namespace
