#include <gtest/gtest.h>

#include "announce/engine_state.h"
#include "announce/services.h"
#include "core/speech.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "shell/shell_seams.h"
#include "vdjsettings/launch.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/services.h"
#include "vdjsettings/vdj_install.h"
#include "vdjsettings_fixture.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#include "platform/host/process_start_host.h"
#include "platform/host/speech_host.h"
#endif

namespace {

using vdjsettings::LaunchVDJ;
using vdjsettings::RemoveVDJMappingFiles;

class Launch : public vdjtest::VDJSettingsTest {
protected:
    Launch() {
        vdjsettings::RegisterServices();
        vdjsettings::SetLoadOCRMatchTexts([this] { ++ocrLoads; });
        WriteSettings(vdjtest::SettingsFile("\t\t<checkUpdates>yes</checkUpdates>\r\n"));
        announce::VDJSessionStart = 0;
#ifndef _WIN32
        platform::host::ResetGui();
        platform::host::ResetProcessStarts();
        platform::host::ResetSpeechWorld();
        core::InitSpeech();
        core::SetSpeechHandler(u"internal");  // the Windows speech engine: what the stand-in records
#endif
    }
    ~Launch() override {
#ifndef _WIN32
        core::ShutdownSpeech();
#endif
        vdjsettings::SetLoadOCRMatchTexts(nullptr);
        shell::EmptyAllSeams();
        announce::ResetServices();
        vdjsettings::SetVDJexePaths(u"", u"");
        core::SetVDJDocsPathLookup(nullptr);
        announce::VDJSessionStart = 0;
#ifndef _WIN32
        platform::host::ResetGui();
        platform::host::ResetProcessStarts();
#endif
    }
    std::u16string Exe64() const { return folders.ProgramFiles() + u"\\VirtualDJ\\virtualdj.exe"; }
    std::u16string Exe32() const { return folders.ProgramFilesX86() + u"\\VirtualDJ\\virtualdj.exe"; }
    void Install(bool with64, bool with32) const {
        if (with64) folders.Write(Exe64(), "MZ exe");
        if (with32) folders.Write(Exe32(), "MZ exe");
        vdjsettings::SetVDJexePaths(with64 ? Exe64() : u"", with32 ? Exe32() : u"");
    }
    bool DeviceFilesWritten() const { return platform::FileSize(docs_ + u"\\Devices\\Corvalen.xml") >= 0; }

    // The user's own keyboard map as VirtualDJ uses it: a launch keeps it
    // (it writes the program's files without setting the user's map aside).
    std::u16string CustomMap() const { return docs_ + u"\\Mappers\\KEYBOARD - CustomAccessKeys.xml"; }

