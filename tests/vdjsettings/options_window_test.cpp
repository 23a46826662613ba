// The VirtualDJ options window driven on the headless GUI model.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "embedded/Fixtures_vdjsettings.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "options_window_fixture.h"
#include "platform/code_signature.h"
#include "platform/message_box.h"
#include "shell/program_body.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/options_window.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/settings_value_table.h"
#include "vdjsettings/value_chooser.h"

namespace {

namespace host = platform::host;
using namespace vdjsettings;

class OptionsWindow : public vdjtest::OptionsWindowTest {
protected:
    OptionsWindow() {
        full_ = std::string(embedded::Fixtures_vdjsettingsText("settings_full.xml"));
        WriteSettings(full_);
        shell::Program().AdminMode = 0;
        localization::LoadLanguage(u"en");
    }
    ~OptionsWindow() override { shell::Program().AdminMode = 0; }

    static int RowOf(std::u16string_view name) {
        for (int i = 0; i < platform::CountItems(kOptionsList); ++i) {
            if (platform::GetItemText(kOptionsList, i, 0) == name) return i;
        }
        return -1;
    }
    static std::vector<std::u16string> Names() {
        std::vector<std::u16string> names;
        for (int i = 0; i < platform::CountItems(kOptionsList); ++i) names.push_back(platform::GetItemText(kOptionsList, i, 0));
        return names;
    }
    // Selects the option's row and opens its chooser with Return.
    static void Edit(std::u16string_view name) {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << core::ToUtf8(name);
        host::SelectItem(kOptionsList, row);
        host::PressKey(platform::kKeyReturn);
    }
    static void Filter(std::u16string_view text) {
        host::PressKey('S', platform::kAlt);
        host::TypeText(kOptionsFilter, text);
        host::PressKey(platform::kKeyReturn);
    }
    static std::u16string Value(std::string_view file, std::u16string_view name) {
        return GetValueFromTags(StoreFromFileBytes(file), name);
    }

