// The user's controller maps on disk: their deployment into "Mappers", their
// import with the registration in VirtualDJ's settings.xml, and the editor
// driven through the headless model, end to end. The dialogs are answered on
// the host's headless model.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/controller_editor.h"
#include "content/controller_maps.h"
#include "content/custom_keymap.h"
#include "content/quick_select.h"
#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Fixtures_content.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "support/test_env.h"
#include "support/window_test.h"
#include "support/xml_check.h"

namespace {

using core::FromUtf8;
using core::ToUtf8;
namespace host = platform::host;

// Raw fixture bytes, byte order mark included, as a user's file would hold them. Unlike the text
// helper in the map text tests, nothing is stripped.
std::string Fixture(std::string_view name) {
    return std::string(embedded::Fixtures_contentText("controllers/" + std::string(name)));
}

// Sets up each test. VirtualDJ's documents path points into the test folders, settings are reset
// and the quick-select pad page table is loaded so that deployment can expand the pad page macros.
// settings.xml starts from the fixture with a controller list, and both map folders exist.
class ControllerMapsTest : public testsupport::WindowTest {
protected:
    ControllerMapsTest() {
        docs_ = folders.Documents() + u"\\VirtualDJ";
        core::Identity().VDJDocsPath = docs_;
        core::ResetSettings();
        content::LoadQuickSelectPadPageTable();
        host::ResetGui();
        folders.Write(docs_ + u"\\settings.xml", Fixture("settings_list.xml"));
        std::filesystem::create_directories(folders.Native(docs_ + u"\\Mappers"));
        std::filesystem::create_directories(folders.Native(docs_ + u"\\CustomMappers"));
    }
    // Undoes what the tests set globally: the deployment hook installed by the editor test, the
    // headless GUI state, the documents path and the settings, so the next test starts without
    // them.
    ~ControllerMapsTest() override {
        content::SetCheckCustomControllerFile(nullptr);
        host::ResetGui();
        core::Identity().VDJDocsPath.clear();
        core::ResetSettings();
    }
    std::u16string Custom(std::u16string_view name) const { return docs_ + u"\\CustomMappers\\" + std::u16string(name); }
    std::u16string Mapped(std::u16string_view name) const { return docs_ + u"\\Mappers\\" + std::u16string(name); }
    // A folder outside VirtualDJ's tree, where the import's file chooser finds the map.
    std::u16string Outside(std::u16string_view name) const { return folders.Documents() + u"\\Maps\\" + std::u16string(name); }
    std::u16string Settings() const { return docs_ + u"\\settings.xml"; }
    // A negative size is taken to mean there is no such file.
    static bool Exists(std::u16string_view path) { return platform::FileSize(path) >= 0; }

