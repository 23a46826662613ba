// The diagnostics log and procedure tracing.
//
// In diagnostics mode the traced procedures (those whose fixed trace switch
// is on) write an entry line with the time of day, their own message lines
// and an exit line with the time they took. All lines of a run collect in
// memory (LogBuffer) and are written, enciphered with the line cipher, to
// "Corvalen debugLog.dbs" in the Documents folder when the program ends or
// crashes. In a run without diagnostics nothing is logged, and the same
// writer stores a crash report as the plain file "Corvalen Crash.log".
//
// Lines: LogIndent + text + CR LF. Message texts begin with four blanks; the
// indentation grows by two blanks per traced procedure entered and not yet
// left, on any thread. The state is shared by every thread; each line
// reaches the buffer whole, under one lock.
//
// Window lookups log only the windows that match the lookup, never every
// window title they walk past.
#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/crash.h"

namespace core {

namespace diagnostics_detail {
extern std::atomic<std::int64_t> debugMode;
extern std::atomic<bool> logToBuffer;
void AppendLine(std::u16string_view line);
}  // namespace diagnostics_detail

// ---- State ----------------------------------------------------------------

// The start values: DebugMode 1, LogToBuffer off, LogBuffer and LogIndent
// empty, DebugModeRequested off. Both programs call it first at start; the
// updater never changes the state after it.
void InitDiagnostics();

// Diagnostics mode when non-zero.
inline std::int64_t DebugMode() { return diagnostics_detail::debugMode.load(std::memory_order_relaxed); }
void SetDebugMode(std::int64_t value);

// Lines collect in LogBuffer only while this is on.
inline bool LogToBuffer() { return diagnostics_detail::logToBuffer.load(std::memory_order_relaxed); }
void SetLogToBuffer(bool on);

// What loading the settings does with the stored diagnostics switch:
// DebugMode takes it; exactly 1 makes this a diagnostics run (LogToBuffer
// on); any other value turns LogToBuffer off and deletes "Corvalen
// debugLog.dbl" and "Corvalen debugLog.dbs" from the Documents folder.
void ApplyStoredDebugSwitch(std::int64_t stored);

// The diagnostics toggle's choice, stored with the settings.
bool DebugModeRequested();
void SetDebugModeRequested(bool on);

// Copies of the shared texts.
std::u16string LogBuffer();
std::u16string LogIndent();

// "<Documents>\Corvalen debugLog.dbs" and "<Documents>\Corvalen Crash.log".
std::u16string DebugBufferPath();
std::u16string CrashLogPath();

// ---- Logging ----------------------------------------------------------------

// Appends one line when the calling procedure's trace switch is on and
// DebugMode is non-zero (and LogToBuffer is on; else the line is dropped).
inline void DebugLog(bool traceSwitch, std::u16string_view line) {
    if (traceSwitch && DebugMode() != 0) diagnostics_detail::AppendLine(line);
}

// The same, with the line built only when it is kept:
//   DebugLog(kTrace, [&] { return u"    Total: " + NumberToText(n); });
template <class Build>
    requires std::invocable<Build&>
inline void DebugLog(bool traceSwitch, Build&& build) {
    if (traceSwitch && DebugMode() != 0 && LogToBuffer()) diagnostics_detail::AppendLine(build());
}

// The exit line's text for an elapsed time in ms ("" when none is written):
// "**  ExitProcedure: " + name + " (Time Taken = " + duration + unit.
std::u16string ExitLineText(std::u16string_view procedure, std::int64_t elapsedMs);

// Entry and exit lines of a traced procedure. Declare one at the start of
// the procedure: the entry line is written at once, the exit line when the
// object goes (at every return). A path that ends the program writes none.
//
// Whatever its switch, the object also marks the procedure (the line and file
// of its declaration) as the thread's current section, which a crash report
// names, and puts the enclosing procedure's mark back when it goes: a report
// says "Section Block Not Available." only for a fault outside every traced
// procedure.
class ProcedureTrace {
public:
    ProcedureTrace(bool traceSwitch, std::u16string_view procedure,
                   std::source_location where = std::source_location::current());
    ~ProcedureTrace();
    ProcedureTrace(const ProcedureTrace&) = delete;
    ProcedureTrace& operator=(const ProcedureTrace&) = delete;

private:
    bool traceSwitch_;
    std::u16string_view procedure_;
    std::int64_t startMs_ = 0;
    platform::SourcePosition enclosing_;
};

// Stores the log or a report; always returns 0.
// - Diagnostics run (DebugMode non-zero, LogToBuffer on): the text and CR LF
//   join LogBuffer, and the whole LogBuffer is appended to the .dbs file as
//   one enciphered record followed by CR LF.
// - DebugMode non-zero without LogToBuffer (before the settings are loaded,
//   the updater): the text joins LogBuffer; a text of more than 8 characters
//   (a crash report) is also written to "Corvalen Crash.log".
// - DebugMode 0: LogBuffer becomes text + CR LF; a text of more than 8
//   characters is written to "Corvalen Crash.log", replacing an older file.
// Files that cannot be written are skipped without a word.
int WriteDebugReport(std::u16string_view text);

}  // namespace core
