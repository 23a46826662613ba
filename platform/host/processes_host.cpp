// Linux stand-in for window and process lookup: a scripted list of other
// programs' windows and processes below the toolkit's own windows; named
// mutexes as locked files below the host root.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

#include "core/text.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/host_root.h"
#include "platform/processes.h"

namespace platform {
namespace {

// The scripted world: other programs' windows and processes, whether the process status library
// binds, and a foreground handle where 0 means the toolkit's active window.
struct Script {
    std::mutex lock;
    std::vector<host::ScriptedWindow> windows;
    std::vector<host::ScriptedProcess> processes;
    bool libraryAvailable = true;
    std::intptr_t foreground = 0;
};

Script& S() {
    static Script script;
    return script;
}

// The toolkit window with this handle, or 0.
int OwnWindowNumber(std::intptr_t handle) {
    if (handle == 0) return 0;
    for (int number : host::OpenWindows()) {
        if (WindowHandle(number) == handle) return number;
    }
    return 0;
}

}  // namespace

// Toolkit windows come before scripted ones, so FindWindowByTitle prefers our own window when
// titles are equal.
std::vector<std::intptr_t> TopLevelWindows() {
    std::vector<std::intptr_t> result;
    for (int number : host::OpenWindows()) result.push_back(WindowHandle(number));
    std::lock_guard<std::mutex> lock(S().lock);
    for (const auto& w : S().windows) result.push_back(w.handle);
    return result;
}

std::u16string WindowTitle(std::intptr_t window) {
    if (int own = OwnWindowNumber(window)) return GetWindowTitle(own);
    std::lock_guard<std::mutex> lock(S().lock);
    for (const auto& w : S().windows) {
        // Handle 0 never matches a scripted entry, even one scripted with handle 0.
        if (w.handle == window && window != 0) return w.title;
    }
    return u"";
}

// Works on a snapshot of the list and returns the first case-insensitive title match, or 0.
std::intptr_t FindWindowByTitle(std::u16string_view title) {
    for (std::intptr_t handle : TopLevelWindows()) {
        if (core::EqualsNoCase(WindowTitle(handle), title)) return handle;
    }
    return 0;
}

std::uint32_t WindowProcessId(std::intptr_t window) {
    // Every toolkit window reports the real id of this process.
    if (OwnWindowNumber(window)) return host::OwnProcessId();
    std::lock_guard<std::mutex> lock(S().lock);
    for (const auto& w : S().windows) {
        if (w.handle == window && window != 0) return w.processId;
    }
    return 0;
}

std::u16string ProcessImagePath(std::uint32_t processId) {
    if (processId == 0) return u"";
    // Our own id answers with the program's file path; a scripted process marked unreadable
    // answers empty, as an unknown id does.
    if (processId == host::OwnProcessId()) return ProgramFilePath();
    std::lock_guard<std::mutex> lock(S().lock);
    for (const auto& p : S().processes) {
        if (p.processId == processId) return p.readable ? p.imagePath : u"";
    }
    return u"";
}

std::intptr_t ForegroundWindow() {
    std::intptr_t scripted = 0;
    {
        std::lock_guard<std::mutex> lock(S().lock);
        scripted = S().foreground;
    }
    // A scripted foreground handle that no longer exists, e.g. after CloseScriptedWindow, gives 0
    // rather than the toolkit's active window.
    if (scripted == 0) return WindowHandle(host::ActiveWindow());
    return WindowExists(scripted) ? scripted : 0;
}

// The stand-in's windows are all of one thread: the control that has the focus.
std::intptr_t FocusWindow() {
    const int control = FocusedControl();
    // A negative control number means no control has the focus.
    return control < 0 ? 0 : ControlHandle(control);
}

bool WindowExists(std::intptr_t window) {
    if (window == 0) return false;
    if (OwnWindowNumber(window)) return true;
    std::lock_guard<std::mutex> lock(S().lock);
    for (const auto& w : S().windows) {
        if (w.handle == window) return true;
    }
    return false;
}

bool WindowRectangle(std::intptr_t window, WindowRect& rect) {
    if (window == 0) return false;
    if (int own = OwnWindowNumber(window)) {
        const auto info = host::WindowInfo(own);
        if (!info) return false;
        const WindowLayout& l = info->layout;
        // The layout's position and size become edges, e.g. x 10 and width 100 give left 10 and
        // right 110.
        rect = WindowRect{l.x, l.y, l.x + l.width, l.y + l.height};
        return true;
    }
    std::lock_guard<std::mutex> lock(S().lock);
    for (const auto& w : S().windows) {
        if (w.handle == window) {
            rect = w.rect;
            return true;
        }
    }
    return false;
}

std::intptr_t ParentOrOwnerWindow(std::intptr_t window) {
    if (window == 0) return 0;
    if (int own = OwnWindowNumber(window)) {
        const auto info = host::WindowInfo(own);
        if (!info) return 0;
        // An explicit owner handle wins over the owner window number.
        if (info->layout.ownerHandle != 0) return info->layout.ownerHandle;
        return WindowHandle(info->layout.ownerWindow);
    }
    std::lock_guard<std::mutex> lock(S().lock);
    for (const auto& w : S().windows) {
        if (w.handle == window) return w.parentOrOwner;
    }
    return 0;
}

bool BindProcessStatusLibrary() {
    std::lock_guard<std::mutex> lock(S().lock);
    return S().libraryAvailable;
}

MutexClaim ClaimNamedMutex(std::u16string_view name) {
    // The name is written in hexadecimal so that any name makes a file name.
    static const char digits[] = "0123456789abcdef";
    std::string file;
    // Each UTF-8 byte becomes two hex digits, high nibble first, e.g. the name "A" (byte 0x41)
    // gives the file "41.lock".
    for (unsigned char byte : core::ToUtf8(name)) {
        file += digits[byte >> 4];
        file += digits[byte & 15];
    }
    std::error_code ec;
    const std::filesystem::path folder = host::Root() / "mutexes";
    // An error here is not checked; open then fails and the claim reports Failed.
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = folder / (file + ".lock");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return MutexClaim::Failed;
    // The lock is exclusive and non-blocking and belongs to the open file description, so a claim
    // already held through another open, in this process or another, gives EWOULDBLOCK and thus
    // AlreadyExists.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? MutexClaim::AlreadyExists : MutexClaim::Failed;
    }
    // The descriptor stays open: the lock, like a Windows mutex, lasts until
    // the process ends.
    return MutexClaim::Created;
}

namespace host {

void SetScriptedWindows(std::vector<ScriptedWindow> windows) {
    std::lock_guard<std::mutex> lock(S().lock);
    // Replaces the whole list; windows not in the new list stop existing at once.
    S().windows = std::move(windows);
}

void SetScriptedProcesses(std::vector<ScriptedProcess> processes) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().processes = std::move(processes);
}

void CloseScriptedWindow(std::intptr_t handle) {
    std::lock_guard<std::mutex> lock(S().lock);
    auto& windows = S().windows;
    // Removes every entry with this handle; a scripted foreground equal to it stays set, so
    // ForegroundWindow then answers 0.
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [handle](const ScriptedWindow& w) { return w.handle == handle; }),
                  windows.end());
}

void SetForegroundWindow(std::intptr_t handle) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().foreground = handle;
}

void SetProcessStatusLibraryAvailable(bool available) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().libraryAvailable = available;
}

std::uint32_t OwnProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace host
}  // namespace platform
