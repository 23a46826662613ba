#include "core/settings_store.h"

#include <gtest/gtest.h>

#include "core/line_cipher.h"
#include "core/text.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace {

using namespace core;

const std::u16string kKey = u"Abc123Def45";

class SettingsStore : public ::testing::Test {
protected:
    std::u16string Path() const { return folders.Documents() + u"\\VDJvlt.bin"; }

    // Saves a settings text written element by element: {group, key, value}.
    void SaveTexts(std::initializer_list<std::array<std::u16string_view, 3>> elements) {
        ASSERT_NE(QLCreatePreferences(Path(), kKey), 0);
        for (const auto& e : elements) {
            QLPreferenceGroup(e[0]);
            QLWritePreferenceString(e[1], e[2]);
        }
        ASSERT_TRUE(QLClosePreferences());
        ASSERT_TRUE(QLOpenPreferences(Path(), kKey));
    }

    testsupport::TestFolders folders;
};

TEST_F(SettingsStore, GroupsAndElementsInTheOrderFirstWritten) {
    ASSERT_NE(QLCreatePreferences(Path(), kKey), 0);
    EXPECT_TRUE(QLPreferenceGroup(u"A"));
    EXPECT_TRUE(QLWritePreferenceString(u"x", u"1"));
    EXPECT_TRUE(QLWritePreferenceLong(u"n", -5));
    EXPECT_TRUE(QLPreferenceGroup(u"B"));
    EXPECT_TRUE(QLWritePreferenceQuad(u"q", 1LL << 40));
    EXPECT_TRUE(QLPreferenceGroup(u"A"));  // the same group again: still one block
    EXPECT_TRUE(QLWritePreferenceString(u"y", u"2"));
    EXPECT_TRUE(QLWritePreferenceString(u"x", u"3"));   // replaced where it stands
    EXPECT_FALSE(QLWritePreferenceString(u"x", u"3"));  // the same value: no change
    EXPECT_TRUE(QLWritePreferenceInteger(u"i", 7));
    const std::u16string text =
        u"<A><x:s>3</x:s><n:l>-5</n:l><y:s>2</y:s><i:i>7</i:i></A><B><q:q>1099511627776</q:q></B>";
    EXPECT_EQ(QLSettingsText(), text);
    ASSERT_TRUE(QLClosePreferences());
    EXPECT_EQ(QLSettingsText(), u"");

    // The file is the header and the enciphered text, one line, nothing else.
    const std::string bytes = folders.Read(Path());
    ASSERT_EQ(bytes.substr(0, 3), "QL1");
    EXPECT_EQ(bytes.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeLine(FromWtf8(bytes.substr(3)), kKey), text);
    EXPECT_TRUE(IsQLSettingsFile(Path()));
    ASSERT_TRUE(QLOpenPreferences(Path(), kKey));
    EXPECT_EQ(QLSettingsText(), text);
}

TEST_F(SettingsStore, ReadsFindTheFirstElementAndFallBackToOtherGroups) {
    SaveTexts({{u"Speech", u"Voice", u"Anna"}, {u"Speech", u"Empty", u""}, {u"Midi", u"Port", u"loop"}});
    QLPreferenceGroup(u"Midi");
    EXPECT_EQ(QLReadPreferenceString(u"Voice", u"d"), u"Anna");  // only in "Speech"
    EXPECT_EQ(QLReadPreferenceString(u"Port", u"d"), u"loop");
    EXPECT_EQ(QLReadPreferenceString(u"Empty", u"d"), u"d");
    EXPECT_EQ(QLReadPreferenceString(u"Missing", u"d"), u"d");
    EXPECT_EQ(QLReadPreferenceString(u"", u"d"), u"d");
    EXPECT_EQ(QLReadPreferenceInteger(u"Empty", 4), 4);
    EXPECT_EQ(QLReadPreferenceStored(u"Empty"), std::u16string());
    EXPECT_EQ(QLReadPreferenceStored(u"Missing"), std::nullopt);
    EXPECT_EQ(QLReadPreferenceString(u"Port:s", u"d"), u"d");  // the type is part of the tag
}

