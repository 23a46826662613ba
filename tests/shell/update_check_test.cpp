/*
 * Tests the update check: building the request address, reading reply tags and numbers, what each
 * reply offers, and a whole check against a local HTTPS test server. The pure functions are
 * checked with tables of cases. The UpdateCheckTest fixture resets settings, update info and
 * machine-id state around each test, and sets the identity to product "vdjvltPC64", build 2601281.
 * It also points the profile folder at a "Jo Smith" folder, so the user name the request sends is
 * known. Tests that talk to the server obtain it through VDJ_REQUIRE_HTTPS_SERVER and trust its
 * root for the test's duration.
 */
#include "shell/update_check.h"

#include <gtest/gtest.h>

#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "shell/machine_id.h"
#include "support/https_fixture.h"
#include "support/test_env.h"

namespace {

using shell::UpdateInfo;

// Letters, digits and "-._~" stay as they are. Every other character becomes its UTF-8 bytes as
// %XX in upper-case hex, so "é" gives "%C3%A9" and a blank gives "%20". An empty value stays
// empty.
TEST(UpdateCheckRequest, ValuesArePercentEncodedAsUtf8) {
    const struct {
        std::u16string value;
        std::string encoded;
    } cases[] = {
        {u"Jo_Smith", "Jo_Smith"},
        {u"a&b#c%d", "a%26b%23c%25d"},
        {u"José Ñandú", "Jos%C3%A9%20%C3%91and%C3%BA"},
        {u"a+b=c/d?e", "a%2Bb%3Dc%2Fd%3Fe"},
        {u"-._~", "-._~"},
        {u"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shell::PercentEncode(c.value), c.encoded) << core::ToUtf8(c.value);
}

// The address is the server plus "/download/checkupdate.php?", then the nine keys in the fixed
// order n, mid, l, v, tt, tr, sr, un, b. Each value is percent-encoded, so "&" in un arrives as
// "%26".
TEST(UpdateCheckRequest, KeysInTheirFixedOrder) {
    shell::UpdateCheckQuery q;
    q.n = u"vdjvltPC64";
    q.mid = u"1ABCD";
    q.l = u"en";
    q.v = u"2601281";
    q.tt = u"3600";
    q.tr = u"-2";
    q.sr = u"NVDA";
    q.un = u"Ana_&_Bo";
    q.b = u"1";
    EXPECT_EQ(shell::UpdateCheckAddress(u"https://updates.example.org", q),
              "https://updates.example.org/download/checkupdate.php?n=vdjvltPC64&mid=1ABCD&l=en&v=2601281"
              "&tt=3600&tr=-2&sr=NVDA&un=Ana_%26_Bo&b=1");
}

TEST(UpdateCheckReply, TagsAndTheirNumbers) {
    // ReplyTag finds "<NAME:" and returns the text up to the next ":>" after it, whatever lies in
    // between. ReplyNumber reads an optional leading blank, a sign and digits, and stops at the
    // first other character. It gives 0 when there are no digits and nullopt past 32 bits.
    const std::u16string reply =
        u"junk <CV:2601290:> <TV:123:456:> <TFS:77 <FS::> <DL:https://x/y/:> <NEG:-5:> <BIG:4294967296:> "
        u"<MAX:2147483647:> <TXT:abc:> <LEAD: 42x:>";
    const struct {
        std::u16string tag;
        std::u16string value;
        std::optional<std::int32_t> number;
    } cases[] = {
        {u"CV", u"2601290", 2601290},
        {u"TV", u"123:456", 123},               // an inner ":" stays; the number ends there
        {u"TFS", u"77 <FS:", 77},               // no ":>" of its own: it runs on to the next one
        {u"FS", u"", 0},                        // nothing between the markers
        {u"THKM", u"", 0},                      // missing
        {u"DL", u"https://x/y/", 0},
        {u"NEG", u"-5", -5},
        {u"BIG", u"4294967296", std::nullopt},  // beyond 32 bits
        {u"MAX", u"2147483647", 2147483647},
        {u"TXT", u"abc", 0},
        {u"LEAD", u" 42x", 42},
        {u"cv", u"", 0},                        // names are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(core::ToUtf8(c.tag));
        EXPECT_EQ(shell::ReplyTag(reply, c.tag), c.value);
        EXPECT_EQ(shell::ReplyNumber(shell::ReplyTag(reply, c.tag)), c.number);
    }
    // The tag is present but never closed, so nothing is returned.
    EXPECT_EQ(shell::ReplyTag(u"<CV:5", u"CV"), u"");  // no end marker at all
}

TEST(UpdateCheckReply, FileNameFromTheProductIdentifier) {
    // "PC64" and "PP64" both map to ".pc64", and "PC32" maps to ".pc", after the same "vdjvlt"
    // stem.
    EXPECT_EQ(shell::UpdateFileName(u"vdjvltPC64"), u"vdjvlt.pc64");
    EXPECT_EQ(shell::UpdateFileName(u"vdjvltPP64"), u"vdjvlt.pc64");
    EXPECT_EQ(shell::UpdateFileName(u"vdjvltPC32"), u"vdjvlt.pc");
}

// What each kind of reply offers; B = 2601281, "now" = 1,000,000 seconds.
TEST(UpdateCheckReply, Decisions) {
    constexpr std::int32_t B = 2601281;
    constexpr std::int64_t kNow = 1'000'000;
    constexpr std::int64_t kFuture = 2'000'000;
    struct Case {
        const char* name;
        // nullopt stands for a check that got no reply at all.
        std::optional<std::u16string> reply;
        std::int64_t tm = 0;
        std::u16string id = u"vdjvltPC64";
        // Expected:
        bool available = false;
        bool testMode = false;
        std::u16string web = {};
        std::int32_t internal = B;
        std::u16string file = {};
        std::u16string size = {};
        std::u16string url = {};
        std::u16string keymap = u"1.0";
        // The test-mode date the reply tells the caller to store, if the reply changed it.
        std::optional<std::int64_t> newTm = std::nullopt;
    };
    // The base offer: version 2601300, above B, with 5,000,000 bytes and a download URL.
    const std::u16string offer = u"<CV:2601300:><FS:5000000:><DL:https://dl.example.org/files/:>";
    // With tm = kFuture (2,000,000, after kNow), test mode is on, so TV 2601400 with TFS 6,000,000
    // is offered under the file name plus "pr". A TFS of 1000 drops the pre-release together with
    // any file and size, leaving only the CV version and the URL. With tm = 999,999 (before now),
    // the plain offer stands. A CV of 2601200 below B is offered as a roll-back in test mode, with
    // InternalVersion 2601200 − 1 = 2601199, but not during a tester's period.
    const Case cases[] = {
        {.name = "a newer release", .reply = offer, .available = true, .web = u"2601300", .file = u"vdjvlt.pc64",
         .size = u"5000000", .url = u"https://dl.example.org/files/"},
        {.name = "the portable edition", .reply = offer, .id = u"vdjvltPP64", .available = true, .web = u"2601300",
         .file = u"vdjvlt.pc64", .size = u"5000000", .url = u"https://dl.example.org/files/"},
        {.name = "a tester's pre-release", .reply = offer + u"<TV:2601400:><TFS:6000000:>", .tm = kFuture,
         .available = true, .testMode = true, .web = u"2601400", .file = u"vdjvlt.pc64pr", .size = u"6000000",
         .url = u"https://dl.example.org/files/"},
        {.name = "a pre-release of 1000 bytes", .reply = offer + u"<TV:2601400:><TFS:1000:>", .tm = kFuture,
         .available = true, .web = u"2601300", .url = u"https://dl.example.org/files/"},
        {.name = "a pre-release after the test period", .reply = offer + u"<TV:2601400:><TFS:6000000:>",
         .tm = 999'999, .available = true, .web = u"2601300", .file = u"vdjvlt.pc64", .size = u"5000000",
         .url = u"https://dl.example.org/files/"},
        {.name = "a roll-back", .reply = u"<CV:2601200:><FS:4000000:><DL:https://dl.example.org/:>",
         .available = true, .testMode = true, .web = u"2601200", .internal = 2601199, .file = u"vdjvlt.pc64",
         .size = u"4000000", .url = u"https://dl.example.org/"},
        {.name = "no roll-back for a tester", .reply = u"<CV:2601200:><FS:4000000:>", .tm = kFuture,
         .web = u"2601200"},
        {.name = "the running build", .reply = u"<CV:2601281:><FS:4000000:><THKM:2.5:>", .web = u"2601281",
         .keymap = u"2.5"},
        {.name = "the server ends test mode", .reply = u"<CV:2601281:><TM:0:><THKM::>", .tm = kFuture,
         .web = u"2601281", .newTm = 0},
        {.name = "the server moves test mode", .reply = u"<CV:2601300:><TM:2500000:><TV:2601400:><TFS:6000000:>",
         .available = true, .testMode = true, .web = u"2601400", .file = u"vdjvlt.pc64pr", .size = u"6000000",
         .newTm = 2'500'000},
        {.name = "a test-mode date beyond 32 bits", .reply = u"<CV:2601281:><TM:99999999999:>", .tm = kFuture,
         .web = u"2601281"},
        // Failed checks offer nothing and change nothing.
        {.name = "no reply", .reply = std::nullopt, .tm = 0},
        {.name = "no CV", .reply = u"<FS:4000000:><TM:5:><THKM:3:>"},
        {.name = "CV 0", .reply = u"<CV:0:><FS:4000000:>"},
        {.name = "CV not numeric", .reply = u"<CV:new:><FS:4000000:>"},
        {.name = "CV beyond 32 bits", .reply = u"<CV:99999999999:><FS:4000000:>"},
        {.name = "CV without its end", .reply = u"<CV:2601300 <FS:4000000"},
    };
    // TM:0 ends test mode (newTm 0). TM 2,500,000 is after now, so test mode is on for this reply
    // and TV is offered. A TM past 32 bits is ignored. The failed replies keep every default,
    // keymap "1.0" and no new date included, even when TM or THKM tags are present.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // nowLocal is passed in, so each decision rests on kNow and not on the clock.
        const shell::UpdateDecision d =
            shell::DecideUpdate(c.reply, {.internalSoftwareId = c.id, .currentBuild = B, .testModeDate = c.tm,
                                          .nowLocal = kNow});
        EXPECT_EQ(d.info.UpdateAvailable, c.available);
        EXPECT_EQ(d.info.TestMode, c.testMode);
        EXPECT_EQ(d.info.WebVersion, c.web);
        EXPECT_EQ(d.info.InternalVersion, c.internal);
        EXPECT_EQ(d.info.DownloadFilename, c.file);
        EXPECT_EQ(d.info.DownloadFileSize, c.size);
        EXPECT_EQ(d.info.DownloadURL, c.url);
        EXPECT_EQ(d.info.KeymapServerVersion, c.keymap);
        EXPECT_EQ(d.info.InternalSoftwareID, c.id);
        EXPECT_EQ(d.info.CurrentBuild, B);
        EXPECT_EQ(d.newTestModeDate, c.newTm);
    }
}

// The whole check against the local server.
class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        core::ResetSettings();
        shell::ResetUpdateInfo();
        shell::ResetMachineIdState();
        shell::SetUpdateIdentity(u"vdjvltPC64", 2601281, false);
        // The blank in this folder name reaches the request as "_" (see the next test).
        platform::OverrideKnownFolder(platform::KnownFolder::Profile, folders_.Profile() + u"\\..\\Jo Smith");
    }
    void TearDown() override {
        // nullopt removes the test override of the server address, so the next test starts without
        // it.
        shell::SetUpdateServerAddressForTests(std::nullopt);
        shell::ResetUpdateInfo();
        shell::ResetMachineIdState();
        core::ResetSettings();
    }
    testsupport::TestFolders folders_;
};

