// The dialog watch: recognises VirtualDJ's pop-up dialogs in the text that the
// text recognition reads from them and answers the ones that need an answer.
//
// The main loop hands it VirtualDJ's foreground pop-up window in every idle
// turn (GUI thread). The watch brings the window to the front, reads its
// text, and compares it with the text it handled last (a dialog is handled
// once while it stays in front) and with the words of VirtualDJ's language
// (screenreading/dialog_match.h). The update message and the security
// question are answered after a spoken yes/no question; the login panel is
// asked about once per run of VirtualDJ and closed without a question
// afterwards, with a notice. VirtualDJ's own panels (settings, tag and singer
// editors, the playlist name) are left alone. While the watch answers a
// dialog, OCRDialogActive holds the announcements back for the front of the
// next question or choice. While VirtualDJ 8.1 runs, no dialog is answered.
//
// Keys go only to VirtualDJ: right before each keystroke the foreground
// window must belong to VirtualDJ's process and lie inside its main window
// (the dialog, a window inside it, or a window VirtualDJ shows in answer to a
// key); once that fails, no further key of the call is sent. Every pause dispatches the GUI thread's
// window messages, so the program's windows stay served.
#pragma once

#include <cstdint>
#include <string>

namespace screenreading {

// One look at VirtualDJ's foreground dialog `window` (GUI thread). With
// `clear` (VirtualDJ's exit message, on the MIDI thread) it only asks for the
// memory of the run that ended to be forgotten, which the next look does
// before anything else, and returns at once. A look while a menu search reads
// the screen does nothing.
void CheckOCRWindow(std::intptr_t window, bool clear);

// Takes the words of the interface language that VirtualDJ's option
// "language" in settings.xml names (screenreading/dialog_match_texts.h);
// VirtualDJ's launch calls it each time it starts VirtualDJ. An empty or
// absent option, or another language, keeps the words as they were.
void LoadOCRMatchTexts();

// ---- Tests -------------------------------------------------------------------

struct DialogWatchState {
    std::u16string LastOCRText;
    std::intptr_t LastUntrappedWindow = 0;
    bool LoginNoticeShown = false;
    bool ClearRequested = false;  // the clear that the next look applies first
};
DialogWatchState DialogWatch();
void ResetDialogWatch();

}  // namespace screenreading
