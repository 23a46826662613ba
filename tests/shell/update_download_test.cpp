/*
 * Tests the hand-over from an update offer to the separate updater program: the two updater
 * command lines, the rules for acting on an offer, and, off Windows, DownloadUpdate and
 * RestartApplication against a host that records dialogs and process starts. HandOverTest resets
 * the GUI, process starts, settings and identity. It also points the update server at the example
 * address, installs kImage as the carried updater, and makes program end throw Ended. A test thus
 * sees both what happened before the end and the end itself. On Windows only the carried updater's
 * digest is tested.
 */
#include "shell/update_download.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "shell/update_check.h"

#ifndef _WIN32
#include <filesystem>

#include "core/program_end.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/host/gui_host.h"
#include "platform/host/host_root.h"
#include "platform/host/process_start_host.h"
#include "support/test_env.h"
#include "vdjlink/link_services.h"
#endif

namespace {

TEST(UpdaterCommandLines, BothLinesAsTheUpdaterReadsThem) {
    // The update line quotes the URL, executable name, file name and size, then adds "EN" and two
    // words from the flags: false,false gives "no prompt" and true,true gives "yes noprompt". The
    // restart line uses fixed quoted fields and a lower-case "en".
    EXPECT_EQ(shell::UpdaterUpdateLine(u"https://dl.example.org/files/", u"VDJvlt.exe", u"vdjvlt.pc64", u"5000000",
                                       false, false),
              u"\"https://dl.example.org/files/\" \"VDJvlt.exe\" \"vdjvlt.pc64\" \"5000000\" EN no prompt");
    EXPECT_EQ(shell::UpdaterUpdateLine(u"https://dl.example.org/", u"My VDJ.exe", u"vdjvlt.pc64pr", u"30000", true,
                                       true),
              u"\"https://dl.example.org/\" \"My VDJ.exe\" \"vdjvlt.pc64pr\" \"30000\" EN yes noprompt");
    EXPECT_EQ(shell::UpdaterRestartLine(u"VDJvlt.exe"), u"\"DUMMY\" \"VDJvlt.exe\" \"restart\" \"0000\" en no no");
}

TEST(UpdateOffer, OnlyASoundOfferFromTheUpdateServerIsActedOn) {
    const std::u16string server = u"https://updates.example.org";
    struct Case {
        const char* name;
        std::u16string web = u"2601300";
        std::int32_t internal = 2601281;
        std::u16string url = u"https://updates.example.org/files/";
        std::u16string file = u"vdjvlt.pc64";
        std::u16string size = u"5000000";
        bool valid = true;
    };
    const Case cases[] = {
        {.name = "a sound offer"},
        {.name = "a pre-release file", .file = u"vdjvlt.pc64pr"},
        {.name = "the host in capitals and a port", .url = u"https://UPDATES.example.org:8443/files/"},
        {.name = "no newer build", .web = u"2601281", .valid = false},
        {.name = "an empty version", .web = u"", .valid = false},
        {.name = "the name in other case", .file = u"VDJvlt.pc64", .valid = false},
        {.name = "another name", .file = u"vdjvlt.exe", .valid = false},
        {.name = "a name with a folder", .file = u"vdjvlt.pc64/../x", .valid = false},
        {.name = "10000 bytes", .size = u"10000", .valid = false},
        {.name = "29999 bytes", .size = u"29999", .valid = false},
        {.name = "30000 bytes", .size = u"30000"},
        {.name = "64 MB", .size = u"67108864"},
        {.name = "past 64 MB", .size = u"67108865", .valid = false},
        {.name = "a blank before the size", .size = u" 30000", .valid = false},
        {.name = "letters after the size", .size = u"30000x", .valid = false},
        {.name = "no size", .size = u"", .valid = false},
        {.name = "a huge size", .size = u"99999999999999999999999", .valid = false},
        {.name = "plain http", .url = u"http://updates.example.org/files/", .valid = false},
        {.name = "the scheme in capitals", .url = u"HTTPS://updates.example.org/files/", .valid = false},
        {.name = "another host", .url = u"https://downloads.example.org/files/", .valid = false},
        {.name = "a host that only begins alike", .url = u"https://updates.example.org.evil.test/", .valid = false},
        {.name = "a user part", .url = u"https://updates.example.org@evil.test/", .valid = false},
        {.name = "a backslash", .url = u"https://evil.test\\@updates.example.org/", .valid = false},
        {.name = "a quote", .url = u"https://updates.example.org/f\" --x \"/", .valid = false},
        {.name = "a blank", .url = u"https://updates.example.org/a b/", .valid = false},
        {.name = "a control character", .url = u"https://updates.example.org/a\tb/", .valid = false},
        {.name = "no address", .url = u"", .valid = false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shell::IsValidOffer(c.web, c.internal, c.url, c.file, c.size, server), c.valid) << c.name;
    }
    // With an empty server address even a sound offer fails.
    EXPECT_FALSE(shell::IsValidOffer(u"2601300", 2601281, u"https://updates.example.org/", u"vdjvlt.pc64", u"50000",
                                     u""));  // a build without an update server
}

#ifdef _WIN32

TEST(UpdaterFile, TheBuiltInDigestIsTheCarriedUpdaters) {
    const std::u16string digest = shell::EmbeddedUpdaterDigest();
    // The digest has 32 characters, all lower-case hex digits.
    ASSERT_EQ(digest.size(), 32u);
    for (const char16_t c : digest) EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
    // The same carried bytes under a test image give the same digest.
    const auto image = shell::EmbeddedUpdater();
    // Installing the same bytes as a test image gives the same digest, so the digest is computed
    // from the image in use.
    shell::SetEmbeddedUpdaterForTests(std::string(image.begin(), image.end()));
    EXPECT_EQ(shell::EmbeddedUpdaterDigest(), digest);
    shell::SetEmbeddedUpdaterForTests(std::nullopt);
}

#else

// Thrown by the end-program handler in place of ending the process.
struct Ended {};

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::host::ResetGui();
        platform::host::ResetProcessStarts();
        core::ResetSettings();
        core::Identity() = core::ProgramIdentity{};
        core::SetupProgramIdentity();
        shell::ResetUpdateInfo();
        shell::SetUpdateServerAddressForTests(u"https://updates.example.org");
        shell::SetEmbeddedUpdaterForTests(kImage);
        core::SetEndProgramHandler([] { throw Ended{}; });
    }
    void TearDown() override {
        core::SetEndProgramHandler(nullptr);
        shell::SetEmbeddedUpdaterForTests(std::nullopt);
        shell::SetUpdateServerAddressForTests(std::nullopt);
        shell::ResetUpdateInfo();
        core::Identity() = core::ProgramIdentity{};
        core::ResetSettings();
        platform::host::ResetProcessStarts();
        platform::host::ResetGui();
    }

    // The defaults give an offer that passes IsValidOffer: version 2601300 over 2601281, a URL on
    // the test server, "vdjvlt.pc64" and 5,000,000 bytes.
    void Offer(std::u16string file = u"vdjvlt.pc64", std::u16string size = u"5000000", bool testMode = false,
               bool adminMode = false) {
        shell::UpdateInfo info;
        info.AdminMode = adminMode;
        info.WebVersion = u"2601300";
        info.InternalVersion = 2601281;
        info.UpdateAvailable = true;
        info.DownloadURL = u"https://updates.example.org/files/";
        info.DownloadFilename = std::move(file);
        info.DownloadFileSize = std::move(size);
        info.TestMode = testMode;
        shell::PublishUpdateInfo(info);
    }

    std::u16string Updater() const { return folders_.Program() + u"\\qlupdater.exe"; }
    // The settings file counts as saved once it holds any bytes.
    bool SettingsSaved() const { return platform::FileSize(folders_.Program() + u"\\VDJvlt.bin") > 0; }
    std::vector<platform::host::ShownDialog> Boxes() const { return platform::host::ShownDialogs(); }
    std::vector<platform::host::ProcessStartRecord> Starts() const { return platform::host::StartedProcesses(); }

    // The test compares these bytes with what ends up in the updater's place.
    static inline const std::string kImage = "MZ the updater this program carries";
    testsupport::TestFolders folders_;
};

