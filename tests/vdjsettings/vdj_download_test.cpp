// Downloading and running a VirtualDJ installer: downloads from the tests'
// local HTTPS server; on Linux scripted signatures and installer runs, on
// Windows the system's own signature check of the programs the fixture signed.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <mutex>
#include <string>
#include <vector>

#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/code_signature.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/host/code_signature_host.h"
#include "platform/host/gui_host.h"
#include "platform/host/host_root.h"
#include "platform/host/process_start_host.h"
#include "platform/host/window_automation_host.h"
#include "support/https_fixture.h"
#include "vdjlink/link_services.h"
#include "vdjsettings/vdj_download.h"
#include "vdjsettings_fixture.h"

namespace {

namespace host = platform::host;
using vdjsettings::DownloadVDJ;

const std::u16string kPublisher = u"C=US, O=Atomix Productions, CN=Atomix Productions";
const platform::CodeSignature kByPublisher{true, kPublisher, u"Atomix Productions"};

struct Restarted {};

std::string Installer(std::size_t size, char fill = 'i') { return std::string(size, fill); }

class DownloadVDJTest : public vdjtest::VDJSettingsTest {
protected:
    DownloadVDJTest() {
        host::ResetGui();
        host::ResetScriptedSignatures();
        host::ResetProcessStarts();
        host::ResetAutomation();
        vdjlink::SetRestartApplication([] { throw Restarted{}; });
    }
    ~DownloadVDJTest() override {
        vdjsettings::SetDownloadSourcesForTests(std::nullopt);
        vdjlink::SetRestartApplication(nullptr);
        host::ResetScriptedSignatures();
        host::ResetProcessStarts();
        host::ResetAutomation();
        host::SetIdleHandler(nullptr);
        host::ResetGui();
    }
    static void Sources(const std::string& url, std::vector<std::u16string> publishers = {kPublisher}) {
        vdjsettings::SetDownloadSourcesForTests(vdjsettings::VDJDownloadSources{url, url, std::move(publishers)});
    }
    static int Beeps() {
        int beeps = 0;
        for (const auto& call : host::AutomationCalls()) {
            if (call.kind == host::AutomationKind::Beep) {
                EXPECT_EQ(call.frequencyHz, 500);
                EXPECT_EQ(call.timeoutMs, 100);
                ++beeps;
            }
        }
        return beeps;
    }
    enum class Ending { Returned0, Returned1, Restarted };
    static Ending Run(std::u16string_view version) {
        try {
            return DownloadVDJ(version) == 1 ? Ending::Returned1 : Ending::Returned0;
        } catch (const Restarted&) {
            return Ending::Restarted;
        }
    }
};

TEST_F(DownloadVDJTest, OnlyAWholeSignedInstallerRuns) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server, 2);
    const std::string good = Installer(30001);
    host::ScriptSignedContent(good, kByPublisher);
    host::ScriptSignedContent(Installer(30000), kByPublisher);
    host::ScriptSignedContent(Installer(40000, 'o'), {true, u"C=US, O=Other, CN=Other", u"Other"});
    host::ScriptSignedContent(Installer(40000, 'u'), {false, u"", u""});
    struct Case {
        const char* what;
        std::u16string version;
        std::string url;
        std::vector<std::u16string> publishers;
        bool started;
        Ending ending;
    };
    const std::vector<Case> cases = {
        {"a version in another case", u"Latest", server.Publish(good), {kPublisher}, false, Ending::Returned0},
        {"no address in this build", u"latest", "", {kPublisher}, false, Ending::Returned0},
        {"no publisher in this build", u"81", server.Publish(good), {}, false, Ending::Returned0},
        {"an HTML error page", u"latest", server.Url("/bytes/40000?status=404"), {kPublisher}, false, Ending::Returned0},
        {"exactly 30,000 bytes", u"latest", server.Publish(Installer(30000)), {kPublisher}, false, Ending::Returned0},
        {"unsigned", u"latest", server.Publish(Installer(40000, 'u')), {kPublisher}, false, Ending::Returned0},
        {"another publisher", u"latest", server.Publish(Installer(40000, 'o')), {kPublisher}, false, Ending::Returned0},
        {"a redirect to http:", u"latest", server.Url("/redirect?to=" + server.PlainUrl("/bytes/40000")), {kPublisher},
         false, Ending::Returned0},
        {"a stall", u"81", server.Url("/bytes/40000?stall=1000"), {kPublisher}, false, Ending::Returned0},
        {"30,001 signed bytes, by common name", u"81", server.Publish(good), {u"Someone", u"Atomix Productions"}, true,
         Ending::Returned1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sources(c.url, c.publishers);
        host::ResetProcessStarts();
        boxes.clear();
        EXPECT_EQ(Run(c.version), c.ending);
        ASSERT_EQ(host::StartedProcesses().size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(host::StartedProcesses()[0].program, vdjsettings::InstallerPath());
            EXPECT_TRUE(host::StartedProcesses()[0].byAssociation);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, localization::LangDownloadCompleteNowInstalling());
            // Start-up path (no main window): the installer stays.
            EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath()), 30001);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath()), -1);
        }
        EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath() + u".part"), -1);
    }
}

