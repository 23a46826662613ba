// The user's own speech commands: the choices the editor offers, the checks
// of a typed command, the forms in which its texts are stored and shown, and
// what happens to the command table when the editor closes after changes.
//
// Everything here is plain data and plain functions, so the editor's windows
// (vdjlink/speech_command_editor.h) only read controls and show boxes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "vdjlink/command_table.h"
#include "vdjlink/kept_boxes.h"

namespace vdjlink {

// ---- The two drop-down tables ----------------------------------------------

// When a command is spoken without being asked for, in the order of the list.
struct AnnounceKindChoice {
    std::u16string_view shown;
    std::u16string_view autoAnnounce;  // stored in `AutoAnnounce`
};
extern const std::array<AnnounceKindChoice, 7> kAnnounceKindChoices;

// What the script gives back, in the order of the list.
struct ReturnTypeChoice {
    std::u16string_view shown;
    std::u16string_view dataType;    // stored in `DataType`
    std::u16string_view totalChars;  // stored in `TotalChars`
};
extern const std::array<ReturnTypeChoice, 7> kReturnTypeChoices;

// The list position of a stored kind or type; 0 for one outside the table
// (the empty one included).
int AnnounceKindIndex(std::u16string_view autoAnnounce);
int ReturnTypeIndex(std::u16string_view dataType);
// The choice at a list position; no selection (or any position outside the
// list) counts as the first.
const AnnounceKindChoice& AnnounceKindAt(int index);
const ReturnTypeChoice& ReturnTypeAt(int index);

// ---- Stored and shown forms ---------------------------------------------------

// The script as stored: line breaks become blanks (it goes into one line of
// the mapper) and every double quote becomes "&quot;" (it goes inside an
// attribute value). Apostrophes stay as they are.
std::u16string ScriptForStorage(std::u16string_view typed);
// The stored script as the user edits it: "&quot;" becomes a double quote,
// then "&apos;" an apostrophe.
std::u16string ScriptForDisplay(std::u16string_view stored);
// The speech template as stored: line breaks become blanks (it is one spoken
// text) and double quotes are removed.
std::u16string TemplateForStorage(std::u16string_view typed);
// True when the typed template holds "@@", the place of the value.
bool TemplateHasValueMarker(std::u16string_view typedTemplate);

// The script a new command starts with.
inline constexpr std::u16string_view kNewCommandScript = u"get_text \"<SCRIPT HERE>\"";
inline constexpr std::u16string_view kNewCommandTemplate = u"@@";

// ---- The name checks ---------------------------------------------------------

enum class NameVerdict {
    Accepted,
    NotLettersAndDigits,  // empty, or a character other than 0-9, A-Z, a-z
    AlreadyUsed,          // a command of the table or another user command
};

// Checks a typed name. `editedIndex` is the position in `userCommands` of the
// command being edited, or -1 when adding. An edited command whose name is
// typed exactly as it stands is accepted whatever it holds. Names are
// compared without regard to case: the engine finds a command asked for by
// name without regard to case, so "automix" beside "@Automix@" could never be
// asked for. The table is the one in force, which still holds the user
// commands as they were when the editor opened; the edited command's own
// entry there stops neither a change of its name's letter case nor taking
// back the name it held then (`heldName`, "" when not known), after a rename
// in the same session.
NameVerdict CheckCommandName(std::u16string_view name, int editedIndex, const CommandTable& table,
                             const std::vector<core::UserSpeechCommand>& userCommands,
                             std::u16string_view heldName = {});

// ---- The command the dialog stores ------------------------------------------

// The six stored fields from what the dialog's controls hold.
core::UserSpeechCommand CommandFromDialog(std::u16string_view name, std::u16string_view typedScript,
                                          std::u16string_view typedTemplate, int announceIndex,
                                          int returnTypeIndex);

// ---- After the editor --------------------------------------------------------

enum class EditorCloseAction {
    Nothing,             // no stored change
    RebuildAndSave,      // rebuild, translate, save, write VirtualDJ's files
    SaveRebuildLater,    // save now; rebuild and write once the link is down
};
// What closing the list with Escape does: any stored change (an add, an edit
// or a deletion, also one that left the list empty) is kept at once. While
// VirtualDJ is connected the table and VirtualDJ's files stay as they are
// until the link is down, so no message meets a table whose ids have moved.
EditorCloseAction DecideEditorClose(bool changed, bool vdjConnected);

// Carries out the Escape road for the user's changes (GUI thread): with
// VirtualDJ not connected the command table is rebuilt, its templates put into
// the user's language, the settings saved and VirtualDJ's files written from
// the new table; while it is connected the settings are saved and the rest is
// queued as GUI-thread work that runs once the link is down. The test of the
// link and the writing stand under one hold of the link state
// (HoldLinkState): a connection in between waits for the files, or, when it
// came first, the work waits again for the link to go down. The message boxes
// of the rebuild and the writing show only once the hold is released, in the
// order they came, so that a connection never waits for the user.
void ApplyUserCommandChanges();

// The rebuild, the translation and the writing of VirtualDJ's files, as one
// step (GUI thread, VirtualDJ not connected, the link state held). Its
// message boxes are added to `kept` instead of shown.
void RebuildCommandTableAndFiles(KeptBoxes& kept);

}  // namespace vdjlink