// The reply holds TM:0, a newer CV and THKM:1.7. The offer is published, the keymap server version
// becomes "1.7", and the stored TM of 1,700,000,000 is cleared.
TEST_F(UpdateCheckTest, AnOfferIsPublishedAndTheRequestReportsTheProgram) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    const std::string site = server.PublishSite({{"download/checkupdate.php",
        "<html><TM:0:> <CV:2601300:> <FS:5000000:> <DL:https://dl.example.org/files/:> <THKM:1.7:></html>"}});
    shell::SetUpdateServerAddressForTests(core::FromUtf8(site));
    // These settings feed the request: l from LanguageID, tt from TVDJCT and tr from TVDJTR.
    core::WithSettings([](core::Settings& s) {
        s.LanguageID = u"de";
        s.TVDJCT = 12345;
        s.TVDJTR = 7;
        s.TM = 1'700'000'000;
    });

    shell::CheckForUpdate();

    const UpdateInfo info = shell::GetUpdateInfo();
    EXPECT_TRUE(info.UpdateAvailable);
    EXPECT_TRUE(shell::UpdateAvailable());
    EXPECT_FALSE(info.TestMode);
    EXPECT_EQ(info.WebVersion, u"2601300");
    EXPECT_EQ(info.InternalVersion, 2601281);
    EXPECT_EQ(info.DownloadFilename, u"vdjvlt.pc64");
    EXPECT_EQ(info.DownloadFileSize, u"5000000");
    EXPECT_EQ(info.DownloadURL, u"https://dl.example.org/files/");
    EXPECT_EQ(shell::KeymapServerVersion(), u"1.7");
    EXPECT_EQ(core::WithSettings([](core::Settings& s) { return s.TM; }), 0);  // the server ended test mode

    // The expected mid is what MachineID gives now for the update-check caller. The comparison
    // passes only if it equals the ID the check sent.
    const std::string mid = shell::PercentEncode(shell::MachineID(u"", shell::MachineIdCaller::UpdateCheck));
    const std::vector<std::string> requests = server.SiteRequests(site);
    ASSERT_EQ(requests.size(), 1u);
    // "Jo Smith" arrives as "Jo_Smith": the blank became "_" before encoding, not "%20".
    EXPECT_EQ(requests[0], "/download/checkupdate.php?n=vdjvltPC64&mid=" + mid + "&l=de&v=2601281&tt=12345&tr=7&sr=" +
                               shell::PercentEncode(core::GetSpeechHandler()) + "&un=Jo_Smith&b=" +
                               (core::GetBraille() ? "1" : "0"));
}

