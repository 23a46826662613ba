#include "content/controller_editor.h"

#include <optional>

#include "content/keymap_files.h"
#include "core/main_window_controls.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/gui.h"

namespace content {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

int Ask(std::u16string_view text) {
    return platform::ShowMessageBox(u"", text, platform::kBoxYesNo,
                                    platform::WindowHandle(kControllerEditorWindow));
}

void Tell(std::u16string_view title, std::u16string_view text) {
    platform::ShowMessageBox(title, text, platform::kBoxOk, platform::WindowHandle(kControllerEditorWindow));
}

std::u16string WithoutExtension(std::u16string_view name) {
    const std::size_t dot = name.rfind(u'.');
    return std::u16string(dot == std::u16string_view::npos ? name : name.substr(0, dot));
}

void FillEntryList(const ControllerEditorMap& map) {
    platform::ClearItems(kControllerEditorList);
    for (const ControllerMapEntry& e : map.Entries) {
        platform::AddItem(kControllerEditorList, ShownMapText(e.Value) + u"\n" + ShownMapText(e.Action));
    }
    platform::SetControlState(kControllerEditorList, -1);
}

void EditSelectedAction(ControllerEditorMap& map) {
    if (platform::FocusedControl() != kControllerEditorList) return;
    const int row = platform::GetControlState(kControllerEditorList);
    if (row < 0 || row >= static_cast<int>(map.Entries.size())) return;
    ControllerMapEntry& entry = map.Entries[static_cast<std::size_t>(row)];
    const std::u16string answer = platform::InputBox(u"Edit Action", u"Edit " + entry.Value, entry.Action);
    if (!answer.empty() && answer != entry.Action) {
        entry.Action = TypedControllerAction(answer);
        FillEntryList(map);
    }
    platform::SetFocusedControl(kControllerEditorList);
    platform::SetControlState(kControllerEditorList, row);
}

void SwitchHelpMode(ControllerEditorMap& map) {
    if (HasControllerHelpMode(map.Entries)) {
        if (Ask(localization::LangControllerRemoveHelpMode()) != platform::kAnswerYes) return;
        RemoveControllerHelpMode(map.Entries);
    } else {
        if (Ask(localization::LangControllerAddHelpMode()) != platform::kAnswerYes) return;
        AddControllerHelpMode(map.Entries);
    }
    FillEntryList(map);
}

void SwitchPadPages(ControllerEditorMap& map) {
    if (HasQuickSelectPadPages(map.Entries)) {
        if (Ask(localization::LangControllerChangePadSelectToDefault()) != platform::kAnswerYes) return;
        SwitchToDefaultPadPages(map.Entries);
    } else {
        if (Ask(localization::LangControllerChangePadSelectToQS()) != platform::kAnswerYes) return;
        SwitchToQuickSelectPadPages(map.Entries);
    }
    FillEntryList(map);
}

void ShowEditorHelp() {
    Tell(core::ReplaceAll(localization::LangHelp(), u"&", u""),
         core::ReplaceAll(localization::LangControllerEditorHelp(), u"^", u"\r\n"));
}

bool OpenChooserWindow(const std::vector<std::u16string>& files) {
    platform::WindowLayout layout;
    layout.number = kControllerChooserWindow;
    layout.title = localization::LangControllerConfigToOpen();
    layout.width = 600;
    layout.height = 300;
    layout.flags = platform::kWindowTool | platform::kWindowSystemMenu | platform::kWindowCentred;
    layout.ownerWindow = core::kMainWindow;
    if (!platform::OpenWindow(layout)) return false;
    platform::CreateControl(kControllerChooserWindow, {.number = kControllerChooserList,
                                                       .kind = platform::ControlKind::ListBox, .x = 10, .y = 5,
                                                       .width = 580, .height = 290, .text = u"",
                                                       .flags = platform::kAlwaysShowSelection, .name = layout.title});
    for (const std::u16string& file : files) platform::AddItem(kControllerChooserList, WithoutExtension(file));
    platform::AddShortcut(kControllerChooserWindow, platform::kKeyReturn, 0, kControllerReturnEvent);
    platform::AddShortcut(kControllerChooserWindow, platform::kKeyEscape, 0, kControllerEscapeEvent);
    platform::AddShortcut(kControllerChooserWindow, platform::kKeyF1, 0, kControllerHelpEvent);
    platform::SetFocusedControl(kControllerChooserList);
    return true;
}

bool OpenEditorWindow(const ControllerEditorMap& map) {
    platform::WindowLayout layout;
    layout.number = kControllerEditorWindow;
    layout.title = localization::LangControlerEditorTitle() + u" : " + WithoutExtension(map.FileName);
    layout.width = 1000;
    layout.height = 400;
    layout.flags = platform::kWindowTool | platform::kWindowSystemMenu | platform::kWindowCentred;
    layout.ownerWindow = core::kMainWindow;
    if (!platform::OpenWindow(layout)) return false;
    using platform::ControlKind;
    platform::CreateControl(kControllerEditorWindow,
                            {.number = kControllerEditorLabel, .kind = ControlKind::Label, .x = 0, .y = 0,
                             .width = 1000, .height = 50, .text = localization::LangPressF1forKeyboardcommandList()});
    platform::CreateControl(kControllerEditorWindow,
                            {.number = kControllerEditorList, .kind = ControlKind::ReportList, .x = 10, .y = 60,
                             .width = 980, .height = 280, .text = localization::LangValue(),
                             .flags = platform::kFullRowSelect | platform::kAlwaysShowSelection,
                             .firstColumnWidth = 300});
    platform::AddColumn(kControllerEditorList, localization::LangAction(), 680);
    const struct {
        int key;
        int event;
    } shortcuts[] = {
        {platform::kKeyReturn, kControllerReturnEvent}, {platform::kKeyEscape, kControllerEscapeEvent},
        {platform::kKeyF1, kControllerHelpEvent},       {'H', kControllerHelpModeEvent},
        {'P', kControllerPadPagesEvent},
    };
    for (const auto& s : shortcuts) platform::AddShortcut(kControllerEditorWindow, s.key, 0, s.event);
    FillEntryList(map);
    platform::SetFocusedControl(kControllerEditorList);
    return true;
}

}  // namespace

