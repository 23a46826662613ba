// Functions looked up by name at run time, for system functions that older
// Windows versions (or Wine) may lack. The result is null when the module or
// the function is missing, and every caller checks it before the call.
#pragma once

#include <windows.h>

namespace platform::win32 {

template <typename Function>
Function LookUpFunction(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace platform::win32
