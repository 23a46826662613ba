// Writing VirtualDJ's three files: what lands on disk, byte for byte, for a
// small command table; the fixed outputs as VirtualDJ reads them; the user's
// own keyboard map; the texts that come from outside; and every failure.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Fixtures_vdjlink.h"
#include "localization/help_tables.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "support/test_env.h"
#include "support/xml_check.h"
#include "vdjlink/command_table.h"
#include "vdjlink/vdj_files.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;

// A small command table: a plain value, a loop script with device-mapper
// words in it, and a script variable.
std::shared_ptr<const vdjlink::CommandTable> FixtureTable() {
    // The ids 0x101 to 0x103 give command headers of the form F0213F001101. Scripts are given
    // already in their stored form, with &quot; entities, as ScriptForStorage produces them. The
    // mapper checks expect them written out without a second escaping.
    const auto command = [](int id, std::u16string name, std::u16string chars, std::u16string script) {
        vdjlink::VDJDataEntry entry;
        entry.ShowTextCommand = std::move(name);
        entry.SysEx = vdjlink::SysExForCommandId(id);
        entry.TotalChars = std::move(chars);
        entry.VDJScript = std::move(script);
        return entry;
    };
    // The device and mapper files list these after the fixed outputs as SPEECH plus the name
    // without its "@" signs: SPEECHSelectedDeck, SPEECHDeckOneLoop, SPEECHswdeckselect.
    return vdjlink::MakeCommandTable({
        command(0x101, u"@SelectedDeck@", u"5", u"get_text &quot;`get_activedeck`&quot;"),
        command(0x102, u"@DeckOneLoop@", u"30",
                u"Deck 1 Loaded ? Deck 1 loop ? get_text &quot; %%LoopingDeckOne%%, `deck 1 get_loop` "
                u"%%LoopBeats%%.&quot; : get_text &quot;%%DeckOneLoopOff%%&quot;"),
        command(0x103, u"swdeckselect", u"5", u"var $swdeckselect 0 ? get_text &quot;0&quot; : get_text &quot;1&quot;"),
    });
}

// The golden files are compared byte for byte, so the embedded bytes are copied unchanged into a
// std::string.
std::string Fixture(std::string_view name) {
    const auto bytes = embedded::Fixtures_vdjlink(name);
    return std::string(bytes.begin(), bytes.end());
}

class VDJFilesTest : public testing::Test {
protected:
    // The settings file gives XtractVDJFiles a VirtualDJ documents folder to find. The last
    // failure test points the identity at a missing folder and gets the settings message instead.
    VDJFilesTest() {
        docs_ = folders.Documents() + u"\\VirtualDJ";
        folders.Write(docs_ + u"\\settings.xml", "");
        core::Identity().VDJDocsPath = docs_;
        core::ResetSettings();
        // The English device-mapper words from the help table become the language list. The
        // %%key%% tokens in the mapper resolve against it, and Words() below reads the same list.
        localization::LanguageTextList english;
        for (const auto& row : localization::ReadHelpTable(localization::HelpTable::DeviceMapper))
            english.push_back({row.Key, row.Text});
        localization::LangDeviceMapper.Set(std::move(english));
        // The message box answers OK every time, so writing goes on. Texts starting "Problem
        // creating" (the short-table warnings) go to warnings_; every other message goes to shown_
        // as "title | text".
        platform::SetMessageBoxStandIn([this](std::u16string_view title, std::u16string_view text, unsigned) {
            // The warnings that a short command table brings are kept apart.
            const std::string box = ToUtf8(title) + " | " + ToUtf8(text);
            (text.rfind(u"Problem creating", 0) == 0 ? warnings_ : shown_).push_back(box);
            return platform::kAnswerOk;
        });
        vdjlink::SetBrowserInfoScriptBuilder([](std::u16string_view tags) { return u"[fields " + std::u16string(tags) + u"]"; });
        // The placeholder processor records its call and puts "set $rkeymode 6" in place of
        // %%VARIBLES%%. Every expected keyboard-map text below is built with the same replacement.
        vdjlink::SetMapperPlaceholderProcessor([this](std::u16string_view text) {
            calls_.push_back("placeholders");
            return core::ReplaceAll(text, u"%%VARIBLES%%", u"set $rkeymode 6");
        });
        // Records whether the keyboard map already exists when the refresher runs, so the order
        // test can tell that it comes after the map is written.
        vdjlink::SetCustomKeyMapRefresher([this] {
            calls_.push_back("custom map" + std::string(Exists(Mapper(u"KEYBOARD - AccessKeys.xml")) ? " after map" : ""));
        });
        // Records the force flag passed on. The tests here call with force false except the
        // rewrite in the first test, which does not check calls_.
        vdjlink::SetPadPageInstaller([this](bool force) { calls_.push_back(force ? "pads forced" : "pads"); });
        vdjlink::PublishCommandTable(FixtureTable());
    }
    // Each global hook is undone so the next test starts from nothing. The command table is
    // replaced with an empty one rather than cleared.
    ~VDJFilesTest() override {
        platform::SetMessageBoxStandIn(nullptr);
        vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
        vdjlink::SetBrowserInfoScriptBuilder(nullptr);
        vdjlink::SetMapperPlaceholderProcessor(nullptr);
        vdjlink::SetCustomKeyMapRefresher(nullptr);
        vdjlink::SetPadPageInstaller(nullptr);
        localization::LangDeviceMapper.Set({});
        core::Identity().VDJDocsPath.clear();
        core::ResetSettings();
    }

