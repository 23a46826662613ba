#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "embedded/Data.h"
#include "link_fixture.h"
#include "localization/command_templates.h"
#include "vdjlink/command_build.h"
#include "vdjlink/command_table.h"
#include "vdjlink/services.h"

namespace {

using linktest::LinkTest;
using linktest::Fields;
using linktest::Utf8;

TEST(SharedText, CopiesTakeTheTextAsItStandsAndStayApart) {
    vdjlink::VDJDataEntry a;
    a.ShowTextCommand = u"@SelectedDeck@";
    a.SpeakTextString = u"Deck @@ selected";
    vdjlink::VDJDataEntry b = a;
    a.SpeakTextString.Set(u"Platine @@");
    EXPECT_EQ(b.SpeakTextString.Get(), u"Deck @@ selected");
    EXPECT_EQ(a.SpeakTextString.Get(), u"Platine @@");
    b = a;
    EXPECT_EQ(b.SpeakTextString, u"Platine @@");
    EXPECT_EQ(vdjlink::SharedText().Get(), u"");
}

// The announcement engine reads templates on the MIDI thread while a change of
// language replaces them: every read must give one whole template.
TEST(SharedText, AReaderNeverSeesAPartlyReplacedTemplate) {
    const std::u16string first(300, u'a');
    const std::u16string second(700, u'b');
    vdjlink::SharedText text(first);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::u16string seen = text.Get();
            if (seen != first && seen != second) ++torn;
        }
    });
    for (int i = 0; i < 20000; ++i) text.Set(i % 2 ? first : second);
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// The n-th command gets 0x100 + n up to 127, then 0x200 + 0x100 * ((n - 128)
// div 128) + (n - 128) mod 128.
int IdOfPosition(int n) { return n <= 127 ? 0x100 + n : 0x200 + 0x100 * ((n - 128) / 128) + (n - 128) % 128; }

TEST(CommandIds, EveryIdKeepsBothHeaderBytesMidiData) {
    int id = 0x100;
    for (int n = 1; n <= 1919; ++n) {
        id = vdjlink::NextCommandId(id);
        ASSERT_EQ(id, IdOfPosition(n)) << n;
        const std::u16string sysEx = vdjlink::SysExForCommandId(id);
        ASSERT_EQ(sysEx.size(), 12u);
        ASSERT_TRUE(sysEx.starts_with(u"F0213F00"));
        const int byte4 = static_cast<int>(core::TextToNumber(u"$" + sysEx.substr(8, 2)));
        const int byte5 = static_cast<int>(core::TextToNumber(u"$" + sysEx.substr(10, 2)));
        EXPECT_EQ(byte4, 0x10 + (id >> 8));
        EXPECT_LT(byte4, 0x80);
        EXPECT_LT(byte5, 0x80) << n;
    }
    EXPECT_EQ(id, 0xF7F);
    EXPECT_EQ(vdjlink::NextCommandId(id), 0xF80);

    const std::pair<int, std::u16string_view> named[] = {
        {1, u"F0213F001101"}, {127, u"F0213F00117F"}, {128, u"F0213F001200"}, {915, u"F0213F001813"},
        {916, u"F0213F001814"}, {917, u"F0213F001815"},
    };
    for (const auto& [n, sysEx] : named) EXPECT_EQ(vdjlink::SysExForCommandId(IdOfPosition(n)), sysEx) << n;
}

TEST(CommandIds, TheBuildRefusesEveryCommandPastTheLastId) {
    vdjlink::CommandBuild build;
    for (int n = 1; n <= 1919; ++n) ASSERT_TRUE(build.Append({.ShowTextCommand = u"@c" + core::NumberToText(n) + u"@"}));
    EXPECT_EQ(build.commands.back().SysEx, u"F0213F001F7F");
    EXPECT_FALSE(build.Append({.ShowTextCommand = u"@past@"}));
    EXPECT_FALSE(build.Append({.ShowTextCommand = u"@further@"}));
    EXPECT_EQ(build.commands.size(), 1919u);
    EXPECT_EQ(build.Find(u"@past@"), nullptr);
}

