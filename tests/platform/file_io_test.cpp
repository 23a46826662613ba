#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace {

using platform::EntryKind;
using platform::File;
using platform::FolderEntry;
using platform::FolderListing;

bool Has(const std::vector<std::u16string>& names, std::u16string_view name) {
    for (const auto& n : names) {
        if (n == name) return true;
    }
    return false;
}

TEST(File, ReadsLinesEndingInCrLfOrCrLf) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\lines.txt";
    folders.Write(path, "one\r\ntwo\rthree\nfour\r\rsix");
    File f(path, File::Mode::Read);
    ASSERT_TRUE(f.IsOpen());
    const std::u16string expected[] = {u"one", u"two", u"three", u"four", u"", u"six"};
    for (const auto& line : expected) {
        EXPECT_FALSE(f.AtEnd());
        EXPECT_EQ(f.ReadLine(), line);
    }
    EXPECT_TRUE(f.AtEnd());
    EXPECT_EQ(f.ReadLine(), u"");
}

TEST(File, ReadsBlocksOfBytesUpToTheEnd) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\block.bin";
    folders.Write(path, std::string("VDJ\0\x52\x03rest", 10));
    File f(path, File::Mode::Read);
    ASSERT_TRUE(f.IsOpen());
    char buffer[6] = {};
    ASSERT_EQ(f.Read(buffer, 6), 6u);
    EXPECT_EQ(std::string(buffer, 6), std::string("VDJ\0\x52\x03", 6));
    // The rest is shorter than the block; then nothing is left.
    EXPECT_EQ(f.Read(buffer, 6), 4u);
    EXPECT_EQ(std::string(buffer, 4), "rest");
    EXPECT_EQ(f.Read(buffer, 6), 0u);
    EXPECT_EQ(File().Read(buffer, 6), 0u);
    // After reading, writing and reading again continue at the position.
    File g(path, File::Mode::Open);
    ASSERT_EQ(g.Read(buffer, 3), 3u);
    EXPECT_TRUE(g.Write("X"));
    ASSERT_EQ(g.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "\x52\x03");
}

TEST(File, WritesUtf8AndAppendsAtTheEnd) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\log.txt";
    {
        // Open creates a missing file.
        File f(path, File::Mode::Open);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_TRUE(f.WriteText(u"Über\r\n"));
    }
    {
        File f(path, File::Mode::Open);
        ASSERT_TRUE(f.SeekToEnd());
        EXPECT_TRUE(f.Write("more\r\n"));
        EXPECT_EQ(f.Size(), 13);
    }
    EXPECT_EQ(folders.Read(path), "\xC3\x9C" "ber\r\nmore\r\n");
    {
        // Create empties an existing file; two files are open at once.
        File a(path, File::Mode::Create);
        File b(folders.Documents() + u"\\other.txt", File::Mode::Create);
        ASSERT_TRUE(a.IsOpen() && b.IsOpen());
        a.Write("a");
        b.Write("b");
    }
    EXPECT_EQ(folders.Read(path), "a");
    EXPECT_EQ(folders.Read(folders.Documents() + u"\\other.txt"), "b");

    {
        // A flush keeps the file open for more.
        File f(path, File::Mode::Create);
        ASSERT_TRUE(f.Write("flushed"));
        EXPECT_TRUE(f.Flush());
        EXPECT_EQ(folders.Read(path), "flushed");
        EXPECT_TRUE(f.Write(", then more"));
        EXPECT_TRUE(f.Flush());
    }
    EXPECT_EQ(folders.Read(path), "flushed, then more");
    EXPECT_FALSE(File().Flush());

    EXPECT_FALSE(File(folders.Documents() + u"\\missing.txt", File::Mode::Read).IsOpen());
    EXPECT_FALSE(File(folders.Documents(), File::Mode::Read).IsOpen());
    EXPECT_FALSE(File(folders.Documents() + u"\\no\\such\\folder.txt", File::Mode::Create).IsOpen());
}

