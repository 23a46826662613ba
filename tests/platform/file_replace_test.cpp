#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include "platform/code_signature.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace {

TEST(FileReplace, KeepsOneBackupOfThePreviousFile) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\s.bin";
    const std::u16string backup = path + u".bak";
    ASSERT_TRUE(platform::ReplaceFileContents(path, "first", backup));
    EXPECT_EQ(folders.Read(path), "first");
    EXPECT_EQ(platform::FileSize(backup), -1);  // nothing to back up yet
    ASSERT_TRUE(platform::ReplaceFileContents(path, "second, longer", backup));
    ASSERT_TRUE(platform::ReplaceFileContents(path, "3rd", backup));
    EXPECT_EQ(folders.Read(path), "3rd");
    EXPECT_EQ(folders.Read(backup), "second, longer");
    EXPECT_EQ(platform::FileSize(path + u".tmp"), -1);
    ASSERT_TRUE(platform::ReplaceFileContents(path, "", backup));
    EXPECT_EQ(platform::FileSize(path), 0);
}

TEST(FileReplace, FailureLeavesThePreviousFile) {
    testsupport::TestFolders folders;
    EXPECT_FALSE(platform::ReplaceFileContents(folders.Documents() + u"\\missing\\s.bin", "x"));
    // A folder in the file's place is not replaced.
    const std::u16string folder = folders.Documents() + u"\\taken";
    ASSERT_TRUE(platform::CreateFolder(folder));
    EXPECT_FALSE(platform::ReplaceFileContents(folder, "x"));
    EXPECT_EQ(platform::FileSize(folder), -2);
    EXPECT_EQ(platform::FileSize(folder + u".tmp"), -1);
}

TEST(FileReplace, WritableTestCreatesButKeepsContent) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\w.bin";
    EXPECT_TRUE(platform::EnsureWritableFile(path));
    EXPECT_EQ(platform::FileSize(path), 0);
    folders.Write(path, "keep");
    EXPECT_TRUE(platform::EnsureWritableFile(path));
    EXPECT_EQ(folders.Read(path), "keep");
    EXPECT_FALSE(platform::EnsureWritableFile(folders.Documents() + u"\\missing\\w.bin"));
}

TEST(FileReplace, MoveToAFreeNameOnly) {
    testsupport::TestFolders folders;
    const std::u16string from = folders.Program() + u"\\VDJvlt.exe";
    const std::u16string to = folders.Program() + u"\\VDJvlt.exe.old";
    EXPECT_FALSE(platform::MoveFileWriteThrough(from, to));  // nothing to move
    folders.Write(from, "program");
    folders.Write(to, "taken");
    EXPECT_FALSE(platform::MoveFileWriteThrough(from, to));  // an existing file is not replaced
    EXPECT_EQ(folders.Read(to), "taken");
    ASSERT_TRUE(platform::DeleteFileAt(to));
    {
        const platform::HeldFile held = platform::HoldFile(from);
        EXPECT_FALSE(platform::MoveFileWriteThrough(from, to));  // in use
    }
    EXPECT_TRUE(platform::MoveFileWriteThrough(from, to));
    EXPECT_EQ(platform::FileSize(from), -1);
    EXPECT_EQ(folders.Read(to), "program");
}

TEST(FileReplace, HiddenMark) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\h.prefs";
    EXPECT_FALSE(platform::SetFileHidden(path));
    folders.Write(path, "x");
    EXPECT_FALSE(platform::IsFileHidden(path));
    EXPECT_TRUE(platform::SetFileHidden(path));
    EXPECT_TRUE(platform::IsFileHidden(path));
}

}  // namespace
