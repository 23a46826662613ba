#include "shell/link_state.h"

#include <atomic>

// Until the announcement engine's link state is part of this build, the shell
// reads a link that never comes up.
namespace shell {

bool VDJConnected() { return false; }
std::intptr_t VDJWindowHandle() { return 0; }
std::uint32_t VDJProcessID() { return 0; }
bool VDJStartedButNeverConnected(std::int64_t) { return false; }
void ForgetVDJSession() {}

}  // namespace shell
