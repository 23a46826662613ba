#include <gtest/gtest.h>

#include <filesystem>

#include "announce/services.h"
#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "support/test_env.h"
#include "vdjsettings/services.h"
#include "vdjsettings/vdj_install.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#include "platform/host/registry_host.h"
#endif

namespace {

using vdjsettings::GetVDJDocsPath;
using vdjsettings::GetVDJexePath;

class VDJInstall : public testing::Test {
protected:
    VDJInstall() { core::InitDiagnostics(); }
    ~VDJInstall() override {
        core::InitDiagnostics();
        vdjsettings::SetVDJexePaths(u"", u"");
        core::SetVDJDocsPathLookup(nullptr);
#ifndef _WIN32
        platform::host::ClearRegistry();
        platform::host::ResetGui();
#endif
    }
    std::u16string AppDataVDJ() const { return folders.Profile() + u"\\AppData\\Roaming\\VirtualDJ"; }
    std::u16string DocumentsVDJ() const { return folders.Documents() + u"\\VirtualDJ"; }
    void MakeLanguages(const std::u16string& folder) const { folders.Write(folder + u"\\Languages\\en.xml", "x"); }
    void WriteExe(const std::u16string& path, std::size_t bytes = 4096) const { folders.Write(path, std::string(bytes, 'M')); }