    std::string full_;
};

TEST_F(OptionsWindow, OpeningAndClosingWritesNothingButUpdatesTheMaps) {
    core::WithSettings([](core::Settings& s) { s.TalkoverLevel = u"45"; });
    const std::string map = "<mapper>\r\n<map value=\"M\" action=\"set $dmmvt 1 & mic_talkover 30% 400ms\"/>\r\n</mapper>\r\n";
    folders.Write(docs_ + u"\\Mappers\\talk.xml", map);
    std::vector<std::u16string> rows;
    std::u16string title;
    Run({[&] {
            title = platform::GetWindowTitle(kOptionsWindow);
            rows = Names();
            EXPECT_EQ(platform::FocusedControl(), kOptionsList);
            host::PressKey(platform::kKeyEscape);
        }},
        [] { OpenSettingsPanel(); });
    EXPECT_FALSE(platform::IsWindowOpen(kOptionsWindow));
    EXPECT_EQ(title, u"Virtual DJ Settings.");
    EXPECT_EQ(ReadSettings(), full_);
    EXPECT_EQ(Spoken(), (std::vector<std::u16string>{AsSpoken(localization::LangSpeechOptionsWindowHelp()),
                                                     AsSpoken(localization::LangOptionsWindowClosed())}));
    EXPECT_EQ(folders.Read(docs_ + u"\\Mappers\\talk.xml"),
              "<mapper>\r\n<map value=\"M\" action=\"set $dmmvt 1 & mic_talkover 45% 400ms\"/>\r\n</mapper>\r\n");

    // Every entry that the file holds, in table order, and the six own ones.
    std::vector<std::u16string> expected;
    const VDJSettingsStore store = StoreFromFileBytes(full_);
    for (const SettingEntry& entry : SettingsValueTable()) {
        if (entry.kind == SettingKind::Corvalen || GetValueFromTags(store, entry.name) != kNotAvailable) {
            expected.push_back(entry.name);
        }
    }
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(rows.back(), u"CreateSampleBankAs");

    // The help is spoken only the first time.
    Run({[] { host::Click(kOptionsDone); }}, [] { OpenSettingsPanel(); });
    EXPECT_EQ(Spoken(), (std::vector<std::u16string>{AsSpoken(localization::LangOptionsWindowClosed())}));
}

TEST_F(OptionsWindow, FilterListsMatchingNamesAndSpeaksTheCount) {
    std::vector<std::u16string> bpm, byValue, cleared;
    Run({[] { Filter(u"bpm"); },
         [&] {
             bpm = Names();
             EXPECT_EQ(platform::FocusedControl(), kOptionsList);
             Filter(u"smart (deck");  // only values contain it
         },
         [&] {
             byValue = Names();
             host::PressKey('S', platform::kAlt);
         },
         [] {
             host::TypeText(kOptionsFilter, u"");
             host::PressKey(platform::kKeySpace);  // Space in the filter applies it too
         },
         [&] {
             cleared = Names();
             EXPECT_EQ(platform::FocusedControl(), kOptionsFilter);
             host::PressKey(platform::kKeyEscape);
         }},
        [] { OpenSettingsPanel(); });
    const VDJSettingsStore store = StoreFromFileBytes(full_);
    std::vector<std::u16string> expected;
    for (const char16_t* name : {u"autoBPMMatch", u"autoBpmTransitionLength", u"browserBPMDigits", u"liveFeedbackUseBpm",
                                 u"keepBPMonAnalyzerUpdate"}) {
        if (GetValueFromTags(store, name) != kNotAvailable) expected.push_back(name);
    }
    EXPECT_EQ(bpm, expected);
    EXPECT_TRUE(byValue.empty());
    EXPECT_GT(cleared.size(), 100u);
    const auto spoken = Spoken();
    ASSERT_GE(spoken.size(), 3u);
    EXPECT_EQ(spoken[1], core::NumberToText(static_cast<std::int64_t>(expected.size())) + u" " +
                             AsSpoken(localization::LangResultsFound()));
    EXPECT_EQ(spoken[2], u"0 " + AsSpoken(localization::LangResultsFound()));
}

TEST_F(OptionsWindow, ChangesAreAppliedAtClosingToWhatTheFileHoldsThen) {
    std::u16string autoGainRow, filteredRow;
    Run({[] { Edit(u"autoGain"); },
         [] {
             host::SelectItem(kValueList, 1);  // "no"
             host::PressKey(platform::kKeyReturn);
         },
         [&] {
             autoGainRow = platform::GetItemText(kOptionsList, RowOf(u"autoGain"), 1);
             // The MIDI thread changes another option meanwhile.
             const auto lock = LockVDJSettingsFile();
             WriteVDJSettings(SetValueInTags(ReadVDJSettings(), u"checkUpdates", u"no"));
             Edit(u"stemsFix");
         },
         [] { host::PressKey(platform::kKeyEscape); },  // no change
         [&] {
             Filter(u"autogain");
             filteredRow = platform::GetItemText(kOptionsList, RowOf(u"autoGain"), 1);
             host::PressKey(platform::kKeyEscape);
         }},
        [] { OpenSettingsPanel(); });
    EXPECT_EQ(autoGainRow, u"no");
    EXPECT_EQ(filteredRow, u"no");
    const std::string written = ReadSettings();
    EXPECT_NE(written.find("<autoGain modified=\"yes\">no</autoGain>"), std::string::npos);
    EXPECT_EQ(Value(written, u"checkUpdates"), u"no");
    // The recording file stays as it was.
    EXPECT_EQ(Value(written, u"recordFile"), Value(full_, u"recordFile"));
    const auto spoken = Spoken();
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), AsSpoken(localization::LangOptionsWidowsUpdated() + u" autoGain " +
                                                               localization::LangOptionsWindowTo() + u" no")),
              spoken.end());
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), AsSpoken(localization::LangOptionsWindowNoChangesMade())),
              spoken.end());
}

TEST_F(OptionsWindow, OwnOptionsChangeTheirSettingsAtOnce) {
    host::QueueAnswer(u"250");
    Run({[] { Edit(u"DontAnnouncebrowserWhenUsingPrelisten"); },
         [] {
             host::SelectItem(kValueList, 0);  // "no"
             host::PressKey(platform::kKeyReturn);
         },
         [] { Edit(u"talkoverTime"); }, [] { host::PressKey(platform::kKeyEscape); }},
        [] { OpenSettingsPanel(); });
    core::WithSettings([](core::Settings& s) {
        EXPECT_EQ(s.CorvalenDontAnnouncebrowserWhenUsingPrelisten, u"no");
        EXPECT_EQ(s.TalkoverTime, u"250");
    });
    EXPECT_EQ(ReadSettings(), full_);
}