TEST_F(DownloadVDJTest, FromTheMainWindowASuccessfulInstallRestarts) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    const std::string good = Installer(50000);
    host::ScriptSignedContent(good, kByPublisher);
    Sources(server.Publish(good));
    ASSERT_TRUE(platform::OpenWindow({.number = 100, .title = u"Main", .width = 400, .height = 300}));

    host::SetProcessStartScript([](const host::ProcessStartRecord&) {
        return host::ScriptedProcessRun{.start = host::ScriptedProcessRun::Start::ByAssociation, .exitCode = 1602};
    });
    EXPECT_EQ(Run(u"latest"), Ending::Returned1);
    EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath()), 50000);

    host::ResetProcessStarts();
    host::SetProcessStartScript([](const host::ProcessStartRecord&) {
        return host::ScriptedProcessRun{.start = host::ScriptedProcessRun::Start::NotAtAll};
    });
    EXPECT_EQ(Run(u"latest"), Ending::Returned0);

    // While the installer runs the file cannot be changed or deleted.
    host::ResetProcessStarts();
    bool heldWhileRunning = false;
    host::SetProcessStartScript([&](const host::ProcessStartRecord&) {
        heldWhileRunning = !platform::DeleteFileAt(vdjsettings::InstallerPath());
        return host::ScriptedProcessRun{.start = host::ScriptedProcessRun::Start::ByAssociation, .exitCode = 0};
    });
    boxes.clear();
    EXPECT_EQ(Run(u"latest"), Ending::Restarted);
    EXPECT_TRUE(heldWhileRunning);
    EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath()), -1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, u"Restart Required");
    EXPECT_EQ(boxes[1].text, localization::LangRestartRequired());
}

// The system cannot tell the folders for the test's life.
struct UnknownFolders {
    explicit UnknownFolders(std::vector<platform::KnownFolder> folders) : folders_(std::move(folders)) {
        for (platform::KnownFolder folder : folders_) {
            platform::OverrideKnownFolder(folder, u"");
            host::SetSystemFolderUnknown(folder, true);
        }
    }
    ~UnknownFolders() {
        for (platform::KnownFolder folder : folders_) host::SetSystemFolderUnknown(folder, false);
    }
    std::vector<platform::KnownFolder> folders_;
};

TEST_F(DownloadVDJTest, WithoutADownloadsFolderTheInstallerGoesToTheTemporaryFolder) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    const std::string good = Installer(30001);
    host::ScriptSignedContent(good, kByPublisher);
    Sources(server.Publish(good));
    const std::u16string temp = platform::GetKnownFolder(platform::KnownFolder::Temp);
    {
        const UnknownFolders unknown({platform::KnownFolder::Downloads});
        EXPECT_EQ(vdjsettings::InstallerPath(), temp + u"\\TempSetup_VirtualDJ.msi");
        EXPECT_EQ(Run(u"81"), Ending::Returned1);
        ASSERT_EQ(host::StartedProcesses().size(), 1u);
        EXPECT_EQ(host::StartedProcesses()[0].program, temp + u"\\TempSetup_VirtualDJ.msi");
    }
    {
        const UnknownFolders unknown({platform::KnownFolder::Downloads, platform::KnownFolder::Temp});
        host::ResetProcessStarts();
        EXPECT_EQ(vdjsettings::InstallerPath(), u"");
        EXPECT_EQ(Run(u"81"), Ending::Returned0);
        EXPECT_TRUE(host::StartedProcesses().empty());
    }
}