    testsupport::TestFolders folders;
};

// Both fixed folders hold "Languages": application data wins; without it
// there the Documents folder is taken; a "Languages" that is a file does not
// count; nothing found gives "".
TEST_F(VDJInstall, DocumentsFolderFromTheKnownFolders) {
    EXPECT_EQ(GetVDJDocsPath(), u"");
    folders.Write(AppDataVDJ() + u"\\Languages", "a file, not a folder");
    EXPECT_EQ(GetVDJDocsPath(), u"");
    MakeLanguages(DocumentsVDJ());
    EXPECT_EQ(GetVDJDocsPath(), DocumentsVDJ());
    std::filesystem::remove(folders.Native(AppDataVDJ() + u"\\Languages"));
    MakeLanguages(AppDataVDJ());
    EXPECT_EQ(GetVDJDocsPath(), AppDataVDJ());
}

// The lookups that core and the announcement engine call are these once the
// services are registered.
TEST_F(VDJInstall, RegisteredForCoreAndTheEngine) {
    MakeLanguages(DocumentsVDJ());
    vdjsettings::RegisterServices();
    EXPECT_EQ(core::GetVDJDocsPath(), DocumentsVDJ());
#ifndef _WIN32
    platform::host::SetScriptedWindows({{.handle = 0x300, .title = u"VirtualDJ", .processId = 3}});
    platform::host::SetScriptedProcesses({{.processId = 3, .imagePath = u"C:\\Program Files\\VirtualDJ\\virtualdj.exe"}});
    EXPECT_EQ(announce::IsVDJRunning(), 0x300);
#endif
    announce::ResetServices();
}

#ifndef _WIN32
// The registry's "HomeFolder" is taken as stored when it is the full path of
// an existing folder, "Languages" or not; anything else is passed over.
TEST_F(VDJInstall, DocumentsFolderFromTheRegistry) {
    MakeLanguages(AppDataVDJ());
    folders.Write(u"D:\\DJ\\VirtualDJ\\settings.xml", "<settings/>");
    const struct {
        std::u16string homeFolder;
        std::u16string expected;
    } cases[] = {
        {u"D:\\DJ\\VirtualDJ", u"D:\\DJ\\VirtualDJ"},
        {u"D:\\DJ\\VirtualDJ\\", u"D:\\DJ\\VirtualDJ\\"},      // kept as stored
        {u"d:/dj/virtualdj", u"d:/dj/virtualdj"},
        {u"D:\\DJ\\Missing", AppDataVDJ()},
        {u"D:\\DJ\\VirtualDJ\\settings.xml", AppDataVDJ()},    // a file, not a folder
        {u"DJ\\VirtualDJ", AppDataVDJ()},                      // relative: not a place
        {u"", AppDataVDJ()},
    };
    for (const auto& c : cases) {
        platform::host::SetRegistryText(platform::kHkeyCurrentUser, u"Software\\VirtualDJ", u"HomeFolder", c.homeFolder);
        EXPECT_EQ(GetVDJDocsPath(), c.expected) << std::string(c.homeFolder.begin(), c.homeFolder.end());
    }
    platform::host::ClearRegistry();
    EXPECT_EQ(GetVDJDocsPath(), AppDataVDJ());  // no key at all
}

TEST_F(VDJInstall, DocumentsFolderLogLines) {
    core::ApplyStoredDebugSwitch(1);
    EXPECT_EQ(GetVDJDocsPath(), u"");
    const std::u16string quiet = core::LogBuffer();
    EXPECT_TRUE(core::Contains(quiet, u"    Registry Result: Error Opening Key"));
    EXPECT_FALSE(core::Contains(quiet, u"Looking For"));
    // With an executable known, the failure is spelled out.
    vdjsettings::SetVDJexePaths(u"C:\\Program Files\\VirtualDJ\\virtualdj.exe", u"");
    EXPECT_EQ(GetVDJDocsPath(), u"");
    EXPECT_TRUE(core::Contains(core::LogBuffer(), u"    Looking For \r\n"));
    EXPECT_TRUE(core::Contains(core::LogBuffer(), u"    Not Found. Exiting."));
}
#endif

// The fixed places in their order (all "virtualdj8.exe" rows first, a file
// of one byte is no program), then the search of the tree, which prefers
// "virtualdj.exe" and compares names exactly. "32" looks only below the
// folder of 32-bit programs, any other argument only below the native one.
TEST_F(VDJInstall, ExecutablesBelowTheProgramFilesFolders) {
    const std::u16string pf = folders.ProgramFiles();
    const std::u16string x86 = folders.ProgramFilesX86();
    EXPECT_EQ(GetVDJexePath(u""), u"");

    WriteExe(x86 + u"\\VirtualDJ\\virtualdj8.exe");
    EXPECT_EQ(GetVDJexePath(u""), u"");
    EXPECT_EQ(GetVDJexePath(u"64"), u"");
    EXPECT_EQ(GetVDJexePath(u"32"), x86 + u"\\VirtualDJ\\virtualdj8.exe");

    WriteExe(pf + u"\\Tools\\DJ\\Virtual\\virtualdj8.exe");
    EXPECT_EQ(GetVDJexePath(u""), pf + u"\\Tools\\DJ\\Virtual\\virtualdj8.exe");
    WriteExe(pf + u"\\Tools\\Other\\virtualdj.exe");
    EXPECT_EQ(GetVDJexePath(u""), pf + u"\\Tools\\Other\\virtualdj.exe");

    WriteExe(pf + u"\\VirtualDJ\\virtualdj.exe");
    EXPECT_EQ(GetVDJexePath(u""), pf + u"\\VirtualDJ\\virtualdj.exe");
    WriteExe(pf + u"\\VirtualDJ\\virtualdj8.exe", 1);
    EXPECT_EQ(GetVDJexePath(u""), pf + u"\\VirtualDJ\\virtualdj.exe");
    WriteExe(pf + u"\\Atomix\\virtualdj8.exe");
    EXPECT_EQ(GetVDJexePath(u""), pf + u"\\Atomix\\virtualdj8.exe");
    WriteExe(pf + u"\\Atomix\\VirtualDJ\\virtualdj8.exe", 2);
    EXPECT_EQ(GetVDJexePath(u""), pf + u"\\Atomix\\VirtualDJ\\virtualdj8.exe");
    EXPECT_EQ(GetVDJexePath(u"32"), x86 + u"\\VirtualDJ\\virtualdj8.exe");
}

#ifndef _WIN32
// The tree search compares names exactly, as Linux's own names let it show.
TEST_F(VDJInstall, TreeSearchComparesNamesExactly) {
    WriteExe(folders.ProgramFiles() + u"\\Deep\\VirtualDJ.exe");
    EXPECT_EQ(GetVDJexePath(u""), u"");
}

// Only a window of VirtualDJ's own process counts, "VirtualDJ.exe" before
// "VirtualDJ8.exe".
TEST_F(VDJInstall, RunningIsAWindowOfVirtualDJsProcess) {
    using platform::host::SetScriptedProcesses;
    using platform::host::SetScriptedWindows;
    SetScriptedWindows({{0x100, u"VirtualDJ", 1}});
    SetScriptedProcesses({{1, u"C:\\Windows\\explorer.exe", true}});
    EXPECT_EQ(vdjsettings::IsVDJRunning(), 0);

    SetScriptedWindows({{0x100, u"VirtualDJ", 1}, {0x200, u"VirtualDJ", 2}});
    SetScriptedProcesses({{1, u"C:\\Windows\\explorer.exe", true},
                          {2, u"C:\\Program Files\\VirtualDJ\\VirtualDJ8.exe", true}});
    EXPECT_EQ(vdjsettings::IsVDJRunning(), 0x200);

    SetScriptedWindows({{0x200, u"VirtualDJ", 2}, {0x300, u"VirtualDJ", 3}});
    SetScriptedProcesses({{2, u"C:\\Program Files\\VirtualDJ\\VirtualDJ8.exe", true},
                          {3, u"C:\\Program Files\\VirtualDJ\\virtualdj.exe", true}});
    EXPECT_EQ(vdjsettings::IsVDJRunning(), 0x300);
}
#else
TEST_F(VDJInstall, NothingRunsUnderWine) { EXPECT_EQ(vdjsettings::IsVDJRunning(), 0); }
#endif

}  // namespace
