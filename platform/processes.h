// Top-level windows, the processes that own them, and named mutexes.
//
// The Windows side walks the real windows and a Toolhelp process snapshot;
// the Linux side answers from a scripted window and process list
// (platform/host/gui_host.h) with the toolkit's own open windows on top.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Every top-level window, visible or hidden, owned or not, in Z order from
// the top (the desktop window's children).
std::vector<std::intptr_t> TopLevelWindows();

// The whole title of a window; "" for no title or an invalid window.
std::u16string WindowTitle(std::intptr_t window);

// The top-level window whose title is exactly `title` (the system's lookup by
// window name, without class), or 0.
std::intptr_t FindWindowByTitle(std::u16string_view title);

// The id of the process that owns the window; 0 for an invalid window.
std::uint32_t WindowProcessId(std::intptr_t window);

// The full path of the executable file of a running process, read with the
// least right that allows it (query of limited information), so that a
// process with higher rights than the program is still read where the system
// allows it. "" when the process does not exist or cannot be read.
std::u16string ProcessImagePath(std::uint32_t processId);

// Loads the process status library (psapi.dll) and checks the function the
// program needs of it. False when the library or the function is missing.
bool BindProcessStatusLibrary();

enum class MutexClaim {
    Created,        // the name was free; the process now holds it until it ends
    AlreadyExists,  // another holder (this process included) has the name
    Failed,         // no mutex could be made
};

// Claims a named mutex for the rest of the process's life.
MutexClaim ClaimNamedMutex(std::u16string_view name);

}  // namespace platform
