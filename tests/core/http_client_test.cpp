// The HTTP client against the local HTTPS server of the test run (on Linux
// through OpenSSL, under Wine through Schannel).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "core/http_client.h"
#include "platform/files.h"
#ifndef _WIN32
#include "platform/host/file_faults_host.h"
#endif
#include "support/https_fixture.h"
#include "support/test_env.h"

namespace {

using core::HttpFailure;
using core::HttpState;

// The server's /bytes/<n> body: byte i is i modulo 256.
std::string Pattern(std::size_t n) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i % 256);
    return bytes;
}

// Waits (in real time: the transfer is real) until the condition holds; a
// test that waits longer than 60 seconds has failed (only one that would
// hang gets there).
template <class Condition>
bool WaitUntil(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// True when the bytes are the server's /bytes/<n> body (compared whole, so a
// failure does not print megabytes).
bool IsPattern(const std::string& bytes, std::size_t n) { return bytes.size() == n && bytes == Pattern(n); }

HttpState WaitForEnd(const core::HttpTransfer& transfer) {
    WaitUntil([&] { return core::PollHttp(transfer) != HttpState::Running; });
    return core::PollHttp(transfer);
}

bool UnderWine() {
#ifdef _WIN32
    return std::getenv("VDJVLT_WINE_SESSION") != nullptr;
#else
    return false;
#endif
}

TEST(HttpClient, ReceivesTheWholeBodyWithItsAnnouncedSize) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    for (const char* query : {"", "?chunked=1"}) {
        SCOPED_TRACE(query);
        core::HttpTransfer transfer = core::StartHttpGet({.url = server.Url(std::string("/bytes/300000") + query)});
        ASSERT_EQ(WaitForEnd(transfer), HttpState::Finished);
        EXPECT_EQ(core::HttpStatusOf(transfer), 200);
        EXPECT_EQ(core::HttpFailureOf(transfer), HttpFailure::None);
        EXPECT_EQ(core::HttpBytesReceived(transfer), 300000);
        // A chunked body announces no size.
        EXPECT_EQ(core::HttpBytesExpected(transfer), query[0] ? -1 : 300000);
        EXPECT_TRUE(IsPattern(core::TakeHttpBody(transfer), 300000));
    }
}

TEST(HttpClient, SendsTheProgramsUserAgent) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    core::HttpTransfer transfer = core::StartHttpGet({.url = server.Url("/headers")});
    ASSERT_EQ(WaitForEnd(transfer), HttpState::Finished);
    EXPECT_NE(core::TakeHttpBody(transfer).find("User-Agent: Mozilla/5.0 Gecko/41.0 Firefox/41.0\n"),
              std::string::npos);
}

TEST(HttpClient, EndsEachRequestAsItsAnswerDeserves) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    const std::string redirectToHttps = server.Url("/redirect?to=" + server.Url("/bytes/2000"));
    const std::string redirectToHttp = server.Url("/redirect?to=" + server.PlainUrl("/bytes/2000"));
    const struct {
        const char* what;
        std::string url;
        std::int64_t maxBytes;
        HttpFailure failure;  // None: finished with the 2000 bytes
        int status;
    } cases[] = {
        {"a body at the cap", server.Url("/bytes/2000"), 2000, HttpFailure::None, 200},
        {"an HTTPS redirect", redirectToHttps, 0, HttpFailure::None, 200},
        {"201 is a success too", server.Url("/bytes/2000?status=201"), 0, HttpFailure::None, 201},
        {"a 404 page", server.Url("/bytes/2000?status=404"), 0, HttpFailure::Status, 404},
        {"a 500 page", server.Url("/bytes/2000?status=500"), 0, HttpFailure::Status, 500},
        {"an announced body past the cap", server.Url("/bytes/2001"), 2000, HttpFailure::TooLarge, 200},
        {"a chunked body past the cap", server.Url("/bytes/2001?chunked=1"), 2000, HttpFailure::TooLarge, 200},
        {"a body cut short", server.Url("/bytes/5000?truncate=1000"), 0, HttpFailure::Incomplete, 200},
        {"a chunked body cut short", server.Url("/bytes/50000?chunked=1&truncate=20000"), 0,
         HttpFailure::Incomplete, 200},
        {"plain HTTP", server.PlainUrl("/bytes/2000"), 0, HttpFailure::NotHttps, 0},
        {"a redirect to plain HTTP", redirectToHttp, 0, HttpFailure::NotHttps, 302},
        {"no server on the port", "https://127.0.0.1:1/bytes/2000", 0, HttpFailure::Connection, 0},
        {"an empty address", "", 0, HttpFailure::NotStarted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        core::HttpTransfer transfer = core::StartHttpGet({.url = c.url, .maxBytes = c.maxBytes});
        const HttpState state = WaitForEnd(transfer);
        EXPECT_EQ(core::HttpStatusOf(transfer), c.status);
        if (c.failure == HttpFailure::None) {
            ASSERT_EQ(state, HttpState::Finished);
            EXPECT_TRUE(IsPattern(core::TakeHttpBody(transfer), 2000));
        } else {
            EXPECT_EQ(state, HttpState::Failed);
            EXPECT_EQ(core::HttpFailureOf(transfer), c.failure);
            EXPECT_EQ(core::TakeHttpBody(transfer), "");
        }
    }
}