TEST(GeneratedLines, DeviceAndMapperLinesOfOneCommand) {
    struct Case {
        std::u16string name, totalChars, script;
        std::u16string device, mapper;
    };
    const Case cases[] = {
        {u"@SelectedDeck@", u"5", u"get_text &quot;`get_activedeck`&quot;",
         u"\t<text sysex=\"F0213F0011012020202020F7\" offset=\"6\" size=\"5\" encoding=\"ascii\" "
         u"name=\"SPEECHSelectedDeck\" scroll=\"no\"/>",
         u"\t<map value=\"SPEECHSelectedDeck\" action=\"get_text &quot;`get_activedeck`&quot;\" />"},
        {u"swdeckselect", u"2", u"var $swdeckselect 0 ? get_text &quot;0&quot; : get_text &quot;1&quot;",
         u"\t<text sysex=\"F0213F0011012020F7\" offset=\"6\" size=\"2\" encoding=\"ascii\" "
         u"name=\"SPEECHswdeckselect\" scroll=\"no\"/>",
         u"\t<map value=\"SPEECHswdeckselect\" action=\"var $swdeckselect 0 ? get_text &quot;0&quot; : get_text "
         u"&quot;1&quot;\" />"},
        // No leading digits, zero or less: no reserved characters, the size as stored.
        {u"@Odd@", u"abc", u"x", u"\t<text sysex=\"F0213F001101F7\" offset=\"6\" size=\"abc\" encoding=\"ascii\" "
                                 u"name=\"SPEECHOdd\" scroll=\"no\"/>", u"\t<map value=\"SPEECHOdd\" action=\"x\" />"},
        {u"@Zero@", u"0", u"x", u"\t<text sysex=\"F0213F001101F7\" offset=\"6\" size=\"0\" encoding=\"ascii\" "
                                u"name=\"SPEECHZero\" scroll=\"no\"/>", u"\t<map value=\"SPEECHZero\" action=\"x\" />"},
        {u"@Minus@", u"-3", u"x", u"\t<text sysex=\"F0213F001101F7\" offset=\"6\" size=\"-3\" encoding=\"ascii\" "
                                  u"name=\"SPEECHMinus\" scroll=\"no\"/>", u"\t<map value=\"SPEECHMinus\" action=\"x\" />"},
        {u"@Lead@", u"3x", u"x", u"\t<text sysex=\"F0213F001101202020F7\" offset=\"6\" size=\"3x\" encoding=\"ascii\" "
                                 u"name=\"SPEECHLead\" scroll=\"no\"/>", u"\t<map value=\"SPEECHLead\" action=\"x\" />"},
        // An older stored user name may hold anything: it is escaped for XML.
        {u"@a<b & \"c'@", u"1", u"x",
         u"\t<text sysex=\"F0213F00110120F7\" offset=\"6\" size=\"1\" encoding=\"ascii\" "
         u"name=\"SPEECHa&lt;b &amp; &quot;c&apos;\" scroll=\"no\"/>",
         u"\t<map value=\"SPEECHa&lt;b &amp; &quot;c&apos;\" action=\"x\" />"},
    };
    for (const Case& c : cases) {
        vdjlink::VDJDataEntry command{.ShowTextCommand = c.name, .SysEx = u"F0213F001101", .TotalChars = c.totalChars,
                                      .VDJScript = c.script};
        EXPECT_EQ(vdjlink::DeviceLine(command), c.device) << Utf8(c.name);
        EXPECT_EQ(vdjlink::MapperLine(command), c.mapper) << Utf8(c.name);
    }
    // A stored size beyond what one message can carry reserves no more than
    // the MIDI input buffer holds.
    vdjlink::VDJDataEntry huge{.ShowTextCommand = u"@Huge@", .SysEx = u"F0213F001101", .TotalChars = u"999999999999"};
    EXPECT_EQ(core::CountOf(vdjlink::DeviceLine(huge), u"20"), 4089u);
}

class CommandTableBuild : public LinkTest {};