TEST_F(OptionsWindow, SecretsAreShownAndSpokenMaskedAndNeverOfferedAsDefault) {
    VDJSettingsStore store = StoreFromFileBytes(full_);
    store = SetValueInTags(store, u"internetProxyPassword", u"hunter&apos;2");
    store = SetValueInTags(store, u"internetProxyUsername", u"dj");
    store = SetValueInTags(store, u"geminiKey", u"abcdef");
    WriteSettings(core::ToUtf8(store));
    std::vector<std::u16string> listed, filtered;
    std::u16string changedRow;
    host::QueueAnswer(u"n3w-secret");
    host::QueueAnswer(u"");
    Run({[&] {
             for (const char16_t* name : {u"internetProxyPassword", u"internetProxyUsername", u"geminiKey"}) {
                 listed.push_back(platform::GetItemText(kOptionsList, RowOf(name), 1));
             }
             Edit(u"internetProxyPassword");
         },
         [&] {
             changedRow = platform::GetItemText(kOptionsList, RowOf(u"internetProxyPassword"), 1);
             Edit(u"geminiKey");  // cancelled: the key stays
         },
         [] { Filter(u"proxyuser"); },
         [&] {
             filtered = {platform::GetItemText(kOptionsList, 0, 1)};
             host::PressKey(platform::kKeyEscape);
         }},
        [] { OpenSettingsPanel(); });
    EXPECT_EQ(listed, (std::vector<std::u16string>{u"********", u"**", u"******"}));
    EXPECT_EQ(changedRow, u"**********");
    EXPECT_EQ(filtered, std::vector<std::u16string>{u"**"});
    const auto shown = host::ShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    for (const host::ShownDialog& dialog : shown) {
        EXPECT_EQ(dialog.kind, host::DialogKind::InputBox);
        EXPECT_EQ(dialog.defaultText, u"");
    }
    const auto spoken = Spoken();
    for (const std::u16string& text : spoken) {
        for (const char16_t* secret : {u"n3w-secret", u"hunter", u"abcdef"}) {
            EXPECT_FALSE(core::Contains(text, secret)) << core::ToUtf8(text);
        }
    }
    EXPECT_NE(std::find(spoken.begin(), spoken.end(),
                        AsSpoken(localization::LangOptionsWidowsUpdated() + u" internetProxyPassword " +
                                 localization::LangOptionsWindowTo() + u" **********")),
              spoken.end());
    EXPECT_NE(std::find(spoken.begin(), spoken.end(), AsSpoken(localization::LangOptionsWindowNoChangesMade())),
              spoken.end());
    const std::string written = ReadSettings();
    EXPECT_EQ(Value(written, u"internetProxyPassword"), u"n3w-secret");
    EXPECT_EQ(Value(written, u"geminiKey"), u"abcdef");
}

TEST_F(OptionsWindow, OnlyItsOwnWindowsCloseRequestEndsTheWindowOrItsChooser) {
    const auto closeOf = [](int window) { return [window] { host::PostEvent({platform::EventKind::CloseWindow, window, 0, 0}); }; };
    bool windowStayed = false, chooserStayed = false;
    Run({closeOf(core::kMainWindow),
         [&] {
             windowStayed = platform::IsWindowOpen(kOptionsWindow);
             Edit(u"autoGain");
         },
         closeOf(kOptionsWindow),
         [&] {
             chooserStayed = platform::IsWindowOpen(kValueWindow);
             host::RequestClose(kValueWindow);
         },
         [] { host::RequestClose(kOptionsWindow); }},
        [] { OpenSettingsPanel(); });
    EXPECT_TRUE(windowStayed);
    EXPECT_TRUE(chooserStayed);
    EXPECT_FALSE(platform::IsWindowOpen(kOptionsWindow));
    EXPECT_EQ(ReadSettings(), full_);
}

TEST_F(OptionsWindow, HelpForTheSelectedOptionOrTheWindow) {
    Run({[] {
             host::SelectItem(kOptionsList, RowOf(u"LoopDefault"));
             host::PressKey(platform::kKeyF1);
         },
         [] {
             host::SelectItem(kOptionsList, RowOf(u"autoBPMMatch"));
             host::PressKey(platform::kKeyF1);
             host::PressKey('S', platform::kAlt);
             host::PressKey(platform::kKeyF1);
             host::PressKey(platform::kKeyEscape);
         }},
        [] { OpenSettingsPanel(); });
    const auto spoken = Spoken();
    ASSERT_EQ(spoken.size(), 5u);
    EXPECT_EQ(spoken[1], u"No Help Available for this setting.");
    EXPECT_EQ(spoken[2], AsSpoken(OptionHelpText(u"autoBPMMatch")));
    EXPECT_FALSE(spoken[2].empty());
    EXPECT_EQ(spoken[3], AsSpoken(localization::LangOptionsWindowF1()));
}

