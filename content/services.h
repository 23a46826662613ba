// What the keyboard maps, controller maps and pad pages fill in for the
// subsystems below them.
#pragma once

namespace content {

// Fills the shell's seams of this subsystem. Called once at start.
void RegisterServices();

}  // namespace content