// Before the first build the engine finds an empty table, in which no header
// and no name is found.
TEST(CommandTableInForce, AnEmptyTableFindsNothing) {
    for (const auto& table : {std::make_shared<const vdjlink::CommandTable>(), vdjlink::MakeCommandTable({})}) {
        EXPECT_EQ(vdjlink::FindCommandBySysEx(*table, u"F0213F001101"), nullptr);
        EXPECT_EQ(vdjlink::FindCommandBySysEx(*table, u"F0213F001000"), nullptr);
        EXPECT_EQ(vdjlink::FindCommandByName(*table, u"@SelectedDeck@"), nullptr);
        EXPECT_TRUE(table->PresetDeviceText.empty());
    }
}

TEST_F(CommandTableBuild, AFreshDocumentsFolderGivesTheBuiltInAndDefaultCommands) {
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto table = Table();
    ASSERT_EQ(table->VDJData.size(), 921u);
    EXPECT_EQ(table->VDJData[914].ShowTextCommand, u"@Microphone@");
    EXPECT_EQ(table->VDJData[914].SysEx, u"F0213F001813");
    EXPECT_EQ(table->VDJData[917].ShowTextCommand, u"@PPNOther@");
    EXPECT_EQ(table->VDJData[917].SysEx, u"F0213F001816");
    const std::u16string defaults[] = {u"@KaraokeShow@", u"@Karaoke@", u"@AskTheDJ@"};
    const std::u16string headers[] = {u"F0213F001817", u"F0213F001818", u"F0213F001819"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(table->VDJData[918 + i].ShowTextCommand, defaults[i]);
        EXPECT_EQ(table->VDJData[918 + i].SysEx, headers[i]);
    }
    EXPECT_EQ(Fields(table->VDJData[920]),
              Fields({.ShowTextCommand = u"@AskTheDJ@",
                      .SysEx = u"F0213F001819",
                      .AutoAnnounce = u"AutoIncrease",
                      .SpeakTextString = u"Ask the DJ @@ Notifications",
                      .TotalChars = u"50",
                      .VDJScript = u"get_text &quot;`get_askthedj`&quot;",
                      .SkipTranslation = 1,
                      .IsCustomCommand = 1}));
    EXPECT_EQ(table->VDJData[918].DataType, u"DataType_Switch");
    EXPECT_EQ(table->VDJData[918].TotalChars, u"5");

    // The default file is written byte for byte, and the folder made for it.
    EXPECT_EQ(folders.Read(DefaultFilePath()), embedded::DataText("vdjlink/AccessibilityScripts.xml"));
    EXPECT_TRUE(folders.Read(DefaultFilePath()).starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\t<Corvalen "));

    EXPECT_EQ(core::CountOf(table->PresetDeviceText, u"\r\n"), 921u);
    EXPECT_EQ(core::CountOf(table->PresetMapperText, u"\r\n"), 921u);
    EXPECT_TRUE(table->PresetDeviceText.starts_with(vdjlink::DeviceLine(table->VDJData[0]) + u"\r\n"));
    EXPECT_TRUE(table->PresetMapperText.ends_with(vdjlink::MapperLine(table->VDJData[920]) + u"\r\n"));
    EXPECT_EQ(vdjlink::PresetDeviceText(), table->PresetDeviceText);
    EXPECT_EQ(vdjlink::PresetMapperText(), table->PresetMapperText);
    EXPECT_TRUE(MessagesShown().empty());
}

TEST_F(CommandTableBuild, WithoutVirtualDJsFolderTheBuiltInCommandsStandAlone) {
    const std::u16string defaultFile = DefaultFilePath();
    NoDocumentsFolder();
    ASSERT_TRUE(vdjlink::SetupCommandData());
    EXPECT_EQ(Table()->VDJData.size(), 918u);
    EXPECT_EQ(core::CountOf(vdjlink::PresetDeviceText(), u"\r\n"), 918u);
    EXPECT_EQ(core::CountOf(vdjlink::PresetMapperText(), u"\r\n"), 918u);
    EXPECT_FALSE(Exists(defaultFile));
    EXPECT_FALSE(Exists(u"\\Corvalen\\AccessibilityScripts.xml"));
}

TEST_F(CommandTableBuild, BuiltInFieldsValuesAndTranslationMarks) {
    core::WithSettings([](core::Settings& s) {
        s.micmode = u"2";
        s.PageKeyMode = u"6";
        s.metronome = u"1";
    });
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto* master = Command(u"@MasterVolume@");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->DataType, u"DataType_Level");
    EXPECT_EQ(master->AutoAnnounce, u"AutoVolume");
    EXPECT_EQ(master->SpeakTextString, u"Master Volume @@");
    EXPECT_EQ(master->BuiltInSpeakTextString, u"Master Volume @@");
    EXPECT_EQ(master->SkipTranslation, 0);
    EXPECT_EQ(master->IsCustomCommand, 0);
    EXPECT_EQ(master->Value, u"");
    EXPECT_EQ(Command(u"@fx111SliderValue@")->SkipTranslation, 1);
    EXPECT_EQ(Command(u"@PPN@")->Value, u"DONTSPEAK");
    EXPECT_EQ(Command(u"@PPN@")->DefaultValue, u"DONTSPEAK");
    // The script-variable commands start with what the keyboard map last reported.
    EXPECT_EQ(Command(u"micmode")->Value, u"2");
    EXPECT_EQ(Command(u"PageKeyMode")->Value, u"6");
    EXPECT_EQ(Command(u"metronome")->Value, u"1");
    EXPECT_EQ(Command(u"swdeckselect")->Value, u"0");
    EXPECT_EQ(Command(u"altnavmode")->Value, u"");
    EXPECT_EQ(Command(u"harmonickeymode")->Value, u"");
}

