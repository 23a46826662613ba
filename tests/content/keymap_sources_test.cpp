// The custom keymap's sources: the folder and the adoption of a map left in
// "Mappers", the import on the headless model, and the download from the
// local HTTPS server. The dialogs are answered on the host's headless model.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/custom_keymap.h"
#include "content/keymap_sources.h"
#include "content/keymap_tags.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "platform/files.h"
#include "platform/host/gui_host.h"
#include "shell/update_check.h"
#include "support/https_fixture.h"
#include "support/test_env.h"
#include "support/vdj_script.h"
#include "vdjsettings/mapper_talkover.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;
namespace host = platform::host;
namespace vdjscript = testsupport::vdjscript;

std::string Keymap(std::string_view title, std::string_view version, std::string_view extra = {}) {
    return "<?xml version=\"1.0\"?>\r\n<mapper device=\"KEYBOARD\" version=\"830\">\r\n<info>" + std::string(title) +
           "</info>\r\n<!-- (ckid)thpkm(/ckid) -->\r\n<!-- (ckversion)" + std::string(version) +
           "(/ckversion) -->\r\n\t<map value=\"A\" action=\"nothing\" />\r\n" + std::string(extra) + "</mapper>\r\n";
}

class KeymapSourcesTest : public testing::Test {
protected:
    KeymapSourcesTest() {
        docs_ = folders.Documents() + u"\\VirtualDJ";
        core::Identity().VDJDocsPath = docs_;
        core::ResetSettings();
        host::ResetGui();
        folders.Write(docs_ + u"\\settings.xml",
                      "<?xml version=\"1.0\"?>\r\n<settings>\r\n<skin>Default:Pro</skin>\r\n<controllersCustomization>"
                      "<controller name=\"KEYBOARD\" mapper=\"KEYBOARD - AccessKeys\" /></controllersCustomization>\r\n" +
                          std::string(200, ' ') + "\r\n</settings>\r\n");
        std::filesystem::create_directories(folders.Native(docs_ + u"\\Mappers"));
        content::SetCheckCustomControllerFile([this] { ++controllerDeploys_; });
    }
    ~KeymapSourcesTest() override {
        content::SetCheckCustomControllerFile(nullptr);
        shell::ResetUpdateInfo();
        shell::SetUpdateServerAddressForTests(std::nullopt);
        host::ResetGui();
        core::Identity().VDJDocsPath.clear();
        core::ResetSettings();
    }
    std::u16string Custom(std::u16string_view name) const { return docs_ + u"\\CustomMappers\\" + std::u16string(name); }
    std::u16string Source() const { return Custom(u"KEYBOARD - CustomAccessKeys.xml"); }
    std::u16string Kept() const { return Custom(u"KEYBOARD - CustomAccessKeys.xml.bak"); }
    std::u16string Help() const { return Custom(u"ckmhelp.html"); }
    std::u16string Deployed() const { return docs_ + u"\\Mappers\\KEYBOARD - CustomAccessKeys.xml"; }
    static bool Exists(std::u16string_view path) { return platform::FileSize(path) >= 0; }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> boxes;
        for (const auto& dialog : host::ShownDialogs())
            boxes.push_back(ToUtf8(dialog.title) + " | " + ToUtf8(dialog.text).substr(0, 40));
        return boxes;
    }

    testsupport::TestFolders folders;
    std::u16string docs_;
    int controllerDeploys_ = 0;
};

// ---- The folder -------------------------------------------------------------

TEST_F(KeymapSourcesTest, NewFolderAdoptsTheMapInMappersThenDeploymentKeepsIt) {
    const std::string mine = Keymap("Mine", "2") + "\xE9 kept bytes";
    folders.Write(Deployed(), mine);
    content::CustomMapperFolder();
    EXPECT_EQ(folders.Read(Source()), mine);
    content::CheckCustomKeyMapFile();
    const std::u16string deployed = FromUtf8(folders.Read(Deployed()));
    EXPECT_EQ(core::CountOf(deployed, localization::kGeneratedFileNote), 1u);
    EXPECT_EQ(core::CountOf(deployed, u"<map value=\"ONINIT\""), 1u);
    EXPECT_EQ(core::CountOf(deployed, u"<map value=\"CTRL+ALT+A\""), 1u);
    EXPECT_EQ(ToUtf8(content::GetInfoTagDataFromCustomKeymap()), "Mine");

    // With the folder there, a map in Mappers is never copied back.
    folders.Write(Source(), "");
    folders.Write(Deployed(), Keymap("Other", "3"));
    content::CustomMapperFolder();
    EXPECT_EQ(folders.Read(Source()), "");
}