TEST_F(UpdateCheckTest, FailedRepliesOfferNothing) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    // In a good reply these tags would make a roll-back (CV 2601200 below 2601281, with TM 0). Any
    // offer here would therefore mean a failed reply had been used.
    const std::string tags = "<TM:0:><CV:2601200:><FS:5000000:><DL:https://dl.example.org/:><THKM:9:>";
    const struct {
        const char* name;
        std::string options;
    } cases[] = {
        {"404 with a whole body", "status=404"},
        {"500 with a whole body", "status=500"},
        {"cut short", "truncate=20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TM goes back to 0 in each case, so a used reply would not be held back by a tester's
        // period.
        core::WithSettings([](core::Settings& s) { s.TM = 0; });
        const std::string site = server.PublishSite({{"download/checkupdate.php", tags, c.options}});
        shell::SetUpdateServerAddressForTests(core::FromUtf8(site));
        shell::CheckForUpdate();
        const UpdateInfo info = shell::GetUpdateInfo();
        // The tags would have made a roll-back: a failed check must not.
        EXPECT_FALSE(info.UpdateAvailable);
        EXPECT_EQ(info.InternalVersion, 2601281);
        EXPECT_EQ(info.DownloadFilename, u"");
        EXPECT_EQ(info.KeymapServerVersion, u"1.0");
        // One request per site: a failed check is not tried again.
        EXPECT_EQ(server.SiteRequests(site).size(), 1u);
    }
    // No reply at all: the site has no such page.
    const std::string empty = server.PublishSite({{"other.txt", "x"}});
    shell::SetUpdateServerAddressForTests(core::FromUtf8(empty));
    shell::CheckForUpdate();
    EXPECT_FALSE(shell::UpdateAvailable());
}