TEST_F(HandOverTest, AnOfferTheUserAcceptsStartsTheUpdaterAndEndsTheProgram) {
    // Accepting writes kImage to the updater's place, saves settings, asks once in a Yes/No box,
    // starts the updater with the update line and an empty working folder, and then ends the
    // program.
    Offer();
    platform::host::QueueAnswer(platform::kAnswerYes);
    EXPECT_THROW(shell::DownloadUpdate(), Ended);

    EXPECT_EQ(folders_.Read(Updater()), kImage);
    EXPECT_TRUE(SettingsSaved());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"New Version Available");
    EXPECT_EQ(boxes[0].text, u"A New Update is Available, Do you want to apply the update now?");
    EXPECT_EQ(boxes[0].flags & platform::kBoxYesNo, platform::kBoxYesNo);
    const auto starts = Starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, Updater());
    EXPECT_EQ(starts[0].parameters,
              u"\"https://updates.example.org/files/\" \"VDJvlt.exe\" \"vdjvlt.pc64\" \"5000000\" EN no prompt");
    EXPECT_EQ(starts[0].workingFolder, u"");
}

TEST_F(HandOverTest, DeclinedOnceIsNotAskedAgainThisRun) {
    Offer();
    // No clears the offer and still saves settings. The second call then has no offer, so it asks
    // nothing and starts nothing.
    platform::host::QueueAnswer(platform::kAnswerNo);
    shell::DownloadUpdate();
    EXPECT_FALSE(shell::UpdateAvailable());
    EXPECT_TRUE(SettingsSaved());
    shell::DownloadUpdate();
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(HandOverTest, PreReleasesAndRollBacksAskNothing) {
    const struct {
        const char* name;
        std::u16string file;
        bool testMode;
        std::u16string line;
    } cases[] = {
        {"test mode", u"vdjvlt.pc64", true,
         u"\"https://updates.example.org/files/\" \"VDJvlt.exe\" \"vdjvlt.pc64\" \"5000000\" EN no noprompt"},
        {"a pre-release file", u"vdjvlt.pc64pr", false,
         u"\"https://updates.example.org/files/\" \"VDJvlt.exe\" \"vdjvlt.pc64pr\" \"5000000\" EN no prompt"},
    };
    // Both cases start the updater without a box. Test mode puts "noprompt" on the line, while a
    // pre-release file alone keeps "prompt". Process starts are reset per case, so each case sees
    // only its own start.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ResetProcessStarts();
        Offer(c.file, u"5000000", c.testMode);
        EXPECT_THROW(shell::DownloadUpdate(), Ended);
        EXPECT_TRUE(Boxes().empty());
        EXPECT_TRUE(SettingsSaved());
        ASSERT_EQ(Starts().size(), 1u);
        EXPECT_EQ(Starts()[0].parameters, c.line);
    }
}