// ---- Import ----------------------------------------------------------------

TEST_F(KeymapSourcesTest, ImportCopiesTheBytesDeploysAndTakesTheLastHelpPage) {
    folders.Write(Source(), Keymap("Before", "1"));
    const std::string chosen = "<mapper device=\"KEYBOARD\">\r<info>Imported</info>\n\t<map value=\"B\" action=\"x\" />\r\n</mapper>\xFF";
    folders.Write(u"D:\\Maps\\my.map.xml", chosen);
    folders.Write(u"D:\\Maps\\my.map.help", "help");
    folders.Write(u"D:\\Maps\\my.map.htm", "htm \xFE bytes\n");
    host::QueueAnswer(platform::kAnswerYes);
    host::QueueAnswer(u"D:\\Maps\\my.map.xml");
    host::QueueAnswer(platform::kAnswerNo);
    content::ImportCustomKeymap();

    EXPECT_EQ(folders.Read(Source()), chosen);
    EXPECT_EQ(folders.Read(Kept()), Keymap("Before", "1"));
    EXPECT_EQ(folders.Read(Help()), "htm \xFE bytes\n");
    EXPECT_NE(folders.Read(Deployed()).find("<map value=\"B\" action=\"x\" />"), std::string::npos);
    EXPECT_EQ(controllerDeploys_, 1);
    const auto dialogs = host::ShownDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].text, localization::LangRUSureUwantToImportCustomAccessKeysFile());
    EXPECT_EQ(dialogs[1].kind, host::DialogKind::OpenFile);
    EXPECT_EQ(dialogs[1].title, localization::LangCustomAccessKeysImportFileRequester());
    EXPECT_EQ(ToUtf8(dialogs[1].patterns), "Controller Map File (*.xml)|*.xml;*.map");
    EXPECT_EQ(dialogs[2].text, localization::LangImportCustomKeymapOK());
    EXPECT_NE(folders.Read(docs_ + u"\\settings.xml").find("KEYBOARD - AccessKeys\""), std::string::npos);
}

TEST_F(KeymapSourcesTest, ImportYesSwitchesVirtualDJToTheCustomMap) {
    std::filesystem::create_directories(folders.Native(docs_ + u"\\CustomMappers"));
    folders.Write(u"D:\\k.xml", Keymap("K", "1"));
    for (int answer : {platform::kAnswerYes, 0, platform::kAnswerYes, platform::kAnswerYes}) {
        if (answer) host::QueueAnswer(answer); else host::QueueAnswer(u"D:\\k.xml");
    }
    content::ImportCustomKeymap();
    EXPECT_NE(folders.Read(docs_ + u"\\settings.xml").find("mapper=\"KEYBOARD - CustomAccessKeys\""), std::string::npos);
    EXPECT_EQ(ToUtf8(content::GetCurrentKeymapName()), "K");
}

TEST_F(KeymapSourcesTest, ImportRefusalsLeaveTheSource) {
    const std::string before = Keymap("Before", "1");
    struct Case {
        std::string name, file;
        std::vector<int> buttons;  // 0: the chooser's answer
        std::string chooserPath;
        std::vector<std::string> boxes;
    } cases[] = {
        {"not yes", "", {platform::kAnswerNo}, "", {" | Warning!. This will overwrite your exist"}},
        {"chooser cancelled", "", {platform::kAnswerYes, 0}, "",
         {" | Warning!. This will overwrite your exist", "Select file To Import As Custom AccessKeys | "}},
        {"missing file", "", {platform::kAnswerYes, 0}, "D:\\gone.xml",
         {" | Warning!. This will overwrite your exist", "Select file To Import As Custom AccessKeys | "}},
        {"lower-case device", "<mapper device=\"keyboard\"></mapper>", {platform::kAnswerYes, 0}, "D:\\x.xml",
         {" | Warning!. This will overwrite your exist", "Select file To Import As Custom AccessKeys | ",
          "Error | This does not appear to be a Custom Acce"}},
        {"single quotes", "<mapper device='KEYBOARD'></mapper>", {platform::kAnswerYes, 0}, "D:\\x.xml",
         {" | Warning!. This will overwrite your exist", "Select file To Import As Custom AccessKeys | ",
          "Error | This does not appear to be a Custom Acce"}},
    };
    for (const auto& c : cases) {
        folders.Write(Source(), before);
        if (!c.file.empty()) folders.Write(FromUtf8(c.chooserPath), c.file);
        host::ClearShownDialogs();
        for (int button : c.buttons) {
            if (button) host::QueueAnswer(button); else host::QueueAnswer(FromUtf8(c.chooserPath));
        }
        content::ImportCustomKeymap();
        EXPECT_EQ(folders.Read(Source()), before) << c.name;
        EXPECT_FALSE(Exists(Kept())) << c.name;
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
    }
    EXPECT_EQ(controllerDeploys_, 0);
}

