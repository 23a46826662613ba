// Windows side of window and process lookup: the top-level window walk, a
// Toolhelp process snapshot, the process image name read with the right of
// limited query only, and named mutexes.
#include <windows.h>
#include <tlhelp32.h>

#include <memory>

#include "platform/processes.h"
#include "platform/win32/run_time_functions.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::FromWide;
using win32::Wide;

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// psapi.dll stays loaded for the life of the process once bound.
using GetModuleFileNameExFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
HMODULE g_psapi = nullptr;
GetModuleFileNameExFn g_getModuleFileNameEx = nullptr;

bool ProcessExists(DWORD processId) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE || !snapshot) return false;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        if (entry.th32ProcessID == processId) return true;
    }
    return false;
}

}  // namespace

std::vector<std::intptr_t> TopLevelWindows() {
    std::vector<std::intptr_t> windows;
    // The walk stops at a generous bound should the window list change under it.
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w && windows.size() < 100000;
         w = GetWindow(w, GW_HWNDNEXT)) {
        windows.push_back(reinterpret_cast<std::intptr_t>(w));
    }
    return windows;
}

std::u16string WindowTitle(std::intptr_t window) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    if (!hwnd) return u"";
    // The title as the window system keeps it. GetWindowTextW (and its length)
    // would send a message to the program's own windows and wait for the GUI
    // thread, which hangs a caller on the MIDI thread while the GUI thread is
    // busy or waits for that thread. The buffer grows until the whole title fits.
    std::wstring buffer(256, L'\0');
    for (;;) {
        const int n = InternalGetWindowText(hwnd, buffer.data(), static_cast<int>(buffer.size()));
        if (n <= 0) return u"";
        if (static_cast<std::size_t>(n) + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
            return FromWide(buffer.data(), n);
        }
        buffer.assign(buffer.size() * 4, L'\0');
    }
}

std::intptr_t FindWindowByTitle(std::u16string_view title) {
    return reinterpret_cast<std::intptr_t>(FindWindowW(nullptr, Wide(title).c_str()));
}

std::uint32_t WindowProcessId(std::intptr_t window) {
    HWND hwnd = reinterpret_cast<HWND>(window);
    if (!hwnd) return 0;
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(hwnd, &processId)) return 0;
    return processId;
}

std::u16string ProcessImagePath(std::uint32_t processId) {
    if (processId == 0 || !ProcessExists(processId)) return u"";
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) return u"";
    std::wstring buffer(32768, L'\0');
    DWORD size = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameW(process.get(), 0, buffer.data(), &size)) return u"";
    return FromWide(buffer.data(), size);
}

bool BindProcessStatusLibrary() {
    if (g_psapi && g_getModuleFileNameEx) return true;
    // From the system folder only, never from the program's folder.
    g_psapi = LoadLibraryExW(L"psapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!g_psapi) return false;
    g_getModuleFileNameEx =
        win32::LookUpFunction<GetModuleFileNameExFn>(g_psapi, "GetModuleFileNameExW");
    return g_getModuleFileNameEx != nullptr;
}

std::intptr_t ForegroundWindow() { return reinterpret_cast<std::intptr_t>(GetForegroundWindow()); }

std::intptr_t FocusWindow() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(0, &info)) return 0;
    return reinterpret_cast<std::intptr_t>(info.hwndFocus);
}

bool WindowExists(std::intptr_t window) { return window != 0 && IsWindow(reinterpret_cast<HWND>(window)); }

bool WindowRectangle(std::intptr_t window, WindowRect& rect) {
    if (window == 0) return false;
    RECT r{};
    if (!GetWindowRect(reinterpret_cast<HWND>(window), &r)) return false;
    rect = WindowRect{r.left, r.top, r.right, r.bottom};
    return true;
}

std::intptr_t ParentOrOwnerWindow(std::intptr_t window) {
    if (window == 0) return 0;
    return reinterpret_cast<std::intptr_t>(GetParent(reinterpret_cast<HWND>(window)));
}

MutexClaim ClaimNamedMutex(std::u16string_view name) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, Wide(name).c_str());
    if (!mutex) return MutexClaim::Failed;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return MutexClaim::AlreadyExists;
    }
    // The handle is kept on purpose: the mutex and its name live until the
    // process ends.
    return MutexClaim::Created;
}

}  // namespace platform
