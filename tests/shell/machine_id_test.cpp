#include "shell/machine_id.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/text.h"
#include "support/test_env.h"

#ifndef _WIN32
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/host/gui_host.h"
#include "platform/host/volume_host.h"
#endif

namespace {

#ifdef _WIN32

TEST(DriveSerial, ReadsTheSystemDriveInEveryForm) {
    const std::u16string serial = shell::GetDriveSerial(u"C:\\");
    EXPECT_EQ(shell::GetDriveSerial(u"C"), serial);
    EXPECT_EQ(shell::GetDriveSerial(u"C:"), serial);
    EXPECT_TRUE(std::regex_match(core::ToUtf8(serial), std::regex("0|[1-9A-F][0-9A-F]{0,7}"))) << core::ToUtf8(serial);
}

#else

bool IsMadeIdentifier(const std::u16string& id) {
    return std::regex_match(core::ToUtf8(id), std::regex("[0-9A-F]{10}"));
}

class MachineIdTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::host::ResetGui();
        platform::host::ResetVolumeSerialNumbers();
        shell::ResetMachineIdState();
        docs_ = folders_.Documents() + u"\\VirtualDJ";
        folders_.Write(docs_ + u"\\settings.xml", "");
    }
    void TearDown() override {
        platform::host::ResetVolumeSerialNumbers();
        shell::ResetMachineIdState();
        platform::host::ResetGui();
    }

    std::u16string DocsFile() const { return docs_ + u"\\mid.dat"; }
    std::u16string ProgramFile() const { return folders_.Program() + u"\\mid.dat"; }

    testsupport::TestFolders folders_;
    std::u16string docs_;
};

TEST_F(MachineIdTest, DriveSerialAsHexadecimalWithoutLeadingZeros) {
    const struct {
        std::optional<std::uint32_t> serial;
        std::u16string text;
    } cases[] = {
        {0x0001ABCDu, u"1ABCD"},
        {0xDEADBEEFu, u"DEADBEEF"},
        {0x0000000Fu, u"F"},
        {0u, u"0"},
        {std::nullopt, u"0"},  // unreadable
    };
    for (const auto& c : cases) {
        platform::host::SetVolumeSerialNumber(u"C:\\", c.serial);
        for (const std::u16string drive : {u"C", u"C:", u"C:\\", u"c:\\"}) {
            EXPECT_EQ(shell::GetDriveSerial(drive), c.text) << core::ToUtf8(drive);
        }
    }
    EXPECT_EQ(shell::GetDriveSerial(u"D:"), u"0");  // no such drive
}

TEST_F(MachineIdTest, TheDriveSerialIsTheIdentifierAndNothingIsWritten) {
    platform::host::SetVolumeSerialNumber(u"C:\\", 0x0001ABCDu);
    EXPECT_EQ(shell::MachineID(docs_), u"1ABCD");
    EXPECT_EQ(platform::FileSize(DocsFile()), -1);
    EXPECT_EQ(platform::FileSize(ProgramFile()), -1);
}

TEST_F(MachineIdTest, WithoutASerialAMadeIdentifierIsKeptInBothPlaces) {
    for (const std::optional<std::uint32_t> serial : {std::optional<std::uint32_t>(0u), std::optional<std::uint32_t>()}) {
        SCOPED_TRACE(serial ? "serial 0" : "no volume information");
        platform::DeleteFileForced(DocsFile());
        platform::DeleteFileForced(ProgramFile());
        platform::host::SetVolumeSerialNumber(u"C:\\", serial);

        const std::u16string id = shell::MachineID(docs_);
        EXPECT_TRUE(IsMadeIdentifier(id)) << core::ToUtf8(id);
        EXPECT_EQ(folders_.Read(DocsFile()), core::ToUtf8(id) + "\r\n");
        EXPECT_EQ(folders_.Read(ProgramFile()), core::ToUtf8(id) + "\r\n");
        EXPECT_TRUE(platform::IsFileHidden(ProgramFile()));
        EXPECT_FALSE(platform::IsFileHidden(DocsFile()));
        EXPECT_EQ(shell::MachineID(docs_), id);  // a later run reads it back
    }
    EXPECT_TRUE(platform::host::ShownDialogs().empty());
}

TEST_F(MachineIdTest, MadeIdentifiersDiffer) {
    const std::u16string first = shell::MachineID(docs_);
    platform::DeleteFileForced(DocsFile());
    platform::DeleteFileForced(ProgramFile());
    const std::u16string second = shell::MachineID(docs_);
    EXPECT_TRUE(IsMadeIdentifier(first) && IsMadeIdentifier(second));
    EXPECT_NE(first, second);
}

