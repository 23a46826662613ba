// The user's whole settings.xml and damaged ones: an edit changes only the
// options it edits, and nothing is written over a file unless an edit
// changes a complete one.
#include <gtest/gtest.h>

#include <map>

#include "embedded/Fixtures_vdjsettings.h"
#include "platform/files.h"
#include "vdjsettings/list_options.h"
#include "vdjsettings/named_edits.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings_fixture.h"

namespace {

using namespace vdjsettings;

class Fixtures : public vdjtest::VDJSettingsTest {
protected:
    static std::string Fixture(std::string_view name) { return std::string(embedded::Fixtures_vdjsettingsText(name)); }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start, end - start));
        }
        lines.push_back(text.substr(start));
        return lines;
    }
    // Runs the edits that start-up and the menu make on a user's file.
    static void EditLikeStartUp() {
        for (std::u16string_view action :
             {u"createMidiLogON", u"loadSecurity", u"CheckUpdatesOff", u"CoverFlowOff", u"BrowseFirstLetterOff",
              u"showTutorials", u"showTipOfTheDay", u"DontShowAgain", u"controllersNotification",
              u"exclusiveAudioAccess", u"dontLoginYes", u"ClearRecordSettings"}) {
            ChangeVDJSettings(action);
        }
    }
};

// The realistic file of about 300 options in VirtualDJ's blocks: the edits
// rewrite exactly the lines of their options; every other byte stays.
TEST_F(Fixtures, WholeFileKeepsEverythingTheEditsDoNotChange) {
    const std::string before = Fixture("settings_full.xml");
    ASSERT_GT(core::CountOf(std::u16string(before.begin(), before.end()), u"</"), 250u);
    WriteSettings(before);
    EditLikeStartUp();
    const std::string after = ReadSettings();

    const std::map<std::string, std::string> changed = {
        {"<createMidiLog>No</createMidiLog>", "<createMidiLog modified=\"yes\">yes</createMidiLog>"},
        {"<loadSecurity modified=\"yes\">on</loadSecurity>", "<loadSecurity modified=\"yes\">silent</loadSecurity>"},
        {"<checkUpdates>yes</checkUpdates>", "<checkUpdates modified=\"yes\">no</checkUpdates>"},
        {"<coverFlow modified=\"yes\">smart</coverFlow>", "<coverFlow modified=\"yes\">no</coverFlow>"},
        {"<browserSearchByFirstLetter>yes</browserSearchByFirstLetter>",
         "<browserSearchByFirstLetter modified=\"yes\">no</browserSearchByFirstLetter>"},
        {"<showTutorials>yes</showTutorials>", "<showTutorials modified=\"yes\">no</showTutorials>"},
        {"<showTipOfTheDay>yes</showTipOfTheDay>", "<showTipOfTheDay modified=\"yes\">no</showTipOfTheDay>"},
        {"<dontShowAgain modified=\"yes\">backLoop, videoskin, korg_nanoKONTROL-detected</dontShowAgain>",
         "<dontShowAgain modified=\"yes\">backLoop, videoskin, korg_nanoKONTROL-detected, CorvalenVellisto-detected, "
         "eqMode3, AutoSmartKey, eqMode5, eqMode1, stems2023, cdjExportStems</dontShowAgain>"},
        {"<controllersNotification>DDJ-400</controllersNotification>",
         "<controllersNotification modified=\"yes\">DDJ-400, CorvalenVellisto</controllersNotification>"},
        {"<exclusiveAudioAccess>Yes</exclusiveAudioAccess>",
         "<exclusiveAudioAccess modified=\"yes\">no</exclusiveAudioAccess>"},
        {"<dontLogin>no</dontLogin>", "<dontLogin modified=\"yes\">yes</dontLogin>"},
        {"<recordFile modified=\"yes\">C:\\Users\\Zo\xC3\xAB\\Music\\Mixes &amp; Sets\\mix %date%.mp3</recordFile>",
         "<recordFile />"},
    };
    const std::vector<std::string> a = Lines(before);
    const std::vector<std::string> b = Lines(after);
    ASSERT_EQ(a.size(), b.size());
    std::size_t edited = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const auto it = changed.find(a[i].substr(a[i].find('<')));
        ASSERT_NE(it, changed.end()) << "line " << i + 1 << " changed: " << a[i];
        EXPECT_EQ(b[i], a[i].substr(0, a[i].find('<')) + it->second);
        ++edited;
    }
    EXPECT_EQ(edited, changed.size());
    EXPECT_EQ(folders.Read(BackupPath()), before);

    // The options in two blocks: the plain one is read, both are set.
    const std::u16string store = ReadVDJSettings();
    EXPECT_EQ(GetValueFromTags(store, u"tooltip"), u"No");
    const std::u16string set = SetValueInTags(store, u"tooltip", u"yes");
    EXPECT_EQ(core::CountOf(set, u"<tooltip modified=\"yes\">yes</tooltip>"), 2u);
    EXPECT_EQ(GetValueFromTags(store, u"podcastName"), u"Zo\u00eb&apos;s &amp; Friends Mix");
    EXPECT_EQ(GetValueFromTags(store, u"rootFolders"), u"D:\\M\u00fasica\\\u00d1and\u00fa;E:\\DJ Tr\u00e4cks");
}

