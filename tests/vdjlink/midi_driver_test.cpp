// Installing a virtual MIDI cable driver (downloads from the tests' local
// HTTPS server, scripted signatures and installer runs) and starting a
// driver's client program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/program_identity.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/code_signature.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "support/https_fixture.h"
#include "support/test_env.h"
#include "vdjlink/midi_driver.h"

#ifndef _WIN32
#include "midi_fixture.h"
#include "platform/host/code_signature_host.h"
#include "platform/host/gui_host.h"
#include "platform/host/process_start_host.h"
#endif

namespace {

#ifndef _WIN32

using namespace platform;
namespace host = platform::host;
using miditest::Box;
using miditest::Ending;
using miditest::MidiTest;
using speechtest::SpeechCall;

// The cases pass the expected publisher either as this full subject or as the short name that
// kByPublisher carries. With exit code 0, both lead to a started installer and a normal end.
const std::u16string kPublisher = u"C=GB, O=Driver Maker, CN=Driver Maker";
// A signature scripted as trusted, with kPublisher as subject. The untrusted case below sets the
// first field to false and leaves both strings empty.
const CodeSignature kByPublisher{true, kPublisher, u"Driver Maker"};

// An installer of more than 100 bytes.
std::string Installer(char fill = 'i') { return "MZ" + std::string(300, fill); }

class MidiDriver : public MidiTest {
protected:
    // Each test starts with no signed content scripted and no process starts recorded. Signatures
    // are matched by content, so stale scripts would leak between tests.
    void SetUp() override {
        MidiTest::SetUp();
        host::ResetScriptedSignatures();
        host::ResetProcessStarts();
    }
    void TearDown() override {
        // std::nullopt drops the test source for both driver names that the tests set, whichever
        // of them the test touched.
        for (auto driver : {u"LoopMidi", u"LoopBe1"}) vdjlink::SetMidiDriverSourceForTests(driver, std::nullopt);
        host::ResetScriptedSignatures();
        host::ResetProcessStarts();
        // Idle handlers capture test locals by reference, so one must not outlive its test.
        host::SetIdleHandler(nullptr);
        MidiTest::TearDown();
    }

    std::u16string Temp() const { return GetKnownFolder(KnownFolder::Temp); }

    // Nothing of the download is left in the temporary folder.
    void ExpectTempClean() {
        // Each entry of the tree, file or folder, is reported as its own failure, so every
        // leftover is named.
        for (const FolderEntry& entry : ListFolderTree(Temp())) {
            ADD_FAILURE() << "left behind: " << core::ToUtf8(entry.name);
        }
    }

    // The program paths of every recorded start, in start order.
    std::vector<std::u16string> Started() {
        std::vector<std::u16string> programs;
        for (const auto& start : host::StartedProcesses()) programs.push_back(start.program);
        return programs;
    }
};

TEST_F(MidiDriver, InstallerRoads) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    const std::string signedInstaller = Installer();
    // Three contents with three outcomes: the expected publisher, another publisher, and an
    // untrusted signature.
    host::ScriptSignedContent(signedInstaller, kByPublisher);
    host::ScriptSignedContent(Installer('o'), {true, u"C=GB, O=Other, CN=Other", u"Other"});
    host::ScriptSignedContent(Installer('u'), {false, u"", u""});
    const Box failed{localization::LangError(), localization::LangDownloadFailed(), kBoxOk};
    // This notice with no title comes before the installer starts. When it is the only box shown,
    // the installer ran and then failed or was cancelled.
    const Box loopMidiNotice{u"", localization::LangInstallLoopMidi(), kBoxOk};