TEST_F(MachineIdTest, AnEmptyFolderUsesTheProgramFolderForBothCopies) {
    const std::u16string id = shell::MachineID(u"");
    EXPECT_TRUE(IsMadeIdentifier(id));
    EXPECT_EQ(folders_.Read(ProgramFile()), core::ToUtf8(id) + "\r\n");
    EXPECT_EQ(platform::FileSize(DocsFile()), -1);
    EXPECT_EQ(shell::MachineID(u""), id);

    folders_.Write(ProgramFile(), "PROGRAMID1\r\n");
    EXPECT_EQ(shell::MachineID(u""), u"PROGRAMID1");
}

TEST_F(MachineIdTest, AMissingCopyIsRestoredFromTheOther) {
    folders_.Write(ProgramFile(), "FROMPROG01\r\n");
    EXPECT_EQ(shell::MachineID(docs_), u"FROMPROG01");
    EXPECT_EQ(folders_.Read(DocsFile()), "FROMPROG01\r\n");
    EXPECT_TRUE(platform::IsFileHidden(ProgramFile()));
    EXPECT_FALSE(platform::IsFileHidden(DocsFile()));

    platform::DeleteFileForced(ProgramFile());
    folders_.Write(DocsFile(), "FROMDOCS01\r\nsecond line\r\n");
    EXPECT_EQ(shell::MachineID(docs_), u"FROMDOCS01");
    EXPECT_EQ(folders_.Read(ProgramFile()), "FROMDOCS01\r\nsecond line\r\n");
    EXPECT_TRUE(platform::IsFileHidden(ProgramFile()));
}

TEST_F(MachineIdTest, ShortFilesAndShortLinesGiveANewIdentifier) {
    const struct {
        const char* name;
        std::string docs;          // "" for no file
        std::string program;       // "" for no file
        std::u16string expected;   // "" for a new identifier
    } cases[] = {
        {"4 bytes in the folder only", "ABCD", "", u""},
        {"5 bytes in the folder only", "ABCDE", "", u""},
        {"6 bytes in the folder only", "ABCDEF", "", u"ABCDEF"},
        {"4 bytes in the program folder only", "", "ABCD", u""},
        {"5 bytes in the program folder only", "", "ABCDE", u""},
        {"6 bytes in the program folder only", "", "ABCDEF", u"ABCDEF"},
        {"5 bytes in both", "ABCDE", "VWXYZ", u""},
        {"a first line of 4 characters", "ABCD\r\nEFGHIJ", "", u""},
        {"a first line of 5 characters", "ABCDE\r\n", "", u"ABCDE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DeleteFileForced(DocsFile());
        platform::DeleteFileForced(ProgramFile());
        if (!c.docs.empty()) folders_.Write(DocsFile(), c.docs);
        if (!c.program.empty()) folders_.Write(ProgramFile(), c.program);

        const std::u16string id = shell::MachineID(docs_);
        if (c.expected.empty()) {
            EXPECT_TRUE(IsMadeIdentifier(id)) << core::ToUtf8(id);
            // A new identifier goes over the folder's file and then over the
            // program folder's copy.
            EXPECT_EQ(folders_.Read(DocsFile()), core::ToUtf8(id) + "\r\n");
            EXPECT_EQ(folders_.Read(ProgramFile()), core::ToUtf8(id) + "\r\n");
        } else {
            EXPECT_EQ(id, c.expected);
        }
    }
}

TEST_F(MachineIdTest, AnUnwritableFileKeepsTheNewIdentifierForTheRunAndTellsTheUserOnce) {
    const std::u16string missing = folders_.Documents() + u"\\No Such Folder";
    const std::u16string id = shell::MachineID(missing, shell::MachineIdCaller::UpdateCheck);
    EXPECT_TRUE(IsMadeIdentifier(id));
    EXPECT_TRUE(platform::host::ShownDialogs().empty());  // the update check shows nothing

    EXPECT_EQ(shell::MachineID(missing), id);
    EXPECT_EQ(shell::MachineID(missing), id);
    const auto shown = platform::host::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, u"Error 13");
    EXPECT_EQ(shown[0].text, u"Unable to access Virtual DJ data folder. Please contact support group.");
}

TEST_F(MachineIdTest, ProfileUserNameIsTheProfileFoldersName) {
    const struct {
        std::u16string profile;
        std::u16string name;
    } cases[] = {
        {u"C:\\Users\\Admin", u"Admin"},
        {u"C:\\Users\\Admin\\", u"Admin"},
        {u"C:\\Users\\Jo Smith", u"Jo Smith"},
        {u"D:\\Profiles\\Nested\\Ana", u"Ana"},
    };
    for (const auto& c : cases) {
        platform::OverrideKnownFolder(platform::KnownFolder::Profile, c.profile);
        EXPECT_EQ(shell::GetProfileUserName(), c.name) << core::ToUtf8(c.profile);
    }
}

#endif

}  // namespace
