// The operations on the audioConfig block of settings.xml.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "core/text_extraction.h"

namespace {

using namespace audioconfig;
using audiotest::Fixture;
using audiotest::StoreWith;

class ConfigStore : public testing::Test {
protected:
    void SetUp() override { audiotest::ResetAudioState(); }
    std::vector<AudioConfigRow>& Rows() { return AudioState().AudioConfigList; }
};

TEST_F(ConfigStore, ReadsEverySoundCardFormAndRowShape) {
    const std::u16string store = Fixture("several_configs.xml");
    GetVDJAudioConfig(store, u"");  // the current one: "Club &amp; Bar"
    ASSERT_EQ(Rows().size(), 6u);
    struct Expected {
        const char16_t *source, *device, *id, *type, *mono, *left, *right;
        int sort;
    } cases[] = {
        {u"master", u"Speakers (USB Audio)", u"{0.0.0.00000000}.{A1}", u"wasapi", u"", u"1", u"2", 0},
        {u"headphones", u"Focusrite USB ASIO", u"{B2}", u"asio", u"", u"3", u"4", 1},
        {u"mic", u"Mic (Alt)", u"{C3}", u"sles", u"1", u"", u"", 2},
        {u"line in 1", u"Line <In>", u"{D4}", u"coreaudio", u"", u"", u"", 13},
        {u"deck 1", u"internal", u"", u"", u"", u"1", u"2", 3},
        {u"record", u"defaultin", u"", u"", u"3", u"", u"", 10},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const AudioConfigRow& row = Rows()[i];
        EXPECT_EQ(row.Source, cases[i].source);
        EXPECT_EQ(row.DeviceName, cases[i].device);
        EXPECT_EQ(row.HardwareID, cases[i].id);
        EXPECT_EQ(row.DeviceType, cases[i].type);
        EXPECT_EQ(row.MonoChannel, cases[i].mono);
        EXPECT_EQ(row.LeftChannel, cases[i].left);
        EXPECT_EQ(row.RightChannel, cases[i].right);
        EXPECT_EQ(row.SortIndex, cases[i].sort);
        // An untouched row is written back exactly as it was read.
        EXPECT_EQ(RowElement(row), row.OriginalLine);
    }
    EXPECT_EQ(AudioState().Current, 5);
}

TEST_F(ConfigStore, RebuildsAnEditedRowWithItsSoundCardAndEscapedValues) {
    GetVDJAudioConfig(Fixture("several_configs.xml"), u"Club &amp; Bar");
    AudioConfigRow line = Rows()[3];  // coreaudio "Line &lt;In&gt;"
    ApplyChannelChoice(line, u"chan 1 & 2");
    EXPECT_EQ(RowElement(line),
              u"<audio soundcard=\"coreaudio://{D4} (Line &lt;In&gt;)\" leftChannel=\"1\" rightChannel=\"2\" "
              u"source=\"line in 1\" />");
    // Another device: the sound card is built from the fields, escaped.
    line.DeviceName = u"A \"B\" & <C>";
    line.HardwareID = u"{F6}";
    line.DeviceType = u"wasapi";
    EXPECT_EQ(RowElement(line),
              u"<audio soundcard=\"wasapi://{F6} (A &quot;B&quot; &amp; &lt;C&gt;)\" leftChannel=\"1\" "
              u"rightChannel=\"2\" source=\"line in 1\" />");
    // A sles row keeps its form; monoChannel alone after mono and left were read.
    AudioConfigRow mic = Rows()[2];
    mic.MonoChannel = u"2";
    EXPECT_EQ(RowElement(mic), u"<audio soundcard=\"wasapiin://sles://{C3} (Mic)\" monoChannel=\"2\" source=\"mic\" />");
    mic.HardwareID = u"{C9}";
    EXPECT_EQ(SoundCardValue(mic), u"wasapiin://sles://{C9} (Mic)");
    AudioConfigRow record = Rows()[5];
    record.Source = u"timecode 1";
    EXPECT_EQ(RowElement(record), u"<audio soundcard=\"defaultin\" monoChannel=\"3\" source=\"timecode 1\" />");
}

TEST_F(ConfigStore, IdenticalRowsAreTwoRowsAndStayOnWrite) {
    const std::u16string store = Fixture("several_configs.xml");
    GetVDJAudioConfig(store, u"Corvalen 2");
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(UpdateAudioConfig(store, u"Corvalen 2"), store);
    Rows().pop_back();
    const std::u16string changed = UpdateAudioConfig(store, u"Corvalen 2");
    EXPECT_EQ(core::CountOf(changed, u"(Focusrite USB ASIO)\" leftChannel=\"1\""), 1u);
    EXPECT_EQ(changed.size(), store.size() - Rows()[0].OriginalLine.size() - 5);
}

TEST_F(ConfigStore, UnchangedRowsLeaveEveryLayoutAsItWas) {
    for (const char* name : {"several_configs.xml", "lf_spaces.xml", "source_order.xml"}) {
        SCOPED_TRACE(name);
        const std::u16string store = Fixture(name);
        for (const std::u16string& config : AudioConfigNames(store)) {
            GetVDJAudioConfig(store, config);
            AudioState().AllowDefaultAudioConfigEdit = true;
            EXPECT_EQ(UpdateAudioConfig(store, config), store);
        }
    }
}

TEST_F(ConfigStore, OtherTextInAConfigurationStaysAfterItsRows) {
    const std::u16string store = Fixture("several_configs.xml");
    GetVDJAudioConfig(store, u"Club &amp; Bar");
    SortAudioConfigList();
    ApplyChannelChoice(Rows()[0], u"chan 3 & 4");
    const std::u16string changed = UpdateAudioConfig(store, u"Club &amp; Bar");
    ASSERT_NE(changed, store);
    const std::u16string body = core::GetStringBetweenTwoStrings(changed, u"<setup name=\"Club &amp; Bar\">", u"</setup>", 1);
    const std::vector<std::u16string> lines = core::SplitLines(body);
    ASSERT_EQ(lines.size(), 10u);  // "", six rows, the element that is no row, the comment, the indent
    EXPECT_TRUE(core::Contains(lines[1], u"source=\"master\""));
    EXPECT_TRUE(core::Contains(lines[1], u"leftChannel=\"3\" rightChannel=\"4\""));
    EXPECT_EQ(lines[7], u"\t\t\t<audio source=\"deck 2\" soundcard=\"default\" />");
    EXPECT_EQ(lines[8], u"\t\t\t<!-- kept by the editor -->");
    EXPECT_EQ(lines[9], u"\t\t");
    // Everything outside that configuration is as it was.
    const std::size_t start = store.find(u"<setup name=\"Club &amp; Bar\">");
    EXPECT_EQ(changed.substr(0, start), store.substr(0, start));
    const std::size_t after = store.find(u"<setup name=\"Corvalen 2\">");
    EXPECT_EQ(changed.substr(changed.find(u"<setup name=\"Corvalen 2\">")), store.substr(after));
}

TEST_F(ConfigStore, CurrentNameIsReadAndSetToItsClosingQuote) {
    struct Case {
        const char16_t* block;
        const char16_t* current;
        const char16_t* afterSet;  // the opening tag after setting "New"
    } cases[] = {
        {u"<audioConfig current=\"config 1\">", u"config 1", u"<audioConfig current=\"New\">"},
        {u"<audioConfig current=\"\">", u"", u"<audioConfig current=\"New\">"},
        {u"<audioConfig current=\"A\" other=\"x\">", u"A", u"<audioConfig current=\"New\" other=\"x\">"},
        {u"<audioConfig current=\"A\" >", u"A", u"<audioConfig current=\"New\" >"},
        {u"<audioConfig current=\"cut", u"", u"<audioConfig current=\"cut"},
        {u"<audioConfig>", u"", u"<audioConfig>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.block));
        const std::u16string store = StoreWith(std::u16string(u"\t") + c.block + u"\r\n");
        EXPECT_EQ(GetCurrentAudioConfigNumber(store), c.current);
        EXPECT_EQ(SetCurrentAudioConfigNumber(store, u"New"), StoreWith(std::u16string(u"\t") + c.afterSet + u"\r\n"));
    }
}

TEST_F(ConfigStore, FindsConfigurationsInsideTheBlockOnly) {
    const std::u16string store = Fixture("several_configs.xml");
    EXPECT_TRUE(DoesAudioConfigExist(store, u"config 1"));
    EXPECT_TRUE(DoesAudioConfigExist(store, u"Corvalen 2"));
    EXPECT_FALSE(DoesAudioConfigExist(store, u"config"));
    EXPECT_FALSE(DoesAudioConfigExist(store, u""));
    const std::u16string outside = StoreWith(u"\t<setup name=\"Stray\">\r\n\t</setup>\r\n" + audiotest::kDefaultBlock);
    EXPECT_TRUE(DoesAudioConfigBlockExist(outside, u"Stray"));
    EXPECT_FALSE(DoesAudioConfigExist(outside, u"Stray"));
    EXPECT_TRUE(DoesAudioConfigExist(StoreWith(u""), u""));
    EXPECT_TRUE(DoesAudioConfigExist(StoreWith(u"\t<audioConfig current=\"\">\r\n\t</audioConfig>\r\n"), u""));
    // A start tag without its end is passed over, and the scan ends.
    EXPECT_FALSE(DoesAudioConfigExist(StoreWith(u"\t<audioConfig current=\"x\"><setup name=\"cut</audioConfig>\r\n"),
                                      u"cut"));
    EXPECT_EQ(AudioConfigNames(store),
              (std::vector<std::u16string>{u"config 1", u"Club &amp; Bar", u"Corvalen 2", u"config 10"}));
}

TEST_F(ConfigStore, NextConfigurationNumber) {
    struct Case {
        std::vector<const char16_t*> names;
        std::int32_t next;
    } cases[] = {
        {{}, 0},
        {{u"config 1"}, 0},
        {{u"Corvalen 0"}, 0},
        {{u"Corvalen 2", u"Club", u"Corvalen 7"}, 8},
        {{u"Corvalen 3b"}, 4},
        {{u"Corvalen -4"}, 0},
        {{u"Corvalen 99999999999999"}, 2147483647},
    };
    for (const Case& c : cases) {
        std::u16string block = u"\t<audioConfig current=\"x\">\r\n";
        for (const char16_t* n : c.names) block += u"\t\t<setup name=\"" + std::u16string(n) + u"\">\r\n\t\t</setup>\r\n";
        block += u"\t</audioConfig>\r\n";
        EXPECT_EQ(GetNextAvailableConfigNumber(StoreWith(block)), c.next) << core::ToUtf8(block);
    }
}

TEST_F(ConfigStore, ProtectsVirtualDJsOwnConfigurations) {
    const std::u16string store = StoreWith(audiotest::kDefaultBlock);
    GetVDJAudioConfig(store, u"config 1");
    ApplyChannelChoice(Rows()[0], u"chan 3 & 4");
    EXPECT_EQ(UpdateAudioConfig(store, u"config 1"), store);
    for (const char16_t* name : {u"config 1", u"config 12"}) EXPECT_TRUE(IsSafetyConfigName(name));
    for (const char16_t* name : {u"Config 1", u"config1", u"Club"}) EXPECT_FALSE(IsSafetyConfigName(name));
    AudioState().AllowDefaultAudioConfigEdit = true;
    EXPECT_TRUE(core::Contains(UpdateAudioConfig(store, u"config 1"), u"leftChannel=\"3\" rightChannel=\"4\""));
}

TEST_F(ConfigStore, NewConfigurationGoesAfterTheLastOne) {
    const std::u16string store = StoreWith(audiotest::kDefaultBlock);
    GetVDJAudioConfig(store, u"config 1");
    const std::u16string added = UpdateAudioConfig(store, u"Corvalen 1");
    EXPECT_EQ(added, StoreWith(u"\t<audioConfig current=\"config 1\">\r\n"
                               u"\t\t<setup name=\"config 1\">\r\n"
                               u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
                               u"\t\t</setup>\r\n"
                               u"\t\t<setup name=\"Corvalen 1\">\r\n"
                               u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
                               u"\t\t</setup>\r\n"
                               u"\t</audioConfig>\r\n"));
    EXPECT_EQ(UpdateAudioConfig(added, u"Corvalen 1"), added);
    // An empty block takes it after its opening tag; no block, no place.
    const std::u16string empty = StoreWith(u"\t<audioConfig current=\"\">\r\n\t</audioConfig>\r\n");
    EXPECT_EQ(UpdateAudioConfig(empty, u"Mine"),
              StoreWith(u"\t<audioConfig current=\"\">\r\n\t\t<setup name=\"Mine\">\r\n"
                        u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
                        u"\t\t</setup>\r\n\t</audioConfig>\r\n"));
    EXPECT_EQ(UpdateAudioConfig(StoreWith(u""), u"Mine"), StoreWith(u""));
}

TEST_F(ConfigStore, DeletesOnlyTheNamedConfigurationWithItsLine) {
    const std::u16string store = Fixture("several_configs.xml");
    const std::u16string without = DeleteAudioConfig(store, u"config 1");
    EXPECT_FALSE(DoesAudioConfigBlockExist(without, u"config 1"));
    EXPECT_TRUE(DoesAudioConfigBlockExist(without, u"config 10"));
    const std::u16string removed =
        u"\t\t<setup name=\"config 1\">\r\n"
        u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
        u"\t\t</setup>\r\n";
    EXPECT_EQ(without, core::ReplaceAll(store, removed, u""));
    EXPECT_EQ(DeleteAudioConfig(store, u"Nowhere"), store);
    // Other layouts lose the element and its line too.
    const std::u16string spaces = Fixture("lf_spaces.xml");
    const std::u16string gone = DeleteAudioConfig(spaces, u"Corvalen 2");
    EXPECT_FALSE(DoesAudioConfigBlockExist(gone, u"Corvalen 2"));
    EXPECT_TRUE(core::Contains(gone, u"        </setup>\n        <setup name=\"config 10\">"));
}

// A configuration may stand as an empty element, "<setup name="Mine" />":
// every operation reads its name whole and leaves every other configuration
// byte for byte.
TEST_F(ConfigStore, EmptyConfigurationElementsAreConfigurationsOfTheirOwn) {
    const std::u16string kMine = u"\t\t<setup name=\"Mine\" />\r\n";
    const std::u16string kConfig1 =
        u"\t\t<setup name=\"config 1\">\r\n"
        u"\t\t\t<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />\r\n"
        u"\t\t</setup>\r\n";
    const std::u16string kTight = u"\t\t<setup name=\"Tight\"/>\r\n";
    const std::u16string kBare = u"\t\t<setup name=\"Bare\"></setup>\r\n";
    const std::u16string kNumbered = u"\t\t<setup name=\"Corvalen 4\" version=\"2\" />\r\n";
    const std::u16string open = u"\t<audioConfig current=\"config 1\">\r\n";
    const std::u16string close = u"\t</audioConfig>\r\n";
    auto block = [&](std::vector<std::u16string> parts) {
        std::u16string text = open;
        for (const std::u16string& p : parts) text += p;
        return audiotest::StoreWith(text + close);
    };
    const std::u16string store = block({kMine, kConfig1, kTight, kBare, kNumbered});

    EXPECT_EQ(AudioConfigNames(store),
              (std::vector<std::u16string>{u"Mine", u"config 1", u"Tight", u"Bare", u"Corvalen 4"}));
    for (const char16_t* name : {u"Mine", u"Tight", u"Bare", u"Corvalen 4"}) {
        EXPECT_TRUE(DoesAudioConfigExist(store, name)) << core::ToUtf8(name);
        EXPECT_TRUE(DoesAudioConfigBlockExist(store, name)) << core::ToUtf8(name);
    }
    EXPECT_FALSE(DoesAudioConfigExist(store, u"Mine\" />"));
    EXPECT_EQ(GetNextAvailableConfigNumber(store), 5);

    // Deleting takes the element with its line, and nothing else.
    const struct {
        const char16_t* name;
        std::u16string expected;
    } deletions[] = {
        {u"Mine", block({kConfig1, kTight, kBare, kNumbered})},
        {u"config 1", block({kMine, kTight, kBare, kNumbered})},
        {u"Tight", block({kMine, kConfig1, kBare, kNumbered})},
        {u"Bare", block({kMine, kConfig1, kTight, kNumbered})},
        {u"Corvalen 4", block({kMine, kConfig1, kTight, kBare})},
    };
    for (const auto& d : deletions) EXPECT_EQ(DeleteAudioConfig(store, d.name), d.expected) << core::ToUtf8(d.name);

    // Choosing one changes only the current name.
    EXPECT_EQ(SetCurrentAudioConfigNumber(store, u"Mine"),
              core::ReplaceAll(store, u"current=\"config 1\"", u"current=\"Mine\""));

    // An empty element has no rows and stays as it is while it gets none; a
    // row written into it opens it, keeping its own start tag.
    for (const char16_t* name : {u"Mine", u"Tight", u"Bare", u"Corvalen 4"}) {
        GetVDJAudioConfig(store, name);
        EXPECT_TRUE(Rows().empty()) << core::ToUtf8(name);
        EXPECT_EQ(UpdateAudioConfig(store, name), store) << core::ToUtf8(name);
    }
    GetVDJAudioConfig(store, u"config 1");
    const std::u16string row = Rows()[0].OriginalLine;
    EXPECT_EQ(UpdateAudioConfig(store, u"Corvalen 4"),
              block({kMine, kConfig1, kTight, kBare,
                     u"\t\t<setup name=\"Corvalen 4\" version=\"2\">\r\n\t\t\t" + row + u"\r\n\t\t</setup>\r\n"}));
    // A new configuration goes after the last element, empty or not.
    EXPECT_EQ(UpdateAudioConfig(store, u"New"),
              block({kMine, kConfig1, kTight, kBare, kNumbered,
                     u"\t\t<setup name=\"New\">\r\n\t\t\t" + row + u"\r\n\t\t</setup>\r\n"}));
}

// The name attribute is read wherever it stands in the start tag, in either
// quote; a configuration without a usable name is never listed, found or
// written, and the others are read and written around it.
TEST_F(ConfigStore, TheNameIsReadWhereverItStandsAndAnUnnamedConfigurationIsLeftAlone) {
    const std::u16string kRow = u"<audio soundcard=\"default\" leftChannel=\"1\" rightChannel=\"2\" source=\"master\" />";
    const std::u16string kOther =
        u"\t\t<setup id=\"7\" name=\"Other\">\r\n\t\t\t" + kRow + u"\r\n\t\t</setup>\r\n";
    const std::u16string kSingle = u"\t\t<setup\tversion=\"2\"  name = 'Single' />\r\n";
    const std::u16string kUnnamed =
        u"\t\t<setup id=\"9\" title=\"name=&quot;Ghost&quot;\">\r\n\t\t\t" + kRow + u"\r\n\t\t</setup>\r\n";
    const std::u16string kQuoted = u"\t\t<setup name='a\"b' />\r\n";
    const std::u16string kConfig1 = u"\t\t<setup name=\"config 1\">\r\n\t\t\t" + kRow + u"\r\n\t\t</setup>\r\n";
    auto block = [](std::vector<std::u16string> parts) {
        std::u16string text = u"\t<audioConfig current=\"Other\">\r\n";
        for (const std::u16string& p : parts) text += p;
        return StoreWith(text + u"\t</audioConfig>\r\n");
    };
    const std::u16string store = block({kConfig1, kUnnamed, kOther, kQuoted, kSingle});

    EXPECT_EQ(AudioConfigNames(store), (std::vector<std::u16string>{u"config 1", u"Other", u"Single"}));
    for (const char16_t* name : {u"Other", u"Single"}) {
        EXPECT_TRUE(DoesAudioConfigExist(store, name)) << core::ToUtf8(name);
        EXPECT_TRUE(DoesAudioConfigBlockExist(store, name)) << core::ToUtf8(name);
    }
    for (const char16_t* name : {u"", u"Ghost", u"a\"b"}) {
        EXPECT_FALSE(DoesAudioConfigExist(store, name)) << core::ToUtf8(name);
        EXPECT_FALSE(DoesAudioConfigBlockExist(store, name)) << core::ToUtf8(name);
    }
    EXPECT_FALSE(EveryConfigReadable(store));
    EXPECT_TRUE(EveryConfigReadable(block({kConfig1, kOther, kSingle})));
    EXPECT_FALSE(EveryConfigReadable(block({kConfig1, u"\t\t<setup name=\"cut\r\n"})));

    // Read, changed and written in its own element, which keeps its start tag.
    GetVDJAudioConfig(store, u"");
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].OriginalLine, kRow);
    EXPECT_EQ(UpdateAudioConfig(store, u"Other"), store);
    ApplyChannelChoice(Rows()[0], u"chan 3 & 4");
    const std::u16string changedRow = u"\t\t\t" + RowElement(Rows()[0]) + u"\r\n";
    EXPECT_EQ(UpdateAudioConfig(store, u"Other"),
              block({kConfig1, kUnnamed, u"\t\t<setup id=\"7\" name=\"Other\">\r\n" + changedRow + u"\t\t</setup>\r\n",
                     kQuoted, kSingle}));
    EXPECT_EQ(UpdateAudioConfig(store, u"Single"),
              block({kConfig1, kUnnamed, kOther, kQuoted,
                     u"\t\t<setup\tversion=\"2\"  name = 'Single'>\r\n" + changedRow + u"\t\t</setup>\r\n"}));
    EXPECT_EQ(DeleteAudioConfig(store, u"Other"), block({kConfig1, kUnnamed, kQuoted, kSingle}));
    EXPECT_EQ(DeleteAudioConfig(store, u"Single"), block({kConfig1, kUnnamed, kOther, kQuoted}));
    EXPECT_EQ(DeleteAudioConfig(store, u""), store);
}