    // XtractVDJFiles takes force first and resetCustom second, while Write takes resetCustom
    // first. So Write(true) resets the custom map, and Write(false, true) forces.
    static bool Write(bool resetCustom = false, bool force = false) { return vdjlink::XtractVDJFiles(force, resetCustom); }
    std::u16string Path(std::u16string_view folder, std::u16string_view name) const {
        return docs_ + u"\\" + std::u16string(folder) + u"\\" + std::u16string(name);
    }
    std::u16string Device() const { return Path(u"Devices", u"Corvalen.xml"); }
    std::u16string Mapper(std::u16string_view name = u"Corvalen.xml") const { return Path(u"Mappers", name); }
    std::u16string Custom(std::u16string_view name) const { return Path(u"CustomMappers", name); }
    // A path counts as present when FileSize is not negative. The program-folder test below
    // expects -2 for a folder path.
    static bool Exists(std::u16string_view path) { return platform::FileSize(path) >= 0; }
    std::string Read(std::u16string_view path) const { return folders.Read(path); }
    // Every entry with the key is changed, not only the first. The list is copied out, edited and
    // set back whole.
    void SetDeviceMapperText(std::u16string_view key, std::u16string_view text) {
        localization::LanguageTextList list = *localization::LangDeviceMapper.Get();
        for (auto& entry : list)
            if (entry.Key == key) entry.Text = text;
        localization::LangDeviceMapper.Set(std::move(list));
    }
    static std::u16string English(std::u16string_view key) {
        const auto list = localization::LangDeviceMapper.Get();
        for (const auto& entry : *list)
            if (entry.Key == key) return entry.Text;
        return {};
    }

    testsupport::TestFolders folders;
    std::u16string docs_;
    // Hook calls are recorded in calls_ in the order they happen; the failure test counts them.
    std::vector<std::string> shown_;
    std::vector<std::string> warnings_;
    std::vector<std::string> calls_;
};

// ---- The files on disk ---------------------------------------------------