// A file cut anywhere is never written back, whatever the edit; a file of
// no bytes at all is replaced by the default.
TEST_F(Fixtures, FileCutAnywhereIsNeverWritten) {
    const std::string whole = Fixture("settings_full.xml");
    const std::size_t settingsEnd = whole.rfind("</settings>");
    for (std::size_t cut = 1; cut < settingsEnd + 11; cut += cut < 300 ? 11 : 211) {
        const std::string part = whole.substr(0, cut);
        WriteSettings(part);
        ChangeVDJSettings(u"CoverFlowOff");
        ChangeVDJSettings(u"DontShowAgain");
        EXPECT_EQ(ReadSettings(), part) << "cut at " << cut;
        EXPECT_EQ(platform::FileSize(BackupPath()), -1) << "cut at " << cut;
    }
    // Cut right after "</settings>" (its line end lost): complete, so edited.
    WriteSettings(whole.substr(0, settingsEnd + 11));
    ChangeVDJSettings(u"CoverFlowOff");
    EXPECT_EQ(GetValueFromTags(ReadVDJSettings(), u"coverFlow"), u"no");
    EXPECT_TRUE(ReadSettings().ends_with("</settings>\r\n"));
}

// LF line ends and a byte-order mark: the edited file has CR LF and no mark;
// bytes that are not UTF-8 come back as they were around the edit.
TEST_F(Fixtures, LineEndsMarksAndForeignBytes) {
    const std::string lf = Fixture("settings_lf_bom.xml");
    WriteSettings(lf);
    ChangeVDJSettings(u"CoverFlowOff");
    std::u16string expected = core::ReplaceAll(core::FromUtf8(lf.substr(3)), u"\n", u"\r\n");
    expected = core::ReplaceAll(expected, u"<coverFlow>smart</coverFlow>", u"<coverFlow modified=\"yes\">no</coverFlow>");
    EXPECT_EQ(ReadSettings(), core::ToUtf8(expected));

    const std::string cp1252 = Fixture("settings_cp1252.xml");
    WriteSettings(cp1252);
    ChangeVDJSettings(u"CoverFlowOff");
    std::string want = cp1252;
    want.replace(want.find("<coverFlow>smart</coverFlow>"), 28, "<coverFlow modified=\"yes\">no</coverFlow>");
    EXPECT_EQ(ReadSettings(), want);
    // The undecodable bytes are readable as values and survive being set again.
    const std::u16string store = ReadVDJSettings();
    const std::u16string folders = GetValueFromTags(store, u"rootFolders");
    EXPECT_EQ(folders.substr(0, 5), u"D:\\M\xDCFA");
    WriteVDJSettings(SetValueInTags(store, u"rootFolders", folders));
    EXPECT_NE(ReadSettings().find("<rootFolders modified=\"yes\">D:\\M\xfasica\\Caf\xe9 del Mar;E:\\Tr\xe4" "cks<"),
              std::string::npos);
    EXPECT_NE(ReadSettings().find("Zo\xeb \x80 Mix"), std::string::npos);
}

// A damaged file (a start without its end, markup in values, no end of the
// settings) and a foreign XML file: reads answer, nothing crashes, nothing is
// ever written.
TEST_F(Fixtures, DamagedAndForeignFilesAreNeverWritten) {
    for (const char* name : {"settings_damaged.xml", "foreign.xml"}) {
        const std::string file = Fixture(name);
        WriteSettings(file);
        answers = {platform::kAnswerYes, platform::kAnswerYes};
        for (std::u16string_view action : {u"CoverFlowOff", u"CheckUpdatesOff", u"DontShowAgain", u"Controller",
                                           u"CustomController", u"ClearRecordSettings", u"SideView"}) {
            ChangeVDJSettings(action);
        }
        EXPECT_EQ(ReadSettings(), file) << name;
        EXPECT_EQ(platform::FileSize(BackupPath()), -1) << name;
    }
    WriteSettings(Fixture("settings_damaged.xml"));
    const std::u16string store = ReadVDJSettings();
    EXPECT_EQ(GetValueFromTags(store, u"podcastName"), u"Live <b>tonight</b> &amp; <i>later");
    EXPECT_EQ(GetValueFromTags(store, u"broadcastSongInfoFormat"), u"%artist ");
    EXPECT_EQ(GetValueFromTags(store, u"checkUpdates"), u"yes");
    EXPECT_EQ(IsItemInSettingList(store, u"fxLists", u"coverFlow"), 0);
    WriteSettings(Fixture("foreign.xml"));
    EXPECT_EQ(GetValueFromTags(ReadVDJSettings(), u"coverFlow"), u"Not Available");
}

}  // namespace
