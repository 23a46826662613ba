#include "platform/keyvalue_file.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/test_env.h"

namespace {

using platform::KeyValueFile;

struct ReadCase {
    const char* name;
    std::string bytes;
    const char16_t* group;  // nullptr: no group selected
    const char16_t* key;
    std::optional<std::u16string> expected;
};

TEST(KeyValueFile, ReadsWhatTheFileHolds) {
    const std::string bom = "\xEF\xBB\xBF";
    const ReadCase cases[] = {
        {"utf8 with bom", bom + "\r\n[Speech]\r\nVoice = Caf\xC3\xA9\r\n", u"Speech", u"Voice", u"Caf\u00E9"},
        {"ansi without bom", "[Speech]\r\nVoice = Caf\xE9\r\n", u"Speech", u"Voice", u"Caf\u00E9"},
        {"lf only", bom + "[A]\nx = 1\n[B]\nx = 2\n", u"B", u"x", u"2"},
        {"cr only", bom + "[A]\rx = 1\r[B]\rx = 2", u"B", u"x", u"2"},
        {"keys without regard to case", bom + "[Speech]\r\nRATE = 7\r\n", u"speech", u"Rate", u"7"},
        {"blanks and tabs trimmed", bom + "[A]\r\n \tkey\t =  \t value \t\r\n", u"A", u"KEY", u"value"},
        {"value holding =", bom + "[A]\r\nk = a = b\r\n", u"A", u"k", u"a = b"},
        {"no blanks around =", bom + "[A]\r\nk=v\r\n", u"A", u"k", u"v"},
        {"key before any group", bom + "top = 1\r\n[A]\r\nk = v\r\n", nullptr, u"top", u"1"},
        {"first of two equal keys", bom + "[A]\r\nk = first\r\nK = second\r\n", u"A", u"k", u"first"},
        {"group given twice is one", bom + "[A]\r\nx = 1\r\n[B]\r\ny = 2\r\n[a]\r\nz = 3\r\n", u"A", u"z", u"3"},
        {"only the selected group", bom + "[A]\r\nk = v\r\n[B]\r\n", u"B", u"k", std::nullopt},
        {"missing group", bom + "[A]\r\nk = v\r\n", u"C", u"k", std::nullopt},
        {"comment is no key", bom + "[A]\r\n; k = v\r\n", u"A", u"; k", std::nullopt},
        {"empty value", bom + "[A]\r\nk =\r\n", u"A", u"k", u""},
        {"garbage lines are skipped", bom + "\x01\x02 junk\r\n[A\r\n]\r\n[A]\r\nk = v\r\n", u"A", u"k", u"v"},
        {"over-long line", bom + "[A]\r\nk = " + std::string(200000, 'x') + "\r\nn = 2\r\n", u"A", u"n", u"2"},
        {"empty file", "", u"A", u"k", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        KeyValueFile file;
        platform::OpenKeyValueBytes(file, c.bytes);
        if (c.group) platform::SelectKeyValueGroup(file, c.group);
        EXPECT_EQ(platform::ReadKeyValue(file, c.key), c.expected) << c.name;
    }
}

TEST(KeyValueFile, NumbersAndDefaults) {
    KeyValueFile file;
    platform::OpenKeyValueBytes(file, "[N]\r\nhex = $ff\r\nbig = 4294967297\r\nneg = -12abc\r\nempty =\r\n");
    platform::SelectKeyValueGroup(file, u"N");
    EXPECT_EQ(platform::ReadKeyValueLong(file, u"hex", 9), 255);
    EXPECT_EQ(platform::ReadKeyValueLong(file, u"big", 9), 1);
    EXPECT_EQ(platform::ReadKeyValueQuad(file, u"big", 9), 4294967297LL);
    EXPECT_EQ(platform::ReadKeyValueLong(file, u"neg", 9), -12);
    EXPECT_EQ(platform::ReadKeyValueLong(file, u"empty", 9), 9);
    EXPECT_EQ(platform::ReadKeyValueLong(file, u"missing", 9), 9);
    EXPECT_EQ(platform::ReadKeyValueString(file, u"missing", u"dflt"), u"dflt");
    EXPECT_EQ(platform::ReadKeyValueString(file, u"empty", u"dflt"), u"");
}

// The layout a translator's export relies on, byte for byte.
TEST(KeyValueFile, NewFileLayout) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\export.txt";
    for (const bool separated : {true, false}) {
        KeyValueFile file;
        ASSERT_TRUE(platform::CreateKeyValueFile(file, path, separated));
        platform::AddKeyValueComment(file, u"first note");
        platform::AddKeyValueComment(file, u"");
        platform::SelectKeyValueGroup(file, u"One");
        platform::WriteKeyValue(file, u"a", u"\"1\"");
        platform::WriteKeyValue(file, u"b", u"\"2\"");
        platform::WriteKeyValue(file, u"A", u"\"3\"");  // same key: replaced in place
        platform::SelectKeyValueGroup(file, u"Two");
        platform::WriteKeyValue(file, u"c", u"");
        platform::AddKeyValueComment(file, u"closing");
        ASSERT_TRUE(platform::CloseKeyValueFile(file));
        const std::string gap = separated ? "\r\n" : "";
        EXPECT_EQ(folders.Read(path),
                  "\xEF\xBB\xBF\r\n; first note\r\n; \r\n[One]\r\na = \"3\"\r\nb = \"2\"\r\n" + gap +
                      "[Two]\r\nc = \r\n; closing\r\n")
            << separated;
    }
}

TEST(KeyValueFile, ChangesKeepTheRestInPlace) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\x.ini";
    folders.Write(path, "[A]\nk = 1\nother = x\n[B]\nq = 2\n");
    KeyValueFile file;
    ASSERT_TRUE(platform::OpenKeyValueFile(file, path));
    platform::SelectKeyValueGroup(file, u"a");
    platform::WriteKeyValue(file, u"K", u"5");      // in place
    platform::WriteKeyValue(file, u"new", u"6");    // end of its group, not of the file
    platform::SelectKeyValueGroup(file, u"C");
    EXPECT_EQ(platform::ReadKeyValue(file, u"k"), std::nullopt);
    platform::WriteKeyValue(file, u"z", u"line1\r\n[A]\r\nk = evil");  // no line can be injected
    ASSERT_TRUE(platform::CloseKeyValueFile(file));
    const std::string expected =
        "\xEF\xBB\xBF\r\n[A]\r\nk = 5\r\nother = x\r\nnew = 6\r\n[B]\r\nq = 2\r\n[C]\r\nz = line1  [A]  k = evil\r\n";
    EXPECT_EQ(folders.Read(path), expected);