TEST_F(VDJFilesTest, WritesTheThreeFilesByteForByte) {
    // Three commands are too few for VirtualDJ, so the two "Problem creating" warnings (device
    // file and mapper file) come while writing still succeeds.
    ASSERT_TRUE(Write());
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(warnings_.size(), 2u) << "a table of three commands is too short for VirtualDJ";
    EXPECT_EQ(Read(Device()), Fixture("golden/Devices/Corvalen.xml"));
    EXPECT_EQ(Read(Mapper()), Fixture("golden/Mappers/Corvalen.xml"));

    // The forms VirtualDJ reads: no byte-order mark; the definition one line;
    // the mapper's own lines kept (LF), its command lines run together; the
    // keyboard map with CR LF lines; each ends with one CR LF.
    const std::string device = Read(Device());
    const std::string mapper = Read(Mapper());
    const std::string keys = Read(Mapper(u"KEYBOARD - AccessKeys.xml"));
    // No UTF-8 byte-order mark at the start, and a final CR LF at the end of each of the three
    // files.
    for (const std::string* text : {&device, &mapper, &keys}) {
        EXPECT_NE(text->substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(text->substr(text->size() - 2), "\r\n");
    }
    EXPECT_EQ(device.find('\t'), std::string::npos);
    EXPECT_EQ(mapper.find('\t'), std::string::npos);
    // The first CR or LF in the device file is its final CR LF, so the whole definition sits on
    // one line.
    EXPECT_EQ(device.find_first_of("\r\n"), device.size() - 2);
    // The mapper's only CR is its last one: its own lines end in LF alone, as the LF before the
    // BEAT1 map shows.
    EXPECT_EQ(mapper.find('\r'), mapper.size() - 2);
    EXPECT_NE(mapper.find("\n<map value=\"BEAT1\""), std::string::npos);
    // The command maps follow one another with no line break. The stored &quot; of the fixture
    // script appears as given.
    EXPECT_NE(mapper.find("<map value=\"SPEECHSelectedDeck\" action=\"get_text &quot;`get_activedeck`&quot;\" />"
                          "<map value=\"SPEECHDeckOneLoop\""),
              std::string::npos);
    // The keyboard map is the built-in template after placeholder processing, plus one CR LF.
    EXPECT_EQ(keys, ToUtf8(core::ReplaceAll(FromUtf8(vdjlink::AccessKeysTemplate()), u"%%VARIBLES%%",
                                            u"set $rkeymode 6")) +
                        "\r\n");

    // Writing again with the same inputs gives the same bytes, forced or not.
    ASSERT_TRUE(Write(false, true));
    EXPECT_EQ(Read(Device()), device);
    EXPECT_EQ(Read(Mapper()), mapper);
    EXPECT_EQ(Read(Mapper(u"KEYBOARD - AccessKeys.xml")), keys);
}

TEST_F(VDJFilesTest, AfterTheFilesTheCustomMapProgramFolderAndPadPagesFollow) {
    ASSERT_TRUE(Write());
    // The keyboard map is already on disk when the custom map is refreshed, and the pad pages come
    // last, with force false.
    EXPECT_EQ(calls_, (std::vector<std::string>{"placeholders", "custom map after map", "pads"}));
    // XtractVDJFiles also makes the program folder Corvalen in the documents folder; FileSize
    // gives -2 for it.
    EXPECT_EQ(platform::FileSize(docs_ + u"\\Corvalen"), -2);
}

TEST_F(VDJFilesTest, TheDeviceDefinitionDeclaresTheControllerAndItsOutputs) {
    ASSERT_TRUE(Write());
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    ASSERT_TRUE(xmlcheck::ParseXml(xmlcheck::StrictXml(Read(Device())), items, error)) << error;
    ASSERT_FALSE(items.empty());
    const auto& root = items.front();
    EXPECT_EQ(root.name, "device");
    EXPECT_EQ(root.attributes, (std::vector<std::pair<std::string, std::string>>{{"name", "CorvalenVellisto"},
                                                                               {"description", "Corvalen Vellisto"},
                                                                               {"author", "Corvalen Productions"},
                                                                               {"type", "MIDI"},
                                                                               {"sysexid", "F07E7F0601F7"}}));
    std::vector<std::string> order;
    std::vector<std::string> texts;
    for (const auto& item : items) {
        // Only the root's direct children are collected, and comments are skipped.
        if (item.isComment || item.depth != 2) continue;
        order.push_back(item.name);
        if (item.name == "info") {
            EXPECT_EQ(item.text, "Corvalen Vellisto Virtual Midi Controller Definition Map.");
        } else if (item.name == "init") {
            EXPECT_EQ(item.Attribute("sendsysex"), "F0213F1101F7");
        } else if (item.name == "exit") {
            EXPECT_EQ(item.Attribute("sendsysex"), "F0213F1102F7");
        }
        if (item.name == "led") texts.push_back(item.Attribute("name") + "@" + item.Attribute("note"));
        if (item.name != "text") continue;
        const std::string name = item.Attribute("name");
        texts.push_back(name);
        const int size = std::stoi(item.Attribute("size"));
        const std::string sysex = item.Attribute("sysex");
        // The sysex attribute is a 12-character hex header, two hex digits per character and "F7".
        // For SPEECHVERSION, of size 20, that is 12 + 40 + 2 = 54 characters, all padding "20"
        // (space).
        ASSERT_EQ(sysex.size(), 12u + 2u * size + 2u) << name;
        std::string spaces;
        for (int i = 0; i < size; ++i) spaces += "20";
        EXPECT_EQ(sysex.substr(12), spaces + "F7") << name;
        EXPECT_EQ(item.Attribute("offset"), "6");
        EXPECT_EQ(item.Attribute("encoding"), "ascii");
        EXPECT_EQ(item.Attribute("scroll"), "no");
        // The sysex attribute must come first in each text element.
        EXPECT_EQ(item.attributes.front().first, "sysex");
    }
    // info, init and four leds come first, then the twelve fixed texts, then exit, and after exit
    // the three command texts.
    const std::vector<std::string> expectedOrder = {"info", "init", "led", "led", "led", "led", "text", "text",
                                                    "text", "text", "text", "text", "text", "text", "text",
                                                    "text", "text", "text", "exit", "text", "text", "text"};
    EXPECT_EQ(order, expectedOrder);
    // Leds appear as name@note: BEAT1 uses note 0x40, and BEAT2 to BEAT4 all use 0x41.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "BEAT1@0x40", "BEAT2@0x41", "BEAT3@0x41", "BEAT4@0x41", "SPEECHVERSION", "SPEECHBUILD",
                         "SPEECHVDJHWND", "SPEECHBROWSER", "SPEECHSTATUSW", "SPEECHSTATUSWS", "SPEECHOUT",
                         "SPEECHLOADEDDECKONE", "SPEECHLOADEDDECKTWO", "SPEECHLOADEDDECKTHREE",
                         "SPEECHLOADEDDECKFOUR", "SPEECHDECK", "SPEECHSelectedDeck", "SPEECHDeckOneLoop",
                         "SPEECHswdeckselect"}));
}

// The fixed outputs' headers and sizes, as the protocol fixes them.
TEST_F(VDJFilesTest, FixedOutputsCarryTheirHeadersAndSizes) {
    ASSERT_TRUE(Write());
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    // This time the device file is parsed as written, without StrictXml.
    ASSERT_TRUE(xmlcheck::ParseXml(Read(Device()), items, error)) << error;
    // These are the same headers the SysEx decoding tests read back, for example F0213F110600 for
    // the browser text.
    const std::vector<std::tuple<std::string, std::string, int>> fixed = {
        {"SPEECHVERSION", "F0213F110500", 20},       {"SPEECHBUILD", "F0213F110503", 20},
        {"SPEECHVDJHWND", "F0213F110502", 20},       {"SPEECHBROWSER", "F0213F110600", 400},
        {"SPEECHSTATUSW", "F0213F110800", 200},      {"SPEECHSTATUSWS", "F0213F110400", 100},
        {"SPEECHOUT", "F0213F110300", 400},          {"SPEECHLOADEDDECKONE", "F0213F110701", 200},
        {"SPEECHLOADEDDECKTWO", "F0213F110702", 200}, {"SPEECHLOADEDDECKTHREE", "F0213F110703", 200},
        {"SPEECHLOADEDDECKFOUR", "F0213F110704", 200}, {"SPEECHDECK", "F0213F110700", 200},
    };
    for (const auto& [name, header, size] : fixed) {
        bool found = false;
        for (const auto& item : items) {
            if (item.name != "text" || item.Attribute("name") != name) continue;
            found = true;
            EXPECT_EQ(item.Attribute("sysex").substr(0, 12), header) << name;
            EXPECT_EQ(item.Attribute("size"), std::to_string(size)) << name;
        }
        // Each fixed output must appear at least once.
        EXPECT_TRUE(found) << name;
    }
}

