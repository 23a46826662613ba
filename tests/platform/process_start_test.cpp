// Starting programs: the recorded and scripted stand-in on Linux, real
// processes of the fixture program under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/code_signature.h"
#include "platform/files.h"
#include "platform/processes.h"
#include "support/test_env.h"
#ifndef _WIN32
#include "platform/host/process_start_host.h"
#endif

namespace {

using namespace platform;

#ifndef _WIN32

using Start = host::ScriptedProcessRun::Start;

class ProcessStart : public ::testing::Test {
protected:
    void SetUp() override { host::ResetProcessStarts(); }
    void TearDown() override { host::ResetProcessStarts(); }
    testsupport::TestFolders folders;
};

TEST_F(ProcessStart, WithoutAScriptAFileThatExistsStartsAndEndsAtOnce) {
    const std::u16string temp = folders.Profile() + u"\\AppData\\Local\\Temp";
    folders.Write(temp + u"\\setupmidi.EXE", "MZ");
    folders.Write(folders.Profile() + u"\\Downloads\\TempSetup_VirtualDJ.msi", "msi");
    const struct {
        std::u16string program;
        bool started;
        bool byAssociation;
    } cases[] = {
        {temp + u"\\setupmidi.EXE", true, false},
        {folders.Profile() + u"\\Downloads\\TempSetup_VirtualDJ.msi", true, true},
        {temp + u"\\missing.exe", false, false},
        {u"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program.begin(), c.program.end()));
        const StartedProcess process = StartProcess(c.program, u"/quiet \"a b\"", temp);
        EXPECT_EQ(process.Started(), c.started);
        EXPECT_EQ(process.Kept(), c.started);
        EXPECT_FALSE(process.Running());
        EXPECT_EQ(process.ExitCode(), c.started ? std::optional<std::uint32_t>(0) : std::nullopt);
        const host::ProcessStartRecord last = host::StartedProcesses().back();
        EXPECT_EQ(last.program, c.program);
        EXPECT_EQ(last.parameters, u"/quiet \"a b\"");
        EXPECT_EQ(last.workingFolder, temp);
        EXPECT_EQ(last.byAssociation, c.byAssociation);
        EXPECT_EQ(last.processId != 0, c.started);
        EXPECT_EQ(last.processId, process.ProcessId());
    }
    EXPECT_EQ(host::StartedProcesses().size(), std::size(cases));
}

TEST_F(ProcessStart, AScriptedProcessRunsOnTheProgramsClock) {
    testsupport::ManualClock clock;
    host::SetProcessStartScript([](const host::ProcessStartRecord& start) {
        host::ScriptedProcessRun run;
        run.exitCode = 1602;  // the Windows installer's "cancelled by the user"
        run.runsForMs = start.parameters == u"forever" ? -1 : 5000;
        return run;
    });
    const StartedProcess timed = StartProcess(u"C:\\setup.exe");
    EXPECT_TRUE(timed.Running());
    EXPECT_EQ(timed.ExitCode(), std::nullopt);
    EXPECT_FALSE(timed.WaitForEnd(1000));
    EXPECT_TRUE(timed.Running());
    EXPECT_TRUE(timed.WaitForEnd(10000));
    EXPECT_EQ(clock.Now(), 1'000'000 + 5000);  // the wait ended with the process
    EXPECT_EQ(timed.ExitCode(), 1602u);

    StartedProcess forever = StartProcess(u"C:\\setup.exe", u"forever");
    EXPECT_FALSE(forever.WaitForEnd(60000));
    host::EndScriptedProcess(forever.ProcessId(), 3);
    EXPECT_FALSE(forever.Running());
    EXPECT_EQ(forever.ExitCode(), 3u);

    // Moved, the process goes with its new owner.
    StartedProcess moved = std::move(forever);
    EXPECT_FALSE(forever.Started());
    EXPECT_EQ(moved.ExitCode(), 3u);
}

TEST_F(ProcessStart, ADocumentHandedToARunningProgramStartsButCannotBeWatched) {
    host::SetProcessStartScript([](const host::ProcessStartRecord&) {
        host::ScriptedProcessRun run;
        run.start = Start::ByAssociation;
        run.kept = false;
        run.runsForMs = -1;
        return run;
    });
    const StartedProcess process = StartProcess(u"C:\\Users\\tester\\Downloads\\TempSetup_VirtualDJ.msi");
    EXPECT_TRUE(process.Started());
    EXPECT_FALSE(process.Kept());
    EXPECT_FALSE(process.Running());
    EXPECT_FALSE(process.WaitForEnd(1000));
    EXPECT_EQ(process.ExitCode(), std::nullopt);
    EXPECT_TRUE(host::StartedProcesses().back().byAssociation);
}

TEST_F(ProcessStart, AReallyRunFileGetsItsParametersAndFolder) {
    const std::u16string folder = folders.Profile() + u"\\Work";
    const std::u16string script = folders.Profile() + u"\\tool.sh";
    folders.Write(folder + u"\\keep", "");
    folders.Write(script, "#!/bin/sh\npwd > out.txt\nprintf '%s\\n' \"$@\" >> out.txt\nexit 7\n");
    std::filesystem::permissions(folders.Native(script), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    host::SetProcessStartScript([](const host::ProcessStartRecord&) {
        host::ScriptedProcessRun run;
        run.reallyRun = true;
        return run;
    });
    const StartedProcess process = StartProcess(script, u"\"a b\" c", folder);
    ASSERT_TRUE(process.Started());
    EXPECT_TRUE(process.WaitForEnd(60000));  // a bound that only a hang reaches
    EXPECT_EQ(process.ExitCode(), 7u);
    EXPECT_EQ(folders.Read(folder + u"\\out.txt"), folders.Native(folder).string() + "\na b\nc\n");

    // A file that cannot run does not start.
    const StartedProcess broken = StartProcess(folders.Profile() + u"\\missing.sh");
    EXPECT_FALSE(broken.Started());
}

#else

TEST(ProcessStart, StartsAProgramWithItsParametersAndFolderAndReadsItsExitCode) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Profile() + u"\\Work";
    const std::u16string program = folders.Profile() + u"\\AppData\\Local\\Temp\\setupmidi.exe";
    folders.Write(folder + u"\\keep", "");
    folders.Write(program, "");
    testsupport::CopyFileOver(VDJ_FIXTURE_PROGRAM, folders.Native(program));
    const std::u16string record = folder + u"\\record.txt";
    const std::u16string go = folder + u"\\go";

    {
        // Held against changes while it runs, as an installer is.
        const HeldFile held = HoldFile(program);
        ASSERT_TRUE(held.IsHeld());
        const StartedProcess process =
            StartProcess(program, u"--until \"" + go + u"\" --record \"" + record + u"\" --exit 1602", folder);
        ASSERT_TRUE(process.Started());
        EXPECT_TRUE(process.Kept());
        EXPECT_NE(process.ProcessId(), 0u);
        EXPECT_TRUE(process.Running());
        EXPECT_FALSE(DeleteFileAt(program));
        folders.Write(go, "");  // now it may end
        EXPECT_TRUE(process.WaitForEnd(60000));
        EXPECT_EQ(process.ExitCode(), 1602u);
    }
    EXPECT_EQ(folders.Read(record), folders.Native(folder).string() + "\n--until\n" + folders.Native(go).string() +
                                        "\n--record\n" +
                                        folders.Native(record).string() + "\n--exit\n1602\n");
    // Without a folder of its own it works in the caller's.
    const StartedProcess inherited = StartProcess(program, u"--record \"" + record + u"\"");
    EXPECT_TRUE(inherited.WaitForEnd(60000));
    EXPECT_EQ(inherited.ExitCode(), 0u);
    EXPECT_EQ(folders.Read(record).substr(0, folders.Read(record).find('\n')),
              std::filesystem::current_path().string());

    EXPECT_FALSE(StartProcess(folders.Profile() + u"\\missing.exe").Started());
    EXPECT_FALSE(StartProcess(u"").Started());
}

#endif

}  // namespace
