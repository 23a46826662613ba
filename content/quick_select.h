// The ten quick-select pad pages: which pad page each of the keys
// Ctrl+Alt+Shift+1 to 0 selects in VirtualDJ's generated keyboard map.
#pragma once

namespace content {

// Fills the settings' QuickSelectPadPageList with the built-in table (keys 1
// to 9, then 0, with their default pad pages), replacing what it held. Called
// once at start, before the settings are loaded, so that stored values
// replace the defaults.
void LoadQuickSelectPadPageTable();

}  // namespace content
