// Two ready-made windows for texts too long for a message box: a read-only
// text window that the user closes, and a notice that stands while a long job
// runs on the GUI thread. In both texts "^" marks a line break. GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace core {

// The window and control numbers both windows use (never open at once).
constexpr int kModalWindow = 876;
constexpr int kModalText = 877;
constexpr int kModalButton = 878;

// Shows `text` in a read-only text box with an "OK" button, owned by the
// toolkit window `parentWindow` (0 for none), and returns once the user has
// closed it with Return, Escape, the button or a close request. While it
// waits it takes every event of the program's windows.
void ShowTextWindow(std::u16string_view title, std::u16string_view text, int parentWindow);

// The first call shows the notice (owned by the platform window
// `parentHandle`, a tool window then, or a plain window for 0) and returns at
// once; the next call takes it away, whatever its arguments; and so on. The
// calls alternate even when the notice could not be shown, so the call that
// ends a job never leaves a notice standing.
void ShowProgressWindow(std::u16string_view title, std::u16string_view text,
                        std::intptr_t parentHandle);

}  // namespace core
