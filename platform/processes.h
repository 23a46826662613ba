// Top-level windows, the processes that own them, and named mutexes.
//
// The Windows side walks the real windows and a Toolhelp process snapshot;
// the Linux side answers from a scripted window and process list
// (platform/host/gui_host.h) with the toolkit's own open windows on top.
#pragma once

#include <cstdint>
#include <optional>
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

// The window that holds the keyboard focus in the foreground window's thread
// (the foreground window itself, or one of its controls), or 0 when none has
// it. Asked of the system, so any thread may call it without waiting for the
// thread that owns the window.
std::intptr_t FocusWindow();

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

// ---- Starting programs ----------------------------------------------------

// A program that StartProcess started. The object keeps the process (its
// handle on Windows), so its end and exit code can be read until the object
// goes; the program itself runs on after that.
class StartedProcess {
public:
    StartedProcess() = default;
    ~StartedProcess();
    StartedProcess(StartedProcess&& other) noexcept;
    StartedProcess& operator=(StartedProcess&& other) noexcept;
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    // The program, or the program that opens the document, was started.
    bool Started() const { return started_; }
    // Its process can be watched: false when the system handed a document to
    // a program that was running already.
    bool Kept() const { return handle_ != 0; }
    std::uint32_t ProcessId() const { return processId_; }
    bool Running() const;
    // The exit code once the process has ended; nothing before, or when not kept.
    std::optional<std::uint32_t> ExitCode() const;
    // Waits up to `limitMs` on the program's clock for the end; true when it
    // has ended (false at once when not kept).
    bool WaitForEnd(std::int64_t limitMs) const;

    struct Parts {
        std::intptr_t handle = 0;
        std::uint32_t processId = 0;
        bool started = false;
    };
    explicit StartedProcess(const Parts& parts)
        : handle_(parts.handle), processId_(parts.processId), started_(parts.started) {}

private:
    void Close();  // lets the process go (each side)
    std::intptr_t handle_ = 0;
    std::uint32_t processId_ = 0;
    bool started_ = false;
};

// Starts the file `program` (a full path) with the parameter text, in the
// working folder (empty: the caller's current folder). An executable starts
// as a process of its own (CreateProcessW); when that cannot be done (a
// document such as an .msi, a program that asks for elevation) the shell
// opens the file with its associated program (ShellExecuteExW).
StartedProcess StartProcess(std::u16string_view program, std::u16string_view parameters = {},
                            std::u16string_view workingFolder = {});

}  // namespace platform