TEST_F(OptionsWindow, AdminF1WritesTheUncoveredOptionsAndListsMissingHelp) {
    shell::Program().AdminMode = 1;
    // The stream key is an option the table does not cover.
    WriteSettings(core::ToUtf8(SetValueInTags(StoreFromFileBytes(full_), u"broadcastVideoKey", u"live-5678-efgh")));
    std::u16string listTitle, list;
    Run({[] { host::PressKey(platform::kKeyF1); },
         [&] {
             listTitle = platform::GetWindowTitle(core::kModalWindow);
             list = platform::GetControlText(core::kModalText);
             host::PressKey(platform::kKeyEscape);
         },
         [] { host::PressKey(platform::kKeyEscape); }},
        [] { OpenSettingsPanel(); });
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].title, u"FYI");
    const std::string missing = folders.Read(docs_ + u"\\Missing settings.txt");
    EXPECT_NE(missing.find("</settings>"), std::string::npos);
    EXPECT_EQ(missing.find("<autoGain"), std::string::npos);
    EXPECT_EQ(missing.find("<autoBPMMatch>"), std::string::npos);
    EXPECT_EQ(missing.find("<broadcastDirectName />"), std::string::npos);
    EXPECT_NE(missing.find("<showAdvancedConfig"), std::string::npos);
    EXPECT_EQ(missing.find("live-"), std::string::npos);
    EXPECT_NE(missing.find("<broadcastVideoKey>**************</broadcastVideoKey>"), std::string::npos);
    EXPECT_EQ(listTitle, u"No help text list");
    EXPECT_TRUE(core::Contains(list, u"!LoopDefault!"));
    EXPECT_FALSE(core::Contains(list, u"!autoBPMMatch!"));
    // No option help is spoken in admin mode.
    for (const auto& text : Spoken()) EXPECT_NE(text, u"No Help Available for this setting.");
}

TEST_F(OptionsWindow, ResetLeavesTheResetSettingsInPlace) {
    answers = {platform::kAnswerYes, platform::kAnswerNo};
    Run({[] { Edit(u"autoGain"); },
         [] {
             host::SelectItem(kValueList, 1);
             host::PressKey(platform::kKeyReturn);
         },
         [] { host::PressKey('R', platform::kControl | platform::kAlt); }},
        [] { OpenSettingsPanel(); });
    const std::string written = ReadSettings();
    const std::string defaults(embedded::DataText("vdjsettings/DefaultVDJSettings.xml"));
    EXPECT_EQ(Value(written, u"autoGain"), Value(defaults, u"autoGain"));
    EXPECT_EQ(written.find("<autoGain modified=\"yes\">no</autoGain>"), std::string::npos);
    EXPECT_FALSE(platform::IsWindowOpen(kOptionsWindow));
}

