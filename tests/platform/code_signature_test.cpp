// Code signatures and holds: under Wine the system's trust verification on
// the programs that the HTTPS fixture signed; on Linux the scripted stand-in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/code_signature.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "support/https_fixture.h"
#include "support/test_env.h"
#ifndef _WIN32
#include "platform/host/code_signature_host.h"
#endif

namespace {

using namespace platform;

TEST(HeldFile, NobodyChangesAHeldFileUntilTheHoldEnds) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Profile() + u"\\AppData\\Local\\Temp\\setupmidi.exe";
    const std::u16string other = folders.Profile() + u"\\AppData\\Local\\Temp\\other.exe";
    const std::u16string source = folders.Profile() + u"\\AppData\\Local\\Temp\\source.exe";
    folders.Write(path, "installer");
    folders.Write(source, "another");
    {
        HeldFile held = HoldFile(path);
        ASSERT_TRUE(held.IsHeld());
        EXPECT_EQ(held.Path(), path);
        EXPECT_FALSE(WriteFileBytes(path, "changed"));
        EXPECT_FALSE(File(path, File::Mode::Open).IsOpen());
        EXPECT_FALSE(File(path, File::Mode::Create).IsOpen());
        EXPECT_FALSE(ReplaceFileContents(path, "changed"));
        EXPECT_FALSE(DeleteFileAt(path));
        EXPECT_FALSE(DeleteFileForced(path));
        EXPECT_FALSE(RenamePath(path, other));
        EXPECT_FALSE(CopyFileTo(source, path));
        // Reading goes on, and a second hold of the same file is allowed.
        EXPECT_EQ(ReadFileBytes(path).value_or(""), "installer");
        EXPECT_TRUE(File(path, File::Mode::Read).IsOpen());
        HeldFile second = HoldFile(path);
        EXPECT_TRUE(second.IsHeld());
        second.Release();
        EXPECT_FALSE(second.IsHeld());
        EXPECT_FALSE(DeleteFileAt(path));  // the first hold still stands

        HeldFile moved = std::move(held);
        EXPECT_FALSE(held.IsHeld());
        EXPECT_TRUE(moved.IsHeld());
        EXPECT_FALSE(DeleteFileAt(path));
    }
    EXPECT_TRUE(WriteFileBytes(path, "changed"));
    EXPECT_TRUE(RenamePath(path, other));
    EXPECT_TRUE(DeleteFileAt(other));

    // Nothing to hold: a missing file, a folder, no path.
    EXPECT_FALSE(HoldFile(path).IsHeld());
    EXPECT_FALSE(HoldFile(folders.Profile() + u"\\Downloads").IsHeld());
    EXPECT_FALSE(HoldFile(u"").IsHeld());
    EXPECT_FALSE(CheckCodeSignature(HeldFile()).trusted);
}

#ifndef _WIN32

TEST(CodeSignature, TheStandInTrustsExactlyTheScriptedBytes) {
    testsupport::TestFolders folders;
    host::ResetScriptedSignatures();
    const std::string signedBytes = "MZ signed program";
    host::ScriptSignedContent(signedBytes, {true, u"C=GB, O=Example, CN=Example", u"Example"});
    host::ScriptSignedContent("MZ untrusted chain", {false, u"CN=Nobody", u"Nobody"});
    const std::u16string path = folders.Profile() + u"\\Downloads\\TempSetup_VirtualDJ.msi";

    const struct {
        const char* what;
        std::string bytes;
        bool trusted;
    } cases[] = {
        {"the signed bytes", signedBytes, true},
        {"a changed byte", "MZ signed Program", false},
        {"one byte more", signedBytes + "x", false},
        {"one byte less", signedBytes.substr(1), false},
        {"signed by an untrusted root", "MZ untrusted chain", false},
        {"never signed", "MZ other", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folders.Write(path, c.bytes);
        const HeldFile held = HoldFile(path);
        const CodeSignature signature = CheckCodeSignature(held);
        EXPECT_EQ(signature.trusted, c.trusted);
        EXPECT_EQ(signature.signerSubject, c.trusted ? u"C=GB, O=Example, CN=Example" : u"");
        EXPECT_EQ(signature.signerName, c.trusted ? u"Example" : u"");
    }
    EXPECT_EQ(host::CheckedSignatures().size(), std::size(cases));
    EXPECT_EQ(host::CheckedSignatures().front(), path);
    host::ResetScriptedSignatures();
}

#else

bool UnderWine() { return std::getenv("VDJVLT_WINE_SESSION") != nullptr; }

std::u16string Native(const std::filesystem::path& path) {
    const std::wstring wide = path.wstring();
    return std::u16string(wide.begin(), wide.end());
}

TEST(CodeSignature, TheSystemJudgesTheSignedTestPrograms) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    if (!server.HasSignedPrograms()) GTEST_SKIP() << "the HTTPS fixture signed no programs in this run";
    const struct {
        const char* file;
        bool trusted;
        const char16_t* subject;
        const char16_t* name;
    } cases[] = {
        {"signed.exe", true, u"C=GB, O=Corvalen Test, CN=Corvalen Test Publisher", u"Corvalen Test Publisher"},
        {"other-signer.exe", true, u"C=GB, O=Other Test, CN=Other Test Publisher", u"Other Test Publisher"},
        {"unsigned.exe", false, u"", u""},
        {"corrupted.exe", false, u"", u""},  // signed, then one byte of code changed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const HeldFile held = HoldFile(Native(server.File(std::string("files/") + c.file)));
        ASSERT_TRUE(held.IsHeld());
        const CodeSignature signature = CheckCodeSignature(held);
        EXPECT_EQ(signature.trusted, c.trusted);
        EXPECT_EQ(signature.signerSubject, c.subject);
        EXPECT_EQ(signature.signerName, c.name);
    }
    // A publisher whose chain ends at a root that nobody trusts.
    const HeldFile untrusted = HoldFile(Native(server.File("files/untrusted-signer.exe")));
    const bool trusted = CheckCodeSignature(untrusted).trusted;
    if (UnderWine() && trusted) {
        GTEST_SKIP() << "Wine's WinVerifyTrust does not follow the signer's chain to a trusted root: it "
                        "accepts a signature from an untrusted root (unsigned and altered files still fail)";
    }
    EXPECT_FALSE(trusted);
}

#endif

}  // namespace
