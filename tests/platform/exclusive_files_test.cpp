// Exclusive reads: what the program sees of a file that another program has
// open. On Linux the stand-in's table of held files plays that program;
// under Wine the hold is a real handle.
#include <gtest/gtest.h>

#include "platform/code_signature.h"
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

// While another handle has the file, it is neither read exclusively, free,
// nor replaced; afterwards all three work again, and an exclusive read leaves
// the file free for others.
TEST(ExclusiveFiles, HeldFileCannotBeReadFreedOrReplaced) {
    testsupport::TestFolders folders;
    const std::u16string file = folders.Documents() + u"\\settings.xml";
    folders.Write(file, "old");
    EXPECT_TRUE(platform::IsFileFree(file));
    EXPECT_TRUE(platform::IsFileFree(folders.Documents() + u"\\missing.xml"));
    EXPECT_FALSE(platform::IsFileFree(folders.Documents()));
    {
        const platform::HeldFile vdj = platform::HoldFile(file);
        ASSERT_TRUE(vdj.IsHeld());
        // The same file reached through another spelling is held as well.
        EXPECT_FALSE(platform::IsFileFree(folders.Documents() + u"\\SETTINGS.XML"));
        std::string bytes;
        EXPECT_EQ(platform::ReadFileExclusive(file, 100, bytes), platform::ExclusiveRead::CannotOpen);
        EXPECT_FALSE(platform::ReplaceFileContents(file, "new"));
    }
    EXPECT_EQ(folders.Read(file), "old");
    std::string bytes;
    EXPECT_EQ(platform::ReadFileExclusive(file, 100, bytes), platform::ExclusiveRead::Ok);
    EXPECT_TRUE(platform::IsFileFree(file));
    EXPECT_TRUE(platform::ReplaceFileContents(file, "new"));
    EXPECT_EQ(folders.Read(file), "new");
}

}  // namespace
