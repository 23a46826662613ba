#include "audioconfig/editor.h"

#include <algorithm>

#include "audioconfig/audio_tables.h"
#include "audioconfig/choosers.h"
#include "audioconfig/config_store.h"
#include "audioconfig/detected_devices.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "vdjsettings/settings_backup.h"

namespace audioconfig {

namespace {

constexpr std::size_t npos = std::u16string_view::npos;

int Box(std::u16string_view title, std::u16string_view text, unsigned flags = platform::kBoxOk) {
    return platform::ShowMessageBox(title, text, flags, platform::WindowHandle(kAudioConfigWindow));
}

bool Ask(std::u16string_view text) { return Box(u"", text, platform::kBoxYesNo) == platform::kAnswerYes; }

void SetTitle(const AudioEditorState& e) {
    platform::SetWindowTitle(kAudioConfigWindow,
                             localization::LangAudioConfigureWindowTitle() + u" " + DecodeAttribute(e.Shown));
}

bool Protected(const AudioEditorState& e) {
    if (!IsSafetyConfigName(e.Shown) || AudioState().AllowDefaultAudioConfigEdit) return false;
    core::Speak(localization::LangNoProcessThisConfig(), 1, u"");
    return true;
}

// Makes the selected row (the first when none is selected) current; false
// when the configuration has no rows.
bool TakeSelectedRow() {
    AudioConfigState& state = AudioState();
    if (state.AudioConfigList.empty()) return false;
    int row = platform::GetControlState(kAudioConfigList);
    if (row < 0 || row >= static_cast<int>(state.AudioConfigList.size())) row = 0;
    state.Current = row;
    return true;
}

AudioConfigRow& CurrentRow() {
    AudioConfigState& state = AudioState();
    return state.AudioConfigList[static_cast<std::size_t>(state.Current)];
}

void Resort() {
    SortAudioConfigList();
    FillAudioConfigList();
}

// The audio block with its tags: from "<audioConfig" to the end of the next
// "</audioConfig>".
std::pair<std::size_t, std::size_t> WholeBlock(std::u16string_view text) {
    const std::size_t start = text.find(u"<audioConfig");
    if (start == npos) return {npos, npos};
    const std::size_t end = text.find(u"</audioConfig>", start);
    if (end == npos) return {npos, npos};
    return {start, end + 14};
}

// ---- Commands ---------------------------------------------------------------

void EditRow(AudioEditorState& e) {
    if (Protected(e) || !TakeSelectedRow()) return;
    AudioConfigRow& row = CurrentRow();
    e.RememberedDevice = row.DeviceName;
    // The row's own device is preselected: of two devices of one name, the
    // row stays on its own unless the user chooses the other.
    const int own = RowsDetectedDevice(row);
    e.RememberedDeviceIndex = own;
    const std::u16string label = GetChannelChoiceLabel(row);
    if (!label.empty()) e.RememberedChannel = label;
    bool deviceChanged = false;
    bool channelChanged = false;
    if (!row.Source.empty()) {
        int device = -1;
        const std::u16string chosen = AddorEditAudioDevice(2, e.RememberedDevice, row.Source, &device, own);
        if (chosen.empty()) {
            platform::SetFocusedControl(kAudioConfigList);
            return;
        }
        deviceChanged = own >= 0 ? device != own : chosen != e.RememberedDevice;
        e.RememberedDevice = chosen;
        e.RememberedDeviceIndex = device;
        const std::u16string channel = AddorEditAudioDevice(3, e.RememberedChannel, u"");
        // A cancelled choice leaves the channels, and changes nothing.
        if (!channel.empty() && channel != e.RememberedChannel) {
            ApplyChannelChoice(CurrentRow(), channel);
            channelChanged = true;
        }
    }
    if (deviceChanged) {
        const std::u16string source = CurrentRow().Source;
        PopulateCurrentAudioConfigWithAudioDeviceSettings(e.RememberedDevice, source, e.RememberedDeviceIndex);
    }
    if (deviceChanged || channelChanged) {
        e.Changed = true;
        Resort();
    }
    platform::SetFocusedControl(kAudioConfigList);
}

void AddRow(AudioEditorState& e) {
    if (Protected(e)) return;
    const std::u16string source = AddorEditAudioDevice(1, u"", u"");
    if (source.empty()) return;
    int device = -1;
    const std::u16string chosen = AddorEditAudioDevice(2, e.RememberedDevice, source, &device, e.RememberedDeviceIndex);
    if (chosen.empty()) return;
    e.RememberedDevice = chosen;
    e.RememberedDeviceIndex = device;
    const std::u16string channel = AddorEditAudioDevice(3, e.RememberedChannel, u"");
    if (channel.empty()) return;
    AudioConfigState& state = AudioState();
    state.AudioConfigList.emplace_back();
    state.Current = static_cast<int>(state.AudioConfigList.size()) - 1;
    ApplyChannelChoice(CurrentRow(), channel);
    PopulateCurrentAudioConfigWithAudioDeviceSettings(chosen, source, device);
    e.Changed = true;
    Resort();
    platform::SetFocusedControl(kAudioConfigList);
}

void DeleteRow(AudioEditorState& e) {
    if (Protected(e) || !TakeSelectedRow()) return;
    const AudioConfigRow& row = CurrentRow();
    e.RememberedDevice = row.DeviceName;
    e.RememberedDeviceIndex = -1;
    if (Ask(core::ReplaceAll(localization::LangAudioDeviceRemove(), u"@@", row.Source))) {
        AudioConfigState& state = AudioState();
        state.AudioConfigList.erase(state.AudioConfigList.begin() + state.Current);
        state.Current = static_cast<int>(state.AudioConfigList.size()) - 1;
        Resort();
        e.Changed = true;
    }
    platform::SetFocusedControl(kAudioConfigList);
}

void ChooseConfig(AudioEditorState& e) {
    if (e.Changed && Ask(localization::LangSaveAudioConfiguration())) {
        e.Settings = UpdateAudioConfig(e.Settings, e.Shown);
        e.Changed = false;
    }
    const std::u16string chosen = SelectAudioConfig(e.Settings, e.Shown, u"select");
    if (!chosen.empty() && chosen != e.Shown) {
        e.Shown = chosen;
        e.Settings = SetCurrentAudioConfigNumber(e.Settings, chosen);
        GetVDJAudioConfig(e.Settings, chosen);
        // The unsaved rows of the configuration left are gone with it.
        e.Changed = false;
        FillAudioConfigList();
        SetTitle(e);
    }
    platform::SetFocusedControl(kAudioConfigList);
}

void NewConfig(AudioEditorState& e) {
    if (!Ask(localization::LangNewAudioConfiguration())) return;
    const std::int32_t n = GetNextAvailableConfigNumber(e.Settings);
    const std::u16string proposed = u"Corvalen " + core::NumberToText(n == 0 ? 1 : n);
    const std::u16string name = platform::InputBox(u"", localization::LangEnterNameForConfig(), proposed);
    if (!IsAcceptableConfigName(name)) {
        Box(localization::LangAbort(), localization::LangNoAudioConfigCreated());
        return;
    }
    if (DoesAudioConfigExist(e.Settings, name)) {
        Box(u"", localization::LangAudioconfigAlreadyExists());
        return;
    }
    e.Settings = SetCurrentAudioConfigNumber(e.Settings, name);
    e.Shown = name;
    e.Settings = UpdateAudioConfig(e.Settings, name);
    if (n != 0) Box(u"", core::ReplaceAll(localization::LangNewAudioConfigCreated(), u"@@", name));
    SetTitle(e);
}

void DeleteConfig(AudioEditorState& e) {
    const std::u16string name = SelectAudioConfig(e.Settings, e.Shown, u"delete");
    if (name.empty() || !MayDeleteConfig(name, e.Shown)) return;
    e.Settings = DeleteAudioConfig(e.Settings, name);
    Box(u"", DecodeAttribute(name) + u" " + localization::LangAudioConfigRemoved());
}

void Backup(AudioEditorState& e) {
    if (e.Settings != e.Opening && e.Settings.size() > 100 && !WriteEditorSettings(e)) return;
    vdjsettings::AudioSettingsBackup(e.Settings);
}

void Restore(AudioEditorState& e) {
    // The restore reads settings.xml afresh under its lock, so it never puts
    // this window's older copy over what the file holds.
    if (vdjsettings::AudioSettingsRestore(u"") != 0) {
        e.Reopen = true;
        e.Quit = true;
    }
}

void SwitchProtection() {
    AudioConfigState& state = AudioState();
    state.AllowDefaultAudioConfigEdit = !state.AllowDefaultAudioConfigEdit;
    core::Speak(state.AllowDefaultAudioConfigEdit ? u"default audio configuration edit protect mode disabled."
                                                  : u"default audio configuration edit protect mode enabled.",
                1, u"");
}

void Leave(AudioEditorState& e) {
    if (e.Changed && Ask(localization::LangSaveAudioConfiguration())) {
        e.Settings = UpdateAudioConfig(e.Settings, e.Shown);
    }
    // The current configuration is one that has a block: the shown one, else
    // the one current at opening, else the first. While the block holds a
    // configuration the program cannot read, the one current at opening may
    // be that one: it stays current.
    std::u16string current;
    if (DoesAudioConfigBlockExist(e.Settings, e.Shown)) {
        current = e.Shown;
    } else if (DoesAudioConfigBlockExist(e.Settings, e.OpeningConfig) || !EveryConfigReadable(e.Settings)) {
        current = e.OpeningConfig;
    } else {
        const std::vector<std::u16string> names = AudioConfigNames(e.Settings);
        current = names.empty() ? e.OpeningConfig : names.front();
    }
    e.Settings = SetCurrentAudioConfigNumber(e.Settings, current);
    e.Quit = true;
}

}  // namespace

bool WriteEditorSettings(const AudioEditorState& e) {
    bool written = false;
    {
        const auto hold = vdjsettings::LockVDJSettingsFile();
        std::u16string text = e.Settings;
        const vdjsettings::VDJSettingsStore now = vdjsettings::ReadVDJSettings();
        if (now != e.Opening && now.size() > 100) {
            // Another part of the program changed settings.xml meanwhile:
            // only the audio block is this window's.
            const auto ours = WholeBlock(e.Settings);
            const auto theirs = WholeBlock(now);
            if (ours.first != npos && theirs.first != npos) {
                text = now;
                text.replace(theirs.first, theirs.second - theirs.first,
                             std::u16string_view(e.Settings).substr(ours.first, ours.second - ours.first));
            }
        }
        written = vdjsettings::WriteVDJSettings(text) != 0;
    }
    if (!written) Box(localization::LangError(), localization::LangVDJDocsWriteError(), platform::kIconError);
    return written;
}

void FillAudioConfigList() {
    platform::ClearItems(kAudioConfigList);
    for (const AudioConfigRow& row : AudioState().AudioConfigList) {
        platform::AddItem(kAudioConfigList, row.Source + u"\n" + row.DeviceName + u"\n" + GetChannelChoiceLabel(row));
    }
    platform::SetControlState(kAudioConfigList, -1);
}

void RunAudioEditorCommand(AudioEditorState& e, int event) {
    switch (event) {
        case kAudioEscapeEvent: Leave(e); break;
        case kAudioEditEvent: EditRow(e); break;
        case kAudioHelpEvent:
            core::ShowTextWindow(u"Help", localization::LangVDJAudioConfigHelp(), kAudioConfigWindow);
            break;
        case kAudioAddEvent: AddRow(e); break;
        case kAudioDeleteEvent: DeleteRow(e); break;
        case kAudioChooseEvent: ChooseConfig(e); break;
        case kAudioNewEvent: NewConfig(e); break;
        case kAudioDeleteConfigEvent: DeleteConfig(e); break;
        case kAudioBackupEvent: Backup(e); break;
        case kAudioRestoreEvent: Restore(e); break;
        case kAudioProtectEvent: SwitchProtection(); break;
        default: break;
    }
}

std::u16string OpenVDJAudioConfig() {
    AudioEditorState e;
    e.Settings = vdjsettings::ReadVDJSettings();
    e.Opening = e.Settings;
    if (GetAudiodevicesFromVDJ() == 0) {
        AudioState().AllowDefaultAudioConfigEdit = false;
        return e.Settings;
    }
    e.Shown = GetCurrentAudioConfigNumber(e.Settings);
    e.OpeningConfig = e.Shown;
    GetVDJAudioConfig(e.Settings, e.Shown);
    const bool opened = platform::OpenWindow(
        {.number = kAudioConfigWindow,
         .title = localization::LangAudioConfigureWindowTitle() + u" " + DecodeAttribute(e.Shown),
         .width = 1000,
         .height = 400,
         .flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred,
         .ownerWindow = core::kMainWindow});
    if (!opened) {
        AudioState().AllowDefaultAudioConfigEdit = false;
        return e.Settings;
    }
    platform::CreateControl(kAudioConfigWindow, {.number = kAudioConfigLabel,
                                                 .kind = platform::ControlKind::Label,
                                                 .x = 10, .y = 10, .width = 970, .height = 50,
                                                 .text = localization::LangPressF1forKeyboardcommandList(),
                                                 .flags = platform::kLabelCentred});
    platform::CreateControl(kAudioConfigWindow,
                            {.number = kAudioConfigList,
                             .kind = platform::ControlKind::ReportList,
                             .x = 10, .y = 70, .width = 980, .height = 280,
                             .text = u"VDJ Device",
                             .flags = platform::kFullRowSelect | platform::kAlwaysShowSelection,
                             .firstColumnWidth = 150});
    platform::AddColumn(kAudioConfigList, u"Audio Device", 446);
    platform::AddColumn(kAudioConfigList, u"Channel", 200);
    using platform::kAlt;
    using platform::kControl;
    using platform::kShift;
    const struct {
        int key;
        unsigned modifiers;
        int event;
    } shortcuts[] = {
        {platform::kKeyEscape, 0, kAudioEscapeEvent},
        {platform::kKeyReturn, 0, kAudioEditEvent},
        {platform::kKeyF1, 0, kAudioHelpEvent},
        {'A', 0, kAudioAddEvent},
        {platform::kKeyDelete, 0, kAudioDeleteEvent},
        {'C', 0, kAudioChooseEvent},
        {'N', kShift, kAudioNewEvent},
        {platform::kKeyDelete, kShift, kAudioDeleteConfigEvent},
        {'B', kShift, kAudioBackupEvent},
        {'R', kShift, kAudioRestoreEvent},
        {'E', kShift | kControl | kAlt, kAudioProtectEvent},
    };
    for (const auto& s : shortcuts) platform::AddShortcut(kAudioConfigWindow, s.key, s.modifiers, s.event);
    FillAudioConfigList();
    platform::SetFocusedControl(kAudioConfigList);
    while (!e.Quit) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != kAudioConfigWindow) continue;
        if (event.kind == platform::EventKind::Menu) {
            RunAudioEditorCommand(e, event.object);
        } else if (event.kind == platform::EventKind::CloseWindow) {
            Leave(e);
        }
    }
    if (e.Reopen) {
        platform::CloseWindow(kAudioConfigWindow);
        return u"REOPEN";
    }
    if (e.Settings != e.Opening && e.Settings.size() > 100) WriteEditorSettings(e);
    platform::CloseWindow(kAudioConfigWindow);
    AudioState().AllowDefaultAudioConfigEdit = false;
    return e.Settings;
}

std::u16string OpenVDJAudioConfigOnce() {
    const bool lifted = AudioState().AllowDefaultAudioConfigEdit;
    const std::u16string answer = OpenVDJAudioConfig();
    // The opening after a restore used the lifted protection; whatever it
    // answers, no later opening does.
    if (lifted) AudioState().AllowDefaultAudioConfigEdit = false;
    return answer;
}

}  // namespace audioconfig
