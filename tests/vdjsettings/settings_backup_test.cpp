#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "announce/services.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/code_signature.h"
#ifndef _WIN32
#include "platform/host/windows_version_host.h"
#endif
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_backup.h"
#include "vdjsettings_fixture.h"

namespace {

using vdjtest::SettingsFile;

// A sound setup whose text holds every character the escaped form uses.
constexpr std::string_view kAudioBlock =
    "current=\"config 1\">\r\n\t\t<config name=\"a^b \xC2\xAC\xC2\xAC q\">\r\n"
    "\t\t\t<device name=\"^^ \xC2\xAC-^- \xC2\xACv2\xC2\xAC\" tab\tend/>\r\n\t\t</config>\r\n\t";
constexpr std::string_view kBroadcastBlock = "\r\n\t\t<broadcastMode>direct</broadcastMode>\r\n\t";

std::string SettingsWith(std::string_view audio, std::string_view broadcast, std::string_view extra = "") {
    std::string options = "\t<audioConfig ";
    options += audio;
    options += "</audioConfig>\r\n\t<broadcast>";
    options += broadcast;
    options += "</broadcast>\r\n";
    options += extra;
    return SettingsFile(options);
}

std::u16string AudioBackup() {
    return core::WithSettings([](core::Settings& s) { return s.AudiosettingsBackup; });
}

TEST(SettingsBlockEscape, EveryBlockComesBackByteForByte) {
    const std::vector<std::u16string> blocks = {
        u"",
        u"plain",
        u"\"quoted\"\r\n",
        u"¬¬ and ^^ as they stand",
        u"¬v2¬ looks like the marker",
        u"lone \r and lone \n and \r\r\n\n",
        u"¬-^-¬^¬",
        core::FromUtf8(kAudioBlock),
    };
    for (const std::u16string& block : blocks) {
        const std::u16string stored = vdjsettings::EscapeSettingsBlock(block);
        EXPECT_TRUE(stored.starts_with(vdjsettings::kBackupVersionMarker));
        EXPECT_FALSE(core::Contains(stored, u"\"")) << core::ToUtf8(block);
        EXPECT_FALSE(core::Contains(stored, u"\r\n")) << core::ToUtf8(block);
        EXPECT_EQ(vdjsettings::UnescapeSettingsBlock(stored), block) << core::ToUtf8(block);
    }
}

TEST(SettingsBlockEscape, ReadsOldBackupsAndGarbageWithoutHarm) {
    struct Case {
        std::u16string stored;
        std::u16string block;
    };
    const std::vector<Case> cases = {
        // Backups from before the marker: the older rule.
        {u"a=¬¬1¬¬^^b", u"a=\"1\"\r\nb"},
        {u"¬¬¬^^^", u"\"¬\r\n^"},
        // Marked texts that the escape never writes keep their odd characters.
        {u"¬v2¬", u""},
        {u"¬v2¬¬", u"¬"},
        {u"¬v2¬^x¬y", u"^x¬y"},
        {u"¬v2¬¬¬¬", u"\"¬"},
    };
    for (const Case& c : cases) EXPECT_EQ(vdjsettings::UnescapeSettingsBlock(c.stored), c.block) << core::ToUtf8(c.stored);
}

class SettingsBackupTest : public vdjtest::VDJSettingsTest {};

TEST_F(SettingsBackupTest, BackupThenRestoreBringsBackTheBlockByteForByte) {
    const std::string original = SettingsWith(kAudioBlock, kBroadcastBlock);
    WriteSettings(original);
    answers = {platform::kAnswerYes};
    vdjsettings::AudioSettingsBackup(u"");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, localization::LangBackup());
    EXPECT_EQ(boxes[0].text, localization::LangAudioBackupMessage());
    EXPECT_EQ(boxes[1].text, localization::LangBackupSuccess());
    EXPECT_FALSE(AudioBackup().empty());

    // VirtualDJ was reset meanwhile: another sound setup.
    WriteSettings(SettingsWith("current=\"x\">\r\n\t", kBroadcastBlock));
    boxes.clear();
    answers = {platform::kAnswerYes};
    EXPECT_EQ(vdjsettings::AudioSettingsRestore(u""), 1);
    EXPECT_EQ(ReadSettings(), original);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, localization::LangAudioRestoreMessage());
    EXPECT_EQ(boxes[1].text, localization::LangRestoreSuccess());

    // The backup stays and can be restored again, into a store passed in.
    EXPECT_FALSE(AudioBackup().empty());
    boxes.clear();
    answers = {platform::kAnswerYes};
    EXPECT_EQ(vdjsettings::AudioSettingsRestore(vdjsettings::StoreFromFileBytes(original)), 1);
    EXPECT_EQ(ReadSettings(), original);
}

