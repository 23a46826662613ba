/*
 * Tests the platform layer's known-folder lookup and file calls against the test tree that
 * TestFolders sets up, and on Windows against the system's real folders. Every known folder must
 * come back non-empty, without a trailing backslash, and report FileSize -2 as a folder does. The
 * file calls are checked for matching names regardless of case, for giving -1 on missing paths,
 * for keeping names beyond ASCII, and for refusing to treat a folder as a file.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/folders.h"
#include "support/test_env.h"

namespace {

// While a TestFolders object lives, GetKnownFolder answers from the test tree; Music is expected
// at the profile's Music subfolder.
TEST(KnownFolders, PointIntoTheTestTree) {
    testsupport::TestFolders folders;
    EXPECT_EQ(platform::GetKnownFolder(platform::KnownFolder::Documents), folders.Documents());
    EXPECT_EQ(platform::GetKnownFolder(platform::KnownFolder::Program), folders.Program());
    EXPECT_EQ(platform::GetKnownFolder(platform::KnownFolder::ProgramFiles), folders.ProgramFiles());
    EXPECT_EQ(platform::GetKnownFolder(platform::KnownFolder::ProgramFilesX86), folders.ProgramFilesX86());
    EXPECT_EQ(platform::GetKnownFolder(platform::KnownFolder::Music), folders.Profile() + u"\\Music");
    // AppData, Downloads and Temp have no expected path here, so the loop checks only the form
    // every answer must have.
    for (auto id : {platform::KnownFolder::Documents, platform::KnownFolder::AppData,
                    platform::KnownFolder::Downloads, platform::KnownFolder::Temp,
                    platform::KnownFolder::Program, platform::KnownFolder::ProgramFiles,
                    platform::KnownFolder::ProgramFilesX86, platform::KnownFolder::Music}) {
        const std::u16string path = platform::GetKnownFolder(id);
        EXPECT_FALSE(path.empty());
        EXPECT_NE(path.back(), u'\\');
        EXPECT_EQ(platform::FileSize(path), -2);
    }
}

TEST(Files, WindowsPathsMatchNamesWithoutRegardToCase) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    folders.Write(docs + u"\\VirtualDJ\\settings.xml", "<settings/>");

    // The folder and file were written in mixed case; other casings must reach the same file.
    const auto read = platform::ReadFileBytes(docs + u"\\VIRTUALDJ\\Settings.XML");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, "<settings/>");
    // 11 is the byte length of the written text.
    EXPECT_EQ(platform::FileSize(docs + u"\\virtualdj\\SETTINGS.xml"), 11);
    // A trailing separator, forward or back, still names the folder, so both forms give -2.
    EXPECT_EQ(platform::FileSize(docs + u"/VirtualDJ/"), -2);
    EXPECT_EQ(platform::FileSize(docs + u"\\VirtualDJ\\"), -2);

    // Writing through a differently cased path changes the existing file
    // instead of making a second one.
    ASSERT_TRUE(platform::WriteFileBytes(docs + u"\\virtualdj\\SETTINGS.XML", "new"));
    EXPECT_EQ(folders.Read(docs + u"\\VirtualDJ\\settings.xml"), "new");
}

TEST(Files, SizeMissingCreateAndDelete) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    // An empty path and a bare backslash count as missing.
    EXPECT_EQ(platform::FileSize(u""), -1);
    EXPECT_EQ(platform::FileSize(u"\\"), -1);
    EXPECT_EQ(platform::FileSize(docs + u"\\nothing.txt"), -1);
    EXPECT_FALSE(platform::ReadFileBytes(docs + u"\\nothing.txt").has_value());

    // CreateFolder succeeds on an existing folder, even under another casing, but fails when the
    // parent is missing.
    EXPECT_TRUE(platform::CreateFolder(docs + u"\\Corvalen"));
    EXPECT_TRUE(platform::CreateFolder(docs + u"\\corvalen"));  // exists already
    EXPECT_FALSE(platform::CreateFolder(docs + u"\\a\\b"));     // parent missing
    // With a NUL and CR LF in the bytes, a size of 3 shows they were written unchanged.
    ASSERT_TRUE(platform::WriteFileBytes(docs + u"\\Corvalen\\x.bin", std::string("\0\r\n", 3)));
    EXPECT_EQ(platform::FileSize(docs + u"\\Corvalen\\x.bin"), 3);
    // DeleteFileAt refuses a folder but deletes a file through a differently cased name.
    EXPECT_FALSE(platform::DeleteFileAt(docs + u"\\Corvalen"));
    EXPECT_TRUE(platform::DeleteFileAt(docs + u"\\Corvalen\\X.BIN"));
    EXPECT_EQ(platform::FileSize(docs + u"\\Corvalen\\x.bin"), -1);
}

}  // namespace

#ifdef _WIN32
namespace {

// Without the test tree the system's own answers come through: real folders
// that exist, in the program's form.
TEST(KnownFolders, SystemAnswersAreExistingFolders) {
    // Without the test tree each answer must start with a drive letter and ":\".
    for (auto id : {platform::KnownFolder::Documents, platform::KnownFolder::AppData,
                    platform::KnownFolder::Downloads, platform::KnownFolder::Temp,
                    platform::KnownFolder::Program, platform::KnownFolder::ProgramFiles,
                    platform::KnownFolder::ProgramFilesX86, platform::KnownFolder::Music}) {
        const std::u16string path = platform::GetKnownFolder(id);
        ASSERT_GE(path.size(), 3u);
        EXPECT_EQ(path.substr(1, 2), u":\\");
        EXPECT_NE(path.back(), u'\\');
        EXPECT_EQ(platform::FileSize(path), -2);
    }
    // The executable's folder must equal the Program known folder.
    const std::u16string exe = platform::ProgramFilePath();
    ASSERT_GT(exe.size(), 4u);
    EXPECT_EQ(exe.substr(exe.size() - 4), u".exe");
    EXPECT_GT(platform::FileSize(exe), 0);
    EXPECT_EQ(exe.substr(0, exe.rfind(u'\\')), platform::GetKnownFolder(platform::KnownFolder::Program));
}

}  // namespace
#endif

namespace {

// Names beyond ASCII (a surrogate pair too) reach the file system unchanged,
// and a folder is never written or deleted as a file.
TEST(Files, NamesBeyondAsciiAndFoldersAsFiles) {
    testsupport::TestFolders folders;
    const std::u16string dir = folders.Documents() + u"\\Beyonc\u00e9 \u266b";
    ASSERT_TRUE(platform::CreateFolder(dir));
    // The emoji lies outside the Basic Multilingual Plane, so UTF-16 stores it as a surrogate
    // pair.
    const std::u16string file = dir + u"\\\u00c9t\u00e9 \U0001F3B5.txt";
    ASSERT_TRUE(platform::WriteFileBytes(file, "abc"));
    EXPECT_EQ(platform::FileSize(file), 3);
    EXPECT_EQ(folders.Read(file), "abc");
    EXPECT_EQ(platform::ReadFileBytes(file).value_or(""), "abc");

    EXPECT_FALSE(platform::WriteFileBytes(dir, "y"));
    EXPECT_FALSE(platform::WriteFileBytes(folders.Documents() + u"\\missing\\x.txt", "y"));
    EXPECT_FALSE(platform::DeleteFileAt(dir));
    // Deleting an empty path fails, and a second delete fails once the file is gone.
    EXPECT_FALSE(platform::DeleteFileAt(u""));
    EXPECT_TRUE(platform::DeleteFileAt(file));
    EXPECT_FALSE(platform::DeleteFileAt(file));
}

}  // namespace
