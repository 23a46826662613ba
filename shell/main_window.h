// The main window: the program's only permanent window, with the speech
// controls of the Windows speech engine (voice, audio output, rate, pitch,
// volume), the buttons that start VirtualDJ and, while a screen reader speaks,
// an information text in their place; and the main loop, which runs until
// the user quits. The window and control numbers are in
// core/main_window_controls.h.
#pragma once

#include <cstdint>
#include <string>

namespace shell {

// Builds the main window, tells the user that the program is ready and runs
// the main loop until the user quits; returns 0 then. Returns 1 at once (no
// shortcut, menu, control or announcement) when the window cannot be opened.
int MainWindowAndEvent();

// The main window's platform handle in decimal, taken once the window is
// ready; "" before. The screen reading brings the window back to the front
// with it.
std::u16string MainWindowHandleText();

// ---- Parts of the window, for the menu and the tests -------------------------

// The two layouts: A without the choice of audio output (the speech engine
// offers none), B with it.
enum class MainWindowLayout { A, B };
MainWindowLayout CurrentLayout();

// Fills the voice list from the speech engine's voices and selects the voice
// in use.
void FillVoiceList();

// Fills the audio output list (layout B): the outputs, then the entry for the
// system's default output; selects the chosen output, taking the setting
// AudioDevice's name when an output bears it (the last that does).
void FillOutputList();

// The readiness announcement: stops speech, waits a second, then says that
// the speech system is ready and which output speaks.
void AnnounceReadiness();

// What a control event does (the main loop passes every control event here).
void HandleControlEvent(int control, int type);

// A menu item or shortcut: the quit paths set `quit` (after asking while
// VirtualDJ runs); other numbers go to their seams.
void HandleMenuEvent(int event, bool& quit);

// A close request of the main window: asks while VirtualDJ runs, tells the
// user when VirtualDJ went away while linked, then quits.
void HandleCloseRequest(bool& quit);

// One look at the foreground window while nothing else is to be done: a
// pop-up window of VirtualDJ goes to the screen reading.
void IdleWatch();

// One turn of the main loop: the update offer, a wait of at most 4 ms for an
// event, its handler or the idle watch, and the queued GUI-thread work.
void MainLoopTurn(bool& quit);

}  // namespace shell
