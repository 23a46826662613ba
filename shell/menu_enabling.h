// The main window's two working states: while VirtualDJ is linked nearly
// every menu item, the start buttons and the speech controls cannot be used
// (DisableMenusAndControls); otherwise they can, and a few items only when
// what they work on exists (EnableMenusAndControls). Both also show the
// speech controls for the Windows speech engine and the information text in
// their place for a screen reader.
//
// The announcement engine disables them on the MIDI thread when VirtualDJ
// links (the toolkit queues a change from another thread for the GUI
// thread); the enabling when it unlinks is queued for the GUI thread
// (shell/services.cpp), since it reads VirtualDJ's settings.xml. The main
// window and the menu call both on the GUI thread.
#pragma once

#include <string>

namespace shell {

void DisableMenusAndControls();
void EnableMenusAndControls();

}  // namespace shell
