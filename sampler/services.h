// What the sampler fills in for the subsystems below it.
#pragma once

namespace sampler {

// Fills the shell's seams of this subsystem. Called once at start.
void RegisterServices();

}  // namespace sampler