    std::u16string docs_;
};

// ---- Deployment ---------------------------------------------------------------

TEST_F(ControllerMapsTest, DeploysControllerMapsOnlyWithOneNoteAndExpandedMacros) {
    // Only tideline_dm4, pulsar_mini and with_note of these seven fixtures are expected in
    // Mappers. The keyboard, SIMPLE_MIDI_, Corvalen and custom-command files are not deployed.
    for (const char* name : {"tideline_dm4.xml", "pulsar_mini.xml", "with_note.xml", "keyboard_map.xml",
                             "simple_midi.xml", "corvalen_box.xml", "custom_commands.xml"}) {
        folders.Write(Custom(FromUtf8(name)), Fixture(name));
    }
    // A controller map under the custom keymap's name is never deployed here;
    // nor is a map under another extension.
    folders.Write(Custom(u"KEYBOARD - CustomAccessKeys.xml"), Fixture("tideline_dm4.xml"));
    folders.Write(Custom(u"other.map"), Fixture("tideline_dm4.xml"));
    // A copy whose source is gone is left in Mappers, not removed.
    folders.Write(Mapped(u"gone.xml"), "a copy whose source is gone");
    content::CheckCustomControllerFile();

    // "other.xml" checks that the ".map" file was not deployed under a renamed extension.
    for (const char* name : {"keyboard_map.xml", "simple_midi.xml", "corvalen_box.xml", "custom_commands.xml",
                             "KEYBOARD - CustomAccessKeys.xml", "other.map", "other.xml"}) {
        EXPECT_FALSE(Exists(Mapped(FromUtf8(name)))) << name;
    }
    EXPECT_EQ(folders.Read(Mapped(u"gone.xml")), "a copy whose source is gone");

    const std::string tideline = folders.Read(Mapped(u"tideline_dm4.xml"));
    const std::string note = ToUtf8(localization::kGeneratedFileNote);
    // The note goes after the info line, with a blank line on each side and before the first map
    // line. The copy ends with an extra CRLF after "</mapper>".
    EXPECT_NE(tideline.find("\">\r\n\t<info>Two-deck controller made up for the tests.</info>\r\n\r\n" + note +
                            "\r\n\r\n\t<map value=\"PLAY\""),
              std::string::npos);
    EXPECT_TRUE(tideline.ends_with("</mapper>\r\n\r\n"));
    // The quick-select macros became the pad pages of the current values.
    const std::string pulsar = folders.Read(Mapped(u"pulsar_mini.xml"));
    EXPECT_EQ(pulsar.find("^^"), std::string::npos);
    EXPECT_EQ(pulsar.find("%%"), std::string::npos);
    EXPECT_NE(pulsar.find("action=\"pad_pages &quot;"), std::string::npos);
    EXPECT_EQ(core::CountOf(FromUtf8(folders.Read(Mapped(u"with_note.xml"))), localization::kGeneratedFileNote), 1u);

    // A second run gives the same bytes; a source that cannot be read is
    // passed over and its copy stays.
    content::CheckCustomControllerFile();
    EXPECT_EQ(folders.Read(Mapped(u"tideline_dm4.xml")), tideline);
    EXPECT_EQ(folders.Read(Mapped(u"pulsar_mini.xml")), pulsar);
    // The source is replaced by a folder of the same name, which cannot be read as a file.
    std::filesystem::remove(folders.Native(Custom(u"tideline_dm4.xml")));
    std::filesystem::create_directories(folders.Native(Custom(u"tideline_dm4.xml")));
    content::CheckCustomControllerFile();
    EXPECT_EQ(folders.Read(Mapped(u"tideline_dm4.xml")), tideline);
}

// With the CustomMappers folder gone, and then with no documents path at all, deployment writes
// nothing to Mappers.
TEST_F(ControllerMapsTest, DeploymentWithoutFoldersDoesNothing) {
    std::filesystem::remove_all(folders.Native(docs_ + u"\\CustomMappers"));
    content::CheckCustomControllerFile();
    core::Identity().VDJDocsPath.clear();
    content::CheckCustomControllerFile();
    EXPECT_TRUE(std::filesystem::is_empty(folders.Native(docs_ + u"\\Mappers")));
}

// ---- Import -------------------------------------------------------------------

TEST_F(ControllerMapsTest, ImportRegistersTheMapAsTheSettingsAllow) {
    // The registration line the import should write; mapper is the file name without its
    // extension.
    const std::string line = "<controller name=\"Tideline DM4\" mapper=\"tideline_dm4\" />";
    const std::u16string saved = localization::LangControllerMapSaved();
    const std::u16string updated = localization::LangControllerMapUpdated();
    const std::u16string already = localization::LangControllerAlreadyinSettings();
    // Each case sets how settings.xml and the target look before the import and the answer given
    // if the replace question comes, then states what must follow.
    struct Case {
        const char* settings;     // fixture name
        bool registered;          // the line is in settings.xml already
        const char* source;       // bytes already at the target, or nullptr
        int answer;               // to the replace question
        std::vector<std::u16string> boxes;
        bool sourceReplaced;
        bool notified;            // the device went into controllersNotification
    } cases[] = {
        {"settings_list.xml", false, nullptr, 0, {saved}, true, false},
        {"settings_list.xml", false, "", 0, {saved}, true, false},  // an empty source: no question
        {"settings_list.xml", false, "old", platform::kAnswerYes, {localization::LangControlerAlreadyExists(), updated, saved}, true, true},
        {"settings_list.xml", false, "old", platform::kAnswerNo, {localization::LangControlerAlreadyExists(), saved}, false, true},
        {"settings_list.xml", true, "old", platform::kAnswerNo, {localization::LangControlerAlreadyExists(), already}, false, false},
        {"settings_list.xml", true, "old", platform::kAnswerYes, {localization::LangControlerAlreadyExists(), updated}, true, false},
        {"settings_list.xml", true, nullptr, 0, {already}, true, false},
        {"settings_empty_list.xml", false, nullptr, 0, {saved}, true, false},
        {"settings_no_list.xml", false, "old", platform::kAnswerYes, {localization::LangControlerAlreadyExists(), updated, localization::LangControllerNotRegistered()}, true, false},
    };
    const std::string map = Fixture("tideline_dm4.xml");
    folders.Write(Outside(u"tideline_dm4.xml"), map);
    // Each pass rebuilds settings.xml and inserts the line first when the case is registered. It
    // clears the target and its backup, then queues the chooser's path and, if the case has one,
    // the answer to the replace question. An answer of 0 queues nothing; those cases expect no
    // replace question.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + (c.registered ? " registered" : "") + " source " +
                     (c.source ? c.source : "none") + " answer " + std::to_string(c.answer));
        std::string settings = Fixture(c.settings);
        if (c.registered) {
            // The line goes right before the closing tag, tab-indented like the fixture.
            settings.replace(settings.find("\t\t</controllersCustomization>"), 0, "\t\t\t" + line + "\r\n");
        }
        folders.Write(Settings(), settings);
        std::filesystem::remove(folders.Native(Custom(u"tideline_dm4.xml")));
        std::filesystem::remove(folders.Native(Custom(u"tideline_dm4.xml.bak")));
        if (c.source) folders.Write(Custom(u"tideline_dm4.xml"), c.source);
        host::ClearShownDialogs();
        host::QueueAnswer(Outside(u"tideline_dm4.xml"));
        if (c.answer) host::QueueAnswer(c.answer);
        content::ImportCustomControllerMap();

