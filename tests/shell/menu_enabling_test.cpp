#include "shell_fixture.h"

#ifndef _WIN32

#include <map>
#include <thread>

#include "announce/process_midi_data.h"
#include "localization/test_language.h"
#include "vdjlink/sysex.h"
#include "shell/menu_enabling.h"
#include "shell/menu_events.h"

namespace {

using namespace shell;  // the item numbers

// The menu's items, titles and sub-menus left out: only the items' states
// matter here.
const int kAllItems[] = {
    ExitItem, RestoreBackupAndExitItem, CreateMapperFilesItem, SetAccessKeysDefaultItem, BrowserTrackAnnounceItem,
    OnInitScriptItem, DatabaseCleanerItem, DisableLoginPanelItem, ResetRecordingSettingsItem,
    ImportControllerMapItem, ControllerEditorItem, EditCustomPadPageItem, PadManagerItem, QuickSelectPadPagesItem,
    SetCustomKeymapAsDefaultItem, ImportCustomKeymapItem, EditCustomKeymapFileItem, UsePerformanceKeymapItem,
    ViewCustomKeymapHelpItem, ResetCustomKeymapTemplateItem, SpeechCommandEditorItem, ChangeMidiPortItem,
    VDJOptionsItem, VDJAudioConfigItem, VDJBroadcastItem, SpeechAutoDetectItem, SpeechInternalItem, SpeechNVDAItem,
    SpeechNVDABrailleItem, SpeechJAWSItem, LanguageEnglishItem, LanguageSpanishItem, LanguageGermanItem,
    LanguageBrazilianItem, LanguageFrenchItem, LanguagePolishItem, TestLanguageItem, SamplerBankEditorItem,
    ExportSampleBankItem, ImportSampleBankItem, SampleBankQuickSelectItem, AboutItem, KeyboardHelpItem,
    FileRepositoryItem, FirstUseItem, SupportPageItem, SupportPageSpanishItem, DownloadVDJItem, DownloadVDJ81Item,
    InstallLoopMidiItem, InstallLoopBe1Item, ViewChangeLogItem,
};
const int kHelpItems[] = {AboutItem, KeyboardHelpItem, FileRepositoryItem, FirstUseItem,
                          SupportPageItem, SupportPageSpanishItem, ViewChangeLogItem};

void AddControl(int number, platform::ControlKind kind) {
    platform::ControlLayout layout;
    layout.number = number;
    layout.kind = kind;
    platform::CreateControl(core::kMainWindow, layout);
}

class MenuEnabling : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        core::InitSpeech();
        core::Identity().VDJDocsPath = Docs();
        vdj.samplerRoot = Docs() + u"\\Sampler\\";
        shell::seams::SetVDJexePaths(vdj.exe, u"C:\\VDJ32\\VirtualDJ.exe");
        ASSERT_TRUE(platform::OpenWindow({.number = core::kMainWindow, .title = u"main", .width = 630, .height = 460}));
        for (int control : {core::kPitchLabel, core::kRateLabel, core::kVolumeLabel, core::kVoiceLabel,
                            core::kInformationText, core::kOutputLabel}) {
            AddControl(control, platform::ControlKind::Label);
        }
        for (int control : {core::kPitchTrackBar, core::kRateTrackBar, core::kVolumeTrackBar}) {
            AddControl(control, platform::ControlKind::Slider);
        }
        for (int control : {core::kVoiceList, core::kOutputList}) {
            AddControl(control, platform::ControlKind::DropDown);
        }
        for (int control : {core::kStartVDJButton, core::kStartVDJ32Button}) {
            AddControl(control, platform::ControlKind::Button);
        }
        ASSERT_TRUE(platform::CreateMenuBar(core::kMainMenu, core::kMainWindow));
        platform::AddMenuTitle(u"&File");
        for (int event : kAllItems) platform::AddMenuItem(event, u"item " + core::NumberToText(event));
    }

    static std::map<int, bool> ItemStates() {
        std::map<int, bool> states;
        for (const auto& entry : platform::host::MenuEntries(core::kMainMenu)) {
            if (entry.kind == platform::host::MenuEntry::Kind::Item) states[entry.event] = entry.enabled;
        }
        return states;
    }
    // The states when every item is enabled except `disabled`.
    static std::map<int, bool> AllEnabledBut(std::initializer_list<int> disabled) {
        std::map<int, bool> states;
        for (int event : kAllItems) states[event] = true;
        for (int event : disabled) states[event] = false;
        return states;
    }
    static void SetAll(bool enabled) {
        for (int event : kAllItems) platform::EnableMenuItem(core::kMainMenu, event, enabled);
    }
};

