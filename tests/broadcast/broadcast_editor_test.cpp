// The broadcast editor driven on the headless GUI model: opening in each mode
// with its repairs, edits through the value chooser, a new and a deleted
// configuration, mode changes, backup and restore, the close question, and
// that no secret reaches the diagnostics log or a crash report written after.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "broadcast/broadcast_chooser.h"
#include "broadcast/broadcast_editor.h"
#include "broadcast/broadcast_list.h"
#include "broadcast/services.h"
#include "core/crash_report.h"
#include "core/diagnostics.h"
#include "core/line_cipher.h"
#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Fixtures_broadcast.h"
#include "localization/named_texts.h"
#include "platform/code_signature.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "shell/main_menu.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "support/test_env.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"

namespace {

namespace host = platform::host;
using namespace broadcast;

// Fixture for the broadcast editor on the headless GUI. The constructor resets the GUI, settings
// and diagnostics, points the documents path at a test folder, loads a font, and writes the
// embedded broadcast_settings.xml as settings.xml, keeping it in fixture_ for comparisons. The
// destructor clears the path, resets settings and diagnostics, drops the idle handler and resets
// the GUI, so no script or state reaches the next test.
class BroadcastEditor : public testing::Test {
protected:
    BroadcastEditor() {
        host::ResetGui();
        docs_ = folders.Documents() + u"\\VirtualDJ";
        folders.Write(docs_ + u"\\Languages\\english.xml", "<language/>");
        core::Identity().VDJDocsPath = docs_;
        core::ResetSettings();
        core::InitDiagnostics();
        vdjsettings::MarkGuiThread();
        platform::LoadFont(1, u"Ariel", 18);
        fixture_ = std::string(embedded::Fixtures_broadcastText("broadcast_settings.xml"));
        Write(fixture_);
    }
    ~BroadcastEditor() override {
        core::Identity().VDJDocsPath.clear();
        core::ResetSettings();
        core::InitDiagnostics();
        host::SetIdleHandler(nullptr);
        host::ResetGui();
    }

    // Write and Read act on settings.xml in the test documents folder, byte for byte.
    void Write(std::string_view bytes) const { folders.Write(docs_ + u"\\settings.xml", bytes); }
    std::string Read() const { return folders.Read(docs_ + u"\\settings.xml"); }
    // Returns the fixture with one option's value replaced, going through the store form and back,
    // so the bytes come out as the settings code writes them. Tests use it to open the editor in
    // another mode.
    std::string WithOption(std::string_view name, std::string_view value) const {
        const std::u16string store = vdjsettings::StoreFromFileBytes(fixture_);
        return vdjsettings::FileBytesFromStore(vdjsettings::SetValueInTags(store, core::FromUtf8(name), core::FromUtf8(value)));
    }