        EXPECT_EQ(BoxTexts(), c.boxes);
        // The target holds the imported map only when it was replaced; otherwise the old bytes
        // stay.
        EXPECT_EQ(folders.Read(Custom(u"tideline_dm4.xml")), c.sourceReplaced ? map : c.source);
        // A backup exists only when a non-empty source was replaced. "old" answered Yes makes one,
        // and an empty source never does.
        EXPECT_EQ(Exists(Custom(u"tideline_dm4.xml.bak")), c.sourceReplaced && c.source && *c.source);
        const std::string after = folders.Read(Settings());
        // settings.xml changes only when the last box is the saved message. The "already
        // registered" and "not registered" outcomes leave it byte for byte.
        const bool wrote = c.boxes.back() == saved;
        if (!wrote) {
            EXPECT_EQ(after, settings);
            continue;
        }
        // The empty-list fixture is indented with spaces. The new line is expected with nine
        // spaces before it and eight before the closing tag, while the other fixtures use tabs.
        if (std::string(c.settings) == "settings_empty_list.xml") {
            EXPECT_NE(after.find("<controllersCustomization>\r\n         " + line + "\r\n        </controllersCustomization>"),
                      std::string::npos);
        } else {
            EXPECT_NE(after.find("\t\t\t" + line + "\r\n\t\t</controllersCustomization>"), std::string::npos);
        }
        // The device's earlier line for another map stays.
        if (std::string(c.settings) == "settings_list.xml") {
            EXPECT_NE(after.find("mapper=\"Old DM4 Map\""), std::string::npos);
        }
        // The device name is expected in controllersNotification, after "CorvalenVellisto, ", only
        // where a non-empty source existed, the line was not yet registered and settings.xml was
        // written. This holds whether the source was replaced or kept.
        EXPECT_EQ(after.find("CorvalenVellisto, Tideline DM4<") != std::string::npos, c.notified);
    }
}