// ---- The built-in performance keymap --------------------------------------

std::string BuiltInKeymapBytes() { return std::string(embedded::DataText("content/performance_keymap.xml")) + "\r\n"; }

TEST_F(KeymapSourcesTest, InstallWritesTheBuiltInKeymapAndItsHelpPage) {
    std::filesystem::create_directories(folders.Native(docs_ + u"\\CustomMappers"));
    folders.Write(Source(), Keymap("Mine", "2"));
    content::InstallBuiltInCustomKeymap(u"thpkm");
    EXPECT_EQ(folders.Read(Source()), BuiltInKeymapBytes());
    EXPECT_EQ(folders.Read(Kept()), Keymap("Mine", "2"));
    const std::string help = folders.Read(Help());
    const std::string builtInHelp(embedded::DataText("content/performance_keymap_help.html"));
    EXPECT_EQ(help, core::ToUtf8(core::ReplaceAll(FromUtf8(builtInHelp), u"\r\n", u"</br>\r\n")) + "\r\n");
    EXPECT_TRUE(help.starts_with("<HTML></br>\r\n"));
    EXPECT_EQ(ToUtf8(content::GetIDFromCustomKeymap()), "thpkm");
    EXPECT_EQ(content::GetVersionFromCustomKeymap(), 7.0f);

    // Deployed: one note and the two mandatory entries before the map's keys,
    // whose own start and switch-back entries give way to them.
    content::CheckCustomKeyMapFile();
    const std::u16string deployed = FromUtf8(folders.Read(Deployed()));
    EXPECT_EQ(core::CountOf(deployed, localization::kGeneratedFileNote), 1u);
    EXPECT_EQ(core::CountOf(deployed, u"\t<map value=\"") + core::CountOf(deployed, u"\t <map value=\""), 255u);
    EXPECT_EQ(core::CountOf(deployed, u"<map value=\"ONINIT\""), 1u);
    EXPECT_EQ(core::CountOf(deployed, u"<map value=\"CTRL+ALT+A\""), 1u);
    EXPECT_EQ(ToUtf8(content::GetInfoTagDataFromCustomKeymap()), " Tarnhal Performance V7.0");
}

TEST_F(KeymapSourcesTest, InstallDoesNothingWithoutItsFoldersOrForAnotherKeymap) {
    const auto nothingWritten = [this](const char* name) {
        EXPECT_FALSE(Exists(Source())) << name;
        EXPECT_FALSE(Exists(Help())) << name;
    };
    content::InstallBuiltInCustomKeymap(u"thpkm");  // no CustomMappers
    nothingWritten("no CustomMappers folder");
    std::filesystem::create_directories(folders.Native(docs_ + u"\\CustomMappers"));
    for (std::u16string_view other : {u"THPKM", u"", u"other"}) {
        content::InstallBuiltInCustomKeymap(other);
        nothingWritten(ToUtf8(other).c_str());
    }
    core::Identity().VDJDocsPath.clear();
    content::InstallBuiltInCustomKeymap(u"thpkm");
    nothingWritten("no documents folder");
}

// A user who has the performance keymap of an earlier release gets the
// built-in one at the first run of the new build.
TEST_F(KeymapSourcesTest, FirstRunReinstallsOnlyAnOlderPerformanceKeymap) {
    ASSERT_EQ(content::BuiltInPerformanceKeymapVersion(), 7.0f);
    std::filesystem::create_directories(folders.Native(docs_ + u"\\CustomMappers"));
    struct Case {
        const char* name;
        std::string source;  // "" : none
        bool reinstalled;
    };
    const Case cases[] = {
        {"older performance keymap", Keymap("Old", "6.0"), true},
        {"6.10 reads as 6.1", Keymap("Old", "6.10"), true},
        {"the previous release", Keymap("Previous", "6.9"), true},
        {"the same version, maybe edited", Keymap("Edited", "7.0"), false},
        {"a newer download", Keymap("New", "7.1"), false},
        {"another keymap", ToUtf8(core::ReplaceAll(FromUtf8(Keymap("Other", "1.0")), u"thpkm", u"mine")), false},
        {"no source", "", false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folders.Native(Source()));
        std::filesystem::remove(folders.Native(Kept()));
        if (!c.source.empty()) folders.Write(Source(), c.source);
        content::ReinstallBuiltInKeymapIfNewer();
        if (c.reinstalled) {
            EXPECT_EQ(folders.Read(Source()), BuiltInKeymapBytes()) << c.name;
            EXPECT_EQ(folders.Read(Kept()), c.source) << c.name;
        } else {
            EXPECT_EQ(Exists(Source()) ? folders.Read(Source()) : std::string(), c.source) << c.name;
            EXPECT_FALSE(Exists(Kept())) << c.name;
        }
    }
}