// One signal when the download starts and one at the first poll more than
// 10,000,000 bytes past the last signal. The body stops three times until
// the test lets it go on. First at 10,000,000 bytes, where no step is
// complete and the start's must be the only signal, until the installer's
// file holds nearly all of them and a poll has run since: a step shorter by
// more than the file's buffer and one part of the body (any step up to
// 9.9 MB) has signalled by then, whenever the transfer's worker and the
// polls happen to run. Then 1 byte past each step, until a poll has given
// that step's signal: a longer step never gives it. A hold that is never
// opened ends the download after the client's 30 seconds without a byte
// (its stall rule), well before the server's own 90 seconds: that bounds
// the test.
TEST_F(DownloadVDJTest, ProgressSignalsAndAnOldInstallerNeverRuns) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    folders.Write(vdjsettings::InstallerPath(), Installer(50000));
    host::ScriptSignedContent(Installer(50000), kByPublisher);
    const std::string gate = testsupport::HttpsServer::NewGate("progress");
    Sources(server.Publish(std::string(25000000, 'p'), "?hold=10000000,10000001,20000002&gate=" + gate));
    const std::u16string part = vdjsettings::InstallerPath() + u".part";
    // The last few kilobytes written may still wait in the file's buffer
    // (8 KB at most with the C library's own buffer).
    constexpr std::int64_t kAtFirstHold = 10000000 - 65536;
    constexpr std::int64_t kPollMs = 500;

    // The GUI thread waits between polls through the program's clock, so the
    // sleep observer sees every turn of its loop.
    std::mutex lock;
    int opened = 0;
    std::int64_t firstHoldReachedMs = -1;
    int signalsAtFirstHold = -1;
    platform::SetSleepObserver([&](std::int64_t nowMs) {
        std::lock_guard<std::mutex> hold(lock);
        int beeps = 0;
        for (const auto& call : host::AutomationCalls()) beeps += call.kind == host::AutomationKind::Beep ? 1 : 0;
        if (opened == 0) {
            if (firstHoldReachedMs < 0 && platform::FileSize(part) >= kAtFirstHold) firstHoldReachedMs = nowMs;
            // Two poll periods on: a poll has run since.
            if (firstHoldReachedMs >= 0 && nowMs >= firstHoldReachedMs + 2 * kPollMs) {
                signalsAtFirstHold = beeps;
                server.OpenHold(gate, ++opened);
            }
        } else if (opened < 3 && beeps >= opened + 1) {
            server.OpenHold(gate, ++opened);
        }
    });
    struct ObserverEnds {
        ~ObserverEnds() { platform::SetSleepObserver(nullptr); }
    } observerEnds;

    const std::int64_t start = clock.Now();
    EXPECT_EQ(Run(u"81"), Ending::Returned0);  // the new download is not signed
    EXPECT_GE(clock.Now() - start, 8000);
    EXPECT_EQ(signalsAtFirstHold, 1);
    EXPECT_EQ(Beeps(), 3);
    EXPECT_EQ(opened, 3);
    EXPECT_TRUE(host::StartedProcesses().empty());
    EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath()), -1);
}

}  // namespace

#else  // _WIN32

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "localization/named_texts.h"
#include "platform/files.h"
#include "support/https_fixture.h"
#include "vdjsettings/vdj_download.h"
#include "vdjsettings_fixture.h"

namespace {

bool UnderWine() { return std::getenv("VDJVLT_WINE_SESSION") != nullptr; }

class DownloadVDJOnWindows : public vdjtest::VDJSettingsTest {
protected:
    ~DownloadVDJOnWindows() override { vdjsettings::SetDownloadSourcesForTests(std::nullopt); }
};

// WinVerifyTrust decides: an unsigned installer and one signed by another
// publisher are deleted unrun; one signed by an accepted publisher runs.
TEST_F(DownloadVDJOnWindows, OnlyAnInstallerSignedByAnAcceptedPublisherRuns) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    if (!server.HasSignedPrograms()) GTEST_SKIP() << "the fixture signed no programs";
    testsupport::TrustTestRoot trust(server);
    const struct {
        const char* file;
        std::vector<std::u16string> publishers;
        bool runs;
    } cases[] = {
        {"unsigned.exe", {u"Corvalen Test Publisher"}, false},
        {"other-signer.exe", {u"Corvalen Test Publisher"}, false},
        {"signed.exe", {u"Other Test Publisher"}, false},
        {"signed.exe", {u"C=GB, O=Corvalen Test, CN=Corvalen Test Publisher"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        if (c.runs && !UnderWine()) {
            // The file is a program under an installer's name: Windows's own
            // installer would show its error box and wait for an answer.
            continue;
        }
        const std::string url = server.Url(std::string("/files/") + c.file);
        vdjsettings::SetDownloadSourcesForTests(vdjsettings::VDJDownloadSources{url, url, c.publishers});
        boxes.clear();
        EXPECT_EQ(vdjsettings::DownloadVDJ(u"latest"), c.runs ? 1 : 0);
        if (c.runs) {
            // Started by its association and ended (the installer refuses a
            // file that is no installer package); from start-up it stays.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, localization::LangDownloadCompleteNowInstalling());
            EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath()),
                      static_cast<std::int64_t>(std::filesystem::file_size(server.File(std::string("files/") + c.file))));
            EXPECT_TRUE(platform::DeleteFileAt(vdjsettings::InstallerPath())) << "no longer held";
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath()), -1);
        }
        EXPECT_EQ(platform::FileSize(vdjsettings::InstallerPath() + u".part"), -1);
    }
}

}  // namespace
#endif