    // Runs the steps one at a time, each when the code waits for the user.
    static void Script(std::vector<std::function<void()>> steps) {
        // The steps and the position live in shared pointers, so the idle handler's copies keep
        // them alive after Script returns. Each idle call runs the next step once; after the last
        // step the handler does nothing.
        auto queue = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        auto next = std::make_shared<std::size_t>(0);
        host::SetIdleHandler([queue, next] {
            if (*next < queue->size()) (*queue)[(*next)++]();
        });
    }
    // Returns one text per row from the given column: column 0 holds the field names and column 1
    // the values as shown.
    static std::vector<std::u16string> Rows(int column = 0) {
        std::vector<std::u16string> rows;
        for (int i = 0; i < platform::CountItems(kBroadcastSettingsList); ++i) {
            rows.push_back(platform::GetItemText(kBroadcastSettingsList, i, column));
        }
        return rows;
    }
    // Returns the position of the first row whose name column matches, or -1 when none does.
    static int RowOf(std::u16string_view name) {
        for (int i = 0; i < platform::CountItems(kBroadcastSettingsList); ++i) {
            if (platform::GetItemText(kBroadcastSettingsList, i) == name) return i;
        }
        return -1;
    }
    // Return on the row (the list takes the focus first).
    static void EditRow(std::u16string_view name) {
        host::Click(kBroadcastSettingsList);
        const int row = RowOf(name);
        // An ASSERT in a void helper only returns from the helper; the message names the row that
        // was missing.
        ASSERT_GE(row, 0) << core::ToUtf8(name);
        host::SelectItem(kBroadcastSettingsList, row);
        host::PressKey(platform::kKeyReturn);
    }
    // In the open chooser list: selects the item and presses Return.
    static void Choose(std::u16string_view item) {
        // When several items match, the last one stays selected. When none does, Return takes
        // whatever the list already had selected.
        for (int i = 0; i < platform::CountItems(kBroadcastValueList); ++i) {
            if (platform::GetItemText(kBroadcastValueList, i) == item) host::SelectItem(kBroadcastValueList, i);
        }
        host::PressKey(platform::kKeyReturn);
    }
    // Opens the editor on `file`, runs `steps` (an edit), then closes it,
    // answering Yes when asked to save; returns the edited row's value as the
    // list shows it after the edit.
    std::u16string EditAndClose(const std::string& file, std::u16string_view row,
                                std::vector<std::function<void()>> steps) {
        // The file is written before the editor opens, so each case starts from its own bytes.
        Write(file);
        // The standing answer replies Yes only to the "settings changed" question; any other
        // dialog falls through to the queued answers.
        host::SetStandingAnswer([](const host::ShownDialog& d) -> std::optional<int> {
            if (d.text == localization::LangBroadcastSettingsChanged()) return platform::kAnswerYes;
            return std::nullopt;
        });
        std::u16string shown = u"(no row)";
        // The appended last step reads the edited row's value column before Escape, so shown holds
        // the value after the edit. It stays "(no row)" if the row has gone.
        steps.push_back([&shown, name = std::u16string(row)] {
            if (const int at = RowOf(name); at >= 0) shown = platform::GetItemText(kBroadcastSettingsList, at, 1);
            host::PressKey(platform::kKeyEscape);
        });
        Script(std::move(steps));
        // The steps run from the idle handler, and this call returns once the last step has closed
        // the editor, so shown is filled by then.
        OpenBroadcastSetting();
        // Cleared after the editor returns, so the standing Yes answers nothing later in the test.
        host::SetStandingAnswer(nullptr);
        return shown;
    }
    // The broadcast block of a settings text, to show when a check fails.
    static std::string Block(const std::string& text) {
        const std::size_t start = text.find("<broadcast>");
        // Returns the text from "<broadcast>" up to, but not including, "</broadcast>"; with no
        // block, it returns the whole text.
        return start == std::string::npos ? text : text.substr(start, text.find("</broadcast>") - start);
    }
    // Keeps only the "settings changed" questions, so the counts ignore other boxes.
    static std::vector<std::u16string> Questions() {
        std::vector<std::u16string> texts;
        for (const host::ShownDialog& d : host::ShownDialogs()) {
            if (d.text == localization::LangBroadcastSettingsChanged()) texts.push_back(d.text);
        }
        return texts;
    }