// A double quote becomes &quot; and "<" becomes &lt;, while ">" is kept. An ampersand is kept only
// where it starts a well-formed reference to an allowed character; otherwise it becomes &amp;, as
// for &bogus;, &#1;, &#xFFFE; and &#;. Tab, CR and LF become numeric references, since a reader
// turns raw ones in an attribute into spaces. Control characters, U+FFFE and a lone surrogate are
// removed; characters beyond U+FFFF stay.
TEST(EscapeAttributeText, OutsideTextCanNeitherEndTheValueNorBreakTheReader) {
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"Deck 1 selected, and playing.", u"Deck 1 selected, and playing."},
        {u"\"quoted\" <b>", u"&quot;quoted&quot; &lt;b>"},
        {u"rock & roll", u"rock &amp; roll"},
        {u"&amp; &lt; &#65; &#x41;", u"&amp; &lt; &#65; &#x41;"},       // entities a reader resolves stay
        {u"&bogus; &#1; &#xFFFE; &#;", u"&amp;bogus; &amp;#1; &amp;#xFFFE; &amp;#;"},
        {u"a\tb\r\nc", u"a&#9;b&#13;&#10;c"},
        {u"x\x01\x1F\uFFFEy", u"xy"},                                    // characters XML forbids
        {std::u16string(u"lone ") + char16_t(0xD800) + u"!", u"lone !"},
        {u"\U0001F3B5 \u00E9", u"\U0001F3B5 \u00E9"},
    };
    for (const auto& c : cases) EXPECT_EQ(vdjlink::EscapeAttributeText(c.in), c.out) << ToUtf8(c.in);
}

// Text for the inside of a script's quoted text reads back, once VirtualDJ
// decodes the attribute, as the text without quotes of either kind, however
// they were written.
TEST(QuotedScriptText, NoQuoteSurvivesDecodingAndEveryAmpersandIsEscaped) {
    // Quotes and backticks are removed, whether written raw or as &quot;, &#34;, &#x22;, &#96; or
    // &#x60;. &amp;, &lt;, &gt; and &apos; stay as entities, and a bare "&" becomes &amp;.
    // &amp;quot; is not decoded twice, and &#X60; with a capital X counts as no reference. Each of
    // tab, CR, LF and &#9; becomes one space, so "\r\n" gives two. Forbidden characters go,
    // whether raw or as references; &#233; and &#x1F3B5; become their characters.
    const struct {
        std::u16string in;
        std::u16string out;
    } cases[] = {
        {u"Deck 1 selected, and playing.", u"Deck 1 selected, and playing."},
        {u"\"a\" `b` &quot;c&quot; &#34;d&#x22; &#96;e&#x60;", u"a b c d e"},
        {u"rock & roll &amp; &lt;b&gt; &apos;", u"rock &amp; roll &amp; &lt;b&gt; &apos;"},
        {u"&amp;quot; &bogus; &#X60; &#;", u"&amp;quot; &amp;bogus; &amp;#X60; &amp;#;"},
        {u"a\tb\r\nc&#9;d", u"a b  c d"},
        {u"x\x01&#1;&#xFFFE;&#xD800;y", u"x&amp;#xD800;y"},  // a reference to half a character is no reference
        {u"&#x1F3B5; \U0001F3B5 &#233;", u"\U0001F3B5 \U0001F3B5 \u00E9"},
    };
    for (const auto& c : cases) EXPECT_EQ(vdjlink::QuotedScriptText(c.in), c.out) << ToUtf8(c.in);
}

// ---- The mapper as VirtualDJ reads it --------------------------------------

// A text of the mapper with the English device-mapper words in place of its
// "%%key%%" tokens, and every "n" (deck number) and "W" (deck word) filled in.
std::string Words(std::string text) {
    // Every %%key%% token is replaced by its English text, one key at a time in list order. The
    // first entry of a key listed twice replaces every occurrence, and the second finds none left,
    // just as the mapper keeps the first text.
    const auto list = localization::LangDeviceMapper.Get();
    for (const auto& entry : *list) {
        const std::string token = "%%" + ToUtf8(entry.Key) + "%%";
        for (std::size_t at; (at = text.find(token)) != std::string::npos;) text.replace(at, token.size(), ToUtf8(entry.Text));
    }
    return text;
}

// Fills the deck placeholders for decks 1 to 4: {n} becomes the digit, {W} the word ("Three") and
// {w} the word with a lower-case first letter. So "var $deck{w}remain" becomes "var
// $deckthreeremain" for deck 3.
std::string ForDeck(std::string text, int deck) {
    static const char* const kWords[] = {"", "One", "Two", "Three", "Four"};
    for (std::size_t at; (at = text.find("{n}")) != std::string::npos;) text.replace(at, 3, std::to_string(deck));
    for (std::size_t at; (at = text.find("{W}")) != std::string::npos;) text.replace(at, 3, kWords[deck]);
    for (std::size_t at; (at = text.find("{w}")) != std::string::npos;) {
        std::string lower = kWords[deck];
        lower[0] = static_cast<char>(std::tolower(lower[0]));
        text.replace(at, 3, lower);
    }
    return text;
}

