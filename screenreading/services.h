// What the screen reading registers with the subsystems below it.
#pragma once

namespace screenreading {

// Fills the registrations of the subsystems below: the announcement
// engine's menu entry search (the commands that choose an entry of
// VirtualDJ's context menus find it on the screen) and its CheckOCRWindow
// (VirtualDJ's exit message forgets what the dialog watch remembers of that
// run); the launch's LoadOCRMatchTexts; and the shell's hot key callback and
// IsWindowChildOf, with which its idle watch hands VirtualDJ's pop-ups to the
// dialog watch. The program's start calls it once.
void RegisterServices();

}  // namespace screenreading
