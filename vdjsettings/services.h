// What the VirtualDJ settings fill in for the subsystems below them.
#pragma once

namespace vdjsettings {

// Registers GetVDJDocsPath as core's documents-folder lookup, IsVDJRunning
// and Check81SaveUpdateSetting with the announcement engine (which restores
// VirtualDJ 8.1's update check at VirtualDJ's exit message), fills the
// shell's seams of the procedures it has (the executables, settings.xml and
// its named edits, the launch, the removal of the program's files at exit),
// and marks the calling thread as the GUI thread (start-up calls it there,
// before anything reads settings.xml).
void RegisterServices();

}  // namespace vdjsettings
