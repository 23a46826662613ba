// What the screen reading registers with the subsystems below it.
#pragma once

namespace screenreading {

// Fills the announcement engine's registration of the menu entry search, so
// that the commands that choose an entry of VirtualDJ's context menus find
// it on the screen. The program's start calls it once.
void RegisterServices();

}  // namespace screenreading
