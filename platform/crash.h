// The crash hook: runs one procedure when a thread meets an exception that
// nothing handles (invalid memory access, division by zero, stack overflow
// and the like), with what the report needs to know. On Windows it is the
// unhandled-exception filter with the faulting thread's register context; on
// Linux the fatal signals, mapped to the Windows exception codes.
#pragma once

#include <array>
#include <cstdint>

namespace platform {

// Windows exception codes.
constexpr std::uint32_t kAccessViolation = 0xC0000005;
constexpr std::uint32_t kArrayBoundsExceeded = 0xC000008C;
constexpr std::uint32_t kBreakpoint = 0x80000003;
constexpr std::uint32_t kDatatypeMisalignment = 0x80000002;
constexpr std::uint32_t kFltDenormalOperand = 0xC000008D;
constexpr std::uint32_t kFltDivideByZero = 0xC000008E;
constexpr std::uint32_t kFltInexactResult = 0xC000008F;
constexpr std::uint32_t kFltInvalidOperation = 0xC0000090;
constexpr std::uint32_t kFltOverflow = 0xC0000091;
constexpr std::uint32_t kFltStackCheck = 0xC0000092;
constexpr std::uint32_t kFltUnderflow = 0xC0000093;
constexpr std::uint32_t kIllegalInstruction = 0xC000001D;
constexpr std::uint32_t kInPageError = 0xC0000006;
constexpr std::uint32_t kIntDivideByZero = 0xC0000094;
constexpr std::uint32_t kIntOverflow = 0xC0000095;
constexpr std::uint32_t kInvalidDisposition = 0xC0000026;
constexpr std::uint32_t kNoncontinuableException = 0xC0000025;
constexpr std::uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr std::uint32_t kSingleStep = 0x80000004;
constexpr std::uint32_t kStackOverflow = 0xC00000FD;

// What the hook knows of one crash.
struct CrashRecord {
    std::uint32_t code = 0;
    std::uint64_t codeAddress = 0;    // the faulting instruction
    std::uint64_t targetAddress = 0;  // access violations: the data address (0 when unknown)
    // The section that the faulting thread was in (MarkSourcePosition), if any.
    bool hasSourcePosition = false;
    int sourceLine = 0;
    const char* sourceFile = "";
    // RAX, RBX, RCX, RDX, RBP, RSI, RDI, RSP of the faulting thread (EAX to ESP
    // in a 32-bit build, where `registers32` is set).
    bool registers32 = false;
    std::array<std::int64_t, 8> registers{};
};

using CrashHandler = void (*)(const CrashRecord& crash);

// Installs the handler for every thread of the process (replacing an
// earlier one). The handler is not expected to return; if it does, the
// process ends with the exception as it would have without the hook.
void InstallCrashHook(CrashHandler handler);
void RemoveCrashHook();

// A source position that a thread marks as the section it is in.
struct SourcePosition {
    int line = 0;
    const char* file = "";
};

// Marks the calling thread's current section; a crash before the next mark
// reports it. `file` must be a string that lives for ever (a source file's
// name from the compiler). A line of 0 clears the mark. Returns the mark it
// replaces, so that the end of a section can put the enclosing one back.
SourcePosition MarkSourcePosition(int line, const char* file);

// Ends the process at once with the exit code, without running end routines
// or static destructors and without waiting for any thread: the end of a
// crash report. On Linux a code whose low byte is 0 ends with 1 instead, so
// that the end never reads as success.
[[noreturn]] void TerminateAtOnce(int exitCode);

}  // namespace platform