TEST_F(KeymapSourcesTest, UsePerformanceKeymapInstallsDeploysSwitchesAndTells) {
    std::filesystem::create_directories(folders.Native(docs_ + u"\\CustomMappers"));
    folders.Write(Source(), Keymap("Mine", "2"));
    host::QueueAnswer(platform::kAnswerYes);  // VirtualDJ's keyboard map may change
    content::UsePerformanceKeymap();
    EXPECT_EQ(folders.Read(Source()), BuiltInKeymapBytes());
    EXPECT_NE(folders.Read(Deployed()).find("<info> Tarnhal Performance V7.0</info>"), std::string::npos);
    EXPECT_EQ(controllerDeploys_, 1);
    EXPECT_NE(folders.Read(docs_ + u"\\settings.xml").find("mapper=\"KEYBOARD - CustomAccessKeys\""),
              std::string::npos);
    const auto dialogs = host::ShownDialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().title, u"");
    EXPECT_EQ(dialogs.back().text, localization::LangCustomKeymapInfo());
}

// The performance keymap's talkover key switches talkover on with the user's
// level and time: as installed, and again after the options window has
// carried new values into the maps in "Mappers", and after the next
// deployment from the source.
TEST_F(KeymapSourcesTest, ThePerformanceKeymapsTalkoverTakesTheUsersLevelAndTime) {
    std::filesystem::create_directories(folders.Native(docs_ + u"\\CustomMappers"));
    const auto talkoverOn = [this] {
        const std::vector<vdjscript::MapEntry> deployed = vdjscript::MapEntries(folders.Read(Deployed()));
        vdjscript::StandIn vdj;
        vdj.map = &deployed;
        vdj.switches["mic_talkover"] = false;
        vdj.onWithValues = {"mic_talkover"};
        vdj.Press("CTRL+ALT+I");
        return vdj.verbs;
    };
    const auto setTalkover = [](std::u16string level, std::u16string time) {
        core::WithSettings([&](core::Settings& s) {
            s.TalkoverLevel = std::move(level);
            s.TalkoverTime = std::move(time);
        });
    };
    setTalkover(u"45", u"250");
    host::QueueAnswer(platform::kAnswerYes);  // VirtualDJ's keyboard map may change
    content::UsePerformanceKeymap();
    EXPECT_EQ(talkoverOn(), std::vector<std::string>{"mic_talkover 45% 250ms"});

    setTalkover(u"60", u"800");
    EXPECT_TRUE(vdjsettings::UpdateMapperTalkoverScripts());
    EXPECT_EQ(talkoverOn(), std::vector<std::string>{"mic_talkover 60% 800ms"});

    setTalkover(u"20", u"1000");
    content::CheckCustomKeyMapFile();
    EXPECT_EQ(talkoverOn(), std::vector<std::string>{"mic_talkover 20% 1000ms"});
}

// ---- Download ----------------------------------------------------------------

class KeymapDownloadTest : public KeymapSourcesTest {
protected:
    void Serve(const testsupport::HttpsServer& server, std::string keymap, std::string help,
               std::string keymapOptions = {}, std::string helpOptions = {}) {
        const std::string site = server.PublishSite({{"download/thpkm.ckm", std::move(keymap), std::move(keymapOptions)},
                                                     {"download/thpkm.ckh", std::move(help), std::move(helpOptions)}});
        shell::SetUpdateServerAddressForTests(FromUtf8(site));
    }
    static void ServerVersion(std::u16string version) {
        shell::UpdateInfo info;
        info.KeymapServerVersion = std::move(version);
        shell::PublishUpdateInfo(info);
    }
};

TEST_F(KeymapDownloadTest, NewerKeymapAndHelpReplaceTheSource) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    folders.Write(Source(), Keymap("Old", "6.9"));
    folders.Write(Deployed(), Keymap("Deployed before", "6.9"));
    Serve(server, Keymap("New Title", "7.0"), "<HTML>\r\n<h1>x</h1>\r\n</html>");
    ServerVersion(u"7.0");
    content::UpdateCustomKeymapFromServer(u"thpkm");
    EXPECT_EQ(folders.Read(Source()), Keymap("New Title", "7.0") + "\r\n");
    EXPECT_EQ(folders.Read(Kept()), Keymap("Old", "6.9"));
    EXPECT_EQ(folders.Read(Help()), "<HTML></br>\r\n<h1>x</h1></br>\r\n</html>\r\n");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Custom mKeymap Updated | New Title"});
}

