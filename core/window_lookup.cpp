#include "core/window_lookup.h"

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

std::intptr_t IsAppRunning(std::u16string_view title, int mode, std::u16string_view exeName) {
    const std::u16string exe = ToLower(exeName);
    const std::u16string wanted = ToLower(title);
    if (exe.empty() && mode == 1) return platform::FindWindowByTitle(title);
    if (exe.empty() && mode != 0) return 0;
    for (std::intptr_t window : platform::TopLevelWindows()) {
        // An empty text is never found, so an empty title matches nothing.
        if (!Contains(ToLower(platform::WindowTitle(window)), wanted)) continue;
        if (exe.empty()) return window;
        if (ToLower(FileNamePart(ExeFromHandle(window))) == exe) return window;
    }
    return 0;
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