// A first line without the header is a plain settings text: the easiest way
// to store any text in an element of any type.
TEST_F(SettingsStore, NumbersAsStored) {
    const struct {
        const char* stored;
        std::int64_t asInteger;
        std::int32_t asLong;
    } cases[] = {
        {"abc", 0, 0},
        {" \t-12ab", -12, -12},
        {"$ff", 255, 255},
        {"%101", 5, 5},
        {"4294967297", 4294967297LL, 1},
        {"-1", -1, -1},
    };
    for (const auto& c : cases) {
        const std::string v = c.stored;
        folders.Write(Path(), "<N><l:l>" + v + "</l:l><i:i>" + v + "</i:i><q:q>" + v + "</q:q></N>");
        ASSERT_TRUE(QLOpenPreferences(Path(), kKey));
        QLPreferenceGroup(u"N");
        EXPECT_EQ(QLReadPreferenceLong(u"l", 99), c.asLong) << v;
        EXPECT_EQ(QLReadPreferenceInteger(u"i", 99), c.asInteger) << v;
        EXPECT_EQ(QLReadPreferenceQuad(u"q", 99), c.asInteger) << v;
    }
    // Written numbers are plain signed decimal.
    ASSERT_NE(QLCreatePreferences(Path(), kKey), 0);
    QLPreferenceGroup(u"N");
    QLWritePreferenceLong(u"l", -2147483647 - 1);
    QLWritePreferenceQuad(u"q", -9223372036854775807LL - 1);
    EXPECT_EQ(QLSettingsText(), u"<N><l:l>-2147483648</l:l><q:q>-9223372036854775808</q:q></N>");
    QLClosePreferences();
}

TEST_F(SettingsStore, TextValuesComeBackAsStored) {
    const std::u16string wide = u"\u00E9\u20AC\U0001F3B5\uFF00" + std::u16string(1, char16_t(0xD800));
    SaveTexts({{u"T", u"tags", u"a</tags:s>b"},
               {u"T", u"lone", u"1 < 2 > 0"},
               {u"T", u"breaks", u"one\r\ntwo\nthree\rfour"},
               {u"T", u"escapes", u"x&lf;y&cr;z"},
               {u"T", u"wide", wide}});
    QLPreferenceGroup(u"T");
    EXPECT_EQ(QLReadPreferenceString(u"tags", u""), u"a");
    EXPECT_EQ(QLReadPreferenceString(u"lone", u""), u"1 < 2 > 0");
    EXPECT_EQ(QLReadPreferenceString(u"breaks", u""), u"one\r\ntwo\nthree\rfour");
    EXPECT_EQ(QLReadPreferenceString(u"escapes", u""), u"x\ny\rz");
    EXPECT_EQ(QLReadPreferenceString(u"wide", u""), wide);
}

TEST_F(SettingsStore, ASaveReplacesTheWholeFileAndKeepsOneBackup) {
    SaveTexts({{u"G", u"long", std::u16string(5000, u'x')}});
    const std::string first = folders.Read(Path());
    // Until the close the previous file stays as it was.
    ASSERT_NE(QLCreatePreferences(Path(), kKey), 0);
    QLPreferenceGroup(u"G");
    QLWritePreferenceString(u"short", u"y");
    EXPECT_EQ(folders.Read(Path()), first);
    ASSERT_TRUE(QLClosePreferences());
    EXPECT_LT(folders.Read(Path()).size(), 100u);
    EXPECT_EQ(folders.Read(Path() + u".bak"), first);
    ASSERT_TRUE(QLOpenPreferences(Path(), kKey));
    EXPECT_EQ(QLSettingsText(), u"<G><short:s>y</short:s></G>");
}

