// The wiring above every subsystem of the main program.
#pragma once

namespace wiring {

// Lets every subsystem fill what the subsystems below it call (its
// registrations and the shell's seams), lowest first, as the program does at
// start. The program's entry calls it, and so do the tests and benchmarks that
// run the program whole.
void RegisterAllServices();

}  // namespace wiring
