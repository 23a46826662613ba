#include "vdjsettings/launch.h"

#include <functional>
#include <mutex>
#include <string>

#include "announce/engine_state.h"
#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/program_end.h"
#include "core/program_identity.h"
#include "core/speech.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/processes.h"
#include "vdjlink/vdj_files.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/update_check_81.h"
#include "vdjsettings/vdj_install.h"

namespace vdjsettings {
namespace {

constexpr bool kTraceLaunchVDJ = true;
constexpr int kPolls = 15;

std::mutex g_registrationLock;
std::function<void()> g_loadOCRMatchTexts;

// Runs a copy, so a registration replaced meanwhile is never called half-set.
void LoadOCRMatchTexts() {
    std::function<void()> load;
    {
        std::lock_guard<std::mutex> lock(g_registrationLock);
        load = g_loadOCRMatchTexts;
    }
    if (load) load();
}

void Announce(std::u16string_view text) {
    core::Speak(text, 1, u"");
    platform::SleepMs(1000);
}

// Suspends 8.1's update check, then starts the executable in VirtualDJ's
// documents folder. Whether it started is not examined: the wait tells.
void StartExecutable(const std::u16string& executable) {
    Check81SaveUpdateSetting(u"start", executable);
    platform::SleepMs(100);
    const std::u16string docs = GetVDJDocsPath();
    core::DebugLog(kTraceLaunchVDJ, [&] { return u"    Starting " + executable; });
    platform::StartProcess(executable, u"", docs);
}

// Polls for VirtualDJ's window; the moment it is seen starts the session.
bool WaitForWindow(std::int64_t pauseMs) {
    for (int poll = 0; poll < kPolls; ++poll) {
        platform::SleepMs(pauseMs);
        if (IsVDJRunning() != 0) {
            announce::VDJSessionStart = platform::NowMs();
            return true;
        }
    }
    return false;
}

}  // namespace

void SetLoadOCRMatchTexts(std::function<void()> load) {
    std::lock_guard<std::mutex> lock(g_registrationLock);
    g_loadOCRMatchTexts = std::move(load);
}

int LaunchVDJ(std::u16string_view mode) {
    const core::ProcedureTrace trace(kTraceLaunchVDJ, u"LaunchVDJ");
    const std::u16string exe = VDJexePath();
    const std::u16string exe32 = VDJexePath32();
    core::DebugLog(kTraceLaunchVDJ, [&] { return u"    VDJexePath: " + exe; });
    core::DebugLog(kTraceLaunchVDJ, [&] { return u"    VDJexePath32: " + exe32; });
    core::DebugLog(kTraceLaunchVDJ, [&] { return u"    Mode: " + std::u16string(mode); });

    LoadOCRMatchTexts();
    // VirtualDJ starts without a pending update or change list.
    const std::u16string docs = GetVDJDocsPath();
    if (!docs.empty()) {
        core::DeleteFilesInFolder(docs + u"\\cache\\", u"update*.ready");
        core::DeleteFilesInFolder(docs + u"\\cache\\", u"changelog.*");
    }
    if (IsVDJRunning() != 0) {
        core::DebugLog(kTraceLaunchVDJ, u"Virtual DJ is Already Running.");
        return 0;
    }
    if (exe.empty() && exe32.empty()) return 0;
    // VirtualDJ is about to start: a settings.xml it lacks is put in place
    // now, while it does not run.
    EnsureVDJSettingsFile();

    std::u16string launch(mode);
    if (!exe.empty() && !exe32.empty() && launch == u"32") {
        Announce(localization::LangStartingVDJ32());
    } else if (!exe.empty() && !exe32.empty() && launch == u"64") {
        Announce(localization::LangStartingVDJ64());
    } else if (exe32.empty()) {
        Announce(localization::LangStartingVDJ());
        launch = u"64";
    } else if (exe.empty() && launch == u"64") {
        // The one start button of a system where only the 32-bit VirtualDJ
        // was found asks for "64": that build is the one to start.
        Announce(localization::LangStartingVDJ());
    }

    // Without the program's files in its folders VirtualDJ would not report
    // to the program: the writer has told the user why, and the program ends.
    if (!vdjlink::XtractVDJFiles(true, false)) {
        core::DebugLog(kTraceLaunchVDJ, u"    VirtualDJ's device files could not be written.");
        core::EndProgram();
    }

    bool found = false;
    if (launch == u"64") {
        announce::VDJSessionStart = platform::NowMs();
        StartExecutable(exe.empty() ? exe32 : exe);
        found = WaitForWindow(500);
    } else if (launch == u"32") {
        if (exe32.size() > 1) {
            StartExecutable(exe32);
        } else if (exe32.empty() && exe.size() > 1) {
            StartExecutable(exe);
        }
        found = WaitForWindow(200);
    }
    return found ? 1 : 0;
}

void RemoveVDJMappingFiles() {
    const std::u16string& docs = core::Identity().VDJDocsPath;
    if (docs.empty()) return;
    platform::DeleteFileForced(docs + u"\\Devices\\Corvalen.xml");
    platform::DeleteFileForced(docs + u"\\Mappers\\Corvalen.xml");
}

}  // namespace vdjsettings
