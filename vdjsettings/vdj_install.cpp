#include "vdjsettings/vdj_install.h"

#include <mutex>

#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/window_lookup.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/registry.h"

namespace vdjsettings {
namespace {

constexpr bool kTraceGetVDJDocsPath = true;
constexpr bool kTraceGetVDJexePath = true;

std::mutex g_exeLock;
std::u16string g_exe;
std::u16string g_exe32;

bool IsFolder(std::u16string_view path) { return !path.empty() && platform::FileSize(path) == -2; }

// A path that names its drive or server: "X:\..." or "\\server\...". A
// relative text would be taken from whatever the working folder is.
bool IsFullPath(std::u16string_view path) {
    if (path.size() >= 3 && ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')) &&
        path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) {
        return true;
    }
    return path.size() >= 3 && path[0] == u'\\' && path[1] == u'\\' && path[2] != u'\\';
}

// "<known folder>\VirtualDJ" when it holds a "Languages" folder; never built
// on a folder the system cannot tell.
std::u16string CandidateIn(platform::KnownFolder folder) {
    const std::u16string base = platform::GetKnownFolder(folder);
    if (base.empty()) return {};
    const std::u16string candidate = base + u"\\VirtualDJ";
    return IsFolder(candidate + u"\\Languages") ? candidate : std::u16string();
}

}  // namespace

std::u16string GetVDJDocsPath() {
    const core::ProcedureTrace trace(kTraceGetVDJDocsPath, u"GetVDJDocsPath");
    const std::u16string registry =
        core::GetRegistryString(platform::kHkeyCurrentUser, u"Software\\VirtualDJ", u"HomeFolder");
    core::DebugLog(kTraceGetVDJDocsPath, [&] { return u"    Registry Result: " + registry; });

    std::u16string result;
    if (IsFullPath(registry) && IsFolder(registry)) {
        result = registry;
    } else {
        result = CandidateIn(platform::KnownFolder::AppData);
        if (result.empty()) result = CandidateIn(platform::KnownFolder::Documents);
    }
    if (result.empty() && VDJexePath().empty() && VDJexePath32().empty()) return result;

    core::DebugLog(kTraceGetVDJDocsPath, [&] { return u"    Looking For " + result; });
    if (!IsFolder(result)) {
        core::DebugLog(kTraceGetVDJDocsPath, u"    Not Found. Exiting.");
        return result;
    }
    core::DebugLog(kTraceGetVDJDocsPath, [&] { return u"    Found at " + result; });
    return result;
}

std::u16string GetVDJexePath(std::u16string_view bits) {
    const core::ProcedureTrace trace(kTraceGetVDJexePath, u"GetVDJexePath");
    const std::u16string root = platform::GetKnownFolder(bits == u"32" ? platform::KnownFolder::ProgramFilesX86
                                                                       : platform::KnownFolder::ProgramFiles);
    std::u16string result;
    if (!root.empty()) {
        // The fixed places prefer "virtualdj8.exe"; a file of 0 or 1 byte is
        // a leftover, not a program.
        static constexpr std::u16string_view kFixed[] = {
            u"\\VirtualDJ\\virtualdj8.exe", u"\\Atomix\\VirtualDJ\\virtualdj8.exe", u"\\Atomix\\virtualdj8.exe",
            u"\\VirtualDJ\\virtualdj.exe",  u"\\Atomix\\VirtualDJ\\virtualdj.exe",  u"\\Atomix\\virtualdj.exe",
        };
        for (std::u16string_view place : kFixed) {
            const std::u16string path = root + std::u16string(place);
            if (platform::FileSize(path) >= 2) {
                result = path;
                break;
            }
        }
        // The search of the whole tree prefers "virtualdj.exe".
        for (std::u16string_view name : {std::u16string_view(u"virtualdj.exe"), std::u16string_view(u"virtualdj8.exe")}) {
            if (!result.empty()) break;
            const std::u16string folder = core::FindFileRecursive(root, name);
            if (!folder.empty()) result = folder + std::u16string(name);
        }
    }
    if (result.size() > 1) {
        core::DebugLog(kTraceGetVDJexePath, [&] { return u"    Found at " + result; });
    } else {
        core::DebugLog(kTraceGetVDJexePath, u"    Not Found.");
    }
    return result;
}

std::intptr_t IsVDJRunning() {
    if (const std::intptr_t window = core::IsAppRunning(u"VirtualDJ", 1, u"VirtualDJ.exe")) return window;
    return core::IsAppRunning(u"VirtualDJ", 1, u"VirtualDJ8.exe");
}

std::u16string VDJexePath() {
    std::lock_guard<std::mutex> lock(g_exeLock);
    return g_exe;
}

std::u16string VDJexePath32() {
    std::lock_guard<std::mutex> lock(g_exeLock);
    return g_exe32;
}

void SetVDJexePaths(std::u16string_view exe, std::u16string_view exe32) {
    std::lock_guard<std::mutex> lock(g_exeLock);
    g_exe = exe;
    g_exe32 = exe32;
}

}  // namespace vdjsettings