// The target keeps the stem "Bob's & Co.v2", and only its last extension becomes ".xml". In
// settings.xml the mapper attribute escapes "&" but leaves the apostrophe, and the device name's
// letter beyond ASCII is written as a numeric character reference.
TEST_F(ControllerMapsTest, ImportNamesTheMapAfterTheFileAndEscapesTheLine) {
    folders.Write(Outside(u"Bob's & Co.v2.map"), Fixture("pulsar_mini.xml"));
    host::QueueAnswer(Outside(u"Bob's & Co.v2.map"));
    content::ImportCustomControllerMap();
    EXPECT_EQ(folders.Read(Custom(u"Bob's & Co.v2.xml")), Fixture("pulsar_mini.xml"));  // bytes unchanged, BOM too
    const std::string after = folders.Read(Settings());
    EXPECT_NE(after.find("<controller name=\"Puls&#228;r &amp; Sons Mini\" mapper=\"Bob's &amp; Co.v2\" />"),
              std::string::npos);
    std::vector<xmlcheck::XmlItem> items;
    std::string error;
    // The settings file with the new line still parses as XML.
    EXPECT_TRUE(xmlcheck::ParseXml(after, items, error)) << error;
}

// Keyboard maps, custom command files, an unclosed device attribute and an empty device name are
// refused with the error box; a missing file and a cancelled chooser end silently. No case writes
// a source or touches settings.xml.
TEST_F(ControllerMapsTest, ImportRefusesWhatIsNoControllerMap) {
    const std::string settings = folders.Read(Settings());
    struct Case {
        const char* file;
        std::string bytes;  // written unless empty
        bool refused;       // the error box shows
    } cases[] = {
        {"keys.xml", Fixture("keyboard_map.xml"), true},
        {"commands.xml", Fixture("custom_commands.xml"), true},
        {"open.xml", "<mapper device=\"Tideline", true},
        {"empty.xml", "<mapper device=\"\">", true},
        {"missing.xml", "", false},
        {"", "", false},  // the chooser was cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        host::ClearShownDialogs();
        if (!c.bytes.empty()) folders.Write(Outside(FromUtf8(c.file)), c.bytes);
        host::QueueAnswer(*c.file ? Outside(FromUtf8(c.file)) : u"");
        content::ImportCustomControllerMap();
        EXPECT_EQ(BoxTexts(), c.refused ? std::vector<std::u16string>{localization::LangNotCustomControllerMap()}
                                        : std::vector<std::u16string>{});
    }
    EXPECT_TRUE(std::filesystem::is_empty(folders.Native(docs_ + u"\\CustomMappers")));
    EXPECT_EQ(folders.Read(Settings()), settings);
}

// A folder at the target path makes the source write fail. Only the not-saved box shows, and
// settings.xml is untouched.
TEST_F(ControllerMapsTest, ImportThatCannotWriteTheSourceRegistersNothing) {
    const std::string settings = folders.Read(Settings());
    std::filesystem::create_directories(folders.Native(Custom(u"tideline_dm4.xml")));
    folders.Write(Outside(u"tideline_dm4.xml"), Fixture("tideline_dm4.xml"));
    host::QueueAnswer(Outside(u"tideline_dm4.xml"));
    content::ImportCustomControllerMap();
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{localization::LangControllerMapNotSaved()});
    EXPECT_EQ(folders.Read(Settings()), settings);
}

// ---- Editor -------------------------------------------------------------------

