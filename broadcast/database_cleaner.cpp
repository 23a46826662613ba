#include "broadcast/database_cleaner.h"

#include <algorithm>

#include "announce/browser_commands.h"
#include "core/diagnostics.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/program_identity.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/late_turns.h"
#include "platform/path_probe.h"
#include "platform/threads.h"
#include "shell/menu_enabling.h"
#include "shell/program_body.h"
#include "vdjsettings/vdj_install.h"

namespace broadcast {

std::atomic<bool> DatabaseCleanCancelled{false};

namespace {

constexpr bool kTraceVDJDatabaseToolsXML = true;
constexpr bool kTraceStartThread = true;
constexpr bool kTraceProcessXNLData = true;

constexpr int kProgressSteps = 1000;
constexpr std::int64_t kProgressEveryMs = 250;

std::u16string Number(std::uint64_t value) { return core::FromUtf8(std::to_string(value)); }

const char* OutcomeName(PassOutcome outcome) {
    switch (outcome) {
        case PassOutcome::NothingRemoved: return "nothing removed";
        case PassOutcome::Cleaned: return "cleaned";
        case PassOutcome::NotFound: return "not found";
        case PassOutcome::NotReadable: return "not readable";
        case PassOutcome::Changed: return "changed while read";
        case PassOutcome::NotReplaced: return "not replaced: VirtualDJ runs";
        case PassOutcome::WriteFailed: return "could not be written";
    }
    return "";
}

// One worker as the GUI thread follows it.
struct Worker {
    std::shared_ptr<DatabaseCleanJob> job;
    std::thread thread;
    std::size_t entry = 0;
};

void OpenCleanerWindow() {
    platform::WindowLayout layout;
    layout.number = kDatabaseCleanerWindow;
    layout.title = std::u16string(shell::ProgramTitle) + u" " + std::u16string(core::CurrentAppVersion) + u" : " +
                   localization::LangProcessingDatabase();
    layout.width = 400;
    layout.height = 200;
    layout.flags = platform::kWindowSystemMenu | platform::kWindowCentred;
    platform::OpenWindow(layout);
    using platform::ControlKind;
    platform::CreateControl(kDatabaseCleanerWindow,
                            {.number = kDatabaseCleanerLabel, .kind = ControlKind::Label, .x = 20, .y = 30,
                             .width = 360, .height = 30, .text = localization::LangProcessingDatabase(),
                             .flags = platform::kLabelCentred});
    platform::CreateControl(kDatabaseCleanerWindow,
                            {.number = kDatabaseCleanerProgress, .kind = ControlKind::ProgressBar, .x = 20, .y = 80,
                             .width = 360, .height = 30, .text = u"", .flags = 0, .minimum = 0,
                             .maximum = kProgressSteps});
    platform::CreateControl(kDatabaseCleanerWindow,
                            {.number = kDatabaseCleanerCancel, .kind = ControlKind::Button, .x = 100, .y = 150,
                             .width = 200, .height = 40, .text = localization::LangCancel()});
    platform::SetFocusedControl(kDatabaseCleanerCancel);
}

void HandleCleanerEvent(const platform::Event& event) {
    if (event.window != kDatabaseCleanerWindow) return;
    if (event.kind == platform::EventKind::Control && event.object == kDatabaseCleanerCancel &&
        event.type == platform::kEventLeftClick) {
        DatabaseCleanCancelled = true;
        platform::EnableControl(kDatabaseCleanerCancel, false);
    } else if (event.kind == platform::EventKind::CloseWindow) {
        DatabaseCleanCancelled = true;
        core::Speak(localization::LangCanceling(), 1, u"");
    }
}

int ProgressOf(const std::vector<Worker>& finished, const std::vector<Worker>& running, std::uint64_t total) {
    if (total == 0) return 0;
    std::uint64_t read = 0;
    for (const Worker& w : finished) read += w.job->bytesRead.load();
    for (const Worker& w : running) read += w.job->bytesRead.load();
    return static_cast<int>(std::min<std::uint64_t>(total, read) * kProgressSteps / total);
}

}  // namespace

std::vector<DatabaseEntry> ListDatabases(std::u16string_view docsPath) {
    std::vector<DatabaseEntry> entries;
    std::vector<std::u16string> seen;
    auto add = [&](std::u16string path, std::u16string backup, char16_t drive) {
        const std::u16string comparable = announce::ComparablePath(path);
        if (std::find(seen.begin(), seen.end(), comparable) != seen.end()) return;
        seen.push_back(comparable);
        DatabaseEntry entry;
        entry.size = platform::FileSize(path);
        entry.path = std::move(path);
        entry.backupPath = std::move(backup);
        entry.drive = drive;
        entries.push_back(std::move(entry));
    };
    if (!docsPath.empty()) {
        add(std::u16string(docsPath) + u"\\database.xml", std::u16string(docsPath) + u"\\database.vltbackup", 0);
    }
    // Every drive letter, empty card readers and DVD drives too: a drive
    // without a medium fails instead of asking for a disk.
    const platform::NoDiskBoxes noDiskBoxes;
    for (char16_t letter = u'A'; letter <= u'Z'; ++letter) {
        const std::u16string folder = std::u16string(1, letter) + u":\\VirtualDJ\\";
        if (platform::FileSize(folder + u"database.xml") > 0) {
            add(folder + u"database.xml", folder + u"database.vltbackup", letter);
        }
    }
    return entries;
}

void BackupDatabases(std::vector<DatabaseEntry>& entries) {
    for (DatabaseEntry& entry : entries) {
        if (entry.size <= 0) continue;
        entry.backupFailed = !platform::CopyFileWhole(entry.path, entry.backupPath, true);
    }
}

void ProcessXNLData(const std::shared_ptr<DatabaseCleanJob>& job) {
    const core::ProcedureTrace trace(kTraceProcessXNLData, u"ProcessXNLData");
    PassShared shared;
    shared.cancelled = &DatabaseCleanCancelled;
    shared.bytesRead = &job->bytesRead;
    job->result = CleanDatabaseFile(job->path, job->probe, shared, [] { return vdjsettings::IsVDJRunning() == 0; });
    const PassResult& r = job->result;
    core::DebugLog(kTraceProcessXNLData, [&] {
        std::u16string line = job->path + u": " + core::FromUtf8(OutcomeName(r.outcome));
        if (!r.parserError.empty()) line += u" (" + core::FromUtf8(r.parserError) + u")";
        if (r.cancelled) line += u", stopped on the cancel request";
        return line + u", songs removed: " + Number(r.removed);
    });
    platform::LateThreadTurn();
    job->ended = true;
}

bool StartThread(const std::shared_ptr<DatabaseCleanJob>& job, std::thread& thread) {
    const core::ProcedureTrace trace(kTraceStartThread, u"StartThread");
    if (!platform::StartThread(thread, u"database cleaner", [job] { ProcessXNLData(job); })) {
        core::DebugLog(kTraceStartThread, u"No thread could be started for " + job->path);
        job->ended = true;
        return false;
    }
    return true;
}

std::u16string UnchangedLine(const DatabaseEntry& entry, const PassResult* result) {
    std::u16string reason;
    if (entry.backupFailed) {
        reason = localization::LangBackupFailed();
    } else if (result == nullptr) {
        return {};
    } else if (result->outcome == PassOutcome::NotReadable) {
        reason = localization::LangDatabaseNotReadable();
    } else if (result->outcome == PassOutcome::Changed || result->outcome == PassOutcome::NotReplaced ||
               result->outcome == PassOutcome::WriteFailed) {
        reason = localization::LangDatabaseNotCleaned();
    } else {
        return {};
    }
    return entry.path + u": " + reason;
}

void VDJDatabaseToolsXML() {
    const core::ProcedureTrace trace(kTraceVDJDatabaseToolsXML, u"VDJDatabaseToolsXML");
    const std::intptr_t mainHandle = platform::WindowHandle(core::kMainWindow);
    if (vdjsettings::IsVDJRunning() != 0) {
        platform::ShowMessageBox(localization::LangError(), localization::LangCloseVDJBeforeDatabaseClean(),
                                 platform::kBoxOk | platform::kIconError, mainHandle);
        return;
    }
    DatabaseCleanCancelled = false;
    std::vector<DatabaseEntry> entries = ListDatabases(core::GetVDJDocsPath());
    BackupDatabases(entries);
    const std::u16string question = localization::LangFound() + u" " + Number(entries.size()) + u" " +
                                    localization::LangVDJDatabases() + u".\r\n" + localization::LangContinue() + u"?";
    std::vector<Worker> running;
    std::vector<Worker> finished;
    const bool yes = platform::ShowMessageBox(u"FYI", question, platform::kBoxYesNo, mainHandle) == platform::kAnswerYes;
    if (yes) {
        core::Speak(localization::LangPleaseWaitCleaningDatabase(), 1, u"");
        const std::uint32_t drives = platform::PresentLocalDrives();
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].backupFailed) continue;
            Worker worker;
            worker.entry = i;
            worker.job = std::make_shared<DatabaseCleanJob>();
            worker.job->path = entries[i].path;
            worker.job->probe.presentDrives = drives;
            worker.job->probe.databaseDrive = entries[i].drive;
            worker.job->probe.probe = &platform::ProbePath;
            total += entries[i].size > 0 ? static_cast<std::uint64_t>(entries[i].size) : 0;
            StartThread(worker.job, worker.thread);
            running.push_back(std::move(worker));
        }
        OpenCleanerWindow();
        platform::ShowWindowAt(core::kMainWindow, false);
        std::int64_t nextProgress = 0;
        while (!running.empty()) {
            for (std::size_t i = 0; i < running.size();) {
                HandleCleanerEvent(platform::WaitEvent(4));
                if (platform::NowMs() >= nextProgress) {
                    platform::SetControlState(kDatabaseCleanerProgress, ProgressOf(finished, running, total));
                    nextProgress = platform::NowMs() + kProgressEveryMs;
                }
                if (running[i].job->ended.load()) {
                    if (running[i].thread.joinable()) running[i].thread.join();
                    finished.push_back(std::move(running[i]));
                    running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
        }
        platform::SetControlState(kDatabaseCleanerProgress, kProgressSteps);
        platform::CloseWindow(kDatabaseCleanerWindow);
        platform::ShowWindowAt(core::kMainWindow, true);
    }
    std::u16string text = DatabaseCleanCancelled ? localization::LangCanceled() : localization::LangProcessingFinished();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const PassResult* result = nullptr;
        for (const Worker& w : finished) {
            if (w.entry == i) result = &w.job->result;
        }
        if (!yes) continue;  // nothing was tried
        const std::u16string line = UnchangedLine(entries[i], result);
        if (!line.empty()) text += u"\r\n" + line;
    }
    platform::ShowMessageBox(localization::LangFinished(), text, platform::kBoxOk, mainHandle);
}

}  // namespace broadcast
