// Windows side of the raised thread priority (platform/threads.h).
#include <windows.h>

#include "platform/threads.h"

namespace platform {

bool RaiseThreadPriority() { return SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL) != 0; }

}  // namespace platform
