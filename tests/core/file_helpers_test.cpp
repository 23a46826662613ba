#include <gtest/gtest.h>

#include <filesystem>

#include "core/file_helpers.h"
#include "platform/file_io.h"
#include "platform/registry.h"
#include "support/test_env.h"
#ifndef _WIN32
#include "platform/host/registry_host.h"
#endif

namespace {

using namespace core;

TEST(PathTests, FileExistsAndIsDirectory) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    folders.Write(docs + u"\\file.txt", "");
    EXPECT_TRUE(FileExists(docs + u"\\file.txt"));
    EXPECT_TRUE(FileExists(docs));
    EXPECT_TRUE(FileExists(docs + u"\\"));
    EXPECT_FALSE(FileExists(u""));
    EXPECT_FALSE(FileExists(docs + u"\\missing.txt"));

    EXPECT_FALSE(IsDirectory(docs + u"\\file.txt"));
    EXPECT_TRUE(IsDirectory(docs + u"\\"));
    EXPECT_TRUE(IsDirectory(docs));
    EXPECT_FALSE(IsDirectory(docs + u"\\missing"));
    EXPECT_TRUE(IsDirectory(u"C:"));
    EXPECT_TRUE(IsDirectory(u"C:\\"));
}

TEST(IsFolderEmpty, Cases) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    std::filesystem::create_directories(folders.Native(docs + u"\\empty"));
    std::filesystem::create_directories(folders.Native(docs + u"\\holder\\inner"));
    folders.Write(docs + u"\\withfile\\x.vdjsample", "x");
    EXPECT_TRUE(IsFolderEmpty(docs + u"\\empty"));
    EXPECT_TRUE(IsFolderEmpty(docs + u"\\empty\\"));
    EXPECT_FALSE(IsFolderEmpty(docs + u"\\holder"));
    EXPECT_FALSE(IsFolderEmpty(docs + u"\\withfile"));
    EXPECT_FALSE(IsFolderEmpty(docs + u"\\missing"));

    // A listing the caller has open is not disturbed.
    platform::FolderListing outer(docs, u"*.*");
    platform::FolderEntry first, rest;
    ASSERT_TRUE(outer.Next(first));
    EXPECT_TRUE(IsFolderEmpty(docs + u"\\empty"));
    int more = 0;
    while (outer.Next(rest)) ++more;
    EXPECT_EQ(more, 4);  // "." or "..", and the three folders, less the first
}