TEST_F(SettingsBackupTest, BroadcastBlockOnlyTheFirstIsReadAndReplaced) {
    const std::string second = "\t<broadcast>\r\n\t\t<other/>\r\n\t</broadcast>\r\n";
    WriteSettings(SettingsWith(kAudioBlock, "\"b¬\"^", second));
    answers = {platform::kAnswerYes};
    vdjsettings::BroadcastSettingsBackup(u"");
    WriteSettings(SettingsWith(kAudioBlock, "changed", second));
    answers = {platform::kAnswerYes};
    EXPECT_EQ(vdjsettings::BroadcastSettingsRestore(u""), 1);
    EXPECT_EQ(ReadSettings(), SettingsWith(kAudioBlock, "\"b¬\"^", second));
}

TEST_F(SettingsBackupTest, RefusalsLeaveEverythingAsItWas) {
    // No block (an audio element without attributes): no question, nothing stored.
    const std::string noAttributes =
        SettingsFile("\t<audioConfig>\r\n\t</audioConfig>\r\n\t<broadcast></broadcast>\r\n");
    WriteSettings(noAttributes);
    core::WithSettings([](core::Settings& s) { s.AudiosettingsBackup = u"¬v2¬earlier"; });
    vdjsettings::AudioSettingsBackup(u"");
    vdjsettings::BroadcastSettingsBackup(u"");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, localization::LangBackupFailed());
    EXPECT_EQ(boxes[1].text, localization::LangBackupFailed());
    EXPECT_EQ(AudioBackup(), u"¬v2¬earlier");
    boxes.clear();
    EXPECT_EQ(vdjsettings::AudioSettingsRestore(u""), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, localization::LangRestoreFailed());
    EXPECT_EQ(ReadSettings(), noAttributes);

    // A backup answered No keeps the earlier one.
    const std::string good = SettingsWith(kAudioBlock, kBroadcastBlock);
    WriteSettings(good);
    boxes.clear();
    answers = {platform::kAnswerNo};
    vdjsettings::AudioSettingsBackup(u"");
    EXPECT_EQ(AudioBackup(), u"¬v2¬earlier");

    // No backup yet: said before anything else.
    boxes.clear();
    EXPECT_EQ(vdjsettings::BroadcastSettingsRestore(u""), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, localization::LangNoBackupFound());

    // A restore answered No, and a stored text that holds the block's end
    // marker (not a backup of the block), write nothing.
    boxes.clear();
    answers = {platform::kAnswerNo};
    EXPECT_EQ(vdjsettings::AudioSettingsRestore(u""), 0);
    core::WithSettings([](core::Settings& s) { s.AudiosettingsBackup = u"x</audioConfig><y"; });
    EXPECT_EQ(vdjsettings::AudioSettingsRestore(u""), 0);
    EXPECT_EQ(boxes.back().text, localization::LangRestoreFailed());
    EXPECT_EQ(ReadSettings(), good);
}

// The program's settings cannot be saved (a folder stands where the file
// goes): the backup says it failed and keeps the earlier one.
TEST_F(SettingsBackupTest, BackupWhoseSaveFailsSaysSo) {
    WriteSettings(SettingsWith(kAudioBlock, kBroadcastBlock));
    folders.Write(docs_ + u"\\VDJvlt.bin\\x", "");
    core::WithSettings([](core::Settings& s) { s.AudiosettingsBackup = u"¬v2¬earlier"; });
    answers = {platform::kAnswerYes};
    vdjsettings::AudioSettingsBackup(u"");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, localization::LangError());
    EXPECT_EQ(boxes[1].text, localization::LangBackupFailed());
    EXPECT_EQ(AudioBackup(), u"¬v2¬earlier");
}

TEST_F(SettingsBackupTest, RestoreWhoseWriteFailsSaysSo) {
    const std::string original = SettingsWith(kAudioBlock, kBroadcastBlock);
    WriteSettings(original);
    core::WithSettings([](core::Settings& s) { s.AudiosettingsBackup = u"¬v2¬current=¬¬y¬¬>"; });
    const vdjsettings::VDJSettingsStore store = vdjsettings::StoreFromFileBytes(original);
    const platform::HeldFile vdj = platform::HoldFile(SettingsPath());
    answers = {platform::kAnswerYes};
    EXPECT_EQ(vdjsettings::AudioSettingsRestore(store), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, localization::LangError());
    EXPECT_EQ(boxes[1].text, localization::LangRestoreFailed());
    EXPECT_EQ(ReadSettings(), original);
}