TEST_F(VDJFilesTest, FixedMapsCarryTheirScriptsTextsAndTags) {
    core::WithSettings([](core::Settings& s) { s.BrowserTags = u"<TI><AR>"; });
    ASSERT_TRUE(Write());
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    ASSERT_TRUE(xmlcheck::ParseXml(xmlcheck::StrictXml(Read(Mapper())), items, error)) << error;
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().name, "mapper");
    EXPECT_EQ(items.front().Attribute("device"), "CorvalenVellisto");
    EXPECT_EQ(items.front().Attribute("version"), "802");
    EXPECT_EQ(items.front().Attribute("date"), "2023-02-10");
    // Only the author's presence is checked; device, version and date must be the fixed values.
    EXPECT_FALSE(items.front().Attribute("author").empty());

    std::vector<std::string> order;
    std::map<std::string, std::string> action;
    // The parser gives attribute values with their entities decoded, which is why the actions
    // below hold plain quotes while the file holds &quot;.
    for (const auto& item : items) {
        if (item.isComment || item.depth != 2) continue;
        EXPECT_EQ(item.name, "map");
        order.push_back(item.Attribute("value"));
        action[item.Attribute("value")] = item.Attribute("action");
    }
    // The mapper's order differs from the device file's: HWND before VERSION, STATUSWS before
    // STATUSW, and the loaded decks three and four before one and two.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "BEAT1", "BEAT2", "BEAT3", "BEAT4", "SPEECHVDJHWND", "SPEECHVERSION", "SPEECHBUILD",
                         "SPEECHSTATUSWS", "SPEECHSTATUSW", "SPEECHOUT", "SPEECHBROWSER", "SPEECHLOADEDDECKTHREE",
                         "SPEECHLOADEDDECKFOUR", "SPEECHLOADEDDECKONE", "SPEECHLOADEDDECKTWO", "SPEECHDECK",
                         "SPEECHSelectedDeck", "SPEECHDeckOneLoop", "SPEECHswdeckselect"}));

    // Scripts given whole.
    for (int beat = 1; beat <= 4; ++beat) {
        EXPECT_EQ(action["BEAT" + std::to_string(beat)],
                  "var $metronome 1 ? get_beat_num " + std::to_string(beat) + " : Nothing");
    }
    EXPECT_EQ(action["SPEECHVDJHWND"], "get_text \" `get_hwnd`\"");
    EXPECT_EQ(action["SPEECHVERSION"], "get_text \" `get_version`.`get_build`\"");
    EXPECT_EQ(action["SPEECHBUILD"], "get_text \"`get_build`\"");
    EXPECT_EQ(action["SPEECHOUT"], "get_display");

    // The texts of each output, each given to get_text, with the variables
    // that request them.
    const auto has = [&](const std::string& value, const std::string& fragment) {
        EXPECT_NE(action[value].find(fragment), std::string::npos) << value << " lacks: " << fragment;
    };
    const auto text = [&](const std::string& value, const std::string& words) { has(value, "get_text \"" + Words(words) + "\""); };
    text("SPEECHSTATUSWS", " %%DevRecordTime%% <TM:`get_record_time`:>, %%DevBroadCasting%%");
    text("SPEECHSTATUSWS", " %%DevRecordTime%% <TM:`get_record_time`:>");
    text("SPEECHSTATUSWS", "%%DevNoRecordingActive%% ");
    text("SPEECHSTATUSWS", "`file_count 'automix'` %%DevAutomixCount%%, %%DevTotalLength%% <TM:`get_playlist_time`:>");
    text("SPEECHSTATUSWS", "`get_status`");
    text("SPEECHSTATUSWS", " ");
    // These variables choose the branches of the status script.
    for (const char* variable : {"$elapsedrecord 1", "$CorvalenAutomixLength 1", "$corvalenbrowserstatus 1",
                                 "$harmonickeymode 0"})
        has("SPEECHSTATUSWS", std::string("var ") + variable + " ?");
    const std::string times =
        "<TM:`deck {n} get time_min 'remain' `:`deck {n} get time_sec 'remain'`:> %%DevRemaining%%. "
        "<TM:`deck {n} get time_min 'elapsed' `:`deck {n} get time_sec 'elapsed'`:> %%DevElapsed%%. "
        "<TM:`deck {n} get time_min 'total' `:`deck {n} get time_sec 'total'`:> %%DevTotalLength%%";
    const std::string song = "<TI:`deck {n} get_loaded_song 'title'`:> <AR:`deck {n} get_loaded_song 'artist'`:>"
                             "<LE:`deck {n} get_loaded_song 'length'`:>";
    const std::string type = "`deck {n} get_loaded_song 'type'`";
    for (int deck = 1; deck <= 4; ++deck) {
        SCOPED_TRACE(deck);
        has("SPEECHSTATUSWS", ForDeck("var $deck{w}remain 1 ?", deck));
        text("SPEECHSTATUSWS", ForDeck(times, deck));
        text("SPEECHSTATUSWS", ForDeck("%%DevNotPlaying%% " + times, deck));
        text("SPEECHSTATUSWS", "%%DevDeckEmpty%%");
        has("SPEECHSTATUSWS", ForDeck("var $deck{w}bpmandkey 1 ?", deck));
        text("SPEECHSTATUSWS", ForDeck("BPM <BP:`deck {n} get_bpm`:>, Key <KY:`deck {n} get_key`:>", deck));
        text("SPEECHSTATUSWS", ForDeck("BPM <BP:`deck {n} get_bpm`:>, Key <KY:`deck {n} get_harmonic`:>", deck));

        has("SPEECHSTATUSW", ForDeck("var $deck{w}info 1 ?", deck));
        text("SPEECHSTATUSW", ForDeck("%%DevDeck{W}SelectedPlaying%% " + type + " " + song, deck));
        text("SPEECHSTATUSW", ForDeck("%%DevDeck{W}SelectedPaused%% " + type + " " + song, deck));
        text("SPEECHSTATUSW", ForDeck("%%DevDeck{W}SelectedEmpty%%", deck));
        text("SPEECHSTATUSW", ForDeck("%%DevDeck{W}NotSelectedPlaying%% " + type + song, deck));
        text("SPEECHSTATUSW", ForDeck("%%DevDeck{W}NotSelectedPaused%% " + type + song, deck));
        text("SPEECHSTATUSW", ForDeck("%%DevDeck{W}NotSelectedEmpty%%", deck));

        // The name holds no {n}, so ForDeck leaves it as it is; the deck word in capitals is added
        // here.
        const std::string loaded = ForDeck("SPEECHLOADEDDECK", deck) + std::string(deck == 1 ? "ONE" : deck == 2 ? "TWO" : deck == 3 ? "THREE" : "FOUR");
        has(loaded, "var $swdeckselect 1 ?");
        text(loaded, ForDeck("%%DevDeck{W}LoadedWith%% " + type +
                                 ", <AR:`deck {n} get_loaded_song 'artist'`:>  <TI:`deck {n} get_loaded_song "
                                 "'title'`:>  %%DevLength%% <TM:`deck {n} get_loaded_song 'length'`:>",
                             deck));
        text(loaded, ForDeck("%%DevDeck{W}Unloaded%%", deck));
        // Only decks 3 and 4 are guarded by a four-deck test at the very start of their action.
        EXPECT_EQ(action[loaded].rfind("get_decks 4 ? ", 0) == 0, deck > 2) << loaded;

        text("SPEECHDECK", ForDeck("%%DevDeck{W}Selected%% " + type +
                                       ", <AR:`deck {n} get_loaded_song 'artist'`:>  <TI:`deck {n} get_loaded_song "
                                       "'title'`:> %%DevLength%% <TM:`deck {n} get_loaded_song 'length'`:>",
                                   deck));
        text("SPEECHDECK", ForDeck("%%DevDeck{W}SelectedNoTracksLoaded%% ", deck));
    }
    text("SPEECHSTATUSW", " ");
    has("SPEECHDECK", "var $swdeckselect 0 ?");
    text("SPEECHDECK", "%%DevDeckSelectOff%%");

    const std::string path = "<FP:`get_browsed_song 'filepath'``get_browsed_song 'filename'`:>";
    const std::string fields = "[fields <TI><AR>]";
    // The songs-list branch ends with the fields from the browser information script.
    text("SPEECHBROWSER", "<SW:0:>" + path + "<PA:Songs List:><CT:`file_count`:>" + fields);
    text("SPEECHBROWSER", "<PA:Folder List:><TB:`get_browsed_folder_tab`:> <BF:`get_browsed_folder`:>");
    text("SPEECHBROWSER", path + "<SW:`var $karaokeadded`:><PA:Karaoke Panel:><CT:`file_count 'karaoke'`:>"
                                 "<TI:`get_browsed_song 'title'`:><AR:`get_browsed_song 'artist'`:>"
                                 "<SI:`get_browsed_song 'singer'`:>");
    text("SPEECHBROWSER", path + "<SW:`var $automixadded`:><PA:Automix Panel:><CT:`file_count 'automix'`:>,  " +
                              fields + " ");
    text("SPEECHBROWSER", path + "<SW:`var $sidelistadded`:><PA:Sidelist Panel:><CT:`file_count 'sideview'`:>" + fields);
    text("SPEECHBROWSER", path + "<PA:ALTERNATIVE REMIXES:>" + fields);
    for (const char* window : {"browser_window 'songs' ?", "browser_window 'folders' ?", "browser_window 'sideview' ?",
                               "sideview 'karaoke' ?", "sideview 'automix' ?", "sideview 'sidelist' ?",
                               "sideview 'remixes' ?"})
        has("SPEECHBROWSER", window);

    // Command scripts get the words of the language too.
    text("SPEECHDeckOneLoop", " %%LoopingDeckOne%%, `deck 1 get_loop` %%LoopBeats%%.");
    text("SPEECHDeckOneLoop", "%%DeckOneLoopOff%%");
}