TEST(DeleteFilesInFolder, DeletesMatchingFilesOnly) {
    testsupport::TestFolders folders;
    const std::u16string cache = folders.Documents() + u"\\VirtualDJ\\cache";
    folders.Write(cache + u"\\update1.ready", "x");
    folders.Write(cache + u"\\update2.ready", "x");
    folders.Write(cache + u"\\changelog.txt", "x");
    folders.Write(cache + u"\\keep.txt", "x");
    folders.Write(cache + u"\\update3.ready\\inside.txt", "x");  // a folder that matches
    std::filesystem::permissions(folders.Native(cache + u"\\update2.ready"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);

    DeleteFilesInFolder(cache, u"update*.ready");
    DeleteFilesInFolder(cache + u"\\", u"changelog.*");
    EXPECT_FALSE(FileExists(cache + u"\\update1.ready"));
    EXPECT_FALSE(FileExists(cache + u"\\update2.ready"));
    EXPECT_FALSE(FileExists(cache + u"\\changelog.txt"));
    EXPECT_TRUE(FileExists(cache + u"\\keep.txt"));
    EXPECT_TRUE(FileExists(cache + u"\\update3.ready\\inside.txt"));
    // Nothing to list: ends quietly.
    DeleteFilesInFolder(cache + u"\\missing", u"*.*");
}

TEST(FindFileRecursive, Cases) {
    testsupport::TestFolders folders;
    const std::u16string root = folders.Profile() + u"\\Program Files";
    folders.Write(root + u"\\Other\\readme.txt", "x");
    folders.Write(root + u"\\VirtualDJ\\bin\\virtualdj.exe", "x");
    folders.Write(root + u"\\Upper\\VirtualDJ.EXE", "x");

    EXPECT_EQ(FindFileRecursive(root, u"virtualdj.exe"), root + u"\\VirtualDJ\\bin\\");
    EXPECT_EQ(FindFileRecursive(root + u"\\", u"virtualdj.exe"), root + u"\\VirtualDJ\\bin\\");
    EXPECT_EQ(FindFileRecursive(root, u"VirtualDJ.EXE"), root + u"\\Upper\\");
    EXPECT_EQ(FindFileRecursive(root, u"virtualdj8.exe"), u"");
    EXPECT_EQ(FindFileRecursive(root + u"\\missing", u"virtualdj.exe"), u"");
}

TEST(FindFileRecursive, FirstMatchInListingOrderWins) {
    testsupport::TestFolders folders;
    const std::u16string root = folders.Documents() + u"\\search";
    folders.Write(root + u"\\a_sub\\x.exe", "x");
    folders.Write(root + u"\\x.exe", "x");
    folders.Write(root + u"\\z_sub\\x.exe", "x");
    // Whichever of the sub-folder and the file the listing gives first wins.
    platform::FolderListing listing(root, u"*.*");
    platform::FolderEntry e;
    std::u16string expected;
    while (expected.empty() && listing.Next(e)) {
        if (e.name == u"a_sub") expected = root + u"\\a_sub\\";
        if (e.name == u"x.exe") expected = root + u"\\";
    }
    EXPECT_EQ(FindFileRecursive(root, u"x.exe"), expected);
}

#ifndef _WIN32
TEST(GetRegistryString, Cases) {
    using platform::kHkeyCurrentUser;
    platform::host::ClearRegistry();
    const std::u16string key = u"Software\\VirtualDJ";
    platform::host::AddRegistryKey(kHkeyCurrentUser, key);
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, u"Software\\Missing", u"HomeFolder"), u"Error Opening Key");
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, key, u"HomeFolder"), u"Error Reading Key");
    // The same key under another root is another key.
    platform::host::SetRegistryText(platform::kHkeyLocalMachine, key, u"HomeFolder", u"x");
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, key, u"HomeFolder"), u"Error Reading Key");

    platform::host::SetRegistryText(kHkeyCurrentUser, key, u"HomeFolder", u"D:\\DJ\\VirtualDJ");
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, u"SOFTWARE\\virtualdj", u"homefolder"), u"D:\\DJ\\VirtualDJ");

    const std::u16string v254(254, u'a');
    platform::host::SetRegistryText(kHkeyCurrentUser, key, u"Long", v254);  // 510 bytes with its null
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, key, u"Long"), v254);
    platform::host::SetRegistryText(kHkeyCurrentUser, key, u"TooLong", std::u16string(255, u'b'));  // 512 bytes
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, key, u"TooLong"), u"Error Reading Key");
    // 255 characters without a terminating null fit exactly.
    std::string raw;
    for (int i = 0; i < 255; ++i) raw += std::string("c\0", 2);
    platform::host::SetRegistryData(kHkeyCurrentUser, key, u"Unterminated", raw);
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, key, u"Unterminated"), std::u16string(255, u'c'));
    // A null character inside the value ends the text; an odd last byte is ignored.
    platform::host::SetRegistryData(kHkeyCurrentUser, key, u"Inner", std::string("a\0\0\0b\0", 6));
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, key, u"Inner"), u"a");
    platform::host::SetRegistryData(kHkeyCurrentUser, key, u"Odd", std::string("a\0b", 3));
    EXPECT_EQ(GetRegistryString(kHkeyCurrentUser, key, u"Odd"), u"a");
    platform::host::ClearRegistry();
}
#else
TEST(GetRegistryString, ReadsTheSystemRegistry) {
    const std::u16string key = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    const std::u16string product = GetRegistryString(platform::kHkeyLocalMachine, key, u"ProductName");
    EXPECT_FALSE(product.empty());
    EXPECT_NE(product, u"Error Opening Key");
    EXPECT_NE(product, u"Error Reading Key");
    EXPECT_EQ(GetRegistryString(platform::kHkeyCurrentUser, u"Software\\NoSuchVendor\\NoSuchKey", u"X"),
              u"Error Opening Key");
    EXPECT_EQ(GetRegistryString(platform::kHkeyLocalMachine, key, u"NoSuchValueHere"), u"Error Reading Key");
}
#endif

}  // namespace
