#include <gtest/gtest.h>

#include <filesystem>

#include "embedded/Data.h"
#include "link_fixture.h"
#include "vdjlink/command_table.h"
#include "vdjlink/custom_commands.h"
#include "vdjlink/services.h"

namespace {

using linktest::LinkTest;
using linktest::Fields;
using linktest::Utf8;
using vdjlink::CheckCustomCommandLine;
using vdjlink::ReadCustomCommandLine;

TEST(CustomCommandLines, WhichLinesAreCommandLines) {
    struct Case {
        std::u16string_view line;
        bool command;
        std::u16string_view name;
    };
    const Case cases[] = {
        {u"<corvalen Command=\"@A1@\" />", true, u"@A1@"},
        {u"<CORVALEN Command=\"@A1@\" />", true, u"@A1@"},
        {u"  \t\t<Corvalen Command=\"@A1@\" />\t  ", true, u"@A1@"},
        // Blanks go before TABs: a TAB then blanks leaves the blanks in front.
        {u"\t  <corvalen Command=\"@A1@\" />", false, u""},
        {u"<corvalen\tCommand=\"@A1@\" />", false, u""},
        {u"<corvalen", false, u""},
        {u"<corvalenCommand=\"@A1@\" />", false, u""},
        {u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", false, u""},
        {u"<!-- <corvalen Command=\"@A1@\" /> -->", false, u""},
        {u"", false, u""},
    };
    for (const Case& c : cases) {
        const vdjlink::CustomCommandLine read = ReadCustomCommandLine(c.line);
        EXPECT_EQ(read.isCommandLine, c.command) << Utf8(c.line);
        EXPECT_EQ(read.Command, c.name) << Utf8(c.line);
    }
}

TEST(CustomCommandLines, AttributesAreTakenByExactNameAsWritten) {
    const vdjlink::CustomCommandLine read = ReadCustomCommandLine(
        u"<corvalen Default=\"DONTSPEAK\" Script=\"get_text &quot;`x`&quot;\" Command=\"@One@\" Speech=\"a @@ b\" "
        u"AnnounceMode=\"AutoEq\" Type=\"\" Length=\"120\" Linked=\"@Two@\" Delay=\"P500\" Command=\"@Second@\" />");
    EXPECT_EQ(read.Command, u"@One@");  // the first occurrence counts
    EXPECT_EQ(read.Script, u"get_text &quot;`x`&quot;");
    EXPECT_EQ(read.Speech, u"a @@ b");
    EXPECT_EQ(read.AnnounceMode, u"AutoEq");
    EXPECT_EQ(read.Type, u"");
    EXPECT_EQ(read.Length, u"120");
    EXPECT_EQ(read.Linked, u"@Two@");
    EXPECT_EQ(read.Delay, u"P500");
    EXPECT_EQ(read.Default, u"DONTSPEAK");

    // Names are case-sensitive; a value without its closing quote is empty.
    const vdjlink::CustomCommandLine other =
        ReadCustomCommandLine(u"<corvalen command=\"@One@\" Speech=\"x @@\" Script=\"unclosed");
    EXPECT_EQ(other.Command, u"");
    EXPECT_EQ(other.Speech, u"x @@");
    EXPECT_EQ(other.Script, u"");
}

TEST(CustomCommandLines, VerdictOnNewAndExistingCommands) {
    struct Case {
        const char* what;
        vdjlink::CustomCommandLine line;
        bool existing;
        std::u16string errors;
        std::u16string dataType, totalChars, autoAnnounce;
    };
    const std::u16string script = u"get_text &quot;`x`&quot;";
    const Case cases[] = {
        {"good switch", {true, u"@Good@", script, u"x @@", u"Auto", u"Switch"}, false, u"",
         u"DataType_Switch", u"5", u"AutoChange"},
        {"type and mode in any case", {true, u"@Good@", script, u"x @@", u"AUTOLOOPS", u"MinusPlusCenter"}, false,
         u"", u"DataType_MinusPlusCenter", u"5", u"AutoLoops"},
        {"time ignores the length", {true, u"@Tm1@", script, u"@@", u"warning", u"time", u"3"}, false, u"",
         u"DataType_Time", u"20", u"WarningNotifications"},
        {"a name of three", {true, u"@A@", script, u"@@", u"auto"}, false, u"Command too Short.\r\n", u"", u"50",
         u"AutoChange"},
        {"no name between the signs", {true, u"@@@@", script, u"@@", u"auto"}, false,
         u"Command name can only hold letters and digits between the '@'.\r\n", u"", u"50", u"AutoChange"},
        {"length 3", {true, u"@Len@", script, u"@@", u"auto", u"", u"3"}, false, u"", u"", u"50", u"AutoChange"},
        {"length 600", {true, u"@Len@", script, u"@@", u"auto", u"", u"600"}, false, u"", u"", u"500", u"AutoChange"},
        {"length 120", {true, u"@Len@", script, u"@@", u"auto", u"", u"120"}, false, u"", u"", u"120", u"AutoChange"},
        {"no length", {true, u"@Len@", script, u"@@", u"auto"}, false, u"", u"", u"50", u"AutoChange"},
        {"AutoChange is no announce word", {true, u"@Good@", script, u"x @@", u"AutoChange"}, false,
         u"Invalid Announce Mode: AutoChange", u"", u"50", u"AutoChange"},
        {"no announce mode", {true, u"@Good@", script, u"x @@"}, false, u"Invalid Announce Mode: ", u"", u"50", u""},
        {"every error of a new command, in order", {true, u"ab", u"x", u"none", u"loud", u"Meter"}, false,
         u"Command too Short.\r\ncommand needs to be started and finished with '@'\r\nThere is a problem with the "
         u"VDJ Script\r\nThe Speach parameter does not have a '@@' placeholder.\r\nInvalid Command Data Type: "
         u"Meter\r\nInvalid Announce Mode: loud",
         u"", u"", u"loud"},
        {"a name with a blank", {true, u"@My Cmd@", script, u"@@", u"auto"}, false,
         u"Command name can only hold letters and digits between the '@'.\r\n", u"", u"50", u"AutoChange"},
        {"a name with a quote entity", {true, u"@a&quot;b@", script, u"@@", u"auto"}, false,
         u"Command name can only hold letters and digits between the '@'.\r\n", u"", u"50", u"AutoChange"},
        // A command that exists needs no script, template or rule; a word that
        // is no rule goes in as written.
        {"existing, template only", {true, u"@MasterVolume@", u"", u"Volume now"}, true, u"", u"", u"50", u""},
        {"existing, odd mode", {true, u"@MasterVolume@", u"x", u"", u"loud"}, true, u"", u"", u"50", u"loud"},
        {"existing, bad type", {true, u"@MasterVolume@", u"", u"", u"", u"Meter"}, true,
         u"Invalid Command Data Type: Meter\r\n", u"", u"", u""},
        {"existing bare name", {true, u"swdeckselect", u"", u"x"}, true,
         u"command needs to be started and finished with '@'\r\n", u"", u"50", u""},
    };
    for (const Case& c : cases) {
        const vdjlink::CustomCommandVerdict verdict = CheckCustomCommandLine(c.line, c.existing);
        EXPECT_EQ(verdict.errors, c.errors) << c.what;
        EXPECT_EQ(verdict.DataType, c.dataType) << c.what;
        EXPECT_EQ(verdict.TotalChars, c.totalChars) << c.what;
        EXPECT_EQ(verdict.AutoAnnounce, c.autoAnnounce) << c.what;
    }
}

class CustomCommandFiles : public LinkTest {
protected:
    const vdjlink::VDJDataEntry& Last() const { return Table()->VDJData.back(); }
};

TEST_F(CustomCommandFiles, TheDefaultFileIsWrittenOnlyWhenMissingOrUnderTwoBytes) {
    const std::string mine = "\xEF\xBB\xBF<corvalen Command=\"@Mine@\" AnnounceMode=\"auto\" Speech=\"m @@\" "
                             "Script=\"get_text &quot;`m`&quot;\" />";
    struct Case {
        const char* what;
        std::optional<std::string> before;
        bool rewritten;
    };
    const Case cases[] = {
        {"missing", std::nullopt, true},
        {"empty", "", true},
        {"one byte", "x", true},
        {"two bytes", "ab", false},
        {"the user's own", mine, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folders.Native(Docs() + u"\\Corvalen"));
        if (c.before) Write(DefaultFilePath(), *c.before);
        ASSERT_TRUE(vdjlink::SetupCommandData());
        if (c.rewritten) {
            EXPECT_EQ(folders.Read(DefaultFilePath()), embedded::DataText("vdjlink/AccessibilityScripts.xml"));
            EXPECT_EQ(Last().ShowTextCommand, u"@AskTheDJ@");
        } else {
            EXPECT_EQ(folders.Read(DefaultFilePath()), *c.before);
            EXPECT_EQ(Table()->VDJData.size(), c.before == mine ? 919u : 918u);
        }
    }
    // The user's file starts with a byte-order mark, which is no part of its first line.
    EXPECT_EQ(Last().ShowTextCommand, u"@Mine@");
}

// Whatever stands in the default file's place, the build goes on without it.
TEST_F(CustomCommandFiles, AFolderInTheDefaultFilesPlaceIsPassedOver) {
    std::filesystem::create_directories(folders.Native(DefaultFilePath()));
    ASSERT_TRUE(vdjlink::SetupCommandData());
    EXPECT_EQ(Table()->VDJData.size(), 918u);
    EXPECT_TRUE(MessagesShown().empty());
    EXPECT_TRUE(std::filesystem::is_directory(folders.Native(DefaultFilePath())));
}

TEST_F(CustomCommandFiles, ALineForABuiltInCommandChangesOnlyWhatItGives) {
    vdjlink::RegisterServices();
    ASSERT_TRUE(vdjlink::SetupCommandData());
    const auto before = Table();
    Write(CustomMapper(u"tweaks.xml"),
          "<corvalen Command=\"@SelectedDeck@\" Speech=\"Now on deck @@\" />\r\n"
          "<corvalen Command=\"@MasterVolume@\" Script=\"x\" Speech=\"no marker\" AnnounceMode=\"Quietly\" "
          "Type=\"leftright\" Length=\"300\" Linked=\"@Other@\" Delay=\"P9\" Default=\"9\" />\r\n");
    ASSERT_TRUE(vdjlink::SetupCommandData());
    EXPECT_TRUE(MessagesShown().empty());
    const auto after = Table();
    EXPECT_EQ(after->VDJData.size(), before->VDJData.size());
    // Headers and lengths stay, so VirtualDJ's device definition does not change.
    EXPECT_EQ(after->PresetDeviceText, before->PresetDeviceText);

    const auto* deck = Command(u"@SelectedDeck@");
    EXPECT_EQ(deck->SpeakTextString, u"Now on deck @@");
    EXPECT_EQ(deck->SysEx, u"F0213F001101");
    EXPECT_EQ(deck->SkipTranslation, 0);
    EXPECT_EQ(deck->VDJScript, before->VDJData[0].VDJScript);

    const auto* master = Command(u"@MasterVolume@");
    EXPECT_EQ(master->VDJScript, u"x");
    EXPECT_EQ(master->SpeakTextString, u"no marker");
    EXPECT_EQ(master->AutoAnnounce, u"Quietly");
    EXPECT_EQ(master->DataType, u"DataType_LeftRight");
    EXPECT_EQ(master->TotalChars, u"5");
    EXPECT_EQ(master->LinkedData + master->DelaySpec + master->DefaultValue + master->Value.Get(), u"");
    EXPECT_EQ(master->IsCustomCommand, 0);

    // English keeps the new template; a language that has the command speaks its own.
    ASSERT_TRUE(localization::LoadLanguageCommandData(u"en"));
    EXPECT_EQ(Command(u"@SelectedDeck@")->SpeakTextString, u"Now on deck @@");
    ASSERT_TRUE(localization::LoadLanguageCommandData(u"es"));
    EXPECT_EQ(Command(u"@SelectedDeck@")->SpeakTextString, u"Plato seleccionado @@");
    ASSERT_TRUE(localization::LoadLanguageCommandData(u"en"));
    EXPECT_EQ(Command(u"@SelectedDeck@")->SpeakTextString, u"Now on deck @@");
}

TEST_F(CustomCommandFiles, NewCommandsTakeEveryFieldTheLineGives) {
    Write(CustomMapper(u"new.xml"),
          "<corvalen Command=\"@Fresh1@\" Script=\"get_text &quot;`a`&quot;\" Speech=\"fresh @@\" "
          "AnnounceMode=\"autoparam\" Length=\"120\" Linked=\"@MasterVolume@\" Delay=\"C300\" Default=\"DONTSPEAK\" />");
    ASSERT_TRUE(vdjlink::SetupCommandData());
    // The value starts empty: the default becomes the value only when the link ends.
    EXPECT_EQ(Fields(Last()), Fields({.ShowTextCommand = u"@Fresh1@",
                                      .SysEx = u"F0213F00181A",
                                      .LinkedData = u"@MasterVolume@",
                                      .AutoAnnounce = u"AutoParam",
                                      .SpeakTextString = u"fresh @@",
                                      .TotalChars = u"120",
                                      .VDJScript = u"get_text &quot;`a`&quot;",
                                      .DefaultValue = u"DONTSPEAK",
                                      .DelaySpec = u"C300",
                                      .SkipTranslation = 1,
                                      .IsCustomCommand = 1}));
}

TEST_F(CustomCommandFiles, ABadLineShowsAllItsErrorsOnceAndTheFileGoesOn) {
    Write(DefaultFilePath(),
          "<corvalen command=\"@Lower@\" AnnounceMode=\"auto\" Speech=\"x @@\" Script=\"get_text &quot;`a`&quot;\" />\n"
          "<corvalen Command=\"@After@\" AnnounceMode=\"auto\" Speech=\"x @@\" Script=\"get_text &quot;`a`&quot;\" />\n");
    Write(CustomMapper(u"Map One.xml"),
          "<corvalen Command=\"@Bad Name@\" AnnounceMode=\"auto\" Speech=\"x @@\" Script=\"get_text x\" />\r"
          "<corvalen Command=\"@Fine@\" AnnounceMode=\"AutoChange\" Speech=\"x @@\" Script=\"get_text x\" />\r"
          "<corvalen Command=\"@Good@\" AnnounceMode=\"auto\" Speech=\"x @@\" Script=\"get_text x\" />\r");
    ASSERT_TRUE(vdjlink::SetupCommandData());
    ASSERT_EQ(MessagesShown().size(), 3u);
    EXPECT_EQ(MessagesShown()[0].title, u"Error in Command Import From AccessibilityScripts.xml");
    EXPECT_EQ(MessagesShown()[0].text,
              u"Error with command \r\nCommand too Short.\r\ncommand needs to be started and finished with '@'\r\n");
    EXPECT_EQ(MessagesShown()[0].type & 0xF0u, platform::kIconError);
    EXPECT_EQ(MessagesShown()[1].title, u"Error in Command Import From Map One.xml");
    EXPECT_EQ(MessagesShown()[1].text,
              u"Error with command @Bad Name@\r\nCommand name can only hold letters and digits between the '@'.\r\n");
    EXPECT_EQ(MessagesShown()[2].text, u"Error with command @Fine@\r\nInvalid Announce Mode: AutoChange");
    const std::vector<std::u16string> names = Names();
    EXPECT_EQ(std::vector<std::u16string>(names.end() - 2, names.end()),
              (std::vector<std::u16string>{u"@After@", u"@Good@"}));
}

TEST_F(CustomCommandFiles, CustomMapperFilesAreReadInNameOrder) {
    auto line = [](const char* name, const char* speech) {
        return std::string("<corvalen Command=\"") + name + "\" AnnounceMode=\"auto\" Speech=\"" + speech +
               "\" Script=\"get_text x\" />\r\n";
    };
    Write(CustomMapper(u"b.xml"), line("@FromB@", "b @@") + line("@Shared@", "from b @@"));
    Write(CustomMapper(u"A.xml"), line("@FromA@", "a @@") + line("@Shared@", "from a @@"));
    Write(CustomMapper(u"c.XML"), line("@FromC@", "c @@"));
    Write(CustomMapper(u"notes.txt"), line("@NotRead@", "n @@"));
    Write(CustomMapper(u"d.xmlx"), line("@NotReadEither@", "n @@"));
    // A folder named like a map and a file that cannot be read are passed over.
    std::filesystem::create_directories(folders.Native(CustomMapper(u"folder.xml")));
#ifndef _WIN32
    std::filesystem::create_symlink(folders.Native(CustomMapper(u"gone")), folders.Native(CustomMapper(u"broken.xml")));
#endif
    ASSERT_TRUE(vdjlink::SetupCommandData());
    EXPECT_TRUE(MessagesShown().empty());
    const std::vector<std::u16string> names = Names();
    EXPECT_EQ(std::vector<std::u16string>(names.begin() + 918, names.end()),
              (std::vector<std::u16string>{u"@KaraokeShow@", u"@Karaoke@", u"@AskTheDJ@", u"@FromA@", u"@Shared@",
                                           u"@FromB@", u"@FromC@"}));
    // A later file's line for the same name changes the earlier file's command.
    EXPECT_EQ(Command(u"@Shared@")->SpeakTextString, u"from b @@");
    EXPECT_EQ(Command(u"@Shared@")->SysEx, u"F0213F00181B");
}

TEST_F(CustomCommandFiles, OddBytesAndOverlongLines) {
    std::string longLine = "<corvalen Command=\"@Long@\" AnnounceMode=\"auto\" Speech=\"x @@\" Script=\"";
    longLine += std::string(70 * 1024, 'a') + "\" />\n";
    Write(CustomMapper(u"odd.xml"),
          longLine + "<corvalen Command=\"@Bytes@\" AnnounceMode=\"auto\" Speech=\"x \xC3 @@\" Script=\"get_text \xFF\" />");
    ASSERT_TRUE(vdjlink::SetupCommandData());
    EXPECT_TRUE(MessagesShown().empty());
    EXPECT_EQ(Command(u"@Long@"), nullptr);
    ASSERT_NE(Command(u"@Bytes@"), nullptr);
    EXPECT_EQ(Command(u"@Bytes@")->SpeakTextString, u"x \uFFFD @@");
    EXPECT_EQ(Command(u"@Bytes@")->VDJScript, u"get_text \uFFFD");
}

TEST_F(CustomCommandFiles, PastTheLastIdEachFileSaysSoOnceAndStops) {
    // 918 built-in, 998 user and the 3 default commands take every id.
    SetManyUserCommands(998);
    auto line = [](const char* name, const char* speech) {
        return std::string("<corvalen Command=\"") + name + "\" AnnounceMode=\"auto\" Speech=\"" + speech +
               "\" Script=\"get_text x\" />\n";
    };
    Write(CustomMapper(u"a.xml"), line("@New1@", "n @@") + line("@New2@", "n @@") + line("@MasterVolume@", "late @@"));
    Write(CustomMapper(u"b.xml"), line("@MasterVolume@", "changed @@") + line("@New3@", "n @@"));
    ASSERT_TRUE(vdjlink::SetupCommandData());
    EXPECT_EQ(Table()->VDJData.size(), 1919u);
    EXPECT_EQ(Last().ShowTextCommand, u"@AskTheDJ@");
    EXPECT_EQ(Last().SysEx, u"F0213F001F7F");
    ExpectOnlyMaximumBoxes(2);
    // The first file stops at its first new command; the second changes a
    // command before its own new one.
    EXPECT_EQ(Command(u"@MasterVolume@")->SpeakTextString, u"changed @@");
}

}  // namespace