TEST_F(MenuEnabling, LinkedNearlyEverythingIsGreyedOutAndAfterwardsOfferedAgain) {
    folders->Write(Docs() + u"\\settings.bak", "<settings/>");
    folders->Write(localization::TestLanguagePath(), "; test");
    SetAll(true);
    shell::DisableMenusAndControls();
    std::map<int, bool> expected;
    for (int event : kAllItems) expected[event] = false;
    expected[ExitItem] = true;  // left alone
    for (int event : kHelpItems) expected[event] = true;
    EXPECT_EQ(ItemStates(), expected);
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJButton));
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJ32Button));

    SetAll(false);
    shell::EnableMenusAndControls();
    std::map<int, bool> enabled = AllEnabledBut({});
    for (int event : kHelpItems) enabled[event] = false;  // untouched
    EXPECT_EQ(ItemStates(), enabled);
    EXPECT_TRUE(platform::IsControlEnabled(core::kStartVDJButton));
    EXPECT_TRUE(platform::IsControlEnabled(core::kStartVDJ32Button));
}

TEST_F(MenuEnabling, TheRestoreItemNeedsABackupItsHandlerWouldRestore) {
    struct Case {
        const char* name;
        const char* bak;  // nullptr: none; "dir": a folder
        bool enabled;
    };
    for (const Case c : {Case{"missing", nullptr, false}, Case{"0 bytes", "", false}, Case{"1 byte", "x", false},
                         Case{"2 bytes", "<s", true}, Case{"a folder", "dir", false}}) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path bak = folders->Native(Docs() + u"\\settings.bak");
        std::filesystem::remove_all(bak);
        if (c.bak && std::string(c.bak) == "dir") {
            std::filesystem::create_directories(bak / "sub");
        } else if (c.bak) {
            folders->Write(Docs() + u"\\settings.bak", c.bak);
        }
        platform::EnableMenuItem(core::kMainMenu, RestoreBackupAndExitItem, !c.enabled);
        shell::EnableMenusAndControls();
        EXPECT_EQ(platform::IsMenuItemEnabled(core::kMainMenu, RestoreBackupAndExitItem), c.enabled);
    }
    // Without a known documents folder there is no backup to look at.
    core::Identity().VDJDocsPath.clear();
    shell::EnableMenusAndControls();
    EXPECT_FALSE(platform::IsMenuItemEnabled(core::kMainMenu, RestoreBackupAndExitItem));
}

TEST_F(MenuEnabling, TheTestLanguageItemIsTouchedOnlyWhileATestLanguageExists) {
    for (const bool enabledBefore : {false, true}) {
        platform::EnableMenuItem(core::kMainMenu, TestLanguageItem, enabledBefore);
        std::filesystem::remove(folders->Native(localization::TestLanguagePath()));
        shell::EnableMenusAndControls();
        shell::DisableMenusAndControls();
        EXPECT_EQ(platform::IsMenuItemEnabled(core::kMainMenu, TestLanguageItem), enabledBefore);
        folders->Write(localization::TestLanguagePath(), "");
        shell::EnableMenusAndControls();
        shell::DisableMenusAndControls();
        EXPECT_EQ(platform::IsMenuItemEnabled(core::kMainMenu, TestLanguageItem), enabledBefore);
    }
    folders->Write(localization::TestLanguagePath(), "; test");
    shell::EnableMenusAndControls();
    EXPECT_TRUE(platform::IsMenuItemEnabled(core::kMainMenu, TestLanguageItem));
    shell::DisableMenusAndControls();
    EXPECT_FALSE(platform::IsMenuItemEnabled(core::kMainMenu, TestLanguageItem));
}

TEST_F(MenuEnabling, WithoutASamplerFolderOnlyTheQuickSelectItemIsOffered) {
    vdj.samplerRoot.clear();
    SetAll(true);
    shell::EnableMenusAndControls();
    const auto states = ItemStates();
    EXPECT_FALSE(states.at(SamplerBankEditorItem));
    EXPECT_FALSE(states.at(ExportSampleBankItem));
    EXPECT_FALSE(states.at(ImportSampleBankItem));
    EXPECT_TRUE(states.at(SampleBankQuickSelectItem));
}