TEST_F(HandOverTest, AdminModeTellsTheUpdaterAndStillStartsOnlyTheCarriedUpdater) {
    // An older updater already in place is replaced by the carried image, and admin mode turns the
    // line's flag to "yes".
    folders_.Write(Updater(), "an older updater");
    Offer(u"vdjvlt.pc64", u"5000000", false, true);
    platform::host::QueueAnswer(platform::kAnswerYes);
    EXPECT_THROW(shell::DownloadUpdate(), Ended);
    EXPECT_EQ(folders_.Read(Updater()), kImage);
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_TRUE(Starts()[0].parameters.ends_with(u" EN yes prompt"));
}

TEST_F(HandOverTest, AnUpdaterOfTheRightSizeButAnotherDigestIsWrittenAgain) {
    // The file has the right size but other bytes, and it is still rewritten, so a matching size
    // alone does not count as intact.
    folders_.Write(Updater(), std::string(kImage.size(), 'x'));
    Offer();
    platform::host::QueueAnswer(platform::kAnswerYes);
    EXPECT_THROW(shell::DownloadUpdate(), Ended);
    EXPECT_EQ(folders_.Read(Updater()), kImage);
}

TEST_F(HandOverTest, TheRenamedExecutableGivesItsNewName) {
    // The executable name on the line follows the running program's file name, blank included,
    // inside its quotes.
    platform::host::SetProgramFilePath(folders_.Program() + u"\\My Mixer.exe");
    Offer();
    platform::host::QueueAnswer(platform::kAnswerYes);
    EXPECT_THROW(shell::DownloadUpdate(), Ended);
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].parameters,
              u"\"https://updates.example.org/files/\" \"My Mixer.exe\" \"vdjvlt.pc64\" \"5000000\" EN no prompt");
}

TEST_F(HandOverTest, InvalidOffersAreDroppedWithoutAWord) {
    const struct {
        std::u16string file;
        std::u16string size;
    } cases[] = {{u"vdjvlt.pc64", u"10000"}, {u"VDJvlt.pc64", u"5000000"}, {u"", u""}};
    for (const auto& c : cases) {
        Offer(c.file, c.size);
        shell::DownloadUpdate();
        EXPECT_FALSE(shell::UpdateAvailable());
    }
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Starts().empty());
    EXPECT_FALSE(SettingsSaved());
}