    struct Case {
        const char* what;
        std::u16string driver;
        std::string url;
        std::u16string publisher;
        // The outcome every process start returns in this case: its exit code, or that it cannot
        // start at all.
        host::ScriptedProcessRun run;
        std::vector<Box> boxes;
        Ending ending;
        bool installerStarted;
    };
    const host::ScriptedProcessRun exits0{};
    // A non-zero exit counts as a cancel: only the notice is shown and the procedure returns.
    const host::ScriptedProcessRun exits1{.exitCode = 1};
    // Driver names are matched case-sensitively ("loopmidi" fails). A body must be more than 100
    // bytes and carry the right trusted signature, and only an exit code of 0 ends or restarts the
    // program.
    const std::vector<Case> cases = {
        {"no address in this build", u"LoopMidi", "", kPublisher, exits0, {failed}, Ending::Returned, false},
        {"no publisher in this build", u"LoopMidi", server.Publish(signedInstaller), u"", exits0, {failed},
         Ending::Returned, false},
        {"a driver it does not know", u"loopmidi", server.Publish(signedInstaller), kPublisher, exits0, {failed},
         Ending::Returned, false},
        {"a plain HTTP address", u"LoopMidi", server.PlainUrl("/bytes/400"), kPublisher, exits0, {failed},
         Ending::Returned, false},
        {"the server answers 404", u"LoopMidi", server.Url("/bytes/400?status=404"), kPublisher, exits0, {failed},
         Ending::Returned, false},
        {"a body of 100 bytes", u"LoopMidi", server.Url("/bytes/100"), kPublisher, exits0, {failed},
         Ending::Returned, false},
        {"a longer page without a signature", u"LoopMidi", server.Url("/bytes/5000"), kPublisher, exits0, {failed},
         Ending::Returned, false},
        {"signed by someone else", u"LoopMidi", server.Publish(Installer('o')), kPublisher, exits0, {failed},
         Ending::Returned, false},
        {"a signature that is not trusted", u"LoopMidi", server.Publish(Installer('u')), kPublisher, exits0,
         {failed}, Ending::Returned, false},
        {"the user cancels the installer", u"LoopMidi", server.Publish(signedInstaller), kPublisher, exits1,
         {loopMidiNotice}, Ending::Returned, true},
        {"the installer cannot start", u"LoopMidi", server.Publish(signedInstaller), kPublisher,
         {.start = host::ScriptedProcessRun::Start::NotAtAll}, {loopMidiNotice}, Ending::Returned, true},
        {"loopMIDI installed: the program ends", u"LoopMidi", server.Publish(signedInstaller), u"Driver Maker",
         exits0, {loopMidiNotice, {u"", localization::LangLoopMidiInstalled(), kBoxOk}}, Ending::Ended, true},
        {"LoopBe1 installed: the program restarts", u"LoopBe1", server.Publish(signedInstaller), kPublisher, exits0,
         {{u"", localization::LangInstallLoopBe1(), kBoxOk},
          {u"Restart Required", localization::LangRestartRequired(), kBoxOk}},
         Ending::Restarted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vdjlink::SetMidiDriverSourceForTests(c.driver, vdjlink::MidiDriverSource{c.url, c.publisher});
        host::ResetProcessStarts();
        // The lambda holds c by reference, so it is valid only within this iteration. It is
        // replaced on the next one.
        host::SetProcessStartScript([&c](const host::ProcessStartRecord&) { return c.run; });
        shown.clear();
        // The fixture's shared records start empty for each case, so Shown() sees only this case's
        // boxes.
        restarts = 0;
        const std::u16string settingsFile = core::ProgramFolder() + u"VDJvlt.bin";
        // Deleting the settings file lets the check at the end of the case tell whether this case
        // saved the settings.
        DeleteFileAt(settingsFile);

        // Run turns an end or a restart thrown from inside the install into an Ending value, so
        // the table can compare it.
        EXPECT_EQ(Run([&c] { vdjlink::InstallMidiDriver(c.driver); }), c.ending);
        EXPECT_EQ(Shown(), c.boxes);
        EXPECT_EQ(host::StartedProcesses().size(), c.installerStarted ? 1u : 0u);
        if (c.installerStarted) {
            const auto start = host::StartedProcesses().front();
            // The installer is always written as setupmidi.exe and started with empty parameters.
            EXPECT_TRUE(start.program.ends_with(u"\\setupmidi.exe"));
            EXPECT_EQ(start.parameters, u"");
        }
        EXPECT_EQ(FileSize(settingsFile) > 0, c.ending == Ending::Ended) << "the loopMIDI end saves the settings";
        // The downloaded installer is removed on every path, including after a successful run that
        // ends the program.
        ExpectTempClean();
    }
}

// A signed installer from an earlier run sits in Temp under the download's file name. It must be
// neither reused nor started when the new download fails.
TEST_F(MidiDriver, TheDownloadNoticeIsSpokenAndAnOldInstallerNeverRuns) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    UseNvda();
    const std::u16string leftover = Temp() + u"\\setupmidi.exe";
    folders.Write(leftover, Installer());
    host::ScriptSignedContent(Installer(), kByPublisher);
    // The leftover is made read-only for its owner. ExpectTempClean at the end still requires it
    // to be gone.
    std::filesystem::permissions(folders.Native(leftover), std::filesystem::perms::owner_read);
    // A 50-byte body fails the size check, so the install returns before any program is started.
    vdjlink::SetMidiDriverSourceForTests(u"LoopBe1", vdjlink::MidiDriverSource{server.Url("/bytes/50"), kPublisher});
    const std::int64_t start = clock.Now();