TEST_F(KeymapDownloadTest, WhatIsNotDownloadedOrNotKept) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    const std::string local = Keymap("Old", "6.9");
    struct Case {
        std::string name;
        std::u16string id, serverVersion;
        std::string keymap, keymapOptions, help, helpOptions;
        bool sourceReplaced;
        bool helpWritten;
        std::vector<std::string> boxes;
    } cases[] = {
        {"6.10 is below 6.9", u"thpkm", u"6.10", Keymap("N", "7.0"), "", "</html>", "", false, false, {}},
        {"other identifier", u"mine", u"7.0", Keymap("N", "7.0"), "", "</html>", "", false, false, {}},
        {"downloaded version not newer", u"thpkm", u"7.0", Keymap("N", "6.9"), "", "</html>", "", false, false, {}},
        {"no </mapper>", u"thpkm", u"7.0", "<mapper device=\"KEYBOARD\"><info>N</info>(ckversion)7(/ckversion)", "",
         "</html>", "", false, false, {}},
        {"not a keyboard map", u"thpkm", u"7.0", "<mapper device=\"DDJ\">(ckversion)7(/ckversion)</mapper>", "",
         "</html>", "", false, false, {}},
        {"404", u"thpkm", u"7.0", Keymap("N", "7.0"), "status=404", "</html>", "", false, false, {}},
        {"over 4 MB", u"thpkm", u"7.0", Keymap("N", "7.0", std::string(4 * 1024 * 1024, ' ')), "", "</html>", "",
         false, false, {}},
        {"help in capitals only", u"thpkm", u"7.0", Keymap("N", "7.0"), "", "<HTML></HTML>", "", true, false,
         {"Custom mKeymap Updated | N"}},
        {"failed help", u"thpkm", u"7.0", Keymap("N", "7.0"), "", "</html>", "status=500", true, false, {}},
        {"help over 1 MB", u"thpkm", u"7.0", Keymap("N", "7.0"), "", std::string(1024 * 1024, ' ') + "</html>", "",
         true, false, {}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folders.Native(docs_ + u"\\CustomMappers"));
        folders.Write(Source(), local);
        folders.Write(Help(), "old help");
        host::ClearShownDialogs();
        Serve(server, c.keymap, c.help, c.keymapOptions, c.helpOptions);
        ServerVersion(c.serverVersion);
        content::UpdateCustomKeymapFromServer(c.id);
        EXPECT_EQ(folders.Read(Source()) != local, c.sourceReplaced) << c.name;
        EXPECT_EQ(Exists(Kept()), c.sourceReplaced) << c.name;
        EXPECT_EQ(folders.Read(Help()) != "old help", c.helpWritten) << c.name;
        EXPECT_EQ(Boxes(), c.boxes) << c.name;
    }
}

TEST_F(KeymapDownloadTest, NoServerOrARedirectToPlainHttpFetchesNothing) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    const std::string local = Keymap("Old", "6.9");
    folders.Write(Source(), local);
    ServerVersion(u"7.0");
    // The build's own setting is empty: nothing is fetched.
    shell::SetUpdateServerAddressForTests(u"");
    content::UpdateCustomKeymapFromServer(u"thpkm");
    EXPECT_EQ(folders.Read(Source()), local);
    // A redirect to http:// is not followed.
    const std::string plain = server.PlainUrl("/sites/none");
    shell::SetUpdateServerAddressForTests(FromUtf8(server.Url("/redirect?to=" + plain + "&x=")));
    content::UpdateCustomKeymapFromServer(u"thpkm");
    EXPECT_EQ(folders.Read(Source()), local);
    EXPECT_TRUE(host::ShownDialogs().empty());
}

TEST_F(KeymapDownloadTest, SourceWithoutVersionIsUpdatedByAnyPositiveServerVersion) {
    VDJ_REQUIRE_HTTPS_SERVER(server);
    testsupport::TrustTestRoot trust(server);
    folders.Write(Source(), "<mapper device=\"KEYBOARD\">(ckid)thpkm(/ckid)</mapper>");
    Serve(server, Keymap("N", "1.0"), "</html>");
    ServerVersion(u"1.0");
    content::UpdateCustomKeymapFromServer(content::GetIDFromCustomKeymap());
    EXPECT_EQ(folders.Read(Source()), Keymap("N", "1.0") + "\r\n");
}

}  // namespace

#endif
