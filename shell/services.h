// What the shell fills in for the subsystems below it.
#pragma once

namespace shell {

// Registers the enabling and disabling of the main window's menus and
// controls with the announcement engine, which calls them when VirtualDJ
// links and unlinks. Called once at start.
void RegisterServices();

}  // namespace shell
