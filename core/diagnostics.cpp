#include "core/diagnostics.h"

#include <chrono>
#include <mutex>

#include "core/line_cipher.h"
#include "core/text.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/local_time.h"

namespace core {

namespace diagnostics_detail {
std::atomic<std::int64_t> debugMode{1};
std::atomic<bool> logToBuffer{false};
}  // namespace diagnostics_detail

namespace {

using diagnostics_detail::debugMode;
using diagnostics_detail::logToBuffer;

// Guards LogBuffer and LogIndent. A crash report waits for it only a while
// (WriteDebugReport), so that a report from a thread that faulted while
// holding it still reaches its file.
std::mutex g_lock;
std::u16string g_buffer;
std::u16string g_indent;
std::atomic<bool> g_requested{false};

constexpr std::u16string_view kCrLf = u"\r\n";

std::u16string TwoDigits(int v) {
    std::u16string s = NumberToText(v);
    return s.size() < 2 ? u"0" + s : s;
}

// A value in hundredths as "w.ff".
std::u16string Hundredths(std::int64_t h) { return NumberToText(h / 100) + u"." + TwoDigits(static_cast<int>(h % 100)); }

// Appends under the lock (already held).
void AppendLocked(std::u16string_view line) {
    if (!logToBuffer.load(std::memory_order_relaxed)) return;
    g_buffer += g_indent;
    g_buffer += line;
    g_buffer += kCrLf;
}

void WriteCrashLog(std::u16string_view content) {
    platform::File file(CrashLogPath(), platform::File::Mode::Create);
    if (file.IsOpen()) file.Write(ToUtf8(content));
}

}  // namespace

namespace diagnostics_detail {
void AppendLine(std::u16string_view line) {
    std::lock_guard<std::mutex> lock(g_lock);
    AppendLocked(line);
}
}  // namespace diagnostics_detail

void InitDiagnostics() {
    std::lock_guard<std::mutex> lock(g_lock);
    debugMode.store(1);
    logToBuffer.store(false);
    g_requested.store(false);
    g_buffer.clear();
    g_indent.clear();
}

void SetDebugMode(std::int64_t value) { debugMode.store(value); }
void SetLogToBuffer(bool on) { logToBuffer.store(on); }

void ApplyStoredDebugSwitch(std::int64_t stored) {
    debugMode.store(stored);
    logToBuffer.store(stored == 1);
    if (stored != 1) {
        const std::u16string docs = platform::GetKnownFolder(platform::KnownFolder::Documents);
        platform::DeleteFileForced(platform::JoinPath(docs, u"Corvalen debugLog.dbl"));
        platform::DeleteFileForced(platform::JoinPath(docs, u"Corvalen debugLog.dbs"));
    }
}

bool DebugModeRequested() { return g_requested.load(); }
void SetDebugModeRequested(bool on) { g_requested.store(on); }

std::u16string LogBuffer() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_buffer;
}

std::u16string LogIndent() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_indent;
}

std::u16string DebugBufferPath() {
    return platform::JoinPath(platform::GetKnownFolder(platform::KnownFolder::Documents), u"Corvalen debugLog.dbs");
}

std::u16string CrashLogPath() {
    return platform::JoinPath(platform::GetKnownFolder(platform::KnownFolder::Documents), u"Corvalen Crash.log");
}

std::u16string ExitLineText(std::u16string_view procedure, std::int64_t e) {
    std::u16string duration;
    if (e >= 0 && e <= 999) {
        duration = NumberToText(e) + u" ms)  **";
    } else if (e >= 1000 && e <= 59999) {
        duration = Hundredths((e + 5) / 10) + u" secs)  **";
    } else if (e >= 60000 && e <= 3599999) {
        duration = Hundredths((e + 300) / 600) + u" mins)  **";
    } else if (e >= 3600000 && e <= 215999999) {
        duration = Hundredths((e + 18000) / 36000) + u" Hour`s)  **";
    } else {
        return {};
    }
    return u"**  ExitProcedure: " + std::u16string(procedure) + u" (Time Taken = " + duration;
}

ProcedureTrace::ProcedureTrace(bool traceSwitch, std::u16string_view procedure, std::source_location where)
    : traceSwitch_(traceSwitch),
      procedure_(procedure),
      enclosing_(platform::MarkSourcePosition(static_cast<int>(where.line()), where.file_name())) {
    if (!traceSwitch_ || DebugMode() == 0) return;
    startMs_ = platform::NowMs();
    std::lock_guard<std::mutex> lock(g_lock);
    if (logToBuffer.load(std::memory_order_relaxed)) {
        const platform::LocalDateTime t = platform::NowLocal();
        AppendLocked(u"**  Procedure: " + std::u16string(procedure_) + u" (TIMER STARTED)  * Started At: " +
                     TwoDigits(t.hour) + u":" + TwoDigits(t.minute) + u":" + TwoDigits(t.second));
    }
    g_indent += u"  ";
}

ProcedureTrace::~ProcedureTrace() {
    platform::MarkSourcePosition(enclosing_.line, enclosing_.file);
    if (!traceSwitch_ || DebugMode() == 0) return;
    const std::int64_t elapsed = platform::NowMs() - startMs_;
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_indent.empty()) g_indent.erase(0, 2);
    const std::u16string line = ExitLineText(procedure_, elapsed);
    if (!line.empty()) AppendLocked(line);
}

int WriteDebugReport(std::u16string_view text) {
    // A crash report may come from a thread that faulted inside the log:
    // wait a little for the lock (on the program's clock), then store the
    // report without it.
    std::unique_lock<std::mutex> lock(g_lock, std::defer_lock);
    platform::WaitFor([&lock] { return lock.try_lock(); }, 2000, 10);
    const bool crashReport = text.size() > 8;
    if (!lock.owns_lock()) {
        if (crashReport) WriteCrashLog(std::u16string(text) + u"\r\n");
        return 0;
    }
    if (debugMode.load() != 0) {
        g_buffer += text;
        g_buffer += kCrLf;
        if (logToBuffer.load()) {
            platform::File file(DebugBufferPath(), platform::File::Mode::Open);
            if (file.IsOpen() && file.SeekToEnd()) file.Write(ToWtf8(EncodeLine(g_buffer, LogPassword())) + "\r\n");
        } else if (crashReport) {
            WriteCrashLog(std::u16string(text) + u"\r\n");
        }
    } else {
        g_buffer.assign(text);
        g_buffer += kCrLf;
        if (g_buffer.size() > 10) WriteCrashLog(g_buffer);
    }
    return 0;
}

}  // namespace core
