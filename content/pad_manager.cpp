/*
 * Lets the user pick, hide or unhide VirtualDJ pad pages and edit the quick-select pad page list,
 * each in a modal window driven by its own event loop. PadPagesManagerList fills a list with
 * collected page names; in "manage" mode each Return on a row toggles that page's hidden mark in a
 * working copy of VirtualDJ's settings and records the toggle as a HideStep, and on leaving the
 * steps are replayed onto a fresh read of settings.xml under its file lock. In "select" mode
 * Return ends the loop with the row's text. RunQuickSelectManager lists the entries of a settings
 * list and, on Return, takes a value from the instance's chooser and writes it into the selected
 * entry under the settings lock. QuickSelectPadPageManager wires the two together, using the
 * select mode as its chooser.
 */
#include "content/pad_manager.h"

#include <algorithm>

#include "content/pad_pages.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/settings_file.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "vdjlink/vdj_files.h"
#include "vdjsettings/list_options.h"
#include "vdjsettings/settings_text.h"

namespace content {

namespace {

// Milliseconds slept after the closing announcement in manage mode, before the settings are
// written and the window closes.
constexpr std::int64_t kClosingPauseMs = 1000;

// Suffix shown after a hidden page's name; Return recognises a hidden row by this same suffix at
// its end, so filling and stripping must build it in the same language.
std::u16string HiddenMark() { return u" (" + localization::LangHidden() + u")"; }

// One toggle made by the user: hide adds the name to the hidden pages list, otherwise it is
// removed. Kept so the toggles can be replayed later onto a fresh settings store.
struct HideStep {
    bool hide = false;
    std::u16string name;
};

// Returns a new store with the one change applied; the given store is left as it is.
vdjsettings::VDJSettingsStore ApplyStep(const vdjsettings::VDJSettingsStore& store, const HideStep& step) {
    return step.hide ? vdjsettings::AddItemToVDJSettingsList(store, kHiddenPagesOption, step.name)
                     : vdjsettings::RemoveItemFromVDJSettingsList(store, kHiddenPagesOption, step.name);
}

// Clears the list, then adds one row per name, with the hidden suffix where the name is in the
// hidden pages list (any nonzero result counts).
void FillManageList(const std::vector<std::u16string>& names, const vdjsettings::VDJSettingsStore& store) {
    platform::ClearItems(kPadManagerList);
    for (const std::u16string& name : names) {
        const bool hidden = vdjsettings::IsItemInSettingList(store, kHiddenPagesOption, name) != 0;
        platform::AddItem(kPadManagerList, hidden ? name + HiddenMark() : name);
    }
}

// Returns false when the window cannot be opened, in which case the caller returns an empty
// result. Each shortcut arrives as a Menu event carrying its own event number.
bool OpenManagerWindow(bool manage, std::intptr_t parent) {
    platform::WindowLayout layout;
    layout.number = kPadManagerWindow;
    layout.title = manage ? localization::LangPadManager() : localization::LangSelectPadPage();
    layout.width = 400;
    layout.height = 400;
    layout.flags = platform::kWindowTool | platform::kWindowSystemMenu | platform::kWindowCentred;
    layout.ownerHandle = parent;
    if (!platform::OpenWindow(layout)) return false;
    using platform::ControlKind;
    platform::CreateControl(kPadManagerWindow, {.number = kPadManagerList, .kind = ControlKind::ListBox, .x = 10,
                                                .y = 10, .width = 380, .height = 330, .text = {},
                                                .name = layout.title});
    platform::CreateControl(kPadManagerWindow, {.number = kPadManagerDone, .kind = ControlKind::Button, .x = 10,
                                                .y = 350, .width = 380, .height = 40,
                                                .text = localization::LangDone()});
    platform::SetControlFont(kPadManagerList, core::kProgramFont);
    platform::SetControlFont(kPadManagerDone, core::kProgramFont);
    platform::AddShortcut(kPadManagerWindow, platform::kKeyReturn, 0, kPadManagerReturnEvent);
    platform::AddShortcut(kPadManagerWindow, platform::kKeyEscape, 0, kPadManagerEscapeEvent);
    platform::AddShortcut(kPadManagerWindow, platform::kKeyF1, 0, kPadManagerHelpEvent);
    // The letter A is taken by the window and falls to the default case, where nothing happens.
    platform::AddShortcut(kPadManagerWindow, 'A', 0, kPadManagerLetterAEvent);
    platform::SetFocusedControl(kPadManagerList);
    return true;
}

}  // namespace

// Shared list of the names collected by the last call of PadPagesManagerList, replaced wholesale
// on each call.
std::vector<std::u16string>& PadPageNames() {
    static std::vector<std::u16string> names;
    return names;
}

// Pad files come first in the order PadPageFileNames gives, then each VirtualDJ page not already
// present, in table order; files {"A","B"} with table {"B","C"} give {"A","B","C"}. With no pads
// folder path only the table's pages are listed.
std::vector<std::u16string> CollectPadPageNames(bool includePadFiles) {
    std::vector<std::u16string> names;
    if (includePadFiles) {
        const std::u16string pads = PadsFolderPath();
        if (!pads.empty()) names = PadPageFileNames(pads);
    }
    for (std::u16string_view page : VDJPadPageTable) {
        if (std::find(names.begin(), names.end(), page) == names.end()) names.emplace_back(page);
    }
    return names;
}

// Any mode other than "manage" or "select" only shows the list: Return does nothing there. The
// returned text is non-empty only when select mode ends with a chosen row.
std::u16string PadPagesManagerList(std::int32_t includePadFiles, std::u16string_view mode, std::intptr_t parent) {
    const bool manage = mode == u"manage";
    const bool select = mode == u"select";
    // Only manage mode needs the settings; the other modes work with an empty store.
    vdjsettings::VDJSettingsStore store = manage ? vdjsettings::ReadVDJSettings() : vdjsettings::VDJSettingsStore();
    if (!OpenManagerWindow(manage, parent)) return {};
    PadPageNames() = CollectPadPageNames(includePadFiles != 0);
    if (manage) {
        FillManageList(PadPageNames(), store);
    } else {
        for (const std::u16string& name : PadPageNames()) platform::AddItem(kPadManagerList, name);
    }
    // Starts with no selected row; a row read below 0 later gives empty text, which every mode
    // ignores.
    platform::SetControlState(kPadManagerList, -1);

    std::vector<HideStep> steps;
    std::u16string result;
    bool leave = false;
    while (!leave) {
        // Blocks until an event arrives; events for other windows are skipped.
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != kPadManagerWindow) continue;
        if (event.kind == platform::EventKind::CloseWindow) break;
        if (event.kind == platform::EventKind::Control) {
            // A click on Done leaves without a choice, so select mode then returns empty.
            if (event.object == kPadManagerDone && event.type == platform::kEventLeftClick) leave = true;
            continue;
        }
        if (event.kind != platform::EventKind::Menu) continue;
        switch (event.object) {
            case kPadManagerEscapeEvent: leave = true; break;
            case kPadManagerHelpEvent:
                if (manage) core::Speak(localization::LangPadManagerWindowF1(), 1, u"");
                break;
            case kPadManagerReturnEvent: {
                // Return while Done has focus neither leaves nor toggles anything.
                if (platform::FocusedControl() == kPadManagerDone) {
                    break;
                }
                if (platform::FocusedControl() != kPadManagerList) break;
                const int row = platform::GetControlState(kPadManagerList);
                const std::u16string text = row >= 0 ? platform::GetItemText(kPadManagerList, row) : u"";
                if (select) {
                    if (!text.empty()) {
                        result = text;
                        leave = true;
                    }
                    break;
                }
                if (!manage || text.empty()) break;
                const std::u16string mark = HiddenMark();
                HideStep step;
                // A row ending in the suffix is unhidden under its name without the suffix, any
                // other row is hidden: "Loops (hidden)" gives a remove step for "Loops".
                step.hide = !text.ends_with(mark);
                step.name = step.hide ? text : text.substr(0, text.size() - mark.size());
                store = ApplyStep(store, step);
                steps.push_back(step);
                // Refilled from VirtualDJ's own pages, the only ones "manage" lists.
                FillManageList(std::vector<std::u16string>(VDJPadPageTable.begin(), VDJPadPageTable.end()), store);
                // Keeps the toggled row selected after the refill.
                platform::SetControlState(kPadManagerList, row);
                break;
            }
            default: break;  // A: taken, nothing happens
        }
    }

