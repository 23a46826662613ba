// The ten quick-select sampler banks: which bank a double press of the keys
// Ctrl+Alt+Shift+1 to 0 selects in VirtualDJ's generated keyboard map.
#pragma once

namespace sampler {

// Fills the settings' QuickSelectSamplerBankList with the built-in table
// (keys 1 to 9, then 0, with their default banks), replacing what it held.
// Called once at start, before the settings are loaded.
void LoadQuickSelectSamplerBankTable();

}  // namespace sampler
