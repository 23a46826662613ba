#include "broadcast/browser_info_editor.h"

#include "broadcast/browser_info.h"
#include "content/custom_keymap.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "vdjlink/vdj_files.h"

namespace broadcast {

namespace {

// Window shortcuts arrive as these menu events.
constexpr int kAddEvent = 3410;
constexpr int kRemoveEvent = 3411;
constexpr int kUpEvent = 3412;
constexpr int kDownEvent = 3413;
constexpr int kHelpEvent = 3414;
constexpr int kCloseEvent = 3415;
constexpr int kNothingEvent = 3416;
constexpr int kChooseEvent = 3417;
constexpr int kChooserCancelEvent = 3418;

constexpr std::u16string_view kEditorTitle = u"Browser Track Information Editor";
constexpr std::u16string_view kChooserTitle = u"Select Browser Information Track Item";

constexpr int kKeyNumpadPlus = 0x6B;
constexpr std::size_t kMostPieces = 19;

void Say(std::u16string_view text) { core::Speak(text, 1, u""); }

bool OpenToolWindow(int number, std::u16string_view title, int width, int height, int owner) {
    platform::WindowLayout layout;
    layout.number = number;
    layout.title = std::u16string(title);
    layout.width = width;
    layout.height = height;
    layout.flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred;
    layout.ownerWindow = owner;
    return platform::OpenWindow(layout);
}

void AddListAndDone(int window, int list, int done, int width, int height, std::u16string_view name) {
    platform::ControlLayout box;
    box.number = list;
    box.kind = platform::ControlKind::ListBox;
    box.x = 10;
    box.y = 10;
    box.width = width - 20;
    box.height = height - 70;
    box.flags = platform::kAlwaysShowSelection;
    box.name = std::u16string(name);
    platform::CreateControl(window, box);
    platform::ControlLayout button;
    button.number = done;
    button.kind = platform::ControlKind::Button;
    button.x = (width - 120) / 2;
    button.y = height - 50;
    button.width = 120;
    button.height = 40;
    button.text = u"Done";
    platform::CreateControl(window, button);
}

void FillList(std::u16string_view tags) {
    platform::ClearItems(kBrowserInfoList);
    for (const std::u16string& label : BrowserInfoLabelsOfTags(tags)) platform::AddItem(kBrowserInfoList, label);
}

std::vector<std::u16string> ListedLabels() {
    std::vector<std::u16string> labels;
    const int count = platform::CountItems(kBrowserInfoList);
    for (int i = 0; i < count; ++i) labels.push_back(platform::GetItemText(kBrowserInfoList, i));
    return labels;
}

// The selected position, or -1 when no item is selected.
int Selected() {
    const int selected = platform::GetControlState(kBrowserInfoList);
    return selected >= 0 && selected < platform::CountItems(kBrowserInfoList) ? selected : -1;
}

void Remove() {
    const int selected = Selected();
    if (selected < 0) return;
    Say(platform::GetItemText(kBrowserInfoList, selected) + u" " + localization::LangRemoved());
    platform::RemoveItem(kBrowserInfoList, selected);
}

void Move(int step) {
    const int selected = Selected();
    if (selected < 0) return;
    const std::u16string text = platform::GetItemText(kBrowserInfoList, selected);
    const int target = selected + step;
    if (target < 0) {
        Say(text + u" " + localization::LangTopOfList());
        return;
    }
    if (target >= platform::CountItems(kBrowserInfoList)) {
        Say(text + u" " + localization::LangBottomOfList());
        return;
    }
    platform::RemoveItem(kBrowserInfoList, selected);
    platform::AddItem(kBrowserInfoList, text, target);
    platform::SetControlState(kBrowserInfoList, target);
    Say(text + u" " + (step < 0 ? localization::LangMovedUp() : localization::LangMovedDown()));
}

void Add() {
    const std::u16string label = SelectBrowserInfoItem(BrowserInfoTagsOfLabels(ListedLabels()));
    platform::ActivateWindow(kBrowserInfoWindow);
    if (!label.empty()) platform::AddItem(kBrowserInfoList, label);
}

void Help() {
    const std::u16string help = localization::LangBrowserTagWindowF1();
    core::ShowTextWindow(u"Help", help, kBrowserInfoWindow);
    Say(help);
}

}  // namespace

std::u16string BrowserInfoLabelOfTag(std::u16string_view tag) {
    for (const BrowserInfoItem& item : BrowserInfoTable()) {
        if (item.Tag == tag) return item.Label;
    }
    return {};
}

std::u16string BrowserInfoTagOfLabel(std::u16string_view label) {
    for (const BrowserInfoItem& item : BrowserInfoTable()) {
        if (item.Label == label) return item.Tag;
    }
    return {};
}

std::vector<std::u16string> BrowserInfoLabelsOfTags(std::u16string_view tags) {
    std::vector<std::u16string> labels;
    std::size_t start = 0;
    for (std::size_t piece = 0; piece < kMostPieces && start <= tags.size(); ++piece) {
        const std::size_t end = tags.find(u'>', start);
        const std::size_t stop = end == std::u16string_view::npos ? tags.size() : end;
        const std::u16string label = BrowserInfoLabelOfTag(std::u16string(tags.substr(start, stop - start)) + u">");
        if (!label.empty()) labels.push_back(label);
        if (end == std::u16string_view::npos) break;
        start = end + 1;
    }
    return labels;
}

std::u16string BrowserInfoTagsOfLabels(const std::vector<std::u16string>& labels) {
    std::u16string tags;
    for (const std::u16string& label : labels) tags += BrowserInfoTagOfLabel(label);
    return tags;
}

std::u16string SelectBrowserInfoItem(std::u16string_view chosen) {
    // A window that cannot open chooses nothing, at once.
    if (!OpenToolWindow(kBrowserInfoChooserWindow, kChooserTitle, 400, 300, kBrowserInfoWindow)) {
        return {};
    }
    AddListAndDone(kBrowserInfoChooserWindow, kBrowserInfoChooserList, kBrowserInfoChooserDone, 400, 300,
                   kChooserTitle);
    for (const BrowserInfoItem& item : BrowserInfoTable()) {
        if (chosen.find(item.Tag) == std::u16string_view::npos) platform::AddItem(kBrowserInfoChooserList, item.Label);
    }
    platform::AddShortcut(kBrowserInfoChooserWindow, platform::kKeyReturn, 0, kChooseEvent);
    platform::AddShortcut(kBrowserInfoChooserWindow, platform::kKeySpace, 0, kChooseEvent);
    platform::AddShortcut(kBrowserInfoChooserWindow, platform::kKeyEscape, 0, kChooserCancelEvent);
    platform::AddShortcut(kBrowserInfoChooserWindow, platform::kKeyF1, 0, kNothingEvent);
    platform::SetFocusedControl(kBrowserInfoChooserList);
    std::u16string result;
    for (bool done = false; !done;) {
        const platform::Event event = platform::WaitEvent();
        if (event.window != kBrowserInfoChooserWindow) continue;
        switch (event.kind) {
            case platform::EventKind::Menu:
                if (event.object == kChooseEvent) {
                    result = platform::GetControlText(kBrowserInfoChooserList);
                    done = true;
                } else if (event.object == kChooserCancelEvent) {
                    done = true;
                }
                break;
            case platform::EventKind::Control:
                if ((event.object == kBrowserInfoChooserList && event.type == platform::kEventLeftDoubleClick) ||
                    (event.object == kBrowserInfoChooserDone && event.type == platform::kEventLeftClick)) {
                    result = platform::GetControlText(kBrowserInfoChooserList);
                    done = true;
                }
                break;
            case platform::EventKind::CloseWindow:
                done = true;
                break;
            default:
                break;
        }
    }
    platform::CloseWindow(kBrowserInfoChooserWindow);
    return result;
}

std::u16string OpenBrowserInfoEditor(std::u16string_view tags) {
    // A window that cannot open changes nothing, at once.
    if (!OpenToolWindow(kBrowserInfoWindow, kEditorTitle, 800, 400, core::kMainWindow)) {
        return std::u16string(tags);
    }
    AddListAndDone(kBrowserInfoWindow, kBrowserInfoList, kBrowserInfoDone, 800, 400, kEditorTitle);
    using platform::kShift;
    const struct {
        int key;
        unsigned modifiers;
        int event;
    } shortcuts[] = {
        {'A', 0, kAddEvent},         {kKeyNumpadPlus, 0, kAddEvent},          {platform::kKeyDelete, 0, kRemoveEvent},
        {'R', 0, kRemoveEvent},      {platform::kKeyUp, kShift, kUpEvent},    {'U', 0, kUpEvent},
        {platform::kKeyDown, kShift, kDownEvent}, {'D', 0, kDownEvent},       {platform::kKeyF1, 0, kHelpEvent},
        {platform::kKeyEscape, 0, kCloseEvent},   {platform::kKeyReturn, 0, kNothingEvent},
    };
    for (const auto& s : shortcuts) platform::AddShortcut(kBrowserInfoWindow, s.key, s.modifiers, s.event);
    FillList(tags);
    platform::SetFocusedControl(kBrowserInfoList);
    bool firstUse = false;
    core::WithSettings([&firstUse](core::Settings& s) {
        firstUse = s.SWTagBrowserMessage;
        s.SWTagBrowserMessage = false;
    });
    if (firstUse) Say(localization::LangSpeechBrowserTagsWindowHelp());
    std::u16string result;
    for (;;) {
        const platform::Event event = platform::WaitEvent();
        bool closeRequested = false;
        if (event.window == kBrowserInfoWindow) {
            if (event.kind == platform::EventKind::Menu) {
                switch (event.object) {
                    case kAddEvent:
                        if (platform::FocusedControl() == kBrowserInfoDone) {
                            closeRequested = true;
                        } else {
                            Add();
                        }
                        break;
                    case kRemoveEvent: Remove(); break;
                    case kUpEvent: Move(-1); break;
                    case kDownEvent: Move(+1); break;
                    case kHelpEvent: Help(); break;
                    case kCloseEvent: closeRequested = true; break;
                    default: break;
                }
            } else if (event.kind == platform::EventKind::Control && event.object == kBrowserInfoDone &&
                       event.type == platform::kEventLeftClick) {
                closeRequested = true;
            } else if (event.kind == platform::EventKind::CloseWindow) {
                closeRequested = true;
            }
        }
        if (closeRequested) {
            result = BrowserInfoTagsOfLabels(ListedLabels());
            if (!result.empty()) break;
            platform::ShowMessageBox(localization::LangError(), localization::LangYouNeedAtLeastOneItem(),
                                     platform::kBoxOk, platform::WindowHandle(kBrowserInfoWindow));
            FillList(tags);
        }
        // The list takes the focus back after every event but a move of the
        // focus itself, so Tab still reaches "Done".
        const bool focusMoved = event.kind == platform::EventKind::Control &&
                                (event.type == platform::kEventFocus || event.type == platform::kEventLostFocus);
        if (!focusMoved && platform::IsWindowOpen(kBrowserInfoWindow)) platform::SetFocusedControl(kBrowserInfoList);
    }
    Say(localization::LangBrowserTagWindowClosed());
    platform::CloseWindow(kBrowserInfoWindow);
    return result;
}

}  // namespace broadcast
