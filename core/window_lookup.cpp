#include "core/window_lookup.h"

#include <vector>

#include "core/diagnostics.h"
#include "core/program_end.h"
#include "core/text.h"
#include "platform/dialogs.h"
#include "platform/processes.h"

namespace core {
namespace {

// The part of a path after its last "\" or "/".
std::u16string_view FileNamePart(std::u16string_view path) {
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

namespace {

constexpr bool kTraceIsAppRunning = true;

std::u16string Decimal(std::intptr_t handle) { return NumberToText(static_cast<std::int64_t>(handle)); }

// The lookup with its entry and exit lines; the caller logs the result after
// the exit line. Only windows that match are logged, never every title walked.
std::intptr_t FindAppWindow(std::u16string_view title, int mode, std::u16string_view exeName) {
    const ProcedureTrace trace(kTraceIsAppRunning, u"IsAppRunning");
    const std::u16string exe = ToLower(exeName);
    const std::u16string wanted = ToLower(title);
    DebugLog(kTraceIsAppRunning, [&] { return u"    Looking for: " + std::u16string(title); });
    DebugLog(kTraceIsAppRunning, [&] { return u"    Passed Filename: " + exe; });
    if (exe.empty() && mode == 1) {
        const std::intptr_t window = platform::FindWindowByTitle(title);
        if (window) {
            // Read back as a 260-character buffer would hold it.
            DebugLog(kTraceIsAppRunning, [&] {
                return u"    Found Window Title: " + platform::WindowTitle(window).substr(0, 259);
            });
            DebugLog(kTraceIsAppRunning, [&] { return u"    Hwnd: " + Decimal(window); });
        } else {
            DebugLog(kTraceIsAppRunning, u"    No Window Open with the Title Corvalen VDJ");
        }
        return window;
    }
    if (exe.empty() && mode != 0) return 0;
    const std::vector<std::intptr_t> windows = platform::TopLevelWindows();
    DebugLog(kTraceIsAppRunning, [&] {
        return u"    Desktop window hwnd: " + Decimal(windows.empty() ? 0 : windows.front());
    });
    for (std::intptr_t window : windows) {
        const std::u16string windowTitle = platform::WindowTitle(window);
        // An empty text is never found, so an empty title matches nothing.
        if (!Contains(ToLower(windowTitle), wanted)) continue;
        if (!exe.empty()) DebugLog(kTraceIsAppRunning, [&] { return u"    App Name: " + windowTitle; });
        DebugLog(kTraceIsAppRunning, [&] { return u"    App Found, hwnd: " + Decimal(window); });
        if (exe.empty()) return window;
        const std::u16string file(FileNamePart(ExeFromHandle(window)));
        DebugLog(kTraceIsAppRunning, [&] { return u"    app Filename: " + file; });
        if (ToLower(file) == exe) return window;
    }
    return 0;
}

}  // namespace

std::intptr_t IsAppRunning(std::u16string_view title, int mode, std::u16string_view exeName) {
    const std::intptr_t window = FindAppWindow(title, mode, exeName);
    DebugLog(kTraceIsAppRunning, [&] { return u"    Return Result: " + Decimal(window); });
    return window;
}

std::u16string ExeFromHandle(std::intptr_t window) {
    const std::uint32_t processId = platform::WindowProcessId(window);
    if (processId == 0) return u"";
    return platform::ProcessImagePath(processId);
}

int IsMutexTaken(std::u16string_view name) {
    return platform::ClaimNamedMutex(name) == platform::MutexClaim::AlreadyExists ? 1 : 0;
}

void BindPsapi() {
    if (platform::BindProcessStatusLibrary()) return;
    platform::ShowMessageBox(u"Warning", u"Can not load Psapi.dll",
                             platform::kBoxOk | platform::kIconWarning);
    EndProgram();
}

}  // namespace core
