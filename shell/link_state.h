// What the shell reads of VirtualDJ's link, which the announcement engine
// keeps on the MIDI thread: each read takes the value as it stands now.
#pragma once

#include <cstdint>

namespace shell {

// VirtualDJ's link is up (its init message came, its exit message not yet).
bool VDJConnected();
// VirtualDJ's main window while linked, 0 when unknown.
std::intptr_t VDJWindowHandle();
// The process that owns that window, 0 when unknown.
std::uint32_t VDJProcessID();

// True when the program started VirtualDJ more than 10 seconds before `nowMs`
// and VirtualDJ has not been linked in this run.
bool VDJStartedButNeverConnected(std::int64_t nowMs);
// Forgets the start of VirtualDJ's session.
void ForgetVDJSession();

}  // namespace shell