TEST_F(CommandTableBuild, UserCommandsFollowTheBuiltInOnesAndPrecedeTheFiles) {
    SetUserCommands({{u"MyDeck", u"DataType_Switch", u"AutoChange", u"mine @@", u"5", u"get_text &quot;`play`&quot;"},
                     {u"Second", u"", u"", u"@@", u"100", u"get_text &quot;`get_bpm`&quot;"}});
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto table = Table();
    ASSERT_EQ(table->VDJData.size(), 923u);
    EXPECT_EQ(Fields(table->VDJData[918]), Fields({.ShowTextCommand = u"@MyDeck@",
                                                   .SysEx = u"F0213F001817",
                                                   .DataType = u"DataType_Switch",
                                                   .AutoAnnounce = u"AutoChange",
                                                   .SpeakTextString = u"mine @@",
                                                   .TotalChars = u"5",
                                                   .VDJScript = u"get_text &quot;`play`&quot;",
                                                   .SkipTranslation = 1,
                                                   .IsCustomCommand = 1}));
    EXPECT_EQ(table->VDJData[919].SysEx, u"F0213F001818");
    EXPECT_EQ(table->VDJData[920].ShowTextCommand, u"@KaraokeShow@");
    EXPECT_EQ(table->VDJData[920].SysEx, u"F0213F001819");
    std::u16string reserved;
    for (int i = 0; i < 100; ++i) reserved += u"20";
    EXPECT_TRUE(core::Contains(table->PresetDeviceText, u"\t<text sysex=\"F0213F001818" + reserved +
                                                            u"F7\" offset=\"6\" size=\"100\" encoding=\"ascii\" "
                                                            u"name=\"SPEECHSecond\" scroll=\"no\"/>\r\n"));
}

TEST_F(CommandTableBuild, TwoBuildsGiveTheSameTextsAndIds) {
    SetUserCommands({{u"Mine", u"", u"", u"@@", u"20", u"get_text &quot;`x`&quot;"}});
    Write(CustomMapper(u"extra.xml"), "<corvalen Command=\"@Extra@\" AnnounceMode=\"auto\" Speech=\"x @@\" "
                                      "Script=\"get_text &quot;`y`&quot;\" />\r\n");
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto first = Table();
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto second = Table();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->PresetDeviceText, second->PresetDeviceText);
    EXPECT_EQ(first->PresetMapperText, second->PresetMapperText);
    ASSERT_EQ(first->VDJData.size(), second->VDJData.size());
    for (std::size_t i = 0; i < first->VDJData.size(); ++i) {
        EXPECT_EQ(first->VDJData[i].ShowTextCommand, second->VDJData[i].ShowTextCommand);
        EXPECT_EQ(first->VDJData[i].SysEx, second->VDJData[i].SysEx);
    }
    EXPECT_EQ(second->VDJData.back().ShowTextCommand, u"@Extra@");
}

