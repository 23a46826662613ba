/*
 * Checks that a folder, even one named like a library file, cannot be read as file bytes and has
 * FileSize -2.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"
#include "support/test_env.h"

namespace {

TEST(Files, AFolderIsNotReadAsAFile) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Documents() + u"\\library.dll";
    std::filesystem::create_directories(folders.Native(folder));
    EXPECT_FALSE(platform::ReadFileBytes(folder).has_value());
    EXPECT_EQ(platform::FileSize(folder), -2);
}

}  // namespace
