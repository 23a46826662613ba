// Exclusive reads and held files: what the program sees of a file that
// another program keeps to itself. On Linux the stand-in's table of held
// files plays that program; under Wine the hold is a real handle opened
// without sharing.
#include <gtest/gtest.h>

#include "platform/file_replace.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace {

TEST(ExclusiveFiles, ReadWholeFileWithinLimit) {
    testsupport::TestFolders folders;
    const std::u16string file = folders.Documents() + u"\\settings.xml";
    folders.Write(file, std::string("a\r\nb\0c", 6));

    std::string bytes = "stale";
    EXPECT_EQ(platform::ReadFileExclusive(file, 6, bytes), platform::ExclusiveRead::Ok);
    EXPECT_EQ(bytes, std::string("a\r\nb\0c", 6));
    EXPECT_EQ(platform::ReadFileExclusive(file, 5, bytes), platform::ExclusiveRead::TooLarge);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(platform::ReadFileExclusive(folders.Documents() + u"\\none.xml", 100, bytes),
              platform::ExclusiveRead::CannotOpen);
    EXPECT_EQ(platform::ReadFileExclusive(folders.Documents(), 100, bytes), platform::ExclusiveRead::CannotOpen);
    EXPECT_EQ(platform::ReadFileExclusive(u"", 100, bytes), platform::ExclusiveRead::CannotOpen);
}

TEST(ExclusiveFiles, HeldFileCannotBeReadFreedOrReplaced) {
    testsupport::TestFolders folders;
    const std::u16string file = folders.Documents() + u"\\settings.xml";
    const std::u16string backup = folders.Documents() + u"\\settings.old";
    folders.Write(file, "old");
    EXPECT_TRUE(platform::IsFileFree(file));
    EXPECT_TRUE(platform::IsFileFree(folders.Documents() + u"\\missing.xml"));
    EXPECT_FALSE(platform::IsFileFree(folders.Documents()));
    {
        platform::ExclusiveFileHold hold(file);
        ASSERT_TRUE(hold.Held());
        // The same file reached through another spelling is held as well.
        EXPECT_FALSE(platform::IsFileFree(folders.Documents() + u"\\SETTINGS.XML"));
        std::string bytes;
        EXPECT_EQ(platform::ReadFileExclusive(file, 100, bytes), platform::ExclusiveRead::CannotOpen);
        EXPECT_FALSE(platform::ReplaceFileContents(file, "new"));
        EXPECT_FALSE(platform::ReplaceFileContents(file, "new", backup));
        EXPECT_EQ(platform::FileSize(backup), -1);
        // A second hold of a held file fails.
        platform::ExclusiveFileHold second(file);
        EXPECT_FALSE(second.Held());
    }
    EXPECT_EQ(folders.Read(file), "old");
    EXPECT_TRUE(platform::IsFileFree(file));
    EXPECT_TRUE(platform::ReplaceFileContents(file, "new"));
    EXPECT_EQ(folders.Read(file), "new");

    platform::ExclusiveFileHold missing(folders.Documents() + u"\\missing.xml");
    EXPECT_FALSE(missing.Held());
}

// An exclusive read keeps others out while it lasts; one that reads a file
// nobody holds leaves it free afterwards.
TEST(ExclusiveFiles, ReadLeavesTheFileFree) {
    testsupport::TestFolders folders;
    const std::u16string file = folders.Documents() + u"\\settings.xml";
    folders.Write(file, "content");
    std::string bytes;
    ASSERT_EQ(platform::ReadFileExclusive(file, 100, bytes), platform::ExclusiveRead::Ok);
    EXPECT_TRUE(platform::IsFileFree(file));
    platform::ExclusiveFileHold hold(file);
    EXPECT_TRUE(hold.Held());
}

}  // namespace
