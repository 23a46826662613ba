// What the VirtualDJ settings fill in for the subsystems below them.
#pragma once

namespace vdjsettings {

// Registers GetVDJDocsPath as core's documents-folder lookup, IsVDJRunning
// and Check81SaveUpdateSetting with the announcement engine (which restores
// VirtualDJ 8.1's update check at VirtualDJ's exit message), and marks the
// calling thread as the GUI thread (start-up calls it there, before anything
// reads settings.xml). Fills the shell's DownloadVDJ and its "VDJ Options"
// menu item (OpenSettingsPanel).
void RegisterServices();

}  // namespace vdjsettings