class ControllerEditorTest : public ControllerMapsTest {
protected:
    // Runs the editor; each step runs when a window waits for the user.
    void Run(std::vector<Step> steps) {
        // Opens the editor and feeds it the steps. Whatever the steps did, both the chooser and
        // the editor must be closed when it returns.
        WindowTest::Run(std::move(steps), [] { content::OpenControllerEditor(); });
        EXPECT_FALSE(platform::IsWindowOpen(content::kControllerChooserWindow));
        EXPECT_FALSE(platform::IsWindowOpen(content::kControllerEditorWindow));
    }
    // Queues the answer to the next dialog.
    static std::function<void()> Answer(int button) {
        // The answer must be queued before the key that opens its dialog, so these steps go ahead
        // of that key.
        return [button] { host::QueueAnswer(button); };
    }
    static std::function<void()> Answer(std::u16string text) {
        return [text] { host::QueueAnswer(text); };
    }
    // The editor list's rows as UTF-8; empty when the list control is not there.
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        if (const auto info = host::ControlInfo(content::kControllerEditorList)) {
            for (const auto& row : info->items) rows.push_back(ToUtf8(row));
        }
        return rows;
    }
};

TEST_F(ControllerEditorTest, ChooserOffersControllerMapsOnly) {
    // No map at all.
    Run({});
    // With no map the editor shows only the no-configs box.
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{localization::LangControllerEditorNoConfigsFound()});

    for (const char* name : {"tideline_dm4.xml", "keyboard_map.xml", "simple_midi.xml", "corvalen_box.xml",
                             "custom_commands.xml"}) {
        folders.Write(Custom(FromUtf8(name)), Fixture(name));
    }
    folders.Write(Custom(u"pulsar_mini.XML"), Fixture("pulsar_mini.xml"));
    // The listed files include the ".XML" name in its own case and leave out the four fixtures
    // that are not controller maps.
    const std::vector<std::u16string> files = content::ControllerConfigFiles();
    EXPECT_EQ(std::set<std::u16string>(files.begin(), files.end()),
              (std::set<std::u16string>{u"tideline_dm4.xml", u"pulsar_mini.XML"}));

    std::vector<std::string> offered;
    host::ClearShownDialogs();
    // Return before a selection and Escape open no editor.
    Run({[&] {
             const auto info = host::ControlInfo(content::kControllerChooserList);
             ASSERT_TRUE(info);
             for (const auto& item : info->items) offered.push_back(ToUtf8(item));
             EXPECT_EQ(ToUtf8(platform::GetWindowTitle(content::kControllerChooserWindow)),
                       ToUtf8(localization::LangControllerConfigToOpen()));
         },
         Key(platform::kKeyReturn)});
    // Escape and a close request end the chooser as well. The chooser shows the names without
    // extension, and none of the three runs shows a box.
    Run({Key(platform::kKeyEscape)});
    Run({[] { host::RequestClose(content::kControllerChooserWindow); }});
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::string>{"pulsar_mini", "tideline_dm4"}));
    EXPECT_TRUE(BoxTexts().empty());
}