    // The spoken notice and its pause come before the settings write and the closing of the
    // window.
    if (manage) {
        core::Speak(localization::LangPadPageManagerWindowClosed(), 1, u"");
        platform::SleepMs(kClosingPauseMs);
    }
    if (!steps.empty()) {
        // The steps go onto settings.xml as it is now, so a change that
        // another part of the program made meanwhile is kept.
        const auto lock = vdjsettings::LockVDJSettingsFile();
        // The working store only drove the list display; only the recorded steps, replayed in
        // order, reach the file, so hiding then unhiding one page leaves it as read.
        const vdjsettings::VDJSettingsStore fresh = vdjsettings::ReadVDJSettings();
        vdjsettings::VDJSettingsStore changed = fresh;
        for (const HideStep& step : steps) changed = ApplyStep(changed, step);
        // Written only when the replay changed something and the result's size exceeds 100.
        if (changed.size() > 100 && changed != fresh) vdjsettings::WriteVDJSettings(changed);
    }
    // Closed after any write, whichever way the loop ended.
    platform::CloseWindow(kPadManagerWindow);
    return result;
}

// ---- Quick-select manager ---------------------------------------------------

namespace {

// Copies the entries under the settings lock, then fills the rows outside it: each row is the
// 1-based position and the entry's value joined by a newline.
void FillQuickSelectList(const QuickSelectManagerInstance& instance) {
    const std::vector<core::QuickSelectEntry> entries =
        core::WithSettings([&](core::Settings& s) { return s.*(instance.list); });
    platform::ClearItems(kQuickSelectList);
    for (std::size_t index = 0; index < entries.size(); ++index) {
        platform::AddItem(kQuickSelectList,
                          core::NumberToText(static_cast<std::int64_t>(index + 1)) + u"\n" + entries[index].Value);
    }
}

// Owned by the main window; the label on top tells the user to press F1 for the key list.
bool OpenQuickSelectWindow(const QuickSelectManagerInstance& instance) {
    platform::WindowLayout layout;
    layout.number = kQuickSelectWindow;
    layout.title = instance.windowTitle;
    layout.width = 600;
    layout.height = 400;
    layout.flags = platform::kWindowTool | platform::kWindowSystemMenu | platform::kWindowCentred;
    layout.ownerWindow = core::kMainWindow;
    if (!platform::OpenWindow(layout)) return false;
    using platform::ControlKind;
    platform::CreateControl(kQuickSelectWindow, {.number = kQuickSelectLabel, .kind = ControlKind::Label, .x = 10,
                                                 .y = 10, .width = 570, .height = 50,
                                                 .text = localization::LangPressF1forKeyboardcommandList(),
                                                 .flags = platform::kLabelCentred});
    platform::CreateControl(kQuickSelectWindow,
                            {.number = kQuickSelectList, .kind = ControlKind::ReportList, .x = 10, .y = 70,
                             .width = 580, .height = 360, .text = u"Key",
                             .flags = platform::kFullRowSelect | platform::kAlwaysShowSelection,
                             .firstColumnWidth = 60});
    platform::AddColumn(kQuickSelectList, instance.secondColumn, 500);
    platform::AddShortcut(kQuickSelectWindow, platform::kKeyReturn, 0, kQuickSelectReturnEvent);
    platform::AddShortcut(kQuickSelectWindow, platform::kKeyEscape, 0, kQuickSelectEscapeEvent);
    platform::AddShortcut(kQuickSelectWindow, platform::kKeyF1, 0, kQuickSelectHelpEvent);
    return true;
}

}  // namespace

