// The editor of the user's own speech commands: a list window of the
// commands and the dialog that adds or edits one. Both run their own event
// loop on the GUI thread and speak nothing of their own: the screen reader
// reads their controls and boxes, and F1 shows their help in a text window.
#pragma once

#include <string_view>

namespace vdjlink {

// The list window and its controls.
constexpr int kSpeechEditorWindow = 2050;
constexpr int kSpeechEditorList = 2051;
constexpr int kSpeechEditorHint = 2052;

// The dialog and its controls, in the order of the Tab key.
constexpr int kCommandDialogWindow = 343;
constexpr int kCommandDialogHint = 342;
constexpr int kCommandNameLabel = 344;
constexpr int kCommandNameEdit = 345;
constexpr int kCommandAnnounceLabel = 346;
constexpr int kCommandAnnounceList = 347;
constexpr int kCommandScriptLabel = 350;
constexpr int kCommandScriptEdit = 351;
constexpr int kCommandReturnTypeLabel = 348;
constexpr int kCommandReturnTypeList = 349;
constexpr int kCommandTemplateLabel = 352;
constexpr int kCommandTemplateEdit = 353;

// Shows the warning, then the list of the user's speech commands until the
// user leaves it. Return edits the selected command, A adds one, Delete
// removes the selected one after a question, F1 shows the help. Escape keeps
// every stored change (see vdjlink::ApplyUserCommandChanges); the close box
// leaves without that step. `mode` is the list's label ("user"). The window is
// owned by the main window while that is open. A window that cannot be
// opened returns at once.
void SpeechEditorList(std::u16string_view mode);

// Adds a command (`index` -1) or edits the user command at `index`, in a
// dialog owned by the list window. Escape checks what was typed and, after
// the user's Yes, stores it; the close box leaves without storing. True when
// a command was appended or changed in place. False at once when the window
// cannot be opened or the index names no command. `heldName` is the name the
// edited command bore when the list opened, which it may take back although
// the command table still holds it.
bool AddEditNewCommand(std::u16string_view listLabel, int index, std::u16string_view heldName = {});

}  // namespace vdjlink