TEST_F(CommandTableBuild, EveryCommandIsFoundByItsHeaderAndName) {
    SetUserCommands({{u"SelectedDeck", u"", u"", u"@@", u"5", u"get_text &quot;`x`&quot;"}});
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto table = Table();
    for (const vdjlink::VDJDataEntry& command : table->VDJData)
        ASSERT_EQ(vdjlink::FindCommandBySysEx(*table, command.SysEx), &command) << Utf8(command.SysEx);
    // A name held twice (a stored user command named like a built-in one)
    // finds the first.
    EXPECT_EQ(vdjlink::FindCommandByName(*table, u"@SelectedDeck@"), &table->VDJData[0]);
    EXPECT_EQ(vdjlink::FindCommandByName(*table, u"@selecteddeck@"), nullptr);
    EXPECT_EQ(vdjlink::FindCommandByName(*table, u"SelectedDeck"), nullptr);
    for (const std::u16string_view header :
         {u"F0213F001100", u"F0213F001180", u"F0213F001F7F", u"F0213F00181a", u"F0213F00181", u"F0213F0018130",
          u"F0213F110300", u"F0213F0018G3", u""})
        EXPECT_EQ(vdjlink::FindCommandBySysEx(*table, header), nullptr) << Utf8(header);
    EXPECT_EQ(vdjlink::FindCommandBySysEx(*table, u"F0213F001813")->ShowTextCommand, u"@Microphone@");
}

// A message keeps the table it started with: a rebuild publishes a new table
// and leaves the one in use whole.
TEST_F(CommandTableBuild, ARebuildLeavesTheTableInUseWhole) {
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto inUse = Table();
    const vdjlink::VDJDataEntry* master = vdjlink::FindCommandBySysEx(*inUse, u"F0213F001113");
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->ShowTextCommand, u"@MasterVolume@");
    master->Value.Set(u"75");

    SetUserCommands({{u"Added", u"", u"", u"@@", u"5", u"get_text &quot;`x`&quot;"}});
    ASSERT_TRUE(vdjlink::SetupCommandData());
    EXPECT_EQ(master->Value, u"75");
    EXPECT_EQ(inUse->VDJData.size(), 921u);
    EXPECT_EQ(Table()->VDJData.size(), 922u);
    // Values received before the rebuild stay with the old table.
    EXPECT_EQ(Command(u"@MasterVolume@")->Value, u"");
}

TEST_F(CommandTableBuild, UserCommandsPastTheLastIdStayOutOfTheTable) {
    SetManyUserCommands(1010);
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto table = Table();
    // 918 built-in and 1001 user commands take all 1919 ids.
    ASSERT_EQ(table->VDJData.size(), 1919u);
    EXPECT_EQ(table->VDJData.back().ShowTextCommand, u"@U1001@");
    EXPECT_EQ(table->VDJData.back().SysEx, u"F0213F001F7F");
    // One box for the user commands, one for the default file's commands.
    ExpectOnlyMaximumBoxes(2);
    // They stay in the settings.
    EXPECT_EQ(core::WithSettings([](const core::Settings& s) { return s.UserSpeechCommands.size(); }), 1010u);
    for (const auto& command : table->VDJData) ASSERT_LT(command.SysEx, u"F0213F001F80");
}

TEST_F(CommandTableBuild, LanguagesReachTheTemplatesOfTheTableInForce) {
    vdjlink::RegisterServices();
    SetUserCommands({{u"Mine", u"", u"", u"mine @@", u"5", u"get_text &quot;`x`&quot;"}});
    ASSERT_TRUE(vdjlink::SetupCommandData());
    ASSERT_TRUE(localization::LoadLanguageCommandData(u"es"));
    EXPECT_EQ(Command(u"@SelectedDeck@")->SpeakTextString, u"Plato seleccionado @@");
    EXPECT_EQ(Command(u"@Mine@")->SpeakTextString, u"mine @@");
    EXPECT_EQ(Command(u"@fxmic1SliderValue@")->SpeakTextString, u"@@");
    ASSERT_TRUE(localization::LoadLanguageCommandData(u"en"));
    EXPECT_EQ(Command(u"@SelectedDeck@")->SpeakTextString, u"Selected Deck @@");
}

}  // namespace