// A reset that writes nothing (declined, a kept block missing, or a write
// that fails) leaves the window's changes to be written at closing.
TEST_F(OptionsWindow, AResetThatWritesNothingKeepsTheWindowsChanges) {
    std::string noBroadcast = full_;
    noBroadcast.erase(noBroadcast.find("\t<broadcast>"),
                      noBroadcast.find("</broadcast>") + 14 - noBroadcast.find("\t<broadcast>"));
    ASSERT_EQ(noBroadcast.find("<broadcast>"), std::string::npos);
    const std::u16string blocker = SettingsPath() + u".tmp";
    const struct {
        const char* what;
        std::string file;
        std::deque<int> answers;
        bool blocked;  // the reset's write fails (a folder holds the temporary file's name)
    } cases[] = {
        {"declined", full_, {platform::kAnswerNo}, false},
        {"a kept block missing", noBroadcast, {platform::kAnswerYes, platform::kAnswerYes}, false},
        {"the write failed", full_, {platform::kAnswerYes, platform::kAnswerNo}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSettings(c.file);
        boxes.clear();
        answers = c.answers;
        // The write at closing can succeed again once the reset has failed.
        platform::SetMessageBoxStandIn([&](std::u16string_view title, std::u16string_view text, unsigned type) {
            boxes.push_back({std::u16string(title), std::u16string(text), type});
            if (text == localization::LangRestoreFailed()) std::filesystem::remove_all(folders.Native(blocker));
            if (answers.empty()) return type == 0 ? platform::kAnswerOk : platform::kAnswerNo;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        Run({[] { Edit(u"autoGain"); },
             [] {
                 host::SelectItem(kValueList, 1);  // "no"
                 host::PressKey(platform::kKeyReturn);
             },
             [&] {
                 if (c.blocked) folders.Write(blocker + u"\\x", "");
                 host::PressKey('R', platform::kControl | platform::kAlt);
             }},
            [] { OpenSettingsPanel(); });
        std::string expected = c.file;
        const std::string before = "<autoGain modified=\"yes\">auto</autoGain>";
        expected.replace(expected.find(before), before.size(), "<autoGain modified=\"yes\">no</autoGain>");
        EXPECT_EQ(ReadSettings(), expected);
        EXPECT_FALSE(platform::IsWindowOpen(kOptionsWindow));
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.back().text == localization::LangRestoreFailed(), c.answers.size() == 2u);
    }
}

// What the user chose is what reading the option back gives: an answer that
// leaves the shown value as it is changes nothing and is not announced as a
// change, and a changed value is stored with every character that XML
// reserves escaped, so an entity in it is kept as the user typed it.
TEST_F(OptionsWindow, TheChosenValueIsStoredExactlyAndAnUnchangedOneNotAtAll) {
    enum class Answer { ListEscape, Typed };
    const struct {
        const char* what;
        std::u16string option;
        std::string stored;  // as settings.xml holds it
        Answer answer;
        std::u16string typed;  // what the user typed ("" cancels the box)
        std::string storedAfter;
    } cases[] = {
        {"Escape in the list", u"autoGain", "R&amp;amp;B", Answer::ListEscape, u"", "R&amp;amp;B"},
        // The list shows "&apos;" itself; the chooser hands it back as it was.
        {"Escape over a shown \"&apos;\"", u"autoGain", "it&amp;apos;s", Answer::ListEscape, u"", "it&amp;apos;s"},
        {"the box cancelled", u"lyricsCensoredWords", "Tom&apos;s &amp;amp; &lt;x&gt;", Answer::Typed, u"",
         "Tom&apos;s &amp;amp; &lt;x&gt;"},
        {"the shown value again", u"lyricsCensoredWords", "R&amp;amp;B", Answer::Typed, u"R&amp;B", "R&amp;amp;B"},
        {"an entity typed", u"lyricsCensoredWords", "x", Answer::Typed, u"R&amp;B", "R&amp;amp;B"},
        {"reserved characters typed", u"lyricsCensoredWords", "x", Answer::Typed, u"Rock & Roll <live>",
         "Rock &amp; Roll &lt;live>"},
        {"an apostrophe typed", u"lyricsCensoredWords", "x", Answer::Typed, u"Zo\u00eb's", "Zo\xC3\xAB&apos;s"},
        // The text "&apos;" typed is text, not an apostrophe, either way round.
        {"\"&apos;\" typed", u"lyricsCensoredWords", "x", Answer::Typed, u"Tom&apos;s", "Tom&amp;apos;s"},
        {"an apostrophe typed over a shown \"&apos;\"", u"lyricsCensoredWords", "it&amp;apos;s", Answer::Typed,
         u"it's", "it&apos;s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = core::ToUtf8(c.option);
        const std::string element = "<" + name + " modified=\"yes\">";
        std::string file = full_;
        const std::size_t at = file.find(element) + element.size();
        file.replace(at, file.find("</" + name + ">", at) - at, c.stored);
        WriteSettings(file);
        Spoken();
        const std::u16string shownBefore = ShownOptionValue(core::FromUtf8(c.stored));
        std::u16string row;
        std::vector<std::function<void()>> steps = {[&] { Edit(c.option); }};
        if (c.answer == Answer::Typed) host::QueueAnswer(c.typed);
        else steps.push_back([] { host::PressKey(platform::kKeyEscape); });  // in the list
        steps.push_back([&] {
            row = platform::GetItemText(kOptionsList, RowOf(c.option), 1);
            host::PressKey(platform::kKeyEscape);
        });
        Run(std::move(steps), [] { OpenSettingsPanel(); });
        std::string expected = file;
        expected.replace(at, c.stored.size(), c.storedAfter);
        EXPECT_EQ(ReadSettings(), expected);
        const bool changed = c.storedAfter != c.stored;
        EXPECT_EQ(row, changed ? c.typed : shownBefore);
        EXPECT_EQ(ShownOptionValue(Value(ReadSettings(), c.option)), changed ? c.typed : shownBefore);
        const auto spoken = Spoken();
        const bool updated = std::any_of(spoken.begin(), spoken.end(), [](const std::u16string& text) {
            return text.starts_with(AsSpoken(localization::LangOptionsWidowsUpdated()) + u" ");
        });
        EXPECT_EQ(updated, changed);
        EXPECT_EQ(std::find(spoken.begin(), spoken.end(), AsSpoken(localization::LangOptionsWindowNoChangesMade())) !=
                      spoken.end(),
                  !changed);
    }
}

// A closing write that fails says so in the box the other editors show, and
// leaves settings.xml as it was.
TEST_F(OptionsWindow, AFailedClosingWriteIsReported) {
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held by VirtualDJ" : "the replacement fails");
        WriteSettings(full_);
        boxes.clear();
        platform::HeldFile vdj;
        Run({[] { Edit(u"autoGain"); },
             [] {
                 host::SelectItem(kValueList, 1);
                 host::PressKey(platform::kKeyReturn);
             },
             [&] {
                 if (held) vdj = platform::HoldFile(SettingsPath());
                 else folders.Write(SettingsPath() + u".tmp\\x", "");
                 host::PressKey(platform::kKeyEscape);
             }},
            [] { OpenSettingsPanel(); });
        vdj.Release();
        std::filesystem::remove_all(folders.Native(SettingsPath() + u".tmp"));
        EXPECT_EQ(ReadSettings(), full_);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, localization::LangError());
        EXPECT_EQ(boxes[0].text, localization::LangVDJDocsWriteError());
    }
}

TEST(UncoveredSettings, RemovesEveryCoveredOptionInAnyCase) {
    const std::u16string text =
        u"<settings>\r\n<autoGain>auto</AUTOGAIN>\r\n<autoBPMMatch modified=\"yes\">no</autoBPMMatch>\r\n"
        u"<broadcastDirectName />\r\n<skin>x</skin>\r\n<recordFile />\r\n</settings>\r\n";
    EXPECT_EQ(UncoveredSettingsText(text), u"<settings>\r\n\r\n\r\n\r\n<skin>x</skin>\r\n<recordFile />\r\n</settings>\r\n");
}

// A secret option that the removal leaves keeps its place, but not its value.
TEST(UncoveredSettings, NeverHoldsASecretInClear) {
    const struct {
        const char* what;
        std::u16string settings;
        std::u16string uncovered;
    } cases[] = {
        // The stream key is no option of the window's table: it is always left.
        {"not in the table", u"<broadcastVideoKey>live-1234</broadcastVideoKey><skin>x</skin>",
         u"<broadcastVideoKey>*********</broadcastVideoKey><skin>x</skin>"},
        {"standing twice", u"<geminiKey>first</geminiKey><geminiKey>second</geminiKey>", u"<geminiKey>******</geminiKey>"},
        {"another attribute", u"<internetProxyPassword modified=\"yes\" x=\"1\">pw</internetProxyPassword>",
         u"<internetProxyPassword modified=\"yes\" x=\"1\">**</internetProxyPassword>"},
        {"another letter case", u"<GEMINIKEY>k3y</GEMINIKEY><geminiKey />", u"<GEMINIKEY>***</GEMINIKEY>"},
        {"plain and modified", u"<internetProxyUsername>dj</internetProxyUsername>"
                               u"<internetProxyUsername modified=\"yes\">other</internetProxyUsername>",
         u"<internetProxyUsername modified=\"yes\">*****</internetProxyUsername>"},
        {"no end tag", u"<skin>x</skin><broadcastVideoKey>cut", u"<skin>x</skin><broadcastVideoKey>***"},
        {"an option named alike", u"<broadcastVideoKeyframes>12</broadcastVideoKeyframes>",
         u"<broadcastVideoKeyframes>12</broadcastVideoKeyframes>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UncoveredSettingsText(c.settings), c.uncovered) << c.what;
    }
}

}  // namespace
#endif