    testsupport::TestFolders folders;
    testsupport::ManualClock clock;
    std::u16string docs_;
    std::string fixture_;
};

TEST_F(BroadcastEditor, OneGenreChangedChangesOnlyThatServersElement) {
    std::vector<std::u16string> names, values;
    std::u16string title;
    // The first step records the title and rows, checks that focus is on the mode list with item 2
    // selected, queues a genre holding double quotes, and edits the genre row. The second step
    // closes with Yes.
    Script({[&] {
                title = platform::GetWindowTitle(kBroadcastWindow);
                names = Rows();
                values = Rows(1);
                EXPECT_EQ(platform::FocusedControl(), kBroadcastModeList);
                EXPECT_EQ(platform::GetControlState(kBroadcastModeList), 2);
                host::QueueAnswer(u"Deep \"House\"");
                EditRow(localization::LangBroadcastRadioServerGenre());
            },
            [] {
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey(platform::kKeyEscape);
            }});
    EXPECT_EQ(OpenBroadcastSetting(), u"");
    EXPECT_FALSE(platform::IsWindowOpen(kBroadcastWindow));
    EXPECT_EQ(title, localization::LangBroadcastWindow());
    // Twelve rows. The password "icepass" shows as seven asterisks, one per character.
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(values[0], u"Ice");
    EXPECT_EQ(values[5], u"*******");
    // The ogg bit rate was lowered to 192 when shown; the genre was typed.
    const std::string before =
        "<server name=\"Ice\" bitrate=\"256\" url=\" ice.example.net \" mount=\"/live\" login=\"dj &quot;K&quot;\" "
        "password=\"icepass\" xurl=\"other\" codec=\"aac\" session=\"Friday\" />";
    // Besides the typed genre, saving trims the blanks around url, escapes the genre's quotes, and
    // writes genre after session with xurl and codec moved to the end. Nothing else in the file
    // changes.
    const std::string after =
        "<server name=\"Ice\" bitrate=\"192\" url=\"ice.example.net\" mount=\"/live\" login=\"dj &quot;K&quot;\" "
        "password=\"icepass\" session=\"Friday\" genre=\"Deep &quot;House&quot;\" xurl=\"other\" codec=\"aac\" />";
    std::string expected = fixture_;
    expected.replace(expected.find(before), before.size(), after);
    EXPECT_EQ(Read(), expected);
}

TEST_F(BroadcastEditor, OpeningRepairsTheShownModeAndAsksBeforeSaving) {
    // Each case holds a file, the option the editor must repair in the shown mode, its repaired
    // value, and whether a save question comes.
    const struct {
        const char* what;
        std::string file;
        std::string option, repaired;
        bool asked;
    } cases[] = {
        {"video without a provider", WithOption("broadcastMode", "video"), "broadcastVideoProvider", "0", true},
        {"server without a chosen one", WithOption("broadcastServer", ""), "broadcastServer", "default", true},
        {"nothing to repair", WithOption("broadcastMode", "direct"), "broadcastServer", "Ice", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = c.file;
        // For the video case the provider is emptied as well, so the mode is video with no
        // provider.
        if (c.option == "broadcastVideoProvider") {
            file = vdjsettings::FileBytesFromStore(
                vdjsettings::SetValueInTags(vdjsettings::StoreFromFileBytes(file), u"broadcastVideoProvider", u""));
        }
        Write(file);
        host::ClearShownDialogs();
        // Escape with nothing queued answers No, so the first opening leaves the file as written
        // even when a repair was shown.
        Script({[] { host::PressKey(platform::kKeyEscape); }});  // the question is answered No
        EXPECT_EQ(OpenBroadcastSetting(), u"");
        EXPECT_EQ(Questions().size(), c.asked ? 1u : 0u);
        EXPECT_EQ(Read(), file);

        // The second opening answers Yes, and the option reads back repaired: provider "0" and
        // server "default". In direct mode the server stays "Ice".
        host::QueueAnswer(platform::kAnswerYes);
        Script({[] { host::PressKey(platform::kKeyEscape); }});
        OpenBroadcastSetting();
        EXPECT_EQ(core::ToUtf8(vdjsettings::GetValueFromTags(vdjsettings::StoreFromFileBytes(Read()),
                                                             core::FromUtf8(c.option))),
                  c.repaired);
    }
}

TEST_F(BroadcastEditor, ModesChangeTheRowsAndAreWritten) {
    std::vector<std::u16string> direct, video, podcast;
    // Each step selects a mode, and the next step reads the rows it produced: item 0 is direct, 1
    // is video and 3 is podcast. The last step closes with Yes.
    Script({[] { host::SelectItem(kBroadcastModeList, 0); },
            [&] {
                direct = Rows();
                host::SelectItem(kBroadcastModeList, 1);
            },
            [&] {
                video = Rows(1);
                host::SelectItem(kBroadcastModeList, 3);
            },
            [&] {
                podcast = Rows(1);
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey(platform::kKeyEscape);
            }});
    OpenBroadcastSetting();
    EXPECT_EQ(direct.size(), 5u);
    // The stream key "live_key_123" shows as twelve asterisks, one per character.
    EXPECT_EQ(video, (std::vector<std::u16string>{u"twitch", u"rtmp://twitch.example/app", u"************", u"mid"}));
    EXPECT_EQ(podcast, (std::vector<std::u16string>{u"Zoë's & Friends Mix"}));
    // The last mode selected is the one written as broadcastMode.
    EXPECT_EQ(vdjsettings::GetValueFromTags(vdjsettings::StoreFromFileBytes(Read()), u"broadcastMode"), u"podcast");
}

TEST_F(BroadcastEditor, ANewConfigurationAndADeletedOne) {
    std::vector<std::u16string> added, afterDelete;
    // The configuration name row opens the value chooser. Choosing the new-configuration entry
    // with "Club <One>" queued adds that configuration with its default values and shows it. The
    // row is then edited again, the same name is selected and deleted, and Escape leaves the
    // chooser.
    Script({[] { EditRow(localization::LangBroadcastRadioServerConfigNema()); },
            [] {
                host::QueueAnswer(u"Club <One>");
                Choose(localization::LangNewServerConfig());
            },
            [&] {
                added = Rows(1);
                EditRow(localization::LangBroadcastRadioServerConfigNema());
            },
            [] {
                // Delete the shown configuration, then leave the chooser.
                for (int i = 0; i < platform::CountItems(kBroadcastValueList); ++i) {
                    if (platform::GetItemText(kBroadcastValueList, i) == u"Club <One>") {
                        host::SelectItem(kBroadcastValueList, i);
                    }
                }
                host::PressKey(platform::kKeyDelete);
                host::PressKey(platform::kKeyEscape);
            },
            [&] {
                afterDelete = Rows(1);
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey(platform::kKeyEscape);
            }});
    OpenBroadcastSetting();
    // A new configuration's values as shown: icecast, port 8000, ogg at 128, and the other fields
    // empty.
    EXPECT_EQ(added, (std::vector<std::u16string>{u"Club <One>", u"icecast", u"", u"8000", u"", u"", u"ogg", u"128", u"",
                                                  u"", u"", u""}));
    // No "default": the first that remains is shown.
    ASSERT_FALSE(afterDelete.empty());
    // With no configuration named "default", the first remaining one, Radio Zoë & Co, is shown
    // after the delete and written escaped as broadcastServer.
    EXPECT_EQ(afterDelete[0], u"Radio Zoë & Co");
    const std::u16string saved = vdjsettings::StoreFromFileBytes(Read());
    EXPECT_EQ(vdjsettings::GetValueFromTags(saved, u"broadcastServer"), u"Radio Zoë &amp; Co");
    // The deleted name is absent from the file in its escaped form too.
    EXPECT_FALSE(core::Contains(saved, u"Club &lt;One&gt;"));
}

TEST_F(BroadcastEditor, VideoValuesWithACommaAreRefused) {
    // Opens in video mode. The address holding a comma is refused with an Error box, and the key's
    // surrounding blanks are trimmed.
    Write(WithOption("broadcastMode", "video"));
    Script({[] {
                host::QueueAnswer(u"rtmp://a,b");
                EditRow(localization::LangVideoURL());
            },
            [] {
                host::QueueAnswer(u"  new_key  ");
                EditRow(localization::LangVideoAPI());
            },
            [] {
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey(platform::kKeyEscape);
            }});
    OpenBroadcastSetting();
    bool refused = false;
    for (const host::ShownDialog& d : host::ShownDialogs()) {
        if (d.text == localization::LangNoCommaInVideoValue()) refused = d.title == localization::LangError();
    }
    EXPECT_TRUE(refused);
    const std::u16string saved = vdjsettings::StoreFromFileBytes(Read());
    // Both values are stored after the ", , , " prefix: the address unchanged and the key trimmed
    // to new_key.
    EXPECT_EQ(vdjsettings::GetValueFromTags(saved, u"broadcastVideoURL"), u", , , rtmp://twitch.example/app");
    EXPECT_EQ(vdjsettings::GetValueFromTags(saved, u"broadcastVideoKey"), u", , , new_key");
}

// Cancel in the input box changes nothing, on every row. An empty answer given
// with OK empties a typed option (an empty element, shown as "Not Set"), turns
// the video address back to the provider's default address, keeps the stream
// key (only blanks clear it), and leaves a server field as it was.
TEST_F(BroadcastEditor, CancelChangesNothingAndAnEmptyAnswerEmptiesTheOption) {
    // Adds a direct name after the max clients element and gives the empty port element the value
    // 8010, so the Cancel and empty answers have values to keep or clear.
    std::string file = fixture_;
    const std::string maxClients = "<broadcastDirectMaxClients>64</broadcastDirectMaxClients>";
    file.replace(file.find(maxClients), maxClients.size(),
                 maxClients + "\n\t\t<broadcastDirectName>My Stream</broadcastDirectName>");
    // 23 is the length of "<broadcastDirectPort />".
    file.replace(file.find("<broadcastDirectPort />"), 23, "<broadcastDirectPort>8010</broadcastDirectPort>");
    // Returns the edited file with broadcastMode set, so each case opens in its own mode.
    const auto inMode = [&file](const char* mode) {
        return vdjsettings::FileBytesFromStore(
            vdjsettings::SetValueInTags(vdjsettings::StoreFromFileBytes(file), u"broadcastMode", core::FromUtf8(mode)));
    };
    // An empty optional means the case answers Cancel.
    const std::optional<std::u16string> cancel;
    // An empty port answer writes the default 8000 marked modified="yes", whereas the empty name
    // answers write empty elements.
    const struct {
        const char* what;
        const char* mode;
        std::u16string row;
        std::optional<std::u16string> answer;  // nothing: Cancel
        std::string written;                   // found in settings.xml after closing
        std::u16string shown;                  // the row's value after the edit
    } cases[] = {
        {"direct name, Cancel", "direct", u"broadcastDirectName", cancel,
         "<broadcastDirectName>My Stream</broadcastDirectName>", u"My Stream"},
        {"direct name, empty", "direct", u"broadcastDirectName", u"", "<broadcastDirectName />", u"Not Set"},
        {"direct port, Cancel", "direct", u"broadcastDirectPort", cancel,
         "<broadcastDirectPort>8010</broadcastDirectPort>", u"8010"},
        {"direct port, empty: the default", "direct", u"broadcastDirectPort", u"",
         "<broadcastDirectPort modified=\"yes\">8000</broadcastDirectPort>", u"8000"},
        {"podcast name, Cancel", "podcast", u"podcastName", cancel,
         "<podcastName>Zo\xc3\xab&apos;s &amp; Friends Mix</podcastName>", u"Zoë's & Friends Mix"},
        {"podcast name, empty", "podcast", u"podcastName", u"", "<podcastName />", u"Not Set"},
        {"video address, Cancel", "video", localization::LangVideoURL(), cancel,
         "<broadcastVideoURL>, , , rtmp://twitch.example/app</broadcastVideoURL>", u"rtmp://twitch.example/app"},
        {"video address, empty: the default address", "video", localization::LangVideoURL(), u"",
         "<broadcastVideoURL />", u"rtmp://ingest.global-contribute.live-video.net/app"},
        {"stream key, Cancel", "video", localization::LangVideoAPI(), cancel,
         "<broadcastVideoKey>, , , live_key_123</broadcastVideoKey>", u"************"},
        {"stream key, empty: kept", "video", localization::LangVideoAPI(), u"",
         "<broadcastVideoKey>, , , live_key_123</broadcastVideoKey>", u"************"},
        {"stream key, blanks: cleared", "video", localization::LangVideoAPI(), u"   ", "<broadcastVideoKey />", u""},
        {"server session, Cancel", "server", localization::LangBroadcastRadioServerSession(), cancel,
         "session=\"Friday\"", u"Friday"},
        {"server session, empty", "server", localization::LangBroadcastRadioServerSession(), u"",
         "session=\"Friday\"", u"Friday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens the editor in its mode, answers the row's input box with the text or
        // with Cancel, records the shown value, and saves on close.
        const std::u16string shown = EditAndClose(inMode(c.mode), c.row, {[&c] {
            if (c.answer) {
                host::QueueAnswer(*c.answer);
            } else {
                host::QueueAnswer(platform::kAnswerCancel);
            }
            EditRow(c.row);
        }});
        // An empty queue shows that the input box took the answer.
        EXPECT_FALSE(host::AnswerQueued());
        EXPECT_EQ(shown, c.shown);
        const std::string written = Read();
        EXPECT_NE(written.find(c.written), std::string::npos) << Block(written);
        // Cancel leaves the file as it was (server mode saves the bit rate it lowered on opening).
        if (!c.answer && std::string_view(c.mode) != "server") {
            EXPECT_TRUE(written == inMode(c.mode)) << Block(written);
        }
    }
}

// A list whose option VirtualDJ can hold empty offers that default first, as
// the row shows it; choosing it writes an empty element, and Escape on the
// list changes nothing.
TEST_F(BroadcastEditor, AListOffersNotSetFirstAndEscapeKeepsTheValue) {
    // Each case opens a list row, then either chooses "Not Set" or selects item 0 and presses
    // Escape.
    const struct {
        const char* what;
        const char* mode;
        std::u16string row;
        bool chooseNotSet;  // else Escape
        std::string written;
        std::u16string shown;
    } cases[] = {
        {"video quality, Not Set", "video", localization::LangVideoQuality(), true, "<broadcastVideoQuality />",
         u"Not Set"},
        {"video quality, Escape", "video", localization::LangVideoQuality(), false,
         "<broadcastVideoQuality>mid</broadcastVideoQuality>", u"mid"},
        {"direct quality, Not Set", "direct", u"broadcastDirectQuality", true, "<broadcastDirectQuality />",
         u"Not Set"},
        {"direct quality, Escape", "direct", u"broadcastDirectQuality", false,
         "<broadcastDirectQuality>low</broadcastDirectQuality>", u"low"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string first;
        const std::u16string shown = EditAndClose(WithOption("broadcastMode", c.mode), c.row,
                                                  {[&c] { EditRow(c.row); },
                                                   [&] {
                                                       // The first item is read before anything is chosen,
                                                       // to show that "Not Set" leads the list.
                                                       first = platform::GetItemText(kBroadcastValueList, 0);
                                                       if (c.chooseNotSet) {
                                                           Choose(u"Not Set");
                                                       } else {
                                                           // Item 0 is selected before Escape, so the case also
                                                           // shows that Escape ignores the selection.
                                                           host::SelectItem(kBroadcastValueList, 0);
                                                           host::PressKey(platform::kKeyEscape);
                                                       }
                                                   }});
        EXPECT_EQ(first, u"Not Set");
        EXPECT_EQ(shown, c.shown);
        const std::string written = Read();
        EXPECT_NE(written.find(c.written), std::string::npos) << Block(written);
        if (!c.chooseNotSet) {
            // After Escape, the file is byte for byte the one that was opened.
            EXPECT_TRUE(written == WithOption("broadcastMode", c.mode)) << Block(written);
        }
    }
}

TEST_F(BroadcastEditor, BackupRestoreAndTheMenuEntry) {
    // Shift+B after a change: saved after Yes, then backed up (Yes).
    Script({[] { host::SelectItem(kBroadcastModeList, 0); },
            [] {
                // Selecting direct made a change. Shift+B asks to save (Yes) and then to back up
                // (Yes). Closing asks again and, with nothing queued, gets No: two save questions
                // in all, with a backup stored in the settings.
                host::QueueAnswer(platform::kAnswerYes);  // save
                host::QueueAnswer(platform::kAnswerYes);  // back up
                host::PressKey('B', platform::kShift);
            },
            [] { host::PressKey(platform::kKeyEscape); }});  // asked again: No
    OpenBroadcastSetting();
    EXPECT_EQ(Questions().size(), 2u);
    EXPECT_FALSE(core::WithSettings([](core::Settings& s) { return s.BroadcastSettingsBackup; }).empty());
    // The file as saved here is expected back after the restore.
    const std::string backedUp = Read();

    // Shift+R restores and the menu entry opens the editor once more, not a third time.
    Write(fixture_);
    broadcast::RegisterServices();
    int opened = 0;
    host::ClearShownDialogs();
    // Each opening counts itself, and the first two restore with Shift+R and Yes. After the second
    // restore the editor does not reopen, so the third step never runs.
    Script({[&] {
                ++opened;
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey('R', platform::kShift);
            },
            [&] {
                ++opened;
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey('R', platform::kShift);
            },
            [&] { ++opened; }});
    bool quit = false;
    // RunMenuEvent reports the item as handled; the restored file equals the saved one, and no
    // save question came.
    EXPECT_TRUE(shell::RunMenuEvent(shell::VDJBroadcastItem, quit));
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Read(), backedUp);
}

TEST_F(BroadcastEditor, NoSecretReachesTheLog) {
    // With the stored debug switch set to 1, the log records the edits; it later holds a "Passed
    // Tag: broadcastVideoKey" line.
    core::ApplyStoredDebugSwitch(1);
    // The script sets a new server password, switches to video (item 1), sets a new stream key,
    // saves and backs up with Shift+B, and then closes with Yes.
    Script({[] {
                host::QueueAnswer(u"NewPass42");
                EditRow(localization::LangBroadcastRadioServerPassword());
            },
            [] { host::SelectItem(kBroadcastModeList, 1); },
            [] {
                host::QueueAnswer(u"NewKey42");
                EditRow(localization::LangVideoAPI());
            },
            [] {
                host::QueueAnswer(platform::kAnswerYes);
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey('B', platform::kShift);
            },
            [] {
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey(platform::kKeyEscape);
            }});
    OpenBroadcastSetting();
    const std::u16string saved = vdjsettings::StoreFromFileBytes(Read());
    // Both new secrets did reach settings.xml, so their absence from the log below does not come
    // from a lost edit.
    ASSERT_TRUE(core::Contains(saved, u"password=\"NewPass42\""));
    ASSERT_TRUE(core::Contains(saved, u"NewKey42"));
    // A crash after the road stores its report the way the program does: in a
    // diagnostics run the log with the report, enciphered, in the .dbs file.
    platform::CrashRecord crash;
    crash.code = platform::kAccessViolation;
    // Stores a report for an access violation. The debug buffer file is then split into lines, and
    // each line is decoded with the log password and appended.
    const std::u16string report = core::StoreCrashReport(crash);
    std::u16string stored;
    for (const std::u16string& line : core::SplitLines(core::FromWtf8(folders.Read(core::DebugBufferPath())))) {
        stored += core::DecodeLine(line, core::LogPassword());
    }
    ASSERT_TRUE(core::Contains(stored, report));
    ASSERT_TRUE(core::Contains(stored, u"Passed Tag: broadcastVideoKey"));  // the log came with it
    // Neither the log in memory nor the stored file holds any listed secret: the two new ones, the
    // fixture's old password and key, or the last fragment.
    for (const char16_t* secret : {u"NewPass42", u"NewKey42", u"icepass", u"live_key_123", u"s3cr"}) {
        EXPECT_FALSE(core::Contains(core::LogBuffer(), secret)) << core::ToUtf8(secret);
        EXPECT_FALSE(core::Contains(stored, secret)) << core::ToUtf8(secret);
    }
    // The input boxes of the two secrets start empty.
    for (const host::ShownDialog& d : host::ShownDialogs()) {
        if (d.kind == host::DialogKind::InputBox) {
            EXPECT_EQ(d.defaultText, u"");
        }
    }
}

TEST_F(BroadcastEditor, AFailedWriteIsReportedAndTakesNoBackup) {
    platform::HeldFile held;
    Script({[&] {
                // The file is held inside the first step, after the editor has opened on it, so
                // every later write fails.
                held = platform::HoldFile(docs_ + u"\\settings.xml");  // writes now fail
                ASSERT_TRUE(held.IsHeld());
                host::SelectItem(kBroadcastModeList, 0);
            },
            [] {
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey('B', platform::kShift);
            },
            [] {
                host::QueueAnswer(platform::kAnswerYes);
                host::PressKey(platform::kKeyEscape);
            }});
    OpenBroadcastSetting();
    // Released only after the editor has returned.
    held.Release();
    int failures = 0;
    for (const host::ShownDialog& d : host::ShownDialogs()) {
        // Counts the write errors titled Error; the backup message must never appear.
        if (d.text == localization::LangVDJDocsWriteError() && d.title == localization::LangError()) ++failures;
        EXPECT_NE(d.text, localization::LangBroadcastBackupMessage());
    }
    EXPECT_EQ(failures, 2);  // at Shift+B and at closing
    // The file is still the fixture, and no backup was stored.
    EXPECT_EQ(Read(), fixture_);
    EXPECT_TRUE(core::WithSettings([](core::Settings& s) { return s.BroadcastSettingsBackup; }).empty());
}

// Another part of the program changes settings.xml while the editor is open:
// the editor puts only its broadcast block into the file as it stands then,
// so the other change stays. Without a broadcast block to replace there,
// nothing is written and the user is told.
TEST_F(BroadcastEditor, ClosingKeepsWhatChangedMeanwhileOutsideTheBroadcastBlock) {
    // Changes one option the way another part of the program would: under the settings file lock,
    // it reads, sets and writes.
    const auto change = [](std::u16string_view name, std::u16string_view value) {
        const auto lock = vdjsettings::LockVDJSettingsFile();
        vdjsettings::WriteVDJSettings(vdjsettings::SetValueInTags(vdjsettings::ReadVDJSettings(), name, value));
    };
    // Cuts the text from "\t<broadcast>" through "</broadcast>" and the two characters after it;
    // 14 is the closing tag's 12 characters plus those 2.
    const auto withoutBlock = [](std::string text) {
        const std::size_t start = text.find("\t<broadcast>");
        return text.erase(start, text.find("</broadcast>") + 14 - start);
    };
    // One pass keeps the block in the file when the editor closes; the other removes the block in
    // the meantime.
    for (const bool blockKept : {true, false}) {
        SCOPED_TRACE(blockKept ? "the block stands" : "the block is gone");
        Write(fixture_);
        host::ClearShownDialogs();
        std::string meanwhile;
        Script({[] { host::SelectItem(kBroadcastModeList, 0); },  // direct
                [&] {
                    // Another thread, while the window waits for the user.
                    std::thread other([&] {
                        change(u"checkUpdates", u"no");
                        if (!blockKept) Write(withoutBlock(Read()));
                    });
                    // Joined before the file is read, so the other thread's change is on disk
                    // before Escape saves.
                    other.join();
                    meanwhile = Read();
                    host::QueueAnswer(platform::kAnswerYes);
                    host::PressKey(platform::kKeyEscape);
                }});
        OpenBroadcastSetting();
        int failures = 0;
        for (const host::ShownDialog& d : host::ShownDialogs()) {
            failures += d.text == localization::LangVDJDocsWriteError();
        }
        // With the block present, the other change and the new mode are both in the file, and only
        // the block differs from the file as it stood. Without the block, nothing is written and
        // one write error shows.
        if (blockKept) {
            const std::u16string saved = vdjsettings::StoreFromFileBytes(Read());
            EXPECT_EQ(vdjsettings::GetValueFromTags(saved, u"checkUpdates"), u"no");
            EXPECT_EQ(vdjsettings::GetValueFromTags(saved, u"broadcastMode"), u"direct");
            EXPECT_EQ(withoutBlock(Read()), withoutBlock(meanwhile));
            EXPECT_EQ(failures, 0);
        } else {
            EXPECT_EQ(Read(), meanwhile);
            EXPECT_EQ(failures, 1);
        }
    }
}

TEST_F(BroadcastEditor, AWindowThatCannotOpenWritesNothing) {
    // When windows cannot open, the editor returns empty and writes nothing.
    host::FailWindowOpens(true);
    EXPECT_EQ(OpenBroadcastSetting(), u"");
    host::FailWindowOpens(false);
    EXPECT_EQ(Read(), fixture_);
}

TEST_F(BroadcastEditor, OnlyItsOwnWindowsCloseRequestEndsTheEditorOrItsChooser) {
    const auto closeMain = [] { host::PostEvent({platform::EventKind::CloseWindow, core::kMainWindow, 0, 0}); };
    bool editorStayed = false, chooserStayed = false;
    // A close request for the main window leaves the editor open. The configuration name row then
    // opens the value chooser, and a close event for the editor window while the chooser is open
    // leaves the chooser open. Close requests for the chooser and then the editor end the run.
    Script({closeMain,
            [&] {
                editorStayed = platform::IsWindowOpen(kBroadcastWindow);
                EditRow(localization::LangBroadcastRadioServerConfigNema());
            },
            [] { host::PostEvent({platform::EventKind::CloseWindow, kBroadcastWindow, 0, 0}); },
            [&] {
                chooserStayed = platform::IsWindowOpen(kBroadcastValueWindow);
                host::RequestClose(kBroadcastValueWindow);
            },
            [] { host::RequestClose(kBroadcastWindow); }});
    OpenBroadcastSetting();
    EXPECT_TRUE(editorStayed);
    EXPECT_TRUE(chooserStayed);
    EXPECT_FALSE(platform::IsWindowOpen(kBroadcastWindow));
}

TEST(BroadcastChooser, OffersTheValuesOfEachField) {
    // A state with two servers: "default", which is current, and "Other" with Format "1", the
    // server whose bit-rate list is checked second.
    BroadcastState state;
    state.servers.resize(2);
    state.servers[0].Name = u"default";
    state.servers[1].Name = u"Other";
    state.servers[1].Format = u"1";
    state.currentServer = 0;
    // The quality lists start with "Not Set": direct offers low, medium and high, while video
    // offers low, mid and high.
    EXPECT_EQ(BroadcastChoiceItems(state, u"direct", u"broadcastDirectQuality"),
              (std::vector<std::u16string>{u"Not Set", u"low", u"medium", u"high"}));
    EXPECT_EQ(BroadcastChoiceItems(state, u"video", u"videoquality"),
              (std::vector<std::u16string>{u"Not Set", u"low", u"mid", u"high"}));
    // Server formats are mp3 and ogg. The bit-rate list has five entries for server 0 and ends at
    // 320 for server 1.
    EXPECT_EQ(BroadcastChoiceItems(state, u"server", u"format"), (std::vector<std::u16string>{u"mp3", u"ogg"}));
    EXPECT_EQ(BroadcastChoiceItems(state, u"server", u"bitrate").size(), 5u);
    state.currentServer = 1;
    EXPECT_EQ(BroadcastChoiceItems(state, u"server", u"bitrate").back(), u"320");
    // The configuration list holds the server names in order, with the new-configuration entry
    // last.
    EXPECT_EQ(BroadcastChoiceItems(state, u"server", u"ServerConfig"),
              (std::vector<std::u16string>{u"default", u"Other", localization::LangNewServerConfig()}));
    // The preset list's item at index 5, lowercased, matches the name VideoProviderIndex gives for
    // "6".
    EXPECT_EQ(core::ToLower(BroadcastChoiceItems(state, u"video", u"preset")[5]), VideoProviderIndex(u"name", u"6"));
    // Mode names are matched exactly, so "Server" yields no items.
    EXPECT_TRUE(BroadcastChoiceItems(state, u"Server", u"format").empty());
    // The direct port asks for a number, the server port for a port, and the video key for text.
    EXPECT_EQ(QuestionForField(u"direct", u"broadcastDirectPort"), BroadcastQuestion::Number);
    EXPECT_EQ(QuestionForField(u"server", u"port"), BroadcastQuestion::Port);
    EXPECT_EQ(QuestionForField(u"video", u"videoapi"), BroadcastQuestion::Text);
    // The direct port prompt names the option and its default, 8000; the genre prompt uses the
    // localized row label and ends with a full stop.
    EXPECT_EQ(BroadcastInputPrompt(u"direct", u"broadcastDirectPort"),
              localization::LangEnterNewValueFor() + u" broadcastDirectPort, " + localization::LangDefaultValueIs() +
                  u" 8000");
    EXPECT_EQ(BroadcastInputPrompt(u"server", u"genre"),
              localization::LangEnterNewValueFor() + u" " + localization::LangBroadcastRadioServerGenre() + u".");
}

}  // namespace
#endif