TEST(FolderListing, PatternMatching) {
    const struct {
        const char16_t* name;
        const char16_t* pattern;
        bool matches;
    } cases[] = {
        {u"readme", u"*.*", true},          {u".", u"*.*", true},
        {u"update1.ready", u"update*.ready", true},
        {u"UPDATE.READY", u"update*.ready", true},
        {u"update1.ready.bak", u"update*.ready", false},
        {u"changelog.txt", u"changelog.*", true},
        // A "." before wildcards at the end also matches the end of a name,
        // as Windows lists; it matches nothing else.
        {u"changelog", u"changelog.*", true},
        {u"changelogs", u"changelog.*", false},
        {u"changelog", u"changelog.txt", false},
        {u"readme", u"*.?", true},
        {u"a.txt", u"?.txt", true},          {u"ab.txt", u"?.txt", false},
        {u"x", u"*", true},                  {u"", u"*", true},
        {u"abc", u"a*b*c", true},            {u"abXc", u"a*b*c", true},
        {u"acb", u"a*b*c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::MatchesPattern(c.name, c.pattern), c.matches)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
}

TEST(FolderListing, ListsNamesAndKindsAndEndsCleanly) {
    testsupport::TestFolders folders;
    const std::u16string dir = folders.Documents() + u"\\cache";
    folders.Write(dir + u"\\update1.ready", "x");
    folders.Write(dir + u"\\notes.txt", "x");
    folders.Write(dir + u"\\sub\\inner.ready", "x");

    FolderListing all(dir + u"\\", u"*.*");
    ASSERT_TRUE(all.Started());
    // A second listing open at the same time keeps its own place.
    FolderListing ready(dir, u"*.ready");
    ASSERT_TRUE(ready.Started());
    std::vector<FolderEntry> entries;
    FolderEntry e;
    while (all.Next(e)) entries.push_back(e);
    EXPECT_TRUE(ready.Next(e));
    EXPECT_EQ(e.name, u"update1.ready");
    EXPECT_FALSE(ready.Next(e));

    std::vector<std::u16string> names;
    for (const auto& entry : entries) {
        names.push_back(entry.name);
        const bool folder = entry.name == u"." || entry.name == u".." || entry.name == u"sub";
        EXPECT_EQ(entry.kind == EntryKind::Folder, folder);
    }
    EXPECT_TRUE(Has(names, u".") && Has(names, u".."));
    EXPECT_TRUE(Has(names, u"sub") && Has(names, u"notes.txt") && Has(names, u"update1.ready"));
    EXPECT_EQ(names.size(), 5u);

    FolderListing none(dir, u"*.none");
    EXPECT_TRUE(none.Started());
    EXPECT_FALSE(none.Next(e));
    EXPECT_FALSE(FolderListing(dir + u"\\missing", u"*.*").Started());
    EXPECT_FALSE(FolderListing(dir + u"\\notes.txt", u"*.*").Started());
}

TEST(FolderTree, DepthFirstWithRelativeNames) {
    testsupport::TestFolders folders;
    const std::u16string dir = folders.Documents() + u"\\bank";
    folders.Write(dir + u"\\a.txt", "x");
    folders.Write(dir + u"\\sub\\deep\\b.txt", "x");
    folders.Write(dir + u"\\sub\\c.txt", "x");
    const auto tree = platform::ListFolderTree(dir);
    std::vector<std::u16string> names;
    for (const auto& e : tree) names.push_back(e.name);
    ASSERT_EQ(names.size(), 5u);
    // Each folder comes before what it holds.
    auto at = [&](std::u16string_view n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(at(u"sub"), at(u"sub\\deep"));
    EXPECT_LT(at(u"sub\\deep"), at(u"sub\\deep\\b.txt"));
    EXPECT_LT(at(u"sub"), at(u"sub\\c.txt"));
    EXPECT_LT(at(u"a.txt"), 5);
    EXPECT_TRUE(platform::ListFolderTree(dir + u"\\missing").empty());
}

TEST(Files, CopyRenameAndForcedDelete) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    folders.Write(docs + u"\\a.txt", "first");
    folders.Write(docs + u"\\b.txt", "second");

    EXPECT_TRUE(platform::CopyFileTo(docs + u"\\a.txt", docs + u"\\b.txt"));
    EXPECT_EQ(folders.Read(docs + u"\\b.txt"), "first");
    EXPECT_FALSE(platform::CopyFileTo(docs + u"\\missing.txt", docs + u"\\c.txt"));

    EXPECT_FALSE(platform::RenamePath(docs + u"\\a.txt", docs + u"\\b.txt"));
    EXPECT_TRUE(platform::RenamePath(docs + u"\\a.txt", docs + u"\\c.txt"));
    EXPECT_EQ(platform::FileSize(docs + u"\\a.txt"), -1);
    EXPECT_EQ(folders.Read(docs + u"\\c.txt"), "first");

    std::filesystem::permissions(folders.Native(docs + u"\\c.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_TRUE(platform::DeleteFileForced(docs + u"\\c.txt"));
    EXPECT_EQ(platform::FileSize(docs + u"\\c.txt"), -1);
    EXPECT_FALSE(platform::DeleteFileForced(docs + u"\\c.txt"));
    EXPECT_FALSE(platform::DeleteFileForced(docs));
}

TEST(Files, DeleteEmptyFolderLeavesAFolderWithContent) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Documents() + u"\\Languages";
    folders.Write(folder + u"\\notes.txt", "keep");
    EXPECT_FALSE(platform::DeleteEmptyFolder(folder));
    EXPECT_TRUE(std::filesystem::exists(folders.Native(folder + u"\\notes.txt")));
    EXPECT_TRUE(platform::DeleteFileForced(folder + u"\\notes.txt"));
    EXPECT_TRUE(platform::DeleteEmptyFolder(folder));
    EXPECT_FALSE(std::filesystem::exists(folders.Native(folder)));
    EXPECT_FALSE(platform::DeleteEmptyFolder(folder));
}

#ifndef _WIN32
// A folder link that leads back into the tree is listed but not entered.
TEST(FolderTree, LinkBackIntoTheTreeDoesNotLoop) {
    testsupport::TestFolders folders;
    const std::u16string dir = folders.Documents() + u"\\loop";
    folders.Write(dir + u"\\sub\\f.txt", "x");
    std::filesystem::create_directory_symlink(folders.Native(dir), folders.Native(dir + u"\\sub") / "back");
    const auto tree = platform::ListFolderTree(dir);
    ASSERT_EQ(tree.size(), 3u);
    for (const auto& e : tree) EXPECT_EQ(e.isLink, e.name == u"sub\\back");
}
#endif

}  // namespace