TEST_F(VDJFilesTest, DeviceMapperWordsGoInOnceAndAsPlainText) {
    // DevMinutes is a key the mapper never uses, so its text must not appear anywhere.
    SetDeviceMapperText(u"DevMinutes", u"MINUTES-NOWHERE");
    // A backtick script, an ampersand, quotes, a tag, a control character and a token, all inside
    // one translated word.
    SetDeviceMapperText(u"DevRecordTime", u"Rec`get_build` & \"time\" <b>\x01 %%DevElapsed%%");
    // A translation that writes its quotes as entities: decoded, they would
    // end the quoted text of get_text or start a script inside it.
    SetDeviceMapperText(u"DevBroadCasting", u"On&#96;deck 1 play&#x60; &quot;air&#34; &amp;#96;");
    ASSERT_TRUE(Write());
    const std::string mapper = Read(Mapper());
    // A key that the mapper does not hold leaves no trace.
    EXPECT_EQ(mapper.find("MINUTES-NOWHERE"), std::string::npos);
    // Of a key listed twice, the first text wins.
    EXPECT_NE(mapper.find("Total Length"), std::string::npos);
    EXPECT_EQ(mapper.find("Total Time"), std::string::npos);
    // Outside text loses its quotes, plain or written as entities, and is
    // escaped; the token inside it is not searched again.
    EXPECT_NE(mapper.find(" Recget_build &amp; time &lt;b&gt; %%DevElapsed%% <TM:"), std::string::npos);
    // "On&#96;deck 1 play&#x60; &quot;air&#34; &amp;#96;" gives "Ondeck 1 play air &amp;#96;". The
    // &quot; after it closes the get_text of the DevBroadCasting branch.
    EXPECT_NE(mapper.find(", Ondeck 1 play air &amp;#96;&quot; : "), std::string::npos);
    EXPECT_EQ(mapper.find('\x01'), std::string::npos);
    // The escaped words add no element: the same maps as without them.
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    ASSERT_TRUE(xmlcheck::ParseXml(xmlcheck::StrictXml(mapper), items, error)) << error;
    int maps = 0;
    for (const auto& item : items) maps += item.name == "map" ? 1 : 0;
    // 19 maps: four BEAT maps, twelve fixed outputs and three commands.
    EXPECT_EQ(maps, 19);
}

