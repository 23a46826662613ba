// The program commands that work VirtualDJ's browser for the user: open the
// context menu of the browsed entry, choose one of its entries, and copy the
// browsed song into a folder of the user's choice. Engine thread only. The
// menu commands hold the thread for their keystrokes and waits; the copy
// hands its dialogs to the GUI thread and its work to a worker, so the engine
// goes on announcing while the user chooses and the file is copied.
#pragma once

#include <string>
#include <string_view>

#include "announce/process_midi_data.h"

namespace announce {

// True when the window that keystrokes would reach belongs to VirtualDJ: to
// its process once the link knows it, else to a process that runs
// VirtualDJ's executable ("VirtualDJ.exe" or "VirtualDJ8.exe").
bool ForegroundIsVirtualDJ();

// Opens the context menu of the browsed entry and leaves it to the user's
// screen reader.
void OpenContextMenu();

// The context-menu entries that the program chooses for the user.
enum class MenuEntry { SavePrepareStems, RemoveFavoriteFolder, HideFolder };

// Opens the context menu, finds the entry among the recognised lines of the
// menu, chooses it with the arrow keys and Return, and says so; closes the
// menu and says that it could not when the entry is not found.
void ChooseMenuEntry(MenuEntry entry);

// Copies the song selected in VirtualDJ's songs list, and its karaoke
// companion, into a folder that the user chooses. Results are shown in
// message boxes; an online song is refused in words (and the message marked).
// The song is the one browsed when the command comes; the chooser, the
// questions and the result boxes are queued for the GUI thread
// (core::QueueGuiThreadWork), and the drive search and the copy run on a
// worker. One copy at a time: a later request waits in the queue until the
// one before has shown its result.
void CopyBrowsedFile(MessageContext& message);

// True from a copy request until its result was shown (or it ended without
// one): a request still queued, a chooser or question open, a copy running.
bool FileCopiesUnfinished();

// ---- The copy's checks of paths -------------------------------------------

// True for a name that can only name a file inside its folder: not empty,
// not made of dots and blanks alone, without ":" (a data stream), control characters or
// separators, and not a device name (CON, NUL, COM1 ...; also with an
// extension, as Windows reads "nul.mp3").
bool IsPlainFileName(std::u16string_view name);

// A path as the file system would read it, for comparing two paths: "/" read
// as "\", "." and ".." resolved, lower-cased.
std::u16string ComparablePath(std::u16string_view path);

// True for a path in the form that reaches devices and the system's own
// name space ("\\.\", "\\?\", also with "/").
bool IsDevicePath(std::u16string_view path);

}  // namespace announce