    EXPECT_EQ(Run([] { vdjlink::InstallMidiDriver(u"LoopBe1"); }), Ending::Returned);
    // The download notice is spoken once, with its apostrophes dropped by speech.
    EXPECT_EQ(Texts(SpeechCall::NvdaSpeak),
              std::vector<std::u16string>{core::ReplaceAll(localization::LangDownloadLoopBe1(), u"'", u"")});
    // On the manual clock, at least 6000 ms pass between the notice and the return.
    EXPECT_GE(clock.Now() - start, 6000) << "the notice is given time before the download";
    EXPECT_TRUE(Started().empty());
    ExpectTempClean();
}

// While the installer runs, the GUI thread waits: before the main window
// exists it sleeps in half seconds, afterwards it takes the window's events
// every 10 ms without acting on them.
TEST_F(MidiDriver, WaitingForTheInstaller) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    host::ScriptSignedContent(Installer(), kByPublisher);
    vdjlink::SetMidiDriverSourceForTests(u"LoopMidi", vdjlink::MidiDriverSource{server.Publish(Installer()), kPublisher});
    host::SetProcessStartScript([](const host::ProcessStartRecord&) {
        // The installer exits with code 3 after 1200 ms.
        return host::ScriptedProcessRun{.exitCode = 3, .runsForMs = 1200};
    });
    std::vector<std::int64_t> sleeps;
    std::int64_t last = 0;
    SetSleepObserver([&](std::int64_t now) {
        // Gaps are recorded only once the installer has started. With a 1200 ms run, the waits at
        // 500 and 1000 still find it running, and the third wait at 1500 finds it ended: three
        // gaps of 500.
        if (!host::StartedProcesses().empty()) sleeps.push_back(now - last);
        last = now;
    });
    EXPECT_EQ(Run([] { vdjlink::InstallMidiDriver(u"LoopMidi"); }), Ending::Returned);
    SetSleepObserver(nullptr);
    EXPECT_EQ(sleeps, (std::vector<std::int64_t>{500, 500, 500}));

    host::ResetProcessStarts();
    host::SetProcessStartScript([](const host::ProcessStartRecord&) {
        // A run of -1 does not end by itself. The idle handler below ends it.
        return host::ScriptedProcessRun{.exitCode = 3, .runsForMs = -1};
    });
    // With the main window open, the waiting loop takes window events instead of sleeping.
    ASSERT_TRUE(OpenWindow({.number = vdjlink::kMainWindowNumber, .title = u"Main", .width = 400, .height = 300}));
    int waits = 0;
    host::SetIdleHandler([&] {
        if (host::StartedProcesses().empty()) return;
        // On the third idle call a menu event is posted. On the fifth the installer is ended with
        // exit code 3, so the install returns.
        if (++waits == 3) host::PostEvent({EventKind::Menu, vdjlink::kMainWindowNumber, 133, 0});
        if (waits == 5) host::EndScriptedProcess(host::StartedProcesses().front().processId, 3);
    });
    EXPECT_EQ(Run([] { vdjlink::InstallMidiDriver(u"LoopMidi"); }), Ending::Returned);
    EXPECT_GE(waits, 5);
    // The queue is empty afterwards, so the wait loop took the posted event. The procedure still
    // just returned, so the event was not acted on.
    EXPECT_EQ(host::PendingEvents(), 0u) << "the menu event was taken and dropped";
    ExpectTempClean();
}