TEST_F(VDJFilesTest, BrowserFieldsComeFromTheBrowserInformationScript) {
    // Without a builder the songs list has no fields. The file count is then followed directly by
    // the closing &quot;, and no SONGBROWSERTAGS token is left behind.
    vdjlink::SetBrowserInfoScriptBuilder(nullptr);  // as in a build without the browser information
    ASSERT_TRUE(Write());
    EXPECT_NE(Read(Mapper()).find("<CT:`file_count`:>&quot;"), std::string::npos);
    EXPECT_EQ(Read(Mapper()).find("SONGBROWSERTAGS"), std::string::npos);
}

TEST_F(VDJFilesTest, ShortTextsAreWrittenAfterAWarning) {
    // An empty command table still gets both warnings, but the device and mapper files are written
    // with the fixed outputs alone.
    vdjlink::PublishCommandTable(vdjlink::MakeCommandTable({}));
    ASSERT_TRUE(Write());
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(warnings_, (std::vector<std::string>{
                          "Error | Problem creating Device File. Use the 'Restart the application, and use the "
                          "'Reset Device Mapper Option in the tools menu.",
                          "Error | Problem creating Device Mapper File. Use the 'Restart the application, and use "
                          "the 'Reset Device Mapper Option in the tools menu."}));
    EXPECT_NE(Read(Device()).find("name=\"SPEECHDECK\""), std::string::npos);
    EXPECT_EQ(Read(Device()).find("SPEECHSelectedDeck"), std::string::npos);
    EXPECT_NE(Read(Mapper()).find("value=\"SPEECHDECK\""), std::string::npos);
}

// ---- The keyboard map's source ------------------------------------------

TEST_F(VDJFilesTest, TheUsersKeyboardMapReplacesTheBuiltInOneWhenItHoldsSomething) {
    // Nothing has been written yet, so this reads as empty.
    const std::string builtIn = Read(Mapper(u"KEYBOARD - AccessKeys.xml"));  // not written yet: ""
    EXPECT_TRUE(builtIn.empty());
    struct Case {
        const char* name;
        std::string source;   // "" with `folder`: a folder of that name
        bool folder;
        std::string written;  // "" for the built-in map
    };
    // An empty file, a folder in the file's place, or a source over 16 MB falls back to the
    // built-in map. Any line end becomes CR LF, and one more CR LF is added. The byte-order mark
    // is dropped, the placeholder processor runs on the user's map too, and a broken byte becomes
    // U+FFFD (EF BF BD).
    const std::vector<Case> cases = {
        {"empty file", "", false, ""},
        {"folder", "", true, ""},
        {"any line ends", "<a>\n<b>\r<c>\r\n<d>", false, "<a>\r\n<b>\r\n<c>\r\n<d>\r\n\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF<m>%%VARIBLES%%</m>\r\n", false, "<m>set $rkeymode 6</m>\r\n\r\n"},
        {"broken UTF-8", "<\xFF>\n", false, "<\xEF\xBF\xBD>\r\n\r\n"},
        {"over 16 MB", std::string(16 * 1024 * 1024 + 1, 'x'), false, ""},
    };
    const std::string templateText =
        ToUtf8(core::ReplaceAll(FromUtf8(vdjlink::AccessKeysTemplate()), u"%%VARIBLES%%", u"set $rkeymode 6")) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string source = Custom(u"KEYBOARD - AccessKeys.xml");
        // The previous case's file or folder is removed first, since every case uses the same
        // path.
        std::filesystem::remove_all(folders.Native(source));
        if (c.folder) {
            std::filesystem::create_directories(folders.Native(source));
        } else {
            folders.Write(source, c.source);
        }
        ASSERT_TRUE(Write());
        EXPECT_EQ(Read(Mapper(u"KEYBOARD - AccessKeys.xml")), c.written.empty() ? templateText : c.written);
    }
}

