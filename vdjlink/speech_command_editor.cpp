/*
 * Runs the editor of the user's speech commands: a list window and an add-or-edit dialog, each
 * with its own WaitEvent loop that ends only when the user leaves it. SpeechEditorList asks a
 * warning first, then fills the list from the stored UserSpeechCommands and sends each shortcut
 * event to the edit, add and delete helpers. Those helpers change the settings through
 * core::WithSettings and set a shared `changed` flag. A parallel list of held names keeps each
 * row's name from the moment the list opened. AddEditNewCommand runs the dialog; on Escape,
 * CheckAndSave checks the typed name and template, asks before storing, and writes one entry.
 */
#include "vdjlink/speech_command_editor.h"

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/modal_windows.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "vdjlink/command_table.h"
#include "vdjlink/link_services.h"
#include "vdjlink/speech_commands.h"

namespace vdjlink {
namespace {

// Tracing switches, passed to core::ProcedureTrace and core::DebugLog for the two public
// procedures.
constexpr bool kTraceSpeechEditorList = true;
constexpr bool kTraceAddEditNewCommand = true;

// The windows' shortcuts arrive as menu events numbered by their key.
constexpr int kEventReturn = platform::kKeyReturn;
constexpr int kEventEscape = platform::kKeyEscape;
constexpr int kEventAdd = 'A';
constexpr int kEventF1 = platform::kKeyF1;
constexpr int kEventDelete = platform::kKeyDelete;
constexpr int kEventI = 'I';
constexpr int kEventE = 'E';

// Callers compare the result with platform::kAnswerYes, so any other answer, a closed box
// included, counts as No. The owner is a window number, and callers pass 0 when the window they
// would name is not open.
int AskYesNo(std::u16string_view title, std::u16string_view text, int ownerWindow) {
    return platform::ShowMessageBox(title, text, platform::kBoxYesNo, platform::WindowHandle(ownerWindow));
}

// Builds one control from its layout. The false on failure lets the window builders chain calls
// with &&, so the first control that fails stops the ones after it.
bool AddControl(int window, platform::ControlKind kind, int number, int x, int y, int width, int height,
                std::u16string_view text, unsigned flags = 0) {
    platform::ControlLayout layout;
    layout.number = number;
    layout.kind = kind;
    layout.x = x;
    layout.y = y;
    layout.width = width;
    layout.height = height;
    layout.text = std::u16string(text);
    layout.flags = flags;
    return platform::CreateControl(window, layout);
}

// A copy of the stored commands taken inside WithSettings, so callers iterate a snapshot rather
// than the live settings.
std::vector<core::UserSpeechCommand> UserCommands() {
    return core::WithSettings([](core::Settings& s) { return s.UserSpeechCommands; });
}

// ---- The list window ------------------------------------------------------

void FillCommandList() {
    // Clearing and refilling keeps every list row at the same position as its entry in
    // UserSpeechCommands. Editing and deleting rely on that, using the selected row as the command
    // index.
    platform::ClearItems(kSpeechEditorList);
    for (const core::UserSpeechCommand& command : UserCommands()) {
        platform::AddItem(kSpeechEditorList, command.ShowTextCommand);
    }
}

bool OpenSpeechEditorWindow() {
    // Owned by the main window once the program has one.
    const int owner = platform::IsWindowOpen(kMainWindowNumber) ? kMainWindowNumber : 0;
    if (!platform::OpenWindow({.number = kSpeechEditorWindow,
                               .title = localization::LangUserCommandEditorWindowTitle(),
                               .width = 400,
                               .height = 400,
                               .flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred,
                               .ownerWindow = owner})) {
        return false;
    }
    // If either control fails, the window is closed again, so a half-built window never stays
    // open.
    const bool built =
        AddControl(kSpeechEditorWindow, platform::ControlKind::Label, kSpeechEditorHint, 10, 10, 380, 50,
                   localization::LangPressF1forKeyboardcommandList(), platform::kLabelCentred) &&
        AddControl(kSpeechEditorWindow, platform::ControlKind::ListBox, kSpeechEditorList, 10, 70, 380, 330, u"",
                   platform::kAlwaysShowSelection);
    if (!built) {
        platform::CloseWindow(kSpeechEditorWindow);
        return false;
    }
    // Each shortcut's event number is its own key code, with modifier 0, so the loop's switch
    // reads the key straight from event.object.
    for (const int key : {kEventReturn, kEventEscape, kEventAdd, kEventF1, kEventDelete, kEventI, kEventE}) {
        platform::AddShortcut(kSpeechEditorWindow, key, 0, key);
    }
    return true;
}

// The names the commands bore when the list opened, by their place in the
// list now ("" for one added since): the command table still holds those
// names, and each command may take its own back.
using HeldNames = std::vector<std::u16string>;

// Taken once, after the list is first filled, so entry i is the name row i bore when the list
// opened.
HeldNames NamesNow() {
    HeldNames names;
    for (const core::UserSpeechCommand& command : UserCommands()) names.push_back(command.ShowTextCommand);
    return names;
}

void EditSelectedCommand(bool& changed, const HeldNames& held) {
    // A negative state means no row is selected, and then the key does nothing.
    const int row = platform::GetControlState(kSpeechEditorList);
    if (row < 0) return;
    // A row past the held names was added in this session and holds no earlier name, so it gets
    // "".
    const std::u16string heldName = row < static_cast<int>(held.size()) ? held[static_cast<std::size_t>(row)] : u"";
    if (!AddEditNewCommand(u"user", row, heldName)) return;
    FillCommandList();
    // After the list is refilled, the same row is selected again so the user stays on the command
    // just edited.
    platform::SetControlState(kSpeechEditorList, row);
    changed = true;
}

void AddCommand(bool& changed, HeldNames& held) {
    // Index -1 makes the dialog add, and a saved command is appended as the last row. Focus
    // returns to the list whether or not anything was stored.
    if (AddEditNewCommand(u"user", -1)) {
        held.emplace_back();  // appended: it held no name when the list opened
        FillCommandList();
        platform::SetControlState(kSpeechEditorList, -1);
        changed = true;
    }
    platform::SetFocusedControl(kSpeechEditorList);
}

void DeleteSelectedCommand(bool& changed, HeldNames& held) {
    const int row = platform::GetControlState(kSpeechEditorList);
    if (row < 0) return;
    // The name in the question comes from the list's text, which matches the stored entry at the
    // same row.
    const std::u16string name = platform::GetItemText(kSpeechEditorList, row);
    if (AskYesNo(u"Delete", localization::LangAddEditNewCommand_Delete() + u" " + name, kSpeechEditorWindow) !=
        platform::kAnswerYes) {
        return;
    }
    const bool removed = core::WithSettings([&](core::Settings& s) {
        auto& commands = s.UserSpeechCommands;
        // The row is checked again against the stored list inside the settings hold. When it is
        // out of range, nothing is erased and `changed` stays as it was.
        if (row >= static_cast<int>(commands.size())) return false;
        commands.erase(commands.begin() + row);
        return true;
    });
    // The held names are erased at the same row so they stay aligned with the rows.
    if (removed && row < static_cast<int>(held.size())) held.erase(held.begin() + row);
    FillCommandList();
    platform::SetControlState(kSpeechEditorList, -1);
    // A deletion is a change like any other: Escape keeps it, so a deleted
    // command is no longer announced and cannot come back with the program's
    // next start.
    if (removed) changed = true;
}

// ---- The dialog -------------------------------------------------------------

struct DialogState {
    // Any negative index passed in is turned into -1 before the dialog opens.
    int index = -1;                      // -1 adds
    core::UserSpeechCommand edited;      // the entry being edited, as it was
    std::u16string heldName;             // its name when the list opened
    // True only after the settings were written. This is what AddEditNewCommand returns.
    bool saved = false;
    // Ends the dialog's loop. It is set by the close box, by a Yes in an error box, and after
    // every check that passed.
    bool quit = false;
    // Set by the current check round only, because CheckAndSave clears it first. It stops a save
    // even when the user answered No to an error box.
    bool refused = false;
};

bool OpenCommandDialog(const DialogState& dialog) {
    const bool adding = dialog.index < 0;
    if (!platform::OpenWindow({.number = kCommandDialogWindow,
                               .title = adding ? u"Add New Speech Command" : u"Edit Speech Command",
                               .width = 700,
                               .height = 400,
                               .flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred,
                               .ownerWindow = platform::IsWindowOpen(kSpeechEditorWindow) ? kSpeechEditorWindow : 0})) {
        return false;
    }
    // Only Escape and F1 are bound here, so Return does not check or save the dialog.
    platform::AddShortcut(kCommandDialogWindow, platform::kKeyEscape, 0, kEventEscape);
    platform::AddShortcut(kCommandDialogWindow, platform::kKeyF1, 0, kEventF1);

    using platform::ControlKind;
    const int w = kCommandDialogWindow;
    const bool built =
        AddControl(w, ControlKind::Label, kCommandDialogHint, 10, 10, 680, 50,
                   localization::LangPressF1forKeyboardcommandList(), platform::kLabelCentred) &&
        AddControl(w, ControlKind::Label, kCommandNameLabel, 10, 70, 200, 50, localization::LangAddEditNewCommand_Command()) &&
        AddControl(w, ControlKind::Edit, kCommandNameEdit, 210, 70, 450, 40, adding ? u"" : dialog.edited.ShowTextCommand) &&
        AddControl(w, ControlKind::Label, kCommandAnnounceLabel, 10, 140, 200, 50,
                   localization::LangAddEditNewCommand_AnnounceType()) &&
        AddControl(w, ControlKind::DropDown, kCommandAnnounceList, 210, 140, 450, 40, u"") &&
        AddControl(w, ControlKind::Label, kCommandScriptLabel, 10, 210, 200, 50, localization::LangAddEditNewCommand_VDJScript()) &&
        AddControl(w, ControlKind::Edit, kCommandScriptEdit, 210, 210, 450, 40,
                   adding ? std::u16string(kNewCommandScript) : ScriptForDisplay(dialog.edited.VDJScript)) &&
        AddControl(w, ControlKind::Label, kCommandReturnTypeLabel, 10, 280, 200, 50,
                   localization::LangAddEditNewCommand_ReturnType()) &&
        AddControl(w, ControlKind::DropDown, kCommandReturnTypeList, 210, 280, 450, 40, u"") &&
        AddControl(w, ControlKind::Label, kCommandTemplateLabel, 10, 350, 200, 50,
                   localization::LangAddEditNewCommand_SpeechString()) &&
        AddControl(w, ControlKind::Edit, kCommandTemplateEdit, 210, 350, 450, 40,
                   adding ? std::u16string(kNewCommandTemplate) : dialog.edited.SpeakTextString);
    if (!built) {
        platform::CloseWindow(kCommandDialogWindow);
        return false;
    }
    // The drop-down rows are added in table order, so a selected row maps straight back through
    // AnnounceKindAt and ReturnTypeAt. A new command selects row 0 of both.
    for (const AnnounceKindChoice& choice : kAnnounceKindChoices) platform::AddItem(kCommandAnnounceList, choice.shown);
    for (const ReturnTypeChoice& choice : kReturnTypeChoices) platform::AddItem(kCommandReturnTypeList, choice.shown);
    platform::SetControlState(kCommandAnnounceList, adding ? 0 : AnnounceKindIndex(dialog.edited.AutoAnnounce));
    platform::SetControlState(kCommandReturnTypeList, adding ? 0 : ReturnTypeIndex(dialog.edited.DataType));
    platform::SetFocusedControl(kCommandNameEdit);
    return true;
}

// One of the three error boxes: Yes leaves the dialog without saving.
void RefuseWith(DialogState& dialog, std::u16string_view reason) {
    // The flag is set before the question, so a No keeps the dialog open with the save withheld. A
    // Yes sets quit, and the dialog closes unsaved.
    dialog.refused = true;
    const std::u16string text =
        std::u16string(reason) + u"\r\n" + localization::LangAddEditNewCommand_AbortWithoutSaving();
    if (AskYesNo(localization::LangError(), text, kCommandDialogWindow) == platform::kAnswerYes) {
        dialog.quit = true;
    }
}

// The name is checked first. If its error box was answered Yes, the template check is skipped.
// After a No, the template is still checked, so two boxes may show in turn. For example, the name
// "my cmd" gives NotLettersAndDigits; the user answers No; the template "@@" passes; `refused`
// stays true and the dialog stays open.
void CheckAndSave(DialogState& dialog) {
    dialog.refused = false;
    const std::u16string name = platform::GetControlText(kCommandNameEdit);
    const std::vector<core::UserSpeechCommand> commands = UserCommands();
    const auto table = CommandData();
    // The name check compares against both the table in force and the stored user commands, and it
    // passes `heldName` so the command may take back its earlier name.
    switch (CheckCommandName(name, dialog.index, *table, commands, dialog.heldName)) {
    case NameVerdict::Accepted:
        break;
    case NameVerdict::NotLettersAndDigits:
        RefuseWith(dialog, localization::LangAddEditNewCommand_OnlyLettersAnadNumbersAllowed());
        break;
    case NameVerdict::AlreadyUsed:
        RefuseWith(dialog, localization::LangAddEditNewCommand_CommandAlreadyUsed());
        break;
    }
    const std::u16string typedTemplate = platform::GetControlText(kCommandTemplateEdit);
    if (!dialog.quit && !TemplateHasValueMarker(typedTemplate)) {
        RefuseWith(dialog, localization::LangAddEditNewCommand_MissingATchars());
    }
    if (dialog.quit || dialog.refused) return;

    const core::UserSpeechCommand command =
        CommandFromDialog(platform::GetControlText(kCommandNameEdit), platform::GetControlText(kCommandScriptEdit),
                          typedTemplate, platform::GetControlState(kCommandAnnounceList),
                          platform::GetControlState(kCommandReturnTypeList));
    // Set before the equality test, so an unchanged edit or a No to Save also closes the dialog,
    // with `saved` still false.
    dialog.quit = true;
    // In edit mode an entry left as it was asks nothing.
    if (dialog.index >= 0 && command == dialog.edited) return;
    if (AskYesNo(u"Save", localization::LangAddEditNewCommand_SaveCommand(), kCommandDialogWindow) !=
        platform::kAnswerYes) {
        return;
    }
    // The settings are changed only after the Yes. An edit index that no longer exists in the
    // stored list stores nothing and returns false.
    dialog.saved = core::WithSettings([&](core::Settings& s) {
        auto& list = s.UserSpeechCommands;
        if (dialog.index < 0) {
            list.push_back(command);
            return true;
        }
        if (dialog.index >= static_cast<int>(list.size())) return false;
        list[static_cast<std::size_t>(dialog.index)] = command;
        return true;
    });
}

}  // namespace

bool AddEditNewCommand(std::u16string_view listLabel, int index, std::u16string_view heldName) {
    const core::ProcedureTrace trace(kTraceAddEditNewCommand, u"AddEditNewCommand");
    core::DebugLog(kTraceAddEditNewCommand,
                   [&] { return u"    List: " + std::u16string(listLabel) + u", index " + core::NumberToText(index); });
    DialogState dialog;
    // An edit needs an existing index. One out of range returns false before any window opens.
    dialog.index = index < 0 ? -1 : index;
    dialog.heldName = heldName;
    if (dialog.index >= 0) {
        const std::vector<core::UserSpeechCommand> commands = UserCommands();
        if (dialog.index >= static_cast<int>(commands.size())) return false;
        dialog.edited = commands[static_cast<std::size_t>(dialog.index)];
    }
    if (!OpenCommandDialog(dialog)) {
        core::DebugLog(kTraceAddEditNewCommand, u"    The dialog could not be opened.");
        return false;
    }
    while (!dialog.quit) {
        const platform::Event event = platform::WaitEvent();
        // While the dialog runs, events of every other window, the list window included, are
        // dropped.
        if (event.window != kCommandDialogWindow) continue;
        // The close box leaves without any check, and nothing is stored.
        if (event.kind == platform::EventKind::CloseWindow) {
            dialog.quit = true;
        } else if (event.kind == platform::EventKind::Menu && event.object == kEventEscape) {
            CheckAndSave(dialog);
        } else if (event.kind == platform::EventKind::Menu && event.object == kEventF1) {
            core::ShowTextWindow(u"Help", localization::LangAddEditNewCommandHelp(), kCommandDialogWindow);
        }
    }
    platform::CloseWindow(kCommandDialogWindow);
    core::DebugLog(kTraceAddEditNewCommand, [&] { return u"    Saved: " + core::NumberToText(dialog.saved ? 1 : 0); });
    return dialog.saved;
}

void SpeechEditorList(std::u16string_view mode) {
    const core::ProcedureTrace trace(kTraceSpeechEditorList, u"SpeechEditorList");
    // `mode` is only written to the trace. The list always edits the user commands.
    core::DebugLog(kTraceSpeechEditorList, [&] { return u"    Mode: " + std::u16string(mode); });
    // Any answer other than Yes leaves before the window opens.
    if (AskYesNo(localization::LangWarningTitle(), localization::LangWarningSpeechCommandEditor(),
                 platform::IsWindowOpen(kMainWindowNumber) ? kMainWindowNumber : 0) != platform::kAnswerYes) {
        return;
    }
    if (!OpenSpeechEditorWindow()) {
        core::DebugLog(kTraceSpeechEditorList, u"    The window could not be opened.");
        return;
    }
    FillCommandList();
    platform::SetFocusedControl(kSpeechEditorList);

    // `changed` collects the adds, edits and deletions of this session. Only Escape acts on it.
    HeldNames held = NamesNow();
    bool changed = false;
    bool done = false;
    while (!done) {
        const platform::Event event = platform::WaitEvent();
        if (event.window != kSpeechEditorWindow) continue;
        // The close box leaves the loop without calling ApplyUserCommandChanges, even after
        // changes.
        if (event.kind == platform::EventKind::CloseWindow) break;
        if (event.kind != platform::EventKind::Menu) continue;
        switch (event.object) {
        case kEventReturn:
            EditSelectedCommand(changed, held);
            break;
        case kEventAdd:
            AddCommand(changed, held);
            break;
        case kEventDelete:
            DeleteSelectedCommand(changed, held);
            break;
        case kEventF1:
            core::ShowTextWindow(u"Help", localization::LangUserSpeechEditorHelp(), kSpeechEditorWindow);
            break;
        case kEventEscape:
            // Stored changes are saved and the table rebuilt only when something was changed in
            // this session. Escape with no change just closes the list.
            if (changed) ApplyUserCommandChanges();
            done = true;
            break;
        default:
            break;  // I and E are taken by the window and do nothing
        }
    }
    platform::CloseWindow(kSpeechEditorWindow);
}

}  // namespace vdjlink