TEST(HttpClient, TrustsOnlyTheRootsItIsGiven) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    {
        // The server's certificate comes from a root other than the one given.
        testsupport::TrustTestRoot trust(server.UntrustedCaFile(), 0);
        core::HttpTransfer transfer = core::StartHttpGet({.url = server.Url("/bytes/10")});
        EXPECT_EQ(WaitForEnd(transfer), HttpState::Failed);
        EXPECT_EQ(core::HttpFailureOf(transfer), HttpFailure::Certificate);
    }
    if (UnderWine()) {
        GTEST_SKIP() << "Wine's Schannel accepts any server certificate when the client leaves the "
                        "check to it (the system's roots): only the check against a given root runs here";
    }
    // The system's roots do not know the test root.
    core::HttpTransfer transfer = core::StartHttpGet({.url = server.Url("/bytes/10")});
    EXPECT_EQ(WaitForEnd(transfer), HttpState::Failed);
    EXPECT_EQ(core::HttpFailureOf(transfer), HttpFailure::Certificate);
}

TEST(HttpClient, AStalledTransferFailsAndAnOverlongOneTimesOut) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // The stall period shortened to one second: 1 KB a second for one second.
    // The server stays silent for 90 s after its 3000 bytes, so only the
    // stall rule ends the transfer.
    std::optional<testsupport::TrustTestRoot> trust(std::in_place, server, 1);
    core::HttpTransfer stalled = core::StartHttpGet({.url = server.Url("/bytes/100000?stall=3000")});
    // A steady 4 KB a second passes the 5 s limit, with bytes received by
    // then however slowly the connection came up. Its stall period is put out
    // of reach, so a pause of this machine longer than a second cannot make
    // it a stalled transfer instead; and the server's rate keeps the
    // 25-second body from ending before the limit.
    trust.emplace(server, 3600);
    core::HttpTransfer slow =
        core::StartHttpGet({.url = server.Url("/bytes/100000?rate=4000"), .timeLimitMs = 5000});
    EXPECT_EQ(WaitForEnd(stalled), HttpState::Failed);
    EXPECT_EQ(core::HttpFailureOf(stalled), HttpFailure::Stalled);
    EXPECT_EQ(core::HttpBytesReceived(stalled), 3000);
    EXPECT_EQ(WaitForEnd(slow), HttpState::Failed);
    EXPECT_EQ(core::HttpFailureOf(slow), HttpFailure::TimedOut);
    EXPECT_GT(core::HttpBytesReceived(slow), 0);
}