std::vector<std::u16string> ControllerConfigFiles() {
    std::vector<std::u16string> files;
    const std::u16string folder = CustomMappersPath();
    if (folder.empty()) return files;
    platform::FolderListing listing(folder, u"*.xml");
    platform::FolderEntry entry;
    while (listing.Started() && listing.Next(entry)) {
        if (entry.kind != platform::EntryKind::File || !IsControllerMapFileName(entry.name)) continue;
        const std::optional<std::string> bytes = ReadKeymapFileBytes(platform::JoinPath(folder, entry.name));
        if (bytes && IsCustomControllerMapText(KeymapTextFromBytes(*bytes))) files.push_back(entry.name);
    }
    return files;
}

std::u16string GetAvailbleControllerConfigs() {
    const std::vector<std::u16string> files = ControllerConfigFiles();
    if (files.empty()) {
        platform::ShowMessageBox(u"", localization::LangControllerEditorNoConfigsFound(), platform::kBoxOk);
        return {};
    }
    if (!OpenChooserWindow(files)) return {};
    std::u16string chosen;
    for (bool done = false; !done;) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != kControllerChooserWindow) continue;
        if (event.kind == platform::EventKind::CloseWindow) done = true;
        if (event.kind != platform::EventKind::Menu) continue;
        if (event.object == kControllerReturnEvent) {
            // The offered name itself, so that a name written "A.XML" is
            // found again wherever the file system compares case.
            const int row = platform::GetControlState(kControllerChooserList);
            if (row >= 0 && row < static_cast<int>(files.size())) chosen = files[static_cast<std::size_t>(row)];
            done = true;
        } else if (event.object == kControllerEscapeEvent) {
            done = true;
        }
    }
    platform::CloseWindow(kControllerChooserWindow);
    return chosen;
}

bool ReadControllerEditorMap(std::u16string_view fileName, ControllerEditorMap& map) {
    map = {};
    map.FileName = std::u16string(fileName);
    const std::u16string folder = CustomMappersPath();
    if (folder.empty() || fileName.empty()) return false;
    const std::optional<std::string> bytes = ReadKeymapFileBytes(platform::JoinPath(folder, fileName));
    if (!bytes) return false;
    if (std::string_view(*bytes).starts_with(kUtf8Bom)) map.Bom = kUtf8Bom;
    map.MapText = KeymapTextFromBytes(*bytes);
    map.Entries = ReadControllerMapEntries(map.MapText);
    return true;
}

ControllerSave SaveControllerConfig(ControllerEditorMap& map, bool force) {
    bool changed = false;
    const std::u16string text = ControllerMapTextWithEdits(map.MapText, map.Entries, changed);
    if (!changed) return ControllerSave::Unchanged;
    if (Ask(localization::LangSaveControllerConfigFile()) != platform::kAnswerYes && !force) {
        return ControllerSave::Declined;
    }
    const std::u16string folder = CustomMappersPath();
    if (folder.empty() ||
        !platform::ReplaceFileContents(platform::JoinPath(folder, map.FileName), map.Bom + KeymapBytesFromText(text))) {
        Tell(localization::LangError(), localization::LangControllerMapNotSaved());
        return ControllerSave::Failed;
    }
    Tell(u"", localization::LangControllerConfigUpdated());
    return ControllerSave::Saved;
}

void OpenControllerEditor() {
    const std::u16string fileName = GetAvailbleControllerConfigs();
    if (fileName.empty()) return;
    ControllerEditorMap map;
    if (!ReadControllerEditorMap(fileName, map) || map.Entries.empty()) return;
    if (!OpenEditorWindow(map)) return;
    for (bool leave = false; !leave;) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != kControllerEditorWindow) continue;
        if (event.kind == platform::EventKind::CloseWindow) leave = true;
        if (event.kind != platform::EventKind::Menu) continue;
        switch (event.object) {
            case kControllerReturnEvent: EditSelectedAction(map); break;
            case kControllerHelpModeEvent: SwitchHelpMode(map); break;
            case kControllerPadPagesEvent: SwitchPadPages(map); break;
            case kControllerHelpEvent: ShowEditorHelp(); break;
            case kControllerEscapeEvent: leave = SaveControllerConfig(map, false) != ControllerSave::Failed; break;
            default: break;
        }
    }
    platform::CloseWindow(kControllerEditorWindow);
}

}  // namespace content
