// Deployment of the custom keymap: the mandatory entries, the note, the
// template, and what happens to the files when something fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/custom_keymap.h"
#include "content/keymap_tags.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/language_load.h"
#include "platform/files.h"
#include "support/test_env.h"
#include "support/xml_check.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;

const std::string kFileNote = ToUtf8(localization::kGeneratedFileNote);
const std::string kStart = ToUtf8(content::kStartEntry);
const std::string kSwitch = ToUtf8(content::kSwitchBackEntry);

std::string Deploy(std::string_view source) { return ToUtf8(content::DeployedCustomKeymapText(FromUtf8(source))); }

std::string Head() { return "\r\n" + kFileNote + "\r\n\r\n\t " + kStart + "\r\n\t" + kSwitch + "\r\n"; }

TEST(CustomKeymapText, MandatoryEntriesBeforeTheFirstMapLine) {
    struct Case {
        std::string source, deployed;
    } cases[] = {
        {"", ""},
        // No map line: lines unchanged, no note, no entries.
        {"<mapper>\n<!-- c -->\r</mapper>", "<mapper>\r\n<!-- c -->\r\n</mapper>\r\n"},
        {"<mapper>\r\n\t<map value=\"A\" action=\"x\" />\r\n</mapper>",
         "<mapper>\r\n" + Head() + "\t<map value=\"A\" action=\"x\" />\r\n</mapper>\r\n"},
        // The first column counts; capitals count as map lines.
        {"<MAP VALUE=\"B\" />", Head() + "<MAP VALUE=\"B\" />\r\n"},
        // The source's own entries go wherever they stand, the first line too.
        {"<map value=\"ONINIT\" action=\"mine\" />\n<map value=\"A\" />\n<map value=\"CTRL+ALT+A\" action=\"x\" />\n"
         "<map value=\"ONINIT\" action=\"again\" />",
         Head() + "<map value=\"A\" />\r\n"},
        // Other letter case or single quotes are not the entries.
        {"<map value=\"oninit\" />\n<map value='CTRL+ALT+A' />",
         Head() + "<map value=\"oninit\" />\r\n<map value='CTRL+ALT+A' />\r\n"},
        // A note already in the source (a deployed copy put back) is dropped.
        {"<mapper>\r\n\r\n" + kFileNote + "\r\n\r\n\t " + kStart + "\r\n\t" + kSwitch + "\r\n<map value=\"A\" />",
         "<mapper>\r\n\r\n\r\n" + Head() + "<map value=\"A\" />\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Deploy(c.source), c.deployed) << c.source;
    // Deploying the deployed text again changes nothing but keeps one note.
    const std::string twice = Deploy(Deploy("<mapper>\r\n<map value=\"A\" />\r\n</mapper>"));
    EXPECT_EQ(core::CountOf(FromUtf8(twice), localization::kGeneratedFileNote), 1u);
}

class CustomKeymapTest : public testing::Test {
protected:
    CustomKeymapTest() {
        docs_ = folders.Documents() + u"\\VirtualDJ";
        core::Identity().VDJDocsPath = docs_;
        core::ResetSettings();
        folders.Write(docs_ + u"\\settings.xml", "<settings><skin>Default:Pro</skin></settings>" + std::string(200, ' '));
        folders.Write(docs_ + u"\\Mappers\\ckmhelp.html", "old help in Mappers");
        content::SetCheckCustomControllerFile([this] { ++controllerDeploys_; });
    }
    ~CustomKeymapTest() override {
        content::SetCheckCustomControllerFile(nullptr);
        core::Identity().VDJDocsPath.clear();
        core::ResetSettings();
    }
    std::u16string Source() const { return docs_ + u"\\CustomMappers\\KEYBOARD - CustomAccessKeys.xml"; }
    std::u16string Deployed() const { return docs_ + u"\\Mappers\\KEYBOARD - CustomAccessKeys.xml"; }
    bool Exists(std::u16string_view path) const { return platform::FileSize(path) >= 0; }

    testsupport::TestFolders folders;
    std::u16string docs_;
    int controllerDeploys_ = 0;
};

TEST_F(CustomKeymapTest, MissingSourceBecomesTheTemplateAndIsDeployed) {
    folders.Write(docs_ + u"\\CustomMappers\\ckmhelp.html", "help of an earlier keymap");
    content::CheckCustomKeyMapFile();
    EXPECT_EQ(folders.Read(Source()), std::string(content::CustomKeymapTemplate()) + "\r\n");
    EXPECT_FALSE(Exists(docs_ + u"\\Mappers\\ckmhelp.html"));
    EXPECT_EQ(folders.Read(docs_ + u"\\CustomMappers\\ckmhelp.html"), "help of an earlier keymap");
    EXPECT_EQ(ToUtf8(content::GetInfoTagDataFromCustomKeymap()), "Custom Access Keys");
    EXPECT_EQ(ToUtf8(content::GetIDFromCustomKeymap()), "No ID");
    EXPECT_EQ(controllerDeploys_, 1);

    // The deployed map: one note, one start entry expanded, one CTRL+ALT+A,
    // no placeholder left, and it parses.
    const std::string deployed = folders.Read(Deployed());
    EXPECT_EQ(core::CountOf(FromUtf8(deployed), localization::kGeneratedFileNote), 1u);
    EXPECT_EQ(core::CountOf(FromUtf8(deployed), u"<map value=\"ONINIT\""), 1u);
    EXPECT_EQ(core::CountOf(FromUtf8(deployed), u"<map value=\"CTRL+ALT+A\""), 1u);
    EXPECT_NE(deployed.find("set $rkeymode 6 & set $swdeckselect 0"), std::string::npos);
    EXPECT_EQ(deployed.find("%%VARIBLES%%"), std::string::npos);
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    EXPECT_TRUE(xmlcheck::ParseXml(xmlcheck::StrictXml(deployed), items, error)) << error;
    int maps = 0;
    for (const auto& item : items) maps += !item.isComment && item.name == "map";
    EXPECT_EQ(maps, 20) << "the template's 19 lines with CTRL+ALT+A added";
    // Twice from the same source and settings: the same bytes.
    content::CheckCustomKeyMapFile();
    EXPECT_EQ(folders.Read(Deployed()), deployed);
}

TEST_F(CustomKeymapTest, SourcesThatDeployNothing) {
    folders.Write(Deployed(), "previous copy");
    // Empty source: nothing deployed, the controller maps still are.
    folders.Write(Source(), "");
    content::CheckCustomKeyMapFile();
    EXPECT_EQ(folders.Read(Deployed()), "previous copy");
    EXPECT_EQ(folders.Read(Source()), "");
    EXPECT_EQ(controllerDeploys_, 1);
    // A folder with the source's name is no source and is not replaced.
    std::filesystem::remove(folders.Native(Source()));
    std::filesystem::create_directories(folders.Native(Source()));
    content::CheckCustomKeyMapFile();
    EXPECT_EQ(folders.Read(Deployed()), "previous copy");
    EXPECT_EQ(controllerDeploys_, 2);
    // No documents folder: nothing at all.
    core::Identity().VDJDocsPath.clear();
    content::CheckCustomKeyMapFile();
    EXPECT_EQ(controllerDeploys_, 2);
}

TEST_F(CustomKeymapTest, SourceBytesSurviveAndTheTitleReachesTheMap) {
    folders.Write(Source(),
                  "\xEF\xBB\xBF<mapper device=\"KEYBOARD\">\r<info>Caf\xE9 map</info>\n"
                  "<map value=\"X\" action=\"show_text &quot;%%CustomAccessKeysMapperSelected%%&quot; 40ms\" />\r\n</mapper>");
    content::CheckCustomKeyMapFile();
    const std::string first = folders.Read(Deployed());
    EXPECT_EQ(first.substr(0, 3), "<ma") << "no byte-order mark";
    EXPECT_NE(first.find("<info>Caf\xE9 map</info>"), std::string::npos) << "a byte that is not UTF-8 survives";
    EXPECT_TRUE(first.ends_with("</mapper>\r\n\r\n"));
    // The title is read from the deployed copy, so the next deployment shows it.
    content::CheckCustomKeyMapFile();
    const std::string second = folders.Read(Deployed());
    EXPECT_NE(second.find("%%CustomKeymapTitleSelected%%Caf map&quot;"), std::string::npos) << second;
}

}  // namespace