// The reset asks the stand-in for the Windows version.
#ifndef _WIN32
class ResetSettingsTest : public vdjtest::VDJSettingsTest {
protected:
    ResetSettingsTest() { platform::host::SetWindowsVersion(platform::WindowsVersion::Windows10); }
    ~ResetSettingsTest() override {
        announce::ResetServices();
        platform::host::SetWindowsVersion(platform::WindowsVersion::Windows10);
    }
    static std::string Default() { return std::string(embedded::DataText("vdjsettings/DefaultVDJSettings.xml")); }
    static std::string Block(std::string_view text, std::string_view start, std::string_view end) {
        const auto s = text.find(start);
        const auto e = text.find(end, s);
        return std::string(text.substr(s + start.size(), e - s - start.size()));
    }
    std::string Current(std::string_view notificationStart) const {
        std::string options =
            "\t<audioConfig mine=\"1\">\r\n\t</audioConfig>\r\n\t<broadcast>my broadcast</broadcast>\r\n"
            "\t<controllers>\r\n\t\t<controllersCustomization>my customization</controllersCustomization>\r\n\t\t";
        options += notificationStart;
        options += "MyController</controllersNotification>\r\n\t</controllers>\r\n";
        return SettingsFile(options);
    }
};

TEST_F(ResetSettingsTest, KeepingTheBlocksPutsThemIntoTheDefault) {
    for (std::string_view start : {"<controllersNotification>", "<controllersNotification modified=\"yes\">"}) {
        WriteSettings(Current(start));
        boxes.clear();
        announce::SetGetCurrentKeymapName([] { return std::u16string(u"KEYBOARD - AccessKeys"); });
        answers = {platform::kAnswerYes, platform::kAnswerYes};
        EXPECT_EQ(vdjsettings::ResetVDJSettings(u""), 1);
        const std::string written = ReadSettings();
        EXPECT_EQ(Block(written, "<audioConfig ", "</audioConfig>"), "mine=\"1\">\r\n\t");
        EXPECT_EQ(Block(written, "<broadcast>", "</broadcast>"), "my broadcast");
        EXPECT_EQ(Block(written, "<controllersCustomization>", "</controllersCustomization>"), "my customization");
        // The notification block gets the current content, and the start-up
        // edit adds the program's device to it again.
        EXPECT_NE(Block(written, "<controllersNotification modified=\"yes\">", "</controllersNotification>")
                      .find("MyController"),
                  std::string::npos);
        ASSERT_GE(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].title, u"FYI");
        EXPECT_EQ(boxes[1].title, u"TYI");
        EXPECT_EQ(boxes[2].text, localization::LangRestoreSuccess());
    }
}

TEST_F(ResetSettingsTest, WithoutKeepingWritesTheDefaultAndTheStartUpEdits) {
    WriteSettings(Current("<controllersNotification>"));
    announce::SetGetCurrentKeymapName([] { return std::u16string(u"KEYBOARD - AccessKeys"); });
    answers = {platform::kAnswerYes, platform::kAnswerNo};
    EXPECT_EQ(vdjsettings::ResetVDJSettings(u""), 1);
    const std::string written = ReadSettings();
    const std::string defaults = Default();
    EXPECT_EQ(Block(written, "<audioConfig ", "</audioConfig>"), Block(defaults, "<audioConfig ", "</audioConfig>"));
    EXPECT_EQ(Block(written, "<broadcast>", "</broadcast>"), Block(defaults, "<broadcast>", "</broadcast>"));
    EXPECT_EQ(written.find("MyController"), std::string::npos);
    // On Windows 10 the security and update edits are left out.
    EXPECT_EQ(vdjsettings::GetValueFromTags(core::FromUtf8(written), u"checkUpdates"),
              vdjsettings::GetValueFromTags(core::FromUtf8(defaults), u"checkUpdates"));
}

TEST_F(ResetSettingsTest, FailuresWriteNothingAndMakeNoEdits) {
    // A block missing from the current settings while keeping was asked for.
    const std::string noBroadcast = SettingsFile(
        "\t<audioConfig a=\"1\">x</audioConfig>\r\n\t<controllersCustomization>c</controllersCustomization>\r\n"
        "\t<controllersNotification>n</controllersNotification>\r\n");
    WriteSettings(noBroadcast);
    answers = {platform::kAnswerYes, platform::kAnswerYes};
    EXPECT_EQ(vdjsettings::ResetVDJSettings(u""), 0);
    EXPECT_EQ(boxes.back().text, localization::LangRestoreFailed());
    EXPECT_EQ(ReadSettings(), noBroadcast);

    // The first question not answered Yes.
    boxes.clear();
    answers = {platform::kAnswerNo};
    EXPECT_EQ(vdjsettings::ResetVDJSettings(u""), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(ReadSettings(), noBroadcast);

    // A write that fails: "Restore failed.", 0, and no option edit (the
    // keyboard-map question of the "Controller" edit would be asked).
    boxes.clear();
    const std::string current = Current("<controllersNotification>");
    WriteSettings(current);
    const vdjsettings::VDJSettingsStore store = vdjsettings::StoreFromFileBytes(current);
    const platform::HeldFile vdj = platform::HoldFile(SettingsPath());
    answers = {platform::kAnswerYes, platform::kAnswerNo};
    EXPECT_EQ(vdjsettings::ResetVDJSettings(store), 0);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].title, localization::LangError());
    EXPECT_EQ(boxes[2].text, localization::LangRestoreFailed());
    EXPECT_EQ(ReadSettings(), current);
}

#endif

}  // namespace