TEST(HttpClient, StreamsToAPartFileThatTakesItsNameOnlyWhenComplete) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    testsupport::TestFolders folders;
    const std::u16string target = folders.Profile() + u"\\Downloads\\TempSetup_VirtualDJ.msi";
    const std::u16string part = target + u".part";

    // Aborted half-way: the part goes, nothing takes the name.
    {
        core::HttpTransfer transfer =
            core::StartHttpGet({.url = server.Url("/bytes/200000?stall=50000"), .toFile = target});
        // The expected size comes with the client's next progress report,
        // which a loaded machine may run after the bytes were written.
        ASSERT_TRUE(WaitUntil([&] {
            return core::HttpBytesReceived(transfer) == 50000 && core::HttpBytesExpected(transfer) == 200000;
        }));
        EXPECT_EQ(core::PollHttp(transfer), HttpState::Running);
        EXPECT_EQ(platform::FileSize(target), -1);
        EXPECT_GE(platform::FileSize(part), 0);
        core::AbortHttp(transfer);
        EXPECT_EQ(WaitForEnd(transfer), HttpState::Aborted);
        EXPECT_EQ(core::HttpFailureOf(transfer), HttpFailure::None);
        EXPECT_EQ(platform::FileSize(part), -1);
        EXPECT_EQ(platform::FileSize(target), -1);
    }
    // A failed transfer leaves an earlier file alone; a finished one replaces it.
    folders.Write(target, "earlier");
    for (const char* failing : {"/bytes/40000?status=404", "/bytes/40000?truncate=30000"}) {
        core::HttpTransfer transfer = core::StartHttpGet({.url = server.Url(failing), .toFile = target});
        EXPECT_EQ(WaitForEnd(transfer), HttpState::Failed) << failing;
        EXPECT_EQ(folders.Read(target), "earlier");
        EXPECT_EQ(platform::FileSize(part), -1);
    }
#ifndef _WIN32
    // The new file takes the earlier one's place in one step: between any two
    // steps of the file layer the target is there, the earlier file or the new,
    // and a power cut once the transfer has finished leaves the new one whole.
    std::atomic<bool> targetMissing{false};
    platform::host::SetFileStepObserver([&](const platform::host::FileStepRecord&) {
        if (platform::FileSize(target) < 0) targetMissing = true;
    });
    platform::host::WatchFileSteps();
#endif
    core::HttpTransfer transfer = core::StartHttpGet({.url = server.Url("/bytes/300000"), .toFile = target});
    const HttpState finished = WaitForEnd(transfer);
#ifndef _WIN32
    platform::host::StopWatchingFileSteps();
    platform::host::SetFileStepObserver(nullptr);
    platform::host::CutPower();
    EXPECT_FALSE(targetMissing.load());
#endif
    ASSERT_EQ(finished, HttpState::Finished);
    EXPECT_TRUE(IsPattern(folders.Read(target), 300000));
    EXPECT_EQ(platform::FileSize(part), -1);
    EXPECT_EQ(core::TakeHttpBody(transfer), "");

    // A cap holds for files too; a folder that does not exist cannot take the body.
    core::HttpTransfer tooLarge =
        core::StartHttpGet({.url = server.Url("/bytes/300000?chunked=1"), .toFile = target, .maxBytes = 100000});
    EXPECT_EQ(WaitForEnd(tooLarge), HttpState::Failed);
    EXPECT_EQ(core::HttpFailureOf(tooLarge), HttpFailure::TooLarge);
    EXPECT_EQ(platform::FileSize(part), -1);
    EXPECT_EQ(platform::FileSize(target), 300000);
    core::HttpTransfer nowhere = core::StartHttpGet(
        {.url = server.Url("/bytes/10"), .toFile = folders.Profile() + u"\\Missing\\setupmidi.exe"});
    EXPECT_EQ(WaitForEnd(nowhere), HttpState::Failed);
    EXPECT_EQ(core::HttpFailureOf(nowhere), HttpFailure::File);
}

TEST(HttpClient, EndingTheTransferObjectStopsAStalledTransfer) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // The stall rule is put beyond the server's 90 seconds of silence, so a
    // transfer that the object's end does not stop lasts 90 seconds.
    testsupport::TrustTestRoot trust(server, 3600);
    testsupport::TestFolders folders;
    const std::u16string target = folders.Profile() + u"\\Downloads\\setupmidi.exe";
    const auto started = std::chrono::steady_clock::now();
    {
        core::HttpTransfer transfer =
            core::StartHttpGet({.url = server.Url("/bytes/100000?stall=1000"), .toFile = target});
        ASSERT_TRUE(WaitUntil([&] { return core::HttpBytesReceived(transfer) == 1000; }));
    }
    // The worker noticed at its next progress call, long before the server
    // gave up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
    EXPECT_EQ(platform::FileSize(target + u".part"), -1);
}

}  // namespace
