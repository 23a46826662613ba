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

// A window's rectangle on the screen in screen pixels, frame included;
// right and bottom lie just outside the window.
struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// The window the user works in (the system's foreground window), or 0 when
// there is none, as while the foreground changes. Its process is
// WindowProcessId(ForegroundWindow()).
std::intptr_t ForegroundWindow();

// True while the handle names an existing window.
bool WindowExists(std::intptr_t window);

// The window's rectangle; false (and `rect` left as it was) for an invalid
// window.
bool WindowRectangle(std::intptr_t window, WindowRect& rect);

// The parent of a child window or the owner of an owned top-level window
// (the system's GetParent); 0 for a window that has neither, or an invalid
// one.
std::intptr_t ParentOrOwnerWindow(std::intptr_t window);

enum class MutexClaim {
    Created,        // the name was free; the process now holds it until it ends
    AlreadyExists,  // another holder (this process included) has the name
    Failed,         // no mutex could be made
};

// Claims a named mutex for the rest of the process's life.
MutexClaim ClaimNamedMutex(std::u16string_view name);

}  // namespace platform