// The steps in order: pick the map and read the rows with nothing selected yet, then edit LOAD
// through the input box. Yes and H add help mode, Yes and P switch to quick-select pad pages, F1
// shows the help text, and Yes with Escape saves.
TEST_F(ControllerEditorTest, EditHelpModeAndPadPagesThenEscapeSaves) {
    const std::string original = Fixture("tideline_dm4.xml");
    folders.Write(Custom(u"tideline_dm4.xml"), original);
    std::vector<std::string> shown;
    Run({Select(content::kControllerChooserList, 0), Key(platform::kKeyReturn),
         [&] {
             EXPECT_EQ(ToUtf8(platform::GetWindowTitle(content::kControllerEditorWindow)),
                       ToUtf8(localization::LangControlerEditorTitle()) + " : tideline_dm4");
             shown = Rows();
             // -1 means no row is selected.
             EXPECT_EQ(platform::GetControlState(content::kControllerEditorList), -1);
         },
         // Return without a selected row does nothing.
         Key(platform::kKeyReturn),
         // Edit LOAD: offered in its escaped form; typed quotes are escaped.
         Select(content::kControllerEditorList, 6), Answer(u"load \"now\" & play"), Key(platform::kKeyReturn),
         [] { EXPECT_EQ(platform::GetControlState(content::kControllerEditorList), 6); },
         Answer(platform::kAnswerYes), Key('H'), Answer(platform::kAnswerYes), Key('P'), Key(platform::kKeyF1),
         Answer(platform::kAnswerYes), Key(platform::kKeyEscape)});
    ASSERT_GE(shown.size(), 7u);
    // Each row is the value, a newline and the action decoded for display.
    EXPECT_EQ(shown[6], "LOAD\ndeck 1 load & deck 1 play");

    std::vector<host::ShownDialog> dialogs = host::ShownDialogs();
    ASSERT_GE(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].kind, host::DialogKind::InputBox);
    EXPECT_EQ(ToUtf8(dialogs[0].title), "Edit Action");
    EXPECT_EQ(ToUtf8(dialogs[0].text), "Edit LOAD");
    // The input box offers the action in its escaped file form.
    EXPECT_EQ(ToUtf8(dialogs[0].defaultText), "deck 1 load &amp; deck 1 play");
    // The help text's "^" marks become CRLF when shown.
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                           localization::LangControllerAddHelpMode(), localization::LangControllerChangePadSelectToQS(),
                           core::ReplaceAll(localization::LangControllerEditorHelp(), u"^", u"\r\n"),
                           localization::LangSaveControllerConfigFile(), localization::LangControllerConfigUpdated()}));

    // The source differs only in the changed actions' values.
    const std::string saved = folders.Read(Custom(u"tideline_dm4.xml"));
    // The expected source is the original with each changed action value replaced in place.
    std::string expected = original;
    auto change = [&](const std::string& from, const std::string& to) {
        const std::size_t at = expected.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        expected.replace(at, from.size(), to);
    };
    auto help = [](const std::string& value) {
        return "var $helpmode 1 ? show_text &quot;#" + value + "&quot; 40ms : ";
    };
    // The six actions that only gain the help prefix.
    for (const char* v : {"PLAY\" action=\"", "CUE\" action=\"", "SYNC\" action=\"", "JOG\" action=\"",
                          "PITCH\" action=\"", "CROSSFADER\" action=\""}) {
        const std::string value(v);
        change(value, value + help(value.substr(0, value.find('"'))));
    }
    // LOAD carries both the help prefix and the typed text, with its quotes and "&" escaped.
    change("\"deck 1 load &amp; deck 1 play\"", "\"" + help("LOAD") + "load &quot;now&quot; &amp; play\"");
    change("\"pad_page 1\"", "\"" + help("PAGE1") + "show_text &quot;^^QSPP1^^&quot;\"");
    change("\"pad_pages 3\"", "\"" + help("PAGE3") + "pad_pages &quot;%%PadPageQS3%%&quot;\"");
    change("\"pad_page 10\"", "\"" + help("PAGE10") + "show_text &quot;^^QSPP10^^&quot;\"");
    // PAGE12 keeps "pad_page 12" and only gains the help prefix.
    change("\"pad_page 12\"", "\"" + help("PAGE12") + "pad_page 12\"");
    change("PAD1\" action=\"play", "PAD1\" action=\"" + help("PAD1") + "play");
    // The trailing LED line ties this change to the PAD1 line just before it.
    change("PAD1\" action=\"play\" />\r\n\t<map value=\"LED", "PAD1\" action=\"" + help("PAD1") + "play\" />\r\n\t<map value=\"LED");
    EXPECT_EQ(saved, expected);

    // Item 119's deployment then writes the copy with the note, the help
    // prefixes and the quick-select pad pages.
    content::SetCheckCustomControllerFile(&content::CheckCustomControllerFile);
    content::CheckCustomKeyMapFile();
    const std::string deployed = folders.Read(Mapped(u"tideline_dm4.xml"));
    EXPECT_EQ(core::CountOf(FromUtf8(deployed), localization::kGeneratedFileNote), 1u);
    EXPECT_NE(deployed.find(help("PAGE3") + "pad_pages &quot;"), std::string::npos);
    // No ^^QSPP macro survives in the deployed copy.
    EXPECT_EQ(deployed.find("^^QSPP"), std::string::npos);
}