TEST_F(MidiDriver, EscapeCancelsTheDownload) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    // The stalling source keeps the download running long enough for the idle handler to interrupt
    // it.
    vdjlink::SetMidiDriverSourceForTests(u"LoopMidi",
                                         vdjlink::MidiDriverSource{server.Url("/bytes/100000?stall=10"), kPublisher});
    ASSERT_TRUE(OpenWindow({.number = vdjlink::kMainWindowNumber, .title = u"Main", .width = 400, .height = 300}));
    bool pressed = false;
    host::SetIdleHandler([&] {
        // Escape is pressed once, and only after the clock reads at least 1,006,000.
        if (pressed || clock.Now() < 1'000'000 + 6000) return;
        pressed = true;
        host::PressKey(kKeyEscape);
    });
    EXPECT_EQ(Run([] { vdjlink::InstallMidiDriver(u"LoopMidi"); }), Ending::Returned);
    EXPECT_TRUE(pressed);
    // A cancelled download is reported with the same failure box as a refused one.
    EXPECT_EQ(Shown(), (std::vector<Box>{{localization::LangError(), localization::LangDownloadFailed(), kBoxOk}}));
    EXPECT_TRUE(Started().empty());
    ExpectTempClean();
}

TEST_F(MidiDriver, TheClientProgramIsStartedWhenItsWindowIsMissing) {
    const std::u16string loopMidiText =
        u"You have LoopMidi as your Virtual Midi Port, but loopMidi appears to be missing or corrupt. You might need "
        u"to re-install it if you get virtual DJ midi problems.";
    const std::u16string loopBeText =
        u"You have LoopBe1 as your Virtual Midi Port, but LoopBe1 appears to be missing or corrupt. You might need "
        u"to re-install it if you get virtual DJ midi problems.";
    const std::u16string x86 = folders.ProgramFilesX86();
    const std::u16string native = folders.ProgramFiles();
    // The first driver's client is probed at two places, under the 32-bit program folder and under
    // the native one. The second driver's client has one place.
    const std::u16string loopMidiX86 = x86 + u"\\Tobias Erichsen\\loopMIDI\\loopMIDI.exe";
    const std::u16string loopMidiNative = native + u"\\Tobias Erichsen\\loopMIDI\\loopMIDI.exe";
    const std::u16string loopBe = native + u"\\Nerds\\LoopBe1\\loopBeMon.exe";

    struct Case {
        const char* what;
        std::u16string port;
        std::vector<std::u16string> windows;             // before
        std::vector<std::pair<std::u16string, std::string>> files;
        // When non-empty, the window title that appears the moment the client is started.
        std::u16string windowOnStart;                     // the client's window, once started
        std::vector<std::u16string> started;
        std::vector<Box> boxes;
    };
    // An empty client file counts as missing and gives a Warning. A client that starts but shows
    // no window gives an Error. Port names other than the two exact ones probe nothing.
    const std::vector<Case> cases = {
        {"loopMIDI runs already: nothing is probed", u"loopMIDI Port", {u"loopMIDI"}, {{loopMidiX86, "x"}}, u"", {},
         {}},
        {"found below the 32-bit folder first", u"loopMIDI Port", {}, {{loopMidiX86, "x"}, {loopMidiNative, "x"}},
         u"loopMIDI", {loopMidiX86}, {}},
        {"found below the native folder on the second probe", u"loopMIDI Port", {}, {{loopMidiNative, "x"}},
         u"loopMIDI control panel", {loopMidiNative}, {}},
        {"an empty client counts as missing", u"loopMIDI Port", {}, {{loopMidiX86, ""}}, u"", {},
         {{u"Warning", loopMidiText, kBoxOk}}},
        {"no client at all", u"loopMIDI Port", {}, {}, u"", {}, {{u"Warning", loopMidiText, kBoxOk}}},
        {"started but no window comes up", u"loopMIDI Port", {}, {{loopMidiNative, "x"}}, u"", {loopMidiNative},
         {{u"Error", loopMidiText, kBoxOk}}},
        {"LoopBe1 runs already", u"LoopBe Internal MIDI", {u"LoopBe1 Monitor"}, {}, u"", {}, {}},
        {"LoopBe1's client is started", u"LoopBe Internal MIDI", {}, {{loopBe, "x"}}, u"LoopBe1 Monitor", {loopBe}, {}},
        {"LoopBe1 missing", u"LoopBe Internal MIDI", {}, {}, u"", {}, {{u"Warning", loopBeText, kBoxOk}}},
        {"LoopBe1 does not come up", u"LoopBe Internal MIDI", {}, {{loopBe, "x"}}, u"", {loopBe},
         {{u"Error", loopBeText, kBoxOk}}},
        {"another port", u"Controller", {}, {{loopMidiX86, "x"}}, u"", {}, {}},
        {"the port names are matched exactly", u"loopmidi port", {}, {{loopMidiX86, "x"}}, u"", {}, {}},
        {"no port", u"", {}, {{loopMidiX86, "x"}}, u"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All three client paths are cleared before each case, so only the files listed for that
        // case exist.
        for (const auto& path : {loopMidiX86, loopMidiNative, loopBe}) DeleteFileAt(path);
        for (const auto& [path, bytes] : c.files) folders.Write(path, bytes);
        ShowWindows(c.windows);
        host::ResetProcessStarts();
        host::SetProcessStartScript([&c](const host::ProcessStartRecord&) {
            // Starting the client shows its window at once, if the case names one. The process
            // never ends on its own.
            if (!c.windowOnStart.empty()) ShowWindows({c.windowOnStart});
            return host::ScriptedProcessRun{.runsForMs = -1};
        });
        shown.clear();
        const std::int64_t start = clock.Now();

        vdjlink::CheckVirtualMidiClient(c.port);
        EXPECT_EQ(Started(), c.started);
        EXPECT_EQ(Shown(), c.boxes);
        // The clock advances by exactly 2000 ms when a client was started, whether or not its
        // window came up, and by 0 otherwise.
        EXPECT_EQ(clock.Now() - start, c.started.empty() ? 0 : 2000) << "a started client is given 2 seconds";
    }
}

#endif  // _WIN32

// Under Windows (Wine) the real signature check refuses an unsigned
// download: the user is told that the download failed and nothing runs.
TEST(MidiDriverOnWindows, AnUnsignedInstallerFailsTheSignatureCheck) {
#ifdef _WIN32
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // The test is skipped when the server fixture has no Windows programs to serve.
    if (!server.HasSignedPrograms()) GTEST_SKIP() << "the fixture made no Windows programs";
    testsupport::TestFolders folders;
    testsupport::TrustTestRoot trust(server);
    std::vector<std::u16string> boxes;
    platform::SetMessageBoxStandIn([&](std::u16string_view, std::u16string_view text, unsigned) {
        boxes.emplace_back(text);
        return 1;
    });
    const std::string unsignedUrl = server.Url("/files/unsigned.exe");
    vdjlink::SetMidiDriverSourceForTests(u"LoopBe1", vdjlink::MidiDriverSource{unsignedUrl, u"Corvalen Test Publisher"});
    // The manual clock is on only around the install call.
    platform::SetManualClock(true);
    vdjlink::InstallMidiDriver(u"LoopBe1");
    platform::SetManualClock(false);
    vdjlink::SetMidiDriverSourceForTests(u"LoopBe1", std::nullopt);
    platform::SetMessageBoxStandIn(nullptr);
    // Exactly one box is shown: the download failure.
    EXPECT_EQ(boxes, std::vector<std::u16string>{localization::LangDownloadFailed()});
    // The refused download leaves nothing behind in the temporary folder.
    EXPECT_TRUE(platform::ListFolderTree(platform::GetKnownFolder(platform::KnownFolder::Temp)).empty());
#else
    GTEST_SKIP() << "the Windows side of the signature check";
#endif
}

}  // namespace
