#include "vdjsettings/vdj_download.h"

#include <mutex>

#include "core/diagnostics.h"
#include "core/http_client.h"
#include "core/main_window_controls.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/code_signature.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/late_turns.h"
#include "platform/processes.h"
#include "platform/window_automation.h"
#include "shell/program_body.h"
#include "vdjlink/link_services.h"
#include "vdjsettings/vdj_download_settings.h"

namespace vdjsettings {

namespace {

constexpr bool kTraceDownloadVDJ = false;

std::mutex g_sourcesLock;
std::optional<VDJDownloadSources> g_testSources;

void ProgressSignal() {
    platform::Beep(500, 100);
    shell::PlayNotificationSound(0);
}

bool SignedByAccepted(const platform::CodeSignature& signature, const std::vector<std::u16string>& publishers) {
    if (!signature.trusted) return false;
    for (const std::u16string& publisher : publishers) {
        if (!publisher.empty() && (signature.signerSubject == publisher || signature.signerName == publisher)) {
            return true;
        }
    }
    return false;
}

void Log(std::u16string_view line) { core::DebugLog(kTraceDownloadVDJ, line); }

// A pause of the GUI thread while it waits (the tests' late GUI turn first).
void Pause(std::int64_t ms) {
    platform::LateGuiTurn();
    platform::SleepMs(ms);
}

}  // namespace

VDJDownloadSources DownloadSources() {
    {
        std::lock_guard<std::mutex> hold(g_sourcesLock);
        if (g_testSources) return *g_testSources;
    }
    VDJDownloadSources sources;
    if (!kVDJ81DownloadBase.empty()) {
        sources.url81 = std::string(kVDJ81DownloadBase) + "/download/install_virtualdj_pc_v8.1.2832.msi";
    }
    if (!kVDJLatestDownloadBase.empty()) sources.urlLatest = std::string(kVDJLatestDownloadBase) + "/download/pc";
    for (const std::u16string& publisher : core::Split(kVDJInstallerPublishers, u"|")) {
        const std::u16string_view trimmed = core::Trim(publisher);
        if (!trimmed.empty()) sources.publishers.emplace_back(trimmed);
    }
    return sources;
}

void SetDownloadSourcesForTests(std::optional<VDJDownloadSources> sources) {
    std::lock_guard<std::mutex> hold(g_sourcesLock);
    g_testSources = std::move(sources);
}

std::u16string InstallerPath() {
    std::u16string folder = platform::GetKnownFolder(platform::KnownFolder::Downloads);
    // Never a bare name, which would land in whatever folder is current.
    if (folder.empty()) folder = platform::GetKnownFolder(platform::KnownFolder::Temp);
    if (folder.empty()) return u"";
    return platform::JoinPath(folder, kInstallerFileName);
}

std::int32_t DownloadVDJ(std::u16string_view version) {
    Log(u"    Version: " + std::u16string(version));
    const std::u16string installer = InstallerPath();
    if (installer.empty()) {
        Log(u"    No folder for the installer.");
        Log(u"    Return Result: 0");
        return 0;
    }
    // What an earlier call left is never run.
    platform::DeleteFileForced(installer);
    platform::DeleteFileForced(installer + u".part");

    const VDJDownloadSources sources = DownloadSources();
    std::string url;
    std::u16string notice;
    if (version == u"81") {
        url = sources.url81;
        notice = localization::LangDownloadingVirtualDJ81();
    } else if (version == u"latest") {
        url = sources.urlLatest;
        notice = localization::LangDownloadingLatestVirtualDJ();
    } else {
        Log(u"    Return Result: 0");
        return 0;
    }
    if (url.empty() || sources.publishers.empty()) {
        Log(u"    No download address or accepted publisher for this version.");
        Log(u"    Return Result: 0");
        return 0;
    }

    core::Speak(notice, 1, u"");
    Pause(8000);
    ProgressSignal();
    std::int64_t lastSignal = 0;
    const bool mainWindow = platform::IsWindowOpen(core::kMainWindow);
    const core::HttpResult download = core::HttpGetWaiting(
        {.url = url, .toFile = installer, .maxBytes = kInstallerMaxBytes}, mainWindow ? core::kMainWindow : 0,
        [&](std::int64_t bytes, std::int64_t) {
            if (bytes - lastSignal > kProgressStepBytes) {
                ProgressSignal();
                lastSignal = bytes;
            }
        },
        500);

    platform::HeldFile held;
    if (download.ok && platform::FileSize(installer) > kInstallerMinBytes) held = platform::HoldFile(installer);
    const bool accepted = held.IsHeld() && platform::FileSize(installer) > kInstallerMinBytes &&
                          SignedByAccepted(platform::CheckCodeSignature(held), sources.publishers);
    if (!accepted) {
        held.Release();
        platform::DeleteFileForced(installer);
        Log(u"    Download Failed.");
        Log(u"    Return Result: 0");
        return 0;
    }

    Pause(500);
    platform::ShowMessageBox(u"", localization::LangDownloadCompleteNowInstalling(), platform::kBoxOk);
    const platform::StartedProcess process = platform::StartProcess(installer);
    if (!process.Started()) {
        Log(u"    Could not start installer.");
        Log(u"    Return Result: 0");
        return 0;
    }
    while (process.Running()) {
        if (platform::IsWindowOpen(core::kMainWindow)) {
            platform::WaitEvent(10);
        } else {
            Pause(500);
        }
    }
    held.Release();
    if (platform::IsWindowOpen(core::kMainWindow) && process.ExitCode() == 0u) {
        platform::DeleteFileForced(installer);
        platform::ShowMessageBox(u"Restart Required", localization::LangRestartRequired(), platform::kBoxOk);
        vdjlink::RestartApplication();
    }
    Log(u"    Return Result: 1");
    return 1;
}

}  // namespace vdjsettings