TEST_F(MenuEnabling, TheSpeechControlsFollowTheSpeechOutput) {
    const int sliders[] = {core::kPitchTrackBar, core::kRateTrackBar, core::kVolumeTrackBar};
    const int labels[] = {core::kPitchLabel, core::kRateLabel, core::kVolumeLabel, core::kVoiceLabel};

    core::SetActiveSpeechHandler(u"internal");
    shell::DisableMenusAndControls();
    EXPECT_FALSE(platform::IsControlVisible(core::kInformationText));
    EXPECT_TRUE(platform::IsControlVisible(core::kVoiceList));
    EXPECT_FALSE(platform::IsControlEnabled(core::kVoiceList));
    for (int c : sliders) EXPECT_FALSE(platform::IsControlEnabled(c)) << c;
    for (int c : labels) EXPECT_TRUE(platform::IsControlEnabled(c) && platform::IsControlVisible(c)) << c;
    EXPECT_TRUE(platform::IsControlVisible(core::kOutputList));  // never touched

    // A screen reader: the information text in place of every speech control,
    // whatever the link; nothing enabled or disabled.
    core::SetActiveSpeechHandler(u"NVDA");
    for (auto procedure : {&shell::EnableMenusAndControls, &shell::DisableMenusAndControls}) {
        procedure();
        EXPECT_TRUE(platform::IsControlVisible(core::kInformationText));
        for (int c : sliders) EXPECT_FALSE(platform::IsControlVisible(c)) << c;
        for (int c : labels) EXPECT_FALSE(platform::IsControlVisible(c)) << c;
        EXPECT_FALSE(platform::IsControlVisible(core::kVoiceList));
        EXPECT_FALSE(platform::IsControlEnabled(core::kVoiceList));
    }
    // Back to the engine from the menu: shown and usable.
    core::SetActiveSpeechHandler(u"INTERNAL");
    shell::EnableMenusAndControls();
    EXPECT_FALSE(platform::IsControlVisible(core::kInformationText));
    for (int c : sliders) EXPECT_TRUE(platform::IsControlVisible(c) && platform::IsControlEnabled(c)) << c;
    EXPECT_TRUE(platform::IsControlEnabled(core::kVoiceList));
}

TEST_F(MenuEnabling, TheStartButtonsFollowTheKnownBuilds) {
    shell::seams::SetVDJexePaths(u"C", u"");
    shell::DisableMenusAndControls();
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJButton));
    EXPECT_TRUE(platform::IsControlEnabled(core::kStartVDJ32Button));  // no 32-bit build: untouched
    shell::EnableMenusAndControls();
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJButton));  // a path of one character

    platform::EnableControl(core::kStartVDJ32Button, false);
    shell::seams::SetVDJexePaths(vdj.exe, u"");
    shell::EnableMenusAndControls();
    EXPECT_TRUE(platform::IsControlEnabled(core::kStartVDJButton));
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJ32Button));
}

// VirtualDJ's exit enables the items at the GUI thread's next turn (the
// enabling reads VirtualDJ's settings), and not when VirtualDJ has connected
// again before that turn.
TEST_F(MenuEnabling, VirtualDJsLinkMessagesSwitchTheWindowsStates) {
    SetAll(true);
    const auto message = [](std::u16string_view header) {
        std::thread engine([header] { announce::ProcessMidiData(header, u"", 0); });
        engine.join();
        platform::WaitEvent(0);
    };
    message(vdjlink::InitSysEx);
    EXPECT_FALSE(platform::IsMenuItemEnabled(core::kMainMenu, VDJOptionsItem));
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJButton));
    message(vdjlink::ExitSysEx);
    EXPECT_FALSE(platform::IsMenuItemEnabled(core::kMainMenu, VDJOptionsItem));
    core::RunQueuedGuiThreadWork();
    EXPECT_TRUE(platform::IsMenuItemEnabled(core::kMainMenu, VDJOptionsItem));
    EXPECT_TRUE(platform::IsControlEnabled(core::kStartVDJButton));

    message(vdjlink::InitSysEx);
    message(vdjlink::ExitSysEx);
    message(vdjlink::InitSysEx);
    core::RunQueuedGuiThreadWork();
    EXPECT_FALSE(platform::IsMenuItemEnabled(core::kMainMenu, VDJOptionsItem));
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJButton));
}

TEST_F(MenuEnabling, TheMidiThreadSwitchesTheStatesWithoutWaitingForTheWindow) {
    SetAll(true);
    std::thread midi([] { shell::DisableMenusAndControls(); });
    midi.join();
    platform::WaitEvent(0);  // the GUI thread's next turn
    EXPECT_FALSE(platform::IsMenuItemEnabled(core::kMainMenu, VDJOptionsItem));
    EXPECT_FALSE(platform::IsControlEnabled(core::kStartVDJButton));
    std::thread midi2([] { shell::EnableMenusAndControls(); });
    midi2.join();
    platform::WaitEvent(0);
    EXPECT_TRUE(platform::IsMenuItemEnabled(core::kMainMenu, VDJOptionsItem));
    EXPECT_TRUE(platform::IsControlEnabled(core::kStartVDJButton));
}

}  // namespace

#endif