    // Reading it again and writing the same values changes nothing: the file is
    // not rewritten, and the blank line after the mark does not pile up.
    ASSERT_TRUE(platform::OpenKeyValueFile(file, path));
    platform::SelectKeyValueGroup(file, u"A");
    platform::WriteKeyValue(file, u"k", u"5");
    EXPECT_FALSE(file.changed);
    platform::WriteKeyValue(file, u"k", u"6");
    ASSERT_TRUE(platform::CloseKeyValueFile(file));
    std::string again = expected;
    again.replace(again.find("k = 5"), 5, "k = 6");
    EXPECT_EQ(folders.Read(path), again);
}

TEST(KeyValueFile, ReadingOnlyNeverRewrites) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\x.ini";
    const std::string original = "[A]\n\n\nk = v\n; note";
    folders.Write(path, original);
    KeyValueFile file;
    ASSERT_TRUE(platform::OpenKeyValueFile(file, path));
    platform::SelectKeyValueGroup(file, u"Missing");
    EXPECT_EQ(platform::ReadKeyValueString(file, u"k", u"d"), u"d");
    EXPECT_TRUE(platform::CloseKeyValueFile(file));
    EXPECT_EQ(folders.Read(path), original);
}

TEST(KeyValueFile, FailuresLeaveThePreviousFile) {
    testsupport::TestFolders folders;
    KeyValueFile file;
    EXPECT_FALSE(platform::OpenKeyValueFile(file, folders.Documents() + u"\\none.ini"));
    EXPECT_FALSE(platform::CreateKeyValueFile(file, folders.Documents() + u"\\no folder\\x.ini"));
    EXPECT_FALSE(platform::CreateKeyValueFile(file, folders.Documents()));
}

}  // namespace