void RunQuickSelectManager(const QuickSelectManagerInstance& instance) {
    // With no list member set, no window is opened.
    if (instance.list == nullptr || !OpenQuickSelectWindow(instance)) return;
    FillQuickSelectList(instance);
    platform::SetControlState(kQuickSelectList, -1);
    platform::SetFocusedControl(kQuickSelectList);
    for (bool leave = false; !leave;) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != kQuickSelectWindow) continue;
        if (event.kind == platform::EventKind::CloseWindow) break;
        if (event.kind != platform::EventKind::Menu) continue;
        switch (event.object) {
            case kQuickSelectEscapeEvent: leave = true; break;
            // The help text window is owned by the quick-select window.
            case kQuickSelectHelpEvent: core::ShowTextWindow(u"Help", instance.helpText, kQuickSelectWindow); break;
            case kQuickSelectReturnEvent: {
                // The chooser runs before the row is checked; with no chooser, or when it gives
                // empty text, nothing changes.
                const std::u16string chosen =
                    instance.chooser ? instance.chooser(platform::WindowHandle(kQuickSelectWindow)) : u"";
                const int row = platform::GetControlState(kQuickSelectList);
                if (chosen.empty() || row < 0) break;
                // The row is checked again against the list size under the lock, because the
                // settings may have changed since the list was filled; an out-of-range row leaves
                // them untouched.
                const bool changed = core::WithSettings([&](core::Settings& s) {
                    std::vector<core::QuickSelectEntry>& list = s.*(instance.list);
                    if (static_cast<std::size_t>(row) >= list.size()) return false;
                    list[row].Value = chosen;
                    return true;
                });
                if (!changed) break;
                FillQuickSelectList(instance);
                // Refilled from the settings just written, with the edited row selected again.
                platform::SetControlState(kQuickSelectList, row);
                break;
            }
            default: break;
        }
    }
    platform::CloseWindow(kQuickSelectWindow);
}

// Pad page choices come from the select mode of the pad page list, pad files included, owned by
// the quick-select window.
void QuickSelectPadPageManager() {
    QuickSelectManagerInstance instance;
    instance.list = &core::Settings::QuickSelectPadPageList;
    instance.windowTitle = localization::LangQuickSelectPadEditorWindowTitle();
    instance.secondColumn = u"Pad Page";
    instance.helpText = localization::LangQuickSelectPadPagesEditorHelp();
    instance.chooser = [](std::intptr_t owner) { return PadPagesManagerList(1, u"select", owner); };
    RunQuickSelectManager(instance);
}

}  // namespace content