TEST_F(ConfigStore, SortKeepsTheOrderOfRowsOfOneSource) {
    const std::u16string store = StoreWith(
        u"\t<audioConfig current=\"S\">\r\n\t\t<setup name=\"S\">\r\n"
        u"\t\t\t<audio soundcard=\"default\" source=\"mic\" />\r\n"
        u"\t\t\t<audio soundcard=\"default\" source=\"aux\" />\r\n"
        u"\t\t\t<audio soundcard=\"internal\" source=\"master\" />\r\n"
        u"\t\t\t<audio soundcard=\"default\" source=\"line in 2\" />\r\n"
        u"\t\t</setup>\r\n\t</audioConfig>\r\n");
    GetVDJAudioConfig(store, u"S");
    SortAudioConfigList();
    std::vector<std::u16string> order;
    for (const AudioConfigRow& r : Rows()) order.push_back(r.Source + u"/" + r.DeviceName);
    EXPECT_EQ(order, (std::vector<std::u16string>{u"aux/default", u"master/internal", u"mic/default", u"line in 2/default"}));
}

TEST_F(ConfigStore, BrokenFragmentsAreSkippedAndEveryReadEnds) {
    const std::u16string store = StoreWith(
        u"\t<audioConfig current=\"B\">\r\n\t\t<setup name=\"B\">\r\n"
        u"\t\t\t<audio soundcard=default source=\"mic\" />\r\n"
        u"\t\t\t<audio soundcard=\"default\" source=\"master\" />\r\n"
        u"\t\t\t<audio soundcard=\"cut\r\n"
        u"\t\t</setup>\r\n\t</audioConfig>\r\n");
    GetVDJAudioConfig(store, u"");
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].Source, u"master");
    for (const char16_t* tiny : {u"", u"<audioConfig current=\"", u"<setup name=\"B\">"}) {
        GetVDJAudioConfig(tiny, u"B");
        EXPECT_TRUE(Rows().empty());
        EXPECT_EQ(AudioState().Current, -1);
    }
}

TEST(ConfigNames, TypedNamesThatWouldBreakTheFileAreRefused) {
    for (const char16_t* name : {u"", u"A&B", u"A<B", u"A>B", u"A\"B", u"A\tB", u"A\nB"}) {
        EXPECT_FALSE(IsAcceptableConfigName(name)) << core::ToUtf8(name);
    }
    for (const char16_t* name : {u"Corvalen 1", u"Club (Main)", u"Zürich's set"}) EXPECT_TRUE(IsAcceptableConfigName(name));
}

}  // namespace