TEST_F(HandOverTest, WithoutAWritableUpdaterTheDownloadsPageIsOffered) {
    // A folder in the updater's place: no updater can be written.
    ASSERT_TRUE(platform::CreateFolder(Updater()));
    Offer();
    platform::host::QueueAnswer(platform::kAnswerNo);
    shell::DownloadUpdate();
    EXPECT_FALSE(shell::UpdateAvailable());
    EXPECT_FALSE(SettingsSaved());
    EXPECT_TRUE(Starts().empty());

    Offer();
    platform::host::QueueAnswer(platform::kAnswerYes);
    EXPECT_THROW(shell::DownloadUpdate(), Ended);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, u"New Version Available");
    EXPECT_EQ(boxes[1].text, u"A new update is available, Do you want to go to the download page now?");
    EXPECT_TRUE(SettingsSaved());  // saved before the program ends
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].program, u"https://updates.example.org/downloads/");
}

TEST_F(HandOverTest, AnUpdaterThatCannotStartLeavesTheProgramRunning) {
    // Every process start fails in this script. The updater start is recorded, the offer is
    // cleared and DownloadUpdate returns. Test mode means no box is needed.
    platform::host::SetProcessStartScript([](const platform::host::ProcessStartRecord&) {
        return platform::host::ScriptedProcessRun{.start = platform::host::ScriptedProcessRun::Start::NotAtAll};
    });
    Offer(u"vdjvlt.pc64", u"5000000", true);
    shell::DownloadUpdate();  // returns: the program goes on
    EXPECT_FALSE(shell::UpdateAvailable());
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(HandOverTest, RestartWithAnIntactUpdaterLeavesItAlone) {
    folders_.Write(Updater(), kImage);
    // A second name of the file shows whether it was replaced by another.
    const std::filesystem::path updater = platform::host::MapPath(Updater());
    std::filesystem::create_hard_link(updater, updater.parent_path() / "link");
    EXPECT_THROW(shell::RestartApplication(), Ended);
    // A link count still at 2 shows the file at Updater() is the same one, not a new file put in
    // its name.
    EXPECT_EQ(std::filesystem::hard_link_count(updater), 2u);
    EXPECT_TRUE(SettingsSaved());
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].program, Updater());
    EXPECT_EQ(Starts()[0].parameters, u"\"DUMMY\" \"VDJvlt.exe\" \"restart\" \"0000\" en no no");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(HandOverTest, RestartRepairsTheUpdaterFirst) {
    // A missing updater, one of another size, and one of the right size with other bytes are each
    // rewritten with kImage before the restart starts it.
    const struct {
        const char* name;
        std::string content;  // "" for no file
    } cases[] = {{"missing", ""}, {"another size", "short"}, {"the size but another digest", std::string(kImage.size(), 'y')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::host::ResetProcessStarts();
        // An empty content marks the missing case, so the file is deleted.
        if (c.content.empty()) platform::DeleteFileAt(Updater());
        else folders_.Write(Updater(), c.content);
        EXPECT_THROW(shell::RestartApplication(), Ended);
        EXPECT_EQ(folders_.Read(Updater()), kImage);
        ASSERT_EQ(Starts().size(), 1u);
    }
}

TEST_F(HandOverTest, TheLinksRestartGoesThroughTheUpdater) {
    // Registering hooks the link layer's restart to this one, so vdjlink::RestartApplication
    // starts the updater with the restart line.
    shell::RegisterUpdateServices();
    EXPECT_THROW(vdjlink::RestartApplication(), Ended);
    ASSERT_EQ(Starts().size(), 1u);
    EXPECT_EQ(Starts()[0].parameters, u"\"DUMMY\" \"VDJvlt.exe\" \"restart\" \"0000\" en no no");
    // Unhooked so that later tests do not inherit the hook.
    vdjlink::SetRestartApplication(nullptr);
}

TEST_F(HandOverTest, ARestartThatCannotStartTheUpdaterAsksTheUserToRestart) {
    // A folder blocks the updater. The restart then starts nothing, shows one box asking the user
    // to restart, saves settings and still ends the program.
    ASSERT_TRUE(platform::CreateFolder(Updater()));
    EXPECT_THROW(shell::RestartApplication(), Ended);
    EXPECT_TRUE(Starts().empty());
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"A Restart of the Corvalen Software is required to apply these changes.");
    EXPECT_TRUE(SettingsSaved());
}

#endif

}  // namespace
