// Linux stand-in of the crash hook: the fatal signals, each mapped to the
// Windows exception code of the same fault. The handler runs on an alternate
// signal stack where one is set (the installing thread gets one), so a stack
// overflow can still be reported there.
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/crash.h"

namespace platform {

void FillSourcePosition(CrashRecord& record);

namespace {

std::atomic<CrashHandler> g_handler{nullptr};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP};

std::uint32_t CodeOf(int sig, const siginfo_t* info, std::uint64_t stackPointer) {
    switch (sig) {
        case SIGSEGV: {
            // A fault right at the stack pointer is the stack running out.
            const std::uint64_t addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
            const std::uint64_t distance = addr > stackPointer ? addr - stackPointer : stackPointer - addr;
            return stackPointer != 0 && distance < 65536 ? kStackOverflow : kAccessViolation;
        }
        case SIGBUS: return info->si_code == BUS_ADRALN ? kDatatypeMisalignment : kInPageError;
        case SIGFPE:
            switch (info->si_code) {
                case FPE_INTDIV: return kIntDivideByZero;
                case FPE_INTOVF: return kIntOverflow;
                case FPE_FLTDIV: return kFltDivideByZero;
                case FPE_FLTOVF: return kFltOverflow;
                case FPE_FLTUND: return kFltUnderflow;
                case FPE_FLTRES: return kFltInexactResult;
                case FPE_FLTSUB: return kArrayBoundsExceeded;
                default: return kFltInvalidOperation;
            }
        case SIGILL:
            return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? kPrivilegedInstruction
                                                                                : kIllegalInstruction;
        case SIGTRAP: return info->si_code == TRAP_TRACE ? kSingleStep : kBreakpoint;
    }
    return 0;
}

void OnSignal(int sig, siginfo_t* info, void* context) {
    CrashRecord record;
#if defined(__x86_64__)
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    record.codeAddress = static_cast<std::uint64_t>(g[REG_RIP]);
    record.registers = {g[REG_RAX], g[REG_RBX], g[REG_RCX], g[REG_RDX],
                        g[REG_RBP], g[REG_RSI], g[REG_RDI], g[REG_RSP]};
    const std::uint64_t stackPointer = static_cast<std::uint64_t>(g[REG_RSP]);
#else
    (void)context;
    const std::uint64_t stackPointer = 0;
#endif
    record.code = CodeOf(sig, info, stackPointer);
    if (record.code == kAccessViolation) record.targetAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    FillSourcePosition(record);

    if (CrashHandler handler = g_handler.load()) handler(record);
    // The handler came back: end with the signal's own default action.
    signal(sig, SIG_DFL);
    raise(sig);
}

void SetAlternateStack() {
    static std::vector<char> stack(1 << 20);
    stack_t ss{};
    ss.ss_sp = stack.data();
    ss.ss_size = stack.size();
    sigaltstack(&ss, nullptr);
}

}  // namespace

void InstallCrashHook(CrashHandler handler) {
    g_handler.store(handler);
    SetAlternateStack();
    struct sigaction action {};
    action.sa_sigaction = &OnSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaction(sig, &action, nullptr);
}

void RemoveCrashHook() {
    g_handler.store(nullptr);
    for (int sig : kSignals) signal(sig, SIG_DFL);
}

void TerminateAtOnce(int exitCode) { _exit((exitCode & 0xFF) != 0 ? exitCode : 1); }

}  // namespace platform