TEST_F(SettingsStore, FirstLineForms) {
    const struct {
        const char* name;
        std::string bytes;
        bool isRecord;
        bool opens;
        std::u16string text;
    } cases[] = {
        {"empty file", "", false, false, u""},
        {"empty first line", "\r\nQL1", false, false, u""},
        {"plain settings text", "<A><k:s>v</k:s></A>\r\nignored", false, true, u"<A><k:s>v</k:s></A>"},
        {"header alone", "QL1", true, true, u""},
        {"other password", "QL1" + ToWtf8(EncodeLine(u"<A></A>", u"otherkey123")), true, true, u"?"},
    };
    for (const auto& c : cases) {
        folders.Write(Path(), c.bytes);
        EXPECT_EQ(IsQLSettingsFile(Path()), c.isRecord) << c.name;
        EXPECT_EQ(QLOpenPreferences(Path(), kKey), c.opens) << c.name;
        if (c.text != u"?") {
            EXPECT_EQ(QLSettingsText(), c.text) << c.name;
        }
        QLPreferenceGroup(u"A");
        EXPECT_EQ(QLReadPreferenceString(u"nothing", u"d"), u"d") << c.name;
    }
    EXPECT_FALSE(IsQLSettingsFile(folders.Documents() + u"\\none.bin"));
    EXPECT_FALSE(QLOpenPreferences(folders.Documents() + u"\\none.bin", kKey));
}

TEST_F(SettingsStore, NothingIsWrittenOutsideASave) {
    SaveTexts({{u"A", u"k", u"v"}});
    EXPECT_FALSE(QLWritePreferenceString(u"k", u"other"));
    EXPECT_FALSE(QLPreferenceGroup(u"B"));
    EXPECT_FALSE(QLClosePreferences());
    EXPECT_EQ(QLSettingsText(), u"<A><k:s>v</k:s></A>");  // a close after a read keeps the text

    // A save that cannot start writes nothing, and the file keeps its content.
    const std::string before = folders.Read(Path());
    EXPECT_EQ(QLCreatePreferences(folders.Documents() + u"\\missing\\VDJvlt.bin", kKey), 0);
    EXPECT_FALSE(QLWritePreferenceString(u"k", u"x"));
    EXPECT_FALSE(QLClosePreferences());
    EXPECT_EQ(platform::FileSize(folders.Documents() + u"\\missing"), -1);
    EXPECT_EQ(folders.Read(Path()), before);

    // A new file is made by the close alone: a save that stops before it
    // leaves no empty file that a later load would take for the settings.
    const std::u16string fresh = folders.Documents() + u"\\fresh.bin";
    ASSERT_NE(QLCreatePreferences(fresh, kKey), 0);
    EXPECT_EQ(platform::FileSize(fresh), -1);
    QLClosePreferences();
    EXPECT_TRUE(IsQLSettingsFile(fresh));
}

TEST_F(SettingsStore, EmptyKeyUsesKeyValueFiles) {
    const std::u16string prefs = folders.Documents() + u"\\VDJvlt.prefs";
    folders.Write(prefs, "[Speech]\r\nVoice =  Anna \t\r\nRate = 4294967297\r\n[VDJ Store]\r\nTVDJCT = 8589934592\r\n");
    ASSERT_TRUE(QLOpenPreferences(prefs, u""));
    EXPECT_TRUE(QLPreferenceGroup(u"Speech"));
    EXPECT_EQ(QLReadPreferenceString(u"voice", u"d"), u"Anna");
    EXPECT_EQ(QLReadPreferenceLong(u"Rate", 0), 1);
    EXPECT_EQ(QLReadPreferenceInteger(u"Rate", 0), 1);  // read as 32 bits
    QLPreferenceGroup(u"VDJ Store");
    EXPECT_EQ(QLReadPreferenceQuad(u"TVDJCT", 0), 8589934592LL);
    EXPECT_EQ(QLReadPreferenceString(u"Rate", u"d"), u"d");  // only the selected group
    EXPECT_FALSE(QLClosePreferences());

    ASSERT_NE(QLCreatePreferences(prefs, u""), 0);
    QLPreferenceGroup(u"G");
    QLWritePreferenceString(u"k", u"v");
    QLWritePreferenceLong(u"n", -3);
    EXPECT_TRUE(QLClosePreferences());
    EXPECT_EQ(folders.Read(prefs), "\xEF\xBB\xBF\r\n[G]\r\nk = v\r\nn = -3\r\n");
}

}  // namespace
