#include "audioconfig/choosers.h"

#include "audioconfig/audio_tables.h"
#include "audioconfig/config_store.h"
#include "audioconfig/detected_devices.h"
#include "audioconfig/editor.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/gui.h"

namespace audioconfig {

namespace {

// Runs a chooser window's loop: the selected entry on Return, "" on Escape
// or a close request; F1 runs `help`.
template <class Help>
int RunChooser(int window, int list, Help help) {
    platform::SetFocusedControl(list);
    for (;;) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != window) continue;
        if (event.kind == platform::EventKind::CloseWindow) return -1;
        if (event.kind != platform::EventKind::Menu) continue;
        if (event.object == kChooserAcceptEvent) return platform::GetControlState(list);
        if (event.object == kChooserCancelEvent) return -1;
        if (event.object == kChooserHelpEvent) help();
    }
}

void AddKeys(int window, bool help) {
    platform::AddShortcut(window, platform::kKeyReturn, 0, kChooserAcceptEvent);
    platform::AddShortcut(window, platform::kKeyEscape, 0, kChooserCancelEvent);
    if (help) platform::AddShortcut(window, platform::kKeyF1, 0, kChooserHelpEvent);
}

}  // namespace

int RowsDetectedDevice(const AudioConfigRow& row) {
    const std::vector<DetectedAudioDevice>& devices = VDJAudioDevices();
    const int count = static_cast<int>(devices.size());
    auto find = [&](auto fits) {
        for (int i = 0; i < count; ++i) {
            const DetectedAudioDevice& d = devices[static_cast<std::size_t>(i)];
            if (d.Name == row.DeviceName && fits(d)) return i;
        }
        return -1;
    };
    if (!row.HardwareID.empty()) {
        const int typed = find([&](const DetectedAudioDevice& d) {
            return d.HardwareID == row.HardwareID && d.DeviceType == row.DeviceType;
        });
        return typed >= 0 ? typed : find([&](const DetectedAudioDevice& d) { return d.HardwareID == row.HardwareID; });
    }
    if (row.DetectedDevice >= 0 && row.DetectedDevice < count &&
        devices[static_cast<std::size_t>(row.DetectedDevice)].Name == row.DeviceName) {
        return row.DetectedDevice;
    }
    const int typed = find([&](const DetectedAudioDevice& d) { return d.DeviceType == row.DeviceType; });
    return typed >= 0 ? typed : find([](const DetectedAudioDevice&) { return true; });
}

ChooserList AudioChooserEntries(std::int32_t mode, std::u16string_view defaultName, std::u16string_view source,
                                int ownDevice) {
    ChooserList list;
    if (mode == 1) {
        for (const VDJSource& s : VDJSources()) list.Entries.push_back(s.Name);
    } else if (mode == 2) {
        const std::u16string direction = SourceDirection(source);
        const std::vector<DetectedAudioDevice>& devices = VDJAudioDevices();
        int own = -1;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const DetectedAudioDevice& d = devices[i];
            if (d.Direction != direction && d.Direction != u"both") continue;
            if (d.Name == defaultName) list.Selected = static_cast<int>(list.Entries.size());
            if (static_cast<int>(i) == ownDevice) own = static_cast<int>(list.Entries.size());
            list.Entries.push_back(d.Name);
            list.Devices.push_back(static_cast<int>(i));
        }
        if (own >= 0) list.Selected = own;
        if (list.Selected < 0 && !list.Entries.empty()) list.Selected = 0;
    } else if (mode == 3) {
        for (const ChannelChoice& c : ChannelChoices()) {
            if (c.Label == defaultName) list.Selected = static_cast<int>(list.Entries.size());
            list.Entries.push_back(c.Label);
        }
        if (list.Selected < 0 && !list.Entries.empty()) list.Selected = 0;
    }
    return list;
}