// ---- Resetting the custom keyboard map -----------------------------------

TEST_F(VDJFilesTest, ResetKeepsTheUsersCustomMapAsABackupAndRemovesItsDeployedCopy) {
    // Resetting moves the user's custom map over the older backup and deletes the copy deployed in
    // Mappers. The files and the three hook calls still follow.
    folders.Write(Custom(u"KEYBOARD - CustomAccessKeys.xml"), "mine");
    folders.Write(Custom(u"KEYBOARD - CustomAccessKeys.xml.bak"), "older");
    folders.Write(Mapper(u"KEYBOARD - CustomAccessKeys.xml"), "deployed");
    ASSERT_TRUE(Write(true));
    EXPECT_FALSE(Exists(Custom(u"KEYBOARD - CustomAccessKeys.xml")));
    EXPECT_EQ(Read(Custom(u"KEYBOARD - CustomAccessKeys.xml.bak")), "mine");
    EXPECT_FALSE(Exists(Mapper(u"KEYBOARD - CustomAccessKeys.xml")));
    EXPECT_EQ(calls_, (std::vector<std::string>{"placeholders", "custom map after map", "pads"}));

    // Nothing to reset: the files are written all the same.
    calls_.clear();
    // A second reset with no custom map left keeps the backup as it is and writes the files
    // without any message.
    ASSERT_TRUE(Write(true));
    EXPECT_EQ(Read(Custom(u"KEYBOARD - CustomAccessKeys.xml.bak")), "mine");
    EXPECT_TRUE(Exists(Device()));
    EXPECT_TRUE(shown_.empty());
}

TEST_F(VDJFilesTest, WithoutVirtualDJsDocumentsFolderNothingIsTouched) {
    folders.Write(Custom(u"KEYBOARD - CustomAccessKeys.xml"), "mine");
    // Without a documents path Write fails before any message, any hook call or any file change.
    core::Identity().VDJDocsPath.clear();
    EXPECT_FALSE(Write(true));
    EXPECT_TRUE(shown_.empty());
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(Read(Custom(u"KEYBOARD - CustomAccessKeys.xml")), "mine");
    EXPECT_FALSE(Exists(Device()));
}

// ---- Failures ------------------------------------------------------------

TEST_F(VDJFilesTest, EachFailureShowsItsMessageAndKeepsWhatWasWritten) {
    // Each case clears Devices, Mappers and Corvalen first. It then puts a file where a folder is
    // needed, or a folder where a file is to be written. Files are written in the order device,
    // mapper, keyboard map, so a failure keeps the files written before it. A program folder that
    // cannot be made shows no message and still succeeds.
    struct Case {
        const char* name;
        std::u16string obstacle;  // made a folder (or, for a folder's place, a file)
        bool obstacleIsFile;
        const char* message;      // "" for none
        bool result;
        bool device, mapper, keys;  // files present afterwards
    };
    const std::vector<Case> cases = {
        {"Devices is a file", u"Devices", true, "Virtual DJ device folder not found.", false, false, false, false},
        {"device file cannot be made", u"Devices\\Corvalen.xml", false, "Cannot create device file", false, false,
         false, false},
        {"Mappers is a file", u"Mappers", true, "Virtual DJ mappers folder not found.", false, true, false, false},
        {"mapper file cannot be made", u"Mappers\\Corvalen.xml", false, "Cannot create device mapper file", false,
         true, false, false},
        {"keyboard map cannot be made", u"Mappers\\KEYBOARD - AccessKeys.xml", false,
         "Cannot create AccessKeys map file", false, true, true, false},
        {"program folder cannot be made", u"Corvalen", true, "", true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char16_t* folder : {u"\\Devices", u"\\Mappers", u"\\Corvalen"})
            std::filesystem::remove_all(folders.Native(docs_ + folder));
        const std::u16string obstacle = docs_ + u"\\" + c.obstacle;
        if (c.obstacleIsFile) {
            folders.Write(obstacle, "in the way");
        } else {
            std::filesystem::create_directories(folders.Native(obstacle));
        }
        shown_.clear();
        calls_.clear();
        EXPECT_EQ(Write(), c.result);
        EXPECT_EQ(shown_, std::string(c.message).empty() ? std::vector<std::string>{}
                                                         : std::vector<std::string>{std::string("Error | ") + c.message});
        // A size above zero means a written file; a missing file or an obstacle folder fails this.
        EXPECT_EQ(platform::FileSize(Device()) > 0, c.device);
        EXPECT_EQ(platform::FileSize(Mapper()) > 0, c.mapper);
        EXPECT_EQ(platform::FileSize(Mapper(u"KEYBOARD - AccessKeys.xml")) > 0, c.keys);
        // The custom map and pad pages follow only once every file is written.
        EXPECT_EQ(calls_.size(), c.result ? 3u : 1u);
    }

    // A documents folder that is not there: its message, nothing else.
    shown_.clear();
    calls_.clear();
    // A documents path that does not exist gives the settings message and no hook call.
    core::Identity().VDJDocsPath = docs_ + u"\\gone";
    EXPECT_FALSE(Write());
    EXPECT_EQ(shown_, (std::vector<std::string>{"Error | Virtual DJ settings File not found."}));
    EXPECT_TRUE(calls_.empty());
}

}  // namespace
