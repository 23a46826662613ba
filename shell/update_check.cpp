#include "shell/update_check.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>

#include "core/diagnostics.h"
#include "core/http_client.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "platform/clock.h"
#include "platform/late_turns.h"
#include "platform/local_time.h"
#include "platform/threads.h"
#include "shell/machine_id.h"
#include "updates_build_settings.h"

namespace shell {
namespace {

constexpr bool kTraceCheckForUpdate = true;
// The longest reply the check reads; the tags are a few hundred bytes.
constexpr std::int64_t kMaxReplyBytes = 1024 * 1024;
constexpr std::int64_t kPollMs = 20;

std::mutex g_recordLock;
UpdateInfo& Record() {
    static UpdateInfo record;
    return record;
}

std::mutex g_addressLock;
std::optional<std::u16string> g_testAddress;

// The check's thread, and the request that asks a running check to end.
struct CheckThread {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> stop{false};

    // Aborts a running check's transfer and waits for the thread.
    void Stop() {
        std::lock_guard<std::mutex> hold(lock);
        if (!thread.joinable()) return;
        stop.store(true);
        thread.join();
        // The stop was for that check only: a later check, also one called
        // directly, runs to its end.
        stop.store(false);
    }
    // At the program's end a check still running is stopped, never left
    // running while the program's state goes away.
    ~CheckThread() { Stop(); }
};
CheckThread& Check() {
    static CheckThread check;
    return check;
}

std::u16string NumberText(std::int64_t value) { return core::NumberToText(value); }

std::int32_t NumberOr0(std::u16string_view value) { return ReplyNumber(value).value_or(0); }

}  // namespace

UpdateInfo GetUpdateInfo() {
    std::lock_guard<std::mutex> lock(g_recordLock);
    return Record();
}

bool UpdateAvailable() {
    std::lock_guard<std::mutex> lock(g_recordLock);
    return Record().UpdateAvailable;
}

void ClearUpdateAvailable() {
    std::lock_guard<std::mutex> lock(g_recordLock);
    Record().UpdateAvailable = false;
}

std::u16string KeymapServerVersion() {
    std::lock_guard<std::mutex> lock(g_recordLock);
    return Record().KeymapServerVersion;
}

void SetUpdateIdentity(std::u16string_view internalSoftwareId, std::int32_t currentBuild, bool adminMode) {
    std::lock_guard<std::mutex> lock(g_recordLock);
    Record().InternalSoftwareID = internalSoftwareId;
    Record().CurrentBuild = currentBuild;
    Record().ForceX64 = false;
    Record().AdminMode = adminMode;
}

void PublishUpdateInfo(const UpdateInfo& info) {
    std::lock_guard<std::mutex> lock(g_recordLock);
    Record() = info;
}

void ResetUpdateInfo() {
    std::lock_guard<std::mutex> lock(g_recordLock);
    Record() = UpdateInfo{};
}

std::u16string UpdateServerAddress() {
    std::lock_guard<std::mutex> lock(g_addressLock);
    if (g_testAddress) return *g_testAddress;
    return std::u16string(updates_build::kUpdateServerAddress);
}

void SetUpdateServerAddressForTests(std::optional<std::u16string> address) {
    std::lock_guard<std::mutex> lock(g_addressLock);
    g_testAddress = std::move(address);
}

std::string PercentEncode(std::u16string_view value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : core::ToUtf8(value)) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::string UpdateCheckAddress(std::u16string_view server, const UpdateCheckQuery& q) {
    std::string address = core::ToUtf8(server) + "/download/checkupdate.php";
    const std::pair<const char*, const std::u16string*> keys[] = {
        {"?n=", &q.n},   {"&mid=", &q.mid}, {"&l=", &q.l},   {"&v=", &q.v}, {"&tt=", &q.tt},
        {"&tr=", &q.tr}, {"&sr=", &q.sr},   {"&un=", &q.un}, {"&b=", &q.b},
    };
    for (const auto& [key, value] : keys) address += key + PercentEncode(*value);
    return address;
}

std::u16string ReplyTag(std::u16string_view reply, std::u16string_view name) {
    return core::GetStringBetweenTwoStrings(reply, u"<" + std::u16string(name) + u":", u":>", 1);
}

std::optional<std::int32_t> ReplyNumber(std::u16string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == u' ' || value[i] == u'\t')) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) negative = value[i++] == u'-';
    std::int64_t number = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) {
        number = number * 10 + (value[i] - u'0');
        if (number > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) number = -number;
    if (number > std::numeric_limits<std::int32_t>::max() || number < std::numeric_limits<std::int32_t>::min()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

std::u16string UpdateFileName(std::u16string_view internalSoftwareId) {
    std::u16string name = core::ReplaceAll(internalSoftwareId, u"vdjvlt", u"vdjvlt.");
    name = core::ToLower(name);
    name = core::ReplaceAll(name, u".pp", u".pc");
    return core::ReplaceAll(name, u"32", u"");
}

UpdateDecision DecideUpdate(const std::optional<std::u16string>& reply, const UpdateReplyContext& context) {
    UpdateDecision decision;
    UpdateInfo& info = decision.info;
    info.InternalSoftwareID = context.internalSoftwareId;
    info.CurrentBuild = context.currentBuild;
    info.AdminMode = context.adminMode;
    info.InternalVersion = context.currentBuild;

    // A failed check: no transfer, a refused status, or a reply without a
    // current release. Nothing is offered, so a server or network failure can
    // never turn into a roll-back.
    const std::int32_t cvNumber = reply ? NumberOr0(ReplyTag(*reply, u"CV")) : 0;
    if (!reply || cvNumber <= 0) {
        decision.logLines.push_back(u"    No valid reply: nothing offered.");
        return decision;
    }
    const std::u16string& text = *reply;

    std::int32_t build = context.currentBuild;
    std::u16string fileName = UpdateFileName(context.internalSoftwareId);
    std::int64_t testModeDate = context.testModeDate;
    const std::u16string tm = ReplyTag(text, u"TM");
    if (!tm.empty()) {
        if (const auto date = ReplyNumber(tm)) {
            testModeDate = *date;
            decision.newTestModeDate = *date;
        }
    }
    const std::u16string tv = ReplyTag(text, u"TV");
    std::u16string cv = ReplyTag(text, u"CV");
    const std::int32_t tvNumber = NumberOr0(tv);
    std::int32_t offered = cvNumber;
    std::u16string byteCount;

    if (tvNumber > build && tvNumber > cvNumber && testModeDate > context.nowLocal) {
        // A pre-release for a tester.
        decision.logLines.push_back(
            u"    TestVersion greater than currentappversion and testmode is greater then current date");
        const std::u16string tfs = ReplyTag(text, u"TFS");
        decision.logLines.push_back(u"    Test FileSize: " + tfs);
        if (NumberOr0(tfs) > 1000) {
            decision.logLines.push_back(u"    Testmode Active.");
            fileName += u"pr";
            info.TestMode = true;
            cv = tv;
            offered = tvNumber;
            byteCount = tfs;
        } else {
            fileName.clear();
        }
    } else if (build > cvNumber && testModeDate == 0) {
        // The running build must go back to the current release.
        decision.logLines.push_back(u"    internal version greater than webversion and testmode is turned off.");
        byteCount = ReplyTag(text, u"FS");
        build = cvNumber - 1;
        info.TestMode = true;
    } else if (cvNumber > build) {
        decision.logLines.push_back(u"    New Normal Release Version. no test mode.");
        byteCount = ReplyTag(text, u"FS");
    } else {
        fileName.clear();
    }

    info.DownloadURL = ReplyTag(text, u"DL");
    info.WebVersion = cv;
    info.InternalVersion = build;
    info.DownloadFilename = fileName;
    info.DownloadFileSize = byteCount;
    info.UpdateAvailable = offered > build;
    const std::u16string keymap = ReplyTag(text, u"THKM");
    if (!keymap.empty()) info.KeymapServerVersion = keymap;
    return decision;
}

void CheckForUpdate() {
    core::ProcedureTrace trace(kTraceCheckForUpdate, u"CheckForUpdate");
    UpdateReplyContext context;
    {
        std::lock_guard<std::mutex> lock(g_recordLock);
        UpdateInfo& record = Record();
        record.UpdateAvailable = false;
        record.TestMode = false;
        record.InternalVersion = record.CurrentBuild;
        record.KeymapServerVersion = u"1.0";
        record.ForceX64 = false;
        context.internalSoftwareId = record.InternalSoftwareID;
        context.currentBuild = record.CurrentBuild;
        context.adminMode = record.AdminMode;
    }

    const std::u16string server = UpdateServerAddress();
    if (server.empty()) {
        core::DebugLog(kTraceCheckForUpdate, u"    No update server in this build.");
        return;
    }

    UpdateCheckQuery query;
    query.n = context.internalSoftwareId;
    query.mid = MachineID(core::GetVDJDocsPath(), MachineIdCaller::UpdateCheck);
    core::WithSettings([&](core::Settings& s) {
        query.l = s.LanguageID;
        query.tt = NumberText(s.TVDJCT);
        query.tr = NumberText(s.TVDJTR);
    });
    query.v = NumberText(context.currentBuild);
    query.sr = core::GetSpeechHandler();
    query.un = core::ReplaceAll(GetProfileUserName(), u" ", u"_");
    query.b = core::GetBraille() != 0 ? u"1" : u"0";
    const std::string address = UpdateCheckAddress(server, query);
    core::DebugLog(kTraceCheckForUpdate, [&] { return u"    URL: " + core::FromUtf8(address); });

    std::optional<std::u16string> reply;
    {
        core::HttpTransfer transfer = core::StartHttpGet({.url = address, .maxBytes = kMaxReplyBytes});
        core::HttpState state = core::PollHttp(transfer);
        while (state == core::HttpState::Running) {
            if (Check().stop.load()) core::AbortHttp(transfer);
            platform::SleepMs(kPollMs);
            state = core::PollHttp(transfer);
        }
        if (state == core::HttpState::Finished) reply = core::FromUtf8(core::TakeHttpBody(transfer));
    }
    core::DebugLog(kTraceCheckForUpdate, [&] {
        const std::u16string text = reply.value_or(u"");
        return u"    Page Data: " + text + u"  " + NumberText(static_cast<std::int64_t>(text.size()));
    });

    context.testModeDate = core::WithSettings([](core::Settings& s) { return s.TM; });
    context.nowLocal = platform::LocalSecondsNow();
    const UpdateDecision decision = DecideUpdate(reply, context);
    if (decision.newTestModeDate) {
        core::WithSettings([&](core::Settings& s) { s.TM = *decision.newTestModeDate; });
    }
    const UpdateInfo& info = decision.info;
    if (reply) {
        core::DebugLog(kTraceCheckForUpdate, [&] { return u"    Test Mode: " + ReplyTag(*reply, u"TM"); });
    }
    for (const std::u16string& line : decision.logLines) core::DebugLog(kTraceCheckForUpdate, line);
    core::DebugLog(kTraceCheckForUpdate, [&] { return u"    Download URL: " + info.DownloadURL; });
    core::DebugLog(kTraceCheckForUpdate, [&] { return u"    WebVersion: " + info.WebVersion; });
    core::DebugLog(kTraceCheckForUpdate, [&] { return u"    Internal Version: " + NumberText(info.InternalVersion); });
    core::DebugLog(kTraceCheckForUpdate, [&] { return u"    Download Filename: " + info.DownloadFilename; });
    core::DebugLog(kTraceCheckForUpdate, [&] { return u"    Download File Size: " + info.DownloadFileSize; });

    platform::LateThreadTurn();
    PublishUpdateInfo(info);
}

void StartUpdateCheck() {
    CheckThread& check = Check();
    std::lock_guard<std::mutex> lock(check.lock);
    if (check.thread.joinable()) return;
    check.stop.store(false);
    // Without its thread there is no check in this run: nothing is offered.
    platform::StartThread(check.thread, u"update check", [] { CheckForUpdate(); });
}

void StopUpdateCheck() { Check().Stop(); }

}  // namespace shell
