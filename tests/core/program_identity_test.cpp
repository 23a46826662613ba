#include "core/program_identity.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "support/test_env.h"

namespace {

TEST(ProgramIdentity, BuildAndEditionFromTheProgramFolder) {
    testsupport::TestFolders folders;
    const struct {
        std::u16string folder;
        bool portable;
    } cases[] = {
        {folders.Program(), false},
        {folders.Profile() + u"\\Desktop\\VDJvlt Portable", true},
        {folders.Profile() + u"\\Portable Apps\\VDJvlt", true},
        {folders.Profile() + u"\\portable", false},  // the name is matched as written
    };
    for (const auto& c : cases) {
        platform::OverrideKnownFolder(platform::KnownFolder::Program, c.folder);
        core::SetupProgramIdentity();
        EXPECT_EQ(core::Identity().IsPortable, c.portable) << core::ToUtf8(c.folder);
        EXPECT_EQ(core::Identity().CurrentBuild, 2601281);
        EXPECT_EQ(core::ProgramFolder(), c.folder + u"\\");
    }
    core::Identity() = core::ProgramIdentity{};
}

TEST(ProgramIdentity, ProgramDataFolderUnderVirtualDJsDocuments) {
    testsupport::TestFolders folders;
    EXPECT_EQ(core::GetVDJDocsPath(), u"");  // nothing registered
    EXPECT_EQ(core::GetVDJAppFolder(), u"");

    std::u16string docs;
    core::SetVDJDocsPathLookup([&] { return docs; });
    EXPECT_EQ(core::GetVDJAppFolder(), u"");  // no documents folder found

    docs = folders.Documents() + u"\\VirtualDJ";
    EXPECT_EQ(core::GetVDJAppFolder(), u"");  // its parent is missing: nothing can be made
    ASSERT_TRUE(platform::CreateFolder(docs));
    EXPECT_EQ(core::GetVDJAppFolder(), docs + u"\\Corvalen\\");
    EXPECT_EQ(platform::FileSize(docs + u"\\Corvalen"), -2);
    EXPECT_EQ(core::GetVDJAppFolder(), docs + u"\\Corvalen\\");  // already there

    folders.Write(folders.Documents() + u"\\Other\\Corvalen", "a file, not a folder");
    docs = folders.Documents() + u"\\Other";
    EXPECT_EQ(core::GetVDJAppFolder(), u"");
    core::SetVDJDocsPathLookup(nullptr);
}

}  // namespace
