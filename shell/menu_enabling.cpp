#include "shell/menu_enabling.h"

#include <initializer_list>

#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/test_language.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "shell/menu_events.h"
#include "shell/program_body.h"
#include "shell/shell_seams.h"

namespace shell {
namespace {

using namespace core;  // the control numbers

// The items in the order the two procedures treat them. Items the menu was
// built without are passed over by the toolkit.
constexpr std::initializer_list<int> kItemsBeforeSpeech = {
    CreateMapperFilesItem, SetAccessKeysDefaultItem, DisableLoginPanelItem, BrowserTrackAnnounceItem,
    OnInitScriptItem, DatabaseCleanerItem, ResetRecordingSettingsItem,
    ChangeMidiPortItem, SpeechCommandEditorItem,
    ImportCustomKeymapItem, ResetCustomKeymapTemplateItem, SetCustomKeymapAsDefaultItem, UsePerformanceKeymapItem,
    ViewCustomKeymapHelpItem, EditCustomKeymapFileItem,
    ImportControllerMapItem, ControllerEditorItem,
    EditCustomPadPageItem, PadManagerItem, QuickSelectPadPagesItem,
    VDJOptionsItem, VDJAudioConfigItem, VDJBroadcastItem,
    SpeechAutoDetectItem, SpeechInternalItem, SpeechNVDAItem, SpeechNVDABrailleItem, SpeechJAWSItem,
};
constexpr std::initializer_list<int> kLanguageItems = {LanguageEnglishItem, LanguageSpanishItem,
                                                       LanguagePolishItem,  LanguageBrazilianItem,
                                                       LanguageGermanItem,  LanguageFrenchItem};
constexpr std::initializer_list<int> kSamplerFolderItems = {SamplerBankEditorItem, ExportSampleBankItem,
                                                            ImportSampleBankItem};
constexpr std::initializer_list<int> kDownloadItems = {DownloadVDJ81Item, DownloadVDJItem, InstallLoopBe1Item,
                                                       InstallLoopMidiItem};

void Item(int event, bool enabled) { platform::EnableMenuItem(kMainMenu, event, enabled); }

// VirtualDJ's settings backup as the restore item would use it: larger than
// 1 byte, in a known documents folder.
bool SettingsBackupPresent() {
    const std::u16string docs = core::Identity().VDJDocsPath;
    return !docs.empty() && platform::FileSize(docs + std::u16string(PathSeparator) + u"settings.bak") > 1;
}

bool TestLanguagePresent() { return platform::FileSize(localization::TestLanguagePath()) > 0; }

// The speech controls for the Windows speech engine, the information text
// for a screen reader; `enabled` applies to the controls the user moves.
void ArrangeSpeechControls(bool enabled) {
    if (core::ToLower(core::GetSpeechHandler()) == u"internal") {
        platform::ShowControl(kInformationText, false);
        platform::ShowControl(kVoiceLabel, true);
        platform::ShowControl(kVoiceList, true);
        platform::EnableControl(kVoiceList, enabled);
        for (const auto& [label, slider] : {std::pair{kPitchLabel, kPitchTrackBar}, std::pair{kRateLabel, kRateTrackBar},
                                           std::pair{kVolumeLabel, kVolumeTrackBar}}) {
            platform::ShowControl(label, true);
            platform::ShowControl(slider, true);
            platform::EnableControl(slider, enabled);
        }
        return;
    }
    for (int control : {kVoiceLabel, kVoiceList, kPitchLabel, kPitchTrackBar, kRateLabel, kRateTrackBar,
                        kVolumeLabel, kVolumeTrackBar}) {
        platform::ShowControl(control, false);
    }
    platform::ShowControl(kInformationText, true);
}

}  // namespace

void DisableMenusAndControls() {
    Item(RestoreBackupAndExitItem, false);
    for (int event : kItemsBeforeSpeech) Item(event, false);
    ArrangeSpeechControls(false);
    for (int event : kLanguageItems) Item(event, false);
    if (TestLanguagePresent()) Item(TestLanguageItem, false);
    for (int event : kSamplerFolderItems) Item(event, false);
    Item(SampleBankQuickSelectItem, false);
    for (int event : kDownloadItems) Item(event, false);

    platform::EnableControl(kStartVDJButton, false);
    if (!seams::VDJexePath32().empty()) platform::EnableControl(kStartVDJ32Button, false);
}

void EnableMenusAndControls() {
    Item(ExitItem, true);
    Item(RestoreBackupAndExitItem, SettingsBackupPresent());
    for (int event : kItemsBeforeSpeech) Item(event, true);
    ArrangeSpeechControls(true);
    for (int event : kLanguageItems) Item(event, true);
    if (TestLanguagePresent()) Item(TestLanguageItem, true);
    const bool samplerFolder = !seams::FindSamplerRootFolder().empty();
    for (int event : kSamplerFolderItems) Item(event, samplerFolder);
    Item(SampleBankQuickSelectItem, true);
    for (int event : kDownloadItems) Item(event, true);

    if (seams::VDJexePath().size() > 1) platform::EnableControl(kStartVDJButton, true);
    if (seams::VDJexePath32().size() > 1) platform::EnableControl(kStartVDJ32Button, true);
}

}  // namespace shell