    int ocrLoads = 0;
};

// Leaving the program takes out the device definition and the device mapper,
// read-only or missing, and nothing else.
TEST_F(Launch, ExitRemovesOnlyTheDeviceFiles) {
    folders.Write(docs_ + u"\\Devices\\Corvalen.xml", "d");
    folders.Write(docs_ + u"\\Mappers\\Corvalen.xml", "m");
    folders.Write(docs_ + u"\\Mappers\\KEYBOARD - AccessKeys.xml", "k");
    std::filesystem::permissions(folders.Native(docs_ + u"\\Mappers\\Corvalen.xml"),
                                 std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    RemoveVDJMappingFiles();
    EXPECT_EQ(platform::FileSize(docs_ + u"\\Devices\\Corvalen.xml"), -1);
    EXPECT_EQ(platform::FileSize(docs_ + u"\\Mappers\\Corvalen.xml"), -1);
    EXPECT_EQ(folders.Read(docs_ + u"\\Mappers\\KEYBOARD - AccessKeys.xml"), "k");

    folders.Write(docs_ + u"\\Mappers\\Corvalen.xml", "m");
    RemoveVDJMappingFiles();
    EXPECT_EQ(platform::FileSize(docs_ + u"\\Mappers\\Corvalen.xml"), -1);
}

// With no executable known nothing starts and nothing is said, but the
// dialog texts are loaded and VirtualDJ's pending update is cleared.
TEST_F(Launch, NoExecutableStartsNothing) {
    folders.Write(docs_ + u"\\cache\\update2026.ready", "u");
    folders.Write(docs_ + u"\\cache\\changelog.txt", "c");
    folders.Write(docs_ + u"\\cache\\thumbnails.db", "t");
    EXPECT_EQ(LaunchVDJ(u"64"), 0);
    EXPECT_EQ(ocrLoads, 1);
    EXPECT_EQ(platform::FileSize(docs_ + u"\\cache\\update2026.ready"), -1);
    EXPECT_EQ(platform::FileSize(docs_ + u"\\cache\\changelog.txt"), -1);
    EXPECT_EQ(folders.Read(docs_ + u"\\cache\\thumbnails.db"), "t");
    EXPECT_FALSE(DeviceFilesWritten());
}

// The shell's start-up, main window and exit reach these procedures through
// the seams that RegisterServices fills: each seam reaches its own one.
TEST_F(Launch, ShellSeamsReachTheProcedures) {
    shell::seams::SetVDJexePaths(u"C:\\a\\virtualdj.exe", u"C:\\b\\virtualdj.exe");
    EXPECT_EQ(vdjsettings::VDJexePath(), u"C:\\a\\virtualdj.exe");
    EXPECT_EQ(shell::seams::VDJexePath(), u"C:\\a\\virtualdj.exe");
    EXPECT_EQ(shell::seams::VDJexePath32(), u"C:\\b\\virtualdj.exe");
    Install(true, true);
    EXPECT_EQ(shell::seams::GetVDJexePath(u""), Exe64());
    EXPECT_EQ(shell::seams::GetVDJexePath(u"32"), Exe32());

    shell::seams::ChangeVDJSettings(u"CheckUpdatesOff");
    EXPECT_EQ(vdjsettings::GetValueFromTags(shell::seams::ReadVDJSettings(), u"checkUpdates"), u"no");

    folders.Write(docs_ + u"\\Mappers\\Corvalen.xml", "m");
    shell::seams::RemoveVDJMappingFiles();
    EXPECT_EQ(platform::FileSize(docs_ + u"\\Mappers\\Corvalen.xml"), -1);

    vdjsettings::SetVDJexePaths(u"", u"");
    shell::seams::LaunchVDJ(u"64");
    EXPECT_EQ(ocrLoads, 1);
}

#ifndef _WIN32
using platform::host::SpeechCall;

// What the Windows speech engine was asked to say, without the pitch markup
// the service puts in front.
std::vector<std::u16string> Spoken() {
    core::WaitForSpeechIdle();
    std::vector<std::u16string> texts;
    for (std::u16string text : platform::host::SpokenTexts(SpeechCall::SapiSpeak)) {
        if (text.starts_with(u"<pitch")) text.erase(0, text.find(u"/> ") + 3);
        texts.push_back(text);
    }
    return texts;
}

// A running VirtualDJ: texts loaded and cache cleared all the same, but
// nothing is said, written or started.
TEST_F(Launch, AlreadyRunning) {
    Install(true, false);
    platform::host::SetScriptedWindows({{.handle = 0x700, .title = u"VirtualDJ", .processId = 7}});
    platform::host::SetScriptedProcesses({{.processId = 7, .imagePath = Exe64()}});
    folders.Write(docs_ + u"\\cache\\update.ready", "u");
    EXPECT_EQ(LaunchVDJ(u"64"), 0);
    EXPECT_EQ(ocrLoads, 1);
    EXPECT_EQ(platform::FileSize(docs_ + u"\\cache\\update.ready"), -1);
    EXPECT_TRUE(Spoken().empty());
    EXPECT_FALSE(DeviceFilesWritten());
    EXPECT_TRUE(platform::host::StartedProcesses().empty());
}

// Which build starts, what is said, and how long the wait for a window that
// never shows lasts (the announcement's 1000 ms, the 100 ms before the start
// and the settings read of the 8.1 check included).
TEST_F(Launch, WhichBuildStartsAndHowLongItWaits) {
    const struct {
        const char* name;
        bool with64, with32;
        std::u16string mode;
        std::u16string spoken;  // "" when nothing is said
        int started;            // 64, 32 or 0 for nothing
        std::int64_t elapsed;
        bool sessionBeforeStart;
    } cases[] = {
        {"64 of both", true, true, u"64", u"Starting Virtual DJ 64 bit. Please Wait.", 64, 1000 + 100 + 100 + 7500, true},
        {"32 of both", true, true, u"32", u"Starting Virtual DJ 32 bit. Please Wait.", 32, 1000 + 100 + 100 + 3000, false},
        {"32 of one", true, false, u"32", u"Starting Virtual DJ. Please Wait.", 64, 1000 + 100 + 100 + 7500, true},
        {"64 of only 32", false, true, u"64", u"Starting Virtual DJ. Please Wait.", 32, 1000 + 100 + 100 + 7500, true},
        {"32 of only 32", false, true, u"32", u"", 32, 100 + 100 + 3000, false},
        {"no mode", true, true, u"", u"", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ResetProcessStarts();
        platform::host::ClearSpeechEvents();
        std::filesystem::remove_all(folders.Native(docs_ + u"\\Devices"));
        announce::VDJSessionStart = 0;
        std::filesystem::remove(folders.Native(Exe64()));
        std::filesystem::remove(folders.Native(Exe32()));
        Install(c.with64, c.with32);
        folders.Write(CustomMap(), "mine");

        const std::int64_t start = clock.Now();
        EXPECT_EQ(LaunchVDJ(c.mode), 0);
        EXPECT_EQ(clock.Now() - start, c.elapsed);
        EXPECT_EQ(Spoken(), c.spoken.empty() ? std::vector<std::u16string>{} : std::vector{c.spoken});
        EXPECT_TRUE(DeviceFilesWritten());
        EXPECT_EQ(folders.Read(CustomMap()), "mine");
        const auto starts = platform::host::StartedProcesses();
        if (c.started == 0) {
            EXPECT_TRUE(starts.empty());
        } else {
            ASSERT_EQ(starts.size(), 1u);
            EXPECT_EQ(starts[0].program, c.started == 64 ? Exe64() : Exe32());
            EXPECT_EQ(starts[0].parameters, u"");
            EXPECT_EQ(starts[0].workingFolder, docs_);
        }
        // Set before the start, right after the announcement's pause.
        EXPECT_EQ(announce::VDJSessionStart.load(), c.sessionBeforeStart ? start + 1000 : 0);
    }
}

// A VirtualDJ without settings.xml gets the built-in one before it starts; a
// launch that starts nothing writes none.
TEST_F(Launch, MissingSettingsGetTheDefaultBeforeVirtualDJStarts) {
    std::filesystem::remove(folders.Native(SettingsPath()));
    EXPECT_EQ(LaunchVDJ(u"64"), 0);  // no executable known
    EXPECT_EQ(platform::FileSize(SettingsPath()), -1);

    Install(true, false);
    std::string atStart;
    platform::host::SetProcessStartScript([&](const platform::host::ProcessStartRecord&) {
        atStart = ReadSettings();
        return platform::host::ScriptedProcessRun{.runsForMs = -1};
    });
    LaunchVDJ(u"64");
    EXPECT_EQ(atStart, embedded::DataText("vdjsettings/DefaultVDJSettings.xml"));
}

// Device files that cannot be written (a file stands where the folder
// "Devices" belongs): the writer tells the user, VirtualDJ, which would not
// report to the program, is not started, and the program ends.
TEST_F(Launch, DeviceFilesThatCannotBeWrittenEndTheProgram) {
    Install(true, false);
    folders.Write(docs_ + u"\\Devices", "not a folder");
    EXPECT_THROW(LaunchVDJ(u"64"), vdjtest::ProgramEnded);
    EXPECT_TRUE(platform::host::StartedProcesses().empty());
    EXPECT_EQ(announce::VDJSessionStart.load(), 0);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, localization::LangVDJDeviceFolderNotFound());
    EXPECT_EQ(Spoken(), std::vector<std::u16string>{u"Starting Virtual DJ. Please Wait."});
}

// The window shows at the third poll: the wait ends there and the session
// starts at that moment; 8.1's update check is off before the start.
TEST_F(Launch, WindowSeenAtTheThirdPoll) {
    Install(true, false);
    std::u16string checkUpdatesAtStart;
    platform::host::SetProcessStartScript([&](const platform::host::ProcessStartRecord&) {
        const std::string text = ReadSettings();
        checkUpdatesAtStart = vdjsettings::GetValueFromTags(std::u16string(text.begin(), text.end()), u"checkUpdates");
        return platform::host::ScriptedProcessRun{.runsForMs = -1};
    });
    int polls = 0;
    std::int64_t seenAt = 0;
    platform::SetSleepObserver([&](std::int64_t now) {
        if (platform::host::StartedProcesses().empty() || ++polls != 3) return;
        seenAt = now;
        platform::host::SetScriptedWindows({{.handle = 0x700, .title = u"VirtualDJ", .processId = 7}});
        platform::host::SetScriptedProcesses({{.processId = 7, .imagePath = Exe64()}});
    });
    EXPECT_EQ(LaunchVDJ(u"64"), 1);
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(announce::VDJSessionStart.load(), seenAt);
    EXPECT_EQ(checkUpdatesAtStart, u"no");
}
#endif

}  // namespace
