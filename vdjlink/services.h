// What the VirtualDJ link offers the subsystems below it, through the
// registrations they declare.
#pragma once

namespace vdjlink {

// Fills the registrations of the lower subsystems that the VirtualDJ link
// answers: the language service's walk over the command table's speech
// templates. The program's start calls it once, before any language is
// loaded.
void RegisterServices();

}  // namespace vdjlink
