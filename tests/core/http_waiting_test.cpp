// The GUI thread's waiting download, driven through the GUI model.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/http_client.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "support/https_fixture.h"
#include "support/test_env.h"

namespace {

using namespace platform;
namespace host = platform::host;

class HttpWaiting : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetGui();
        ASSERT_TRUE(OpenWindow({.number = 100, .title = u"Main", .width = 630, .height = 380}));
        while (host::PendingEvents()) WaitEvent(0);
    }
    void TearDown() override { host::ResetGui(); }
};

TEST_F(HttpWaiting, WaitsForTheBodyReportingProgressAndDroppingOtherEvents) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // The body stops half-way until a poll comes after the wait has taken
    // every event of the user, so both happen while the transfer runs. Only
    // the server's 90 seconds end a hold that is never opened.
    testsupport::TrustTestRoot trust(server, 3600);
    const std::string gate = testsupport::HttpsServer::NewGate("waiting");
    // The user works the window meanwhile: nothing of it acts.
    host::PostEvent({EventKind::Menu, 100, 117, 0});
    host::PressKey('X');
    std::vector<std::int64_t> totals;
    bool opened = false;
    const core::HttpResult result = core::HttpGetWaiting(
        {.url = server.Url("/bytes/400000?hold=200000&gate=" + gate)}, 100,
        [&](std::int64_t, std::int64_t total) {
            totals.push_back(total);
            if (!opened && host::PendingEvents() == 0) {
                opened = true;
                server.OpenHold(gate, 1);
            }
        },
        5);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.bytes, 400000);
    EXPECT_EQ(result.body.size(), 400000u);
    EXPECT_FALSE(totals.empty());
    EXPECT_EQ(host::PendingEvents(), 0u);
    // The Escape shortcut of the wait is gone again.
    EXPECT_EQ(ShortcutEvent(100, kKeyEscape, 0), 0);

    const core::HttpResult failed = core::HttpGetWaiting({.url = server.Url("/bytes/10?status=404")}, 100);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.cancelled);
    EXPECT_EQ(failed.failure, core::HttpFailure::Status);
    EXPECT_EQ(failed.body, "");
}

TEST_F(HttpWaiting, EscapeInTheWindowCancelsAsAFailedDownload) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // The server sends 1000 bytes, then nothing for 90 seconds: the client's
    // stall rule is put beyond that, so the transfer runs until Escape.
    testsupport::TrustTestRoot trust(server, 3600);
    // Without an Escape shortcut of its own, and with one (kept afterwards).
    for (const int ownEvent : {0, 77}) {
        SCOPED_TRACE(ownEvent);
        if (ownEvent) AddShortcut(100, kKeyEscape, 0, ownEvent);
        bool pressed = false;
        const core::HttpResult result = core::HttpGetWaiting(
            {.url = server.Url("/bytes/100000?stall=1000")}, 100,
            [&](std::int64_t bytes, std::int64_t) {
                if (bytes == 1000 && !pressed) {
                    pressed = true;
                    host::PressKey(kKeyEscape);
                }
            },
            1);
        EXPECT_TRUE(pressed);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.cancelled);
        EXPECT_EQ(result.body, "");
        EXPECT_EQ(ShortcutEvent(100, kKeyEscape, 0), ownEvent);
    }
}

TEST_F(HttpWaiting, EscapeInAnotherWindowDoesNotCancel) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // The body stops half-way until the wait has taken the Escape, so the
    // key comes while the transfer runs. Only the server's 90 seconds end a
    // hold that is never opened.
    testsupport::TrustTestRoot trust(server, 3600);
    const std::string gate = testsupport::HttpsServer::NewGate("other-window");
    ASSERT_TRUE(OpenWindow({.number = 200, .title = u"Other", .width = 200, .height = 100}));
    AddShortcut(200, kKeyEscape, 0, 1234);
    bool pressed = false, opened = false;
    const core::HttpResult result = core::HttpGetWaiting(
        {.url = server.Url("/bytes/100000?hold=50000&gate=" + gate)}, 100,
        [&](std::int64_t, std::int64_t) {
            if (!pressed) {
                pressed = true;
                host::PressKey(kKeyEscape);  // window 200 is the active one
            } else if (!opened && host::PendingEvents() == 0) {
                opened = true;
                server.OpenHold(gate, 1);
            }
        },
        1);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.bytes, 100000);
}

TEST_F(HttpWaiting, ATestsManualClockRunningAheadDoesNotStallATransfer) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // A stall period and a time limit of 60 seconds, which only a hold that
    // is never opened reaches in real time.
    testsupport::TrustTestRoot trust(server, 60);
    testsupport::ManualClock clock;
    const std::int64_t start = clock.Now();
    const std::string gate = testsupport::HttpsServer::NewGate("clock-ahead");
    // Every wait of the GUI thread moves the manual clock at once, and the
    // first report moves it past the transfer's stall period and time limit
    // as well, far ahead of the real transfer; the transfer's own limits keep
    // to real time. The body stops half-way until then, so the transfer runs
    // on after the clock has moved, however the two threads are scheduled.
    bool movedAhead = false;
    const core::HttpResult result = core::HttpGetWaiting(
        {.url = server.Url("/bytes/200000?rate=400000&hold=100000&gate=" + gate), .timeLimitMs = 60000}, 100,
        [&](std::int64_t, std::int64_t) {
            if (!movedAhead) {
                movedAhead = true;
                clock.Advance(120000);
                server.OpenHold(gate, 1);
            }
        });
    EXPECT_TRUE(movedAhead);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.bytes, 200000);
    EXPECT_GT(clock.Now(), start + 120000);
}

}  // namespace
#endif