TEST_F(UpdateCheckTest, WithoutAServerNothingIsSentAndNoIdentifierIsRead) {
    // An empty server address: no offer is made, InternalVersion is untouched, and FileSize gives
    // -1 for mid.dat in the program folder.
    shell::SetUpdateServerAddressForTests(u"");
    shell::CheckForUpdate();
    EXPECT_FALSE(shell::UpdateAvailable());
    EXPECT_EQ(shell::GetUpdateInfo().InternalVersion, 2601281);
    EXPECT_EQ(platform::FileSize(folders_.Program() + u"\\mid.dat"), -1);
}

TEST_F(UpdateCheckTest, StoppingAWaitingCheckAbortsItsTransfer) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    // The server sends 10 bytes and then nothing for 90 seconds, and the
    // client's stall rule is put beyond that: a transfer that the stop does
    // not abort ends only after 90 seconds, which the bound below tells from
    // an abort however slowly this machine runs.
    testsupport::TrustTestRoot trust(server, 3600);
    const std::string site = server.PublishSite({{"download/checkupdate.php", std::string(1000, 'x'), "stall=10"}});
    shell::SetUpdateServerAddressForTests(core::FromUtf8(site));
    // Starting twice still sends only one request (checked at the end).
    shell::StartUpdateCheck();
    shell::StartUpdateCheck();  // once only
    // Waits, for up to 60 seconds, until the request has arrived, so the stop meets a transfer in
    // progress.
    ASSERT_TRUE(platform::WaitFor([&] { return server.SiteRequests(site).size() == 1; }, 60000, 20));
    const std::int64_t before = platform::NowMs();
    shell::StopUpdateCheck();
    // The stop must return in under 60 seconds, leaving no offer and no second request.
    EXPECT_LT(platform::NowMs() - before, 60000);
    EXPECT_FALSE(shell::UpdateAvailable());
    EXPECT_EQ(server.SiteRequests(site).size(), 1u);
}

}  // namespace