std::u16string AddorEditAudioDevice(std::int32_t mode, std::u16string_view defaultName, std::u16string_view source,
                                    int* chosenDevice, int ownDevice) {
    core::ProcedureTrace trace(true, u"AddorEditAudioDevice");
    if (chosenDevice) *chosenDevice = -1;
    std::u16string title;
    std::u16string help;
    switch (mode) {
        case 1:
            title = localization::LangAddEditAudioDevice1();
            help = localization::LangVDJAudioDeviceSelectionHelp1();
            break;
        case 2:
            title = localization::LangAddEditAudioDevice2();
            help = localization::LangVDJAudioDeviceSelectionHelp2();
            break;
        case 3:
            title = localization::LangAddEditAudioDevice3();
            help = localization::LangVDJAudioDeviceSelectionHelp3();
            break;
        default: return u"";
    }
    const ChooserList list = AudioChooserEntries(mode, defaultName, source, ownDevice);
    if (!platform::OpenWindow({.number = kDeviceChooserWindow,
                               .title = title,
                               .width = 600,
                               .height = 300,
                               .flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred,
                               .ownerWindow = kAudioConfigWindow})) {
        return u"";
    }
    platform::CreateControl(kDeviceChooserWindow, {.number = kDeviceChooserLabel,
                                                   .kind = platform::ControlKind::Label,
                                                   .x = 10, .y = 10, .width = 580, .height = 30,
                                                   .text = localization::LangPressF1forKeyboardcommandList()});
    platform::CreateControl(kDeviceChooserWindow, {.number = kDeviceChooserList,
                                                   .kind = platform::ControlKind::ListBox,
                                                   .x = 10, .y = 50, .width = 580, .height = 240, .text = u"",
                                                   .flags = platform::kAlwaysShowSelection});
    for (const std::u16string& entry : list.Entries) platform::AddItem(kDeviceChooserList, entry);
    platform::SetControlState(kDeviceChooserList, list.Selected);
    AddKeys(kDeviceChooserWindow, true);
    const int chosen = RunChooser(kDeviceChooserWindow, kDeviceChooserList, [&help] {
        platform::ShowMessageBox(u"Help", core::ReplaceAll(help, u"^", u"\r"), platform::kBoxOk,
                                 platform::WindowHandle(kDeviceChooserWindow));
    });
    platform::CloseWindow(kDeviceChooserWindow);
    if (chosen < 0 || chosen >= static_cast<int>(list.Entries.size())) return u"";
    if (chosenDevice && mode == 2) *chosenDevice = list.Devices[static_cast<std::size_t>(chosen)];
    return list.Entries[static_cast<std::size_t>(chosen)];
}

bool MayDeleteConfig(std::u16string_view name, std::u16string_view shown) {
    if (name.empty() || name == shown) return false;
    return !IsSafetyConfigName(name) || AudioState().AllowDefaultAudioConfigEdit;
}

std::vector<std::u16string> ConfigChooserNames(std::u16string_view store, std::u16string_view current,
                                               std::u16string_view mode) {
    std::vector<std::u16string> names;
    for (std::u16string& name : AudioConfigNames(store)) {
        if (mode == u"delete" && !MayDeleteConfig(name, current)) continue;
        names.push_back(std::move(name));
    }
    return names;
}

std::u16string SelectAudioConfig(std::u16string_view store, std::u16string_view current, std::u16string_view mode) {
    const std::u16string title =
        mode == u"delete" ? localization::LangSelectAudioConfigToDelete() : localization::LangSelectAudioConfig();
    const std::vector<std::u16string> names = ConfigChooserNames(store, current, mode);
    if (!platform::OpenWindow({.number = kConfigChooserWindow,
                               .title = title,
                               .width = 200,
                               .height = 300,
                               .flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred,
                               .ownerWindow = kAudioConfigWindow})) {
        return u"";
    }
    platform::CreateControl(kConfigChooserWindow, {.number = kConfigChooserList,
                                                   .kind = platform::ControlKind::ListBox,
                                                   .x = 10, .y = 10, .width = 180, .height = 280, .text = u"",
                                                   .flags = platform::kAlwaysShowSelection, .name = title});
    for (const std::u16string& name : names) platform::AddItem(kConfigChooserList, DecodeAttribute(name));
    platform::SetControlState(kConfigChooserList, -1);
    AddKeys(kConfigChooserWindow, false);
    const int chosen = RunChooser(kConfigChooserWindow, kConfigChooserList, [] {});
    platform::CloseWindow(kConfigChooserWindow);
    if (chosen < 0 || chosen >= static_cast<int>(names.size())) return u"";
    return names[static_cast<std::size_t>(chosen)];
}

}  // namespace audioconfig
