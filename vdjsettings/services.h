// What the VirtualDJ settings fill in for the subsystems below them.
#pragma once

namespace vdjsettings {

// Registers GetVDJDocsPath as core's documents-folder lookup, IsVDJRunning
// and Check81SaveUpdateSetting with the announcement engine (which restores
// VirtualDJ 8.1's update check at VirtualDJ's exit message), fills the
// shell's seams for VirtualDJ's executables, settings.xml, the named edits,
// the launch of VirtualDJ and the removal of the device files at exit, and
// marks the calling thread as the GUI thread (start-up calls it there, before
// anything reads settings.xml).
void RegisterServices();

}  // namespace vdjsettings