// Three runs follow: Escape with nothing changed, a help-mode change followed by a close request,
// and a change whose save is answered No. The source keeps every byte through all three.
TEST_F(ControllerEditorTest, EscapeWithoutChangeCloseBoxAndNoAskOrWriteNothing) {
    const std::string original = "\xEF\xBB\xBF<mapper device=\"A\">\n\t\t<map value=\"X\" action=\"play\" />\n</mapper>";
    folders.Write(Custom(u"a.xml"), original);
    Run({Select(content::kControllerChooserList, 0), Key(platform::kKeyReturn), Key(platform::kKeyEscape)});
    EXPECT_TRUE(BoxTexts().empty());  // two tabs and no edit: nothing to ask
    Run({Select(content::kControllerChooserList, 0), Key(platform::kKeyReturn), Answer(platform::kAnswerYes),
         Key('H'), [] { host::RequestClose(content::kControllerEditorWindow); }});
    Run({Select(content::kControllerChooserList, 0), Key(platform::kKeyReturn), Answer(platform::kAnswerYes),
         Key('H'), Answer(platform::kAnswerNo), Key(platform::kKeyEscape)});
    EXPECT_EQ(folders.Read(Custom(u"a.xml")), original);

    // A map with LED and BAR lines only opens no editor.
    folders.Write(Custom(u"a.xml"), "<mapper device=\"A\">\n<map value=\"LED1\" action=\"x\" />\n<map value=\"BAR\" />");
    host::ClearShownDialogs();
    Run({Select(content::kControllerChooserList, 0), Key(platform::kKeyReturn)});
    EXPECT_TRUE(host::ShownDialogs().empty());
}

// Midway the CustomMappers folder is moved away and a file is put at its path, so the first save
// fails with the not-saved box and the editor stays open. Once the folder is back, the second save
// succeeds.
TEST_F(ControllerEditorTest, SaveThatFailsKeepsTheEditorOpen) {
    const std::string original = Fixture("pulsar_mini.xml");
    folders.Write(Custom(u"pulsar_mini.xml"), original);
    Run({Select(content::kControllerChooserList, 0), Key(platform::kKeyReturn),
         Answer(platform::kAnswerYes), Key('H'),
         [&] {  // the folder goes away under the editor
             // The folder is renamed rather than removed, so a later step can put it back.
             std::filesystem::rename(folders.Native(docs_ + u"\\CustomMappers"), folders.Native(docs_ + u"\\Moved"));
             folders.Write(docs_ + u"\\CustomMappers", "a file");
         },
         Answer(platform::kAnswerYes), Key(platform::kKeyEscape),
         [] { EXPECT_TRUE(platform::IsWindowOpen(content::kControllerEditorWindow)); },
         [&] {
             std::filesystem::remove(folders.Native(docs_ + u"\\CustomMappers"));
             std::filesystem::rename(folders.Native(docs_ + u"\\Moved"), folders.Native(docs_ + u"\\CustomMappers"));
         },
         Answer(platform::kAnswerYes), Key(platform::kKeyEscape)});
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                           localization::LangControllerRemoveHelpMode(), localization::LangSaveControllerConfigFile(),
                           localization::LangControllerMapNotSaved(), localization::LangSaveControllerConfigFile(),
                           localization::LangControllerConfigUpdated()}));
    // Help mode was present (PLAY): removing it touched only that action; the
    // BOM, the LF line ends and the single-quoted line stay.
    std::string expected = original;
    // The pulsar fixture starts in help mode, so H removes it; only the PLAY action carried the
    // prefix.
    const std::string from = "var $helpmode 1 ? show_text &quot;#PLAY&quot; 40ms : play_pause";
    expected.replace(expected.find(from), from.size(), "play_pause");
    EXPECT_EQ(folders.Read(Custom(u"pulsar_mini.xml")), expected);
}

}  // namespace

#endif
