// Windows side of the crash hook: the process's unhandled-exception filter,
// with the faulting thread's register context. A stack overflow leaves the
// faulting thread too little stack for the report, so that one is handed to
// a fresh thread while the faulting thread waits.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "platform/crash.h"

namespace platform {

void FillSourcePosition(CrashRecord& record);

namespace {

std::atomic<CrashHandler> g_handler{nullptr};
LPTOP_LEVEL_EXCEPTION_FILTER g_previous = nullptr;
CrashRecord g_overflowRecord;

DWORD WINAPI RunHandlerThread(LPVOID) {
    if (CrashHandler handler = g_handler.load()) handler(g_overflowRecord);
    return 0;
}

LONG WINAPI Filter(EXCEPTION_POINTERS* pointers) {
    CrashHandler handler = g_handler.load();
    if (!handler || !pointers || !pointers->ExceptionRecord) return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD& e = *pointers->ExceptionRecord;
    CrashRecord record;
    record.code = e.ExceptionCode;
    record.codeAddress = reinterpret_cast<std::uintptr_t>(e.ExceptionAddress);
    if (e.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && e.NumberParameters >= 2) {
        record.targetAddress = static_cast<std::uint64_t>(e.ExceptionInformation[1]);
    }
    if (const CONTEXT* c = pointers->ContextRecord) {
#if defined(_M_X64) || defined(__x86_64__)
        record.registers = {static_cast<std::int64_t>(c->Rax), static_cast<std::int64_t>(c->Rbx),
                            static_cast<std::int64_t>(c->Rcx), static_cast<std::int64_t>(c->Rdx),
                            static_cast<std::int64_t>(c->Rbp), static_cast<std::int64_t>(c->Rsi),
                            static_cast<std::int64_t>(c->Rdi), static_cast<std::int64_t>(c->Rsp)};
#elif defined(_M_IX86) || defined(__i386__)
        record.registers32 = true;
        record.registers = {static_cast<std::int32_t>(c->Eax), static_cast<std::int32_t>(c->Ebx),
                            static_cast<std::int32_t>(c->Ecx), static_cast<std::int32_t>(c->Edx),
                            static_cast<std::int32_t>(c->Ebp), static_cast<std::int32_t>(c->Esi),
                            static_cast<std::int32_t>(c->Edi), static_cast<std::int32_t>(c->Esp)};
#endif
    }
    FillSourcePosition(record);

    if (record.code == EXCEPTION_STACK_OVERFLOW) {
        g_overflowRecord = record;
        HANDLE thread = CreateThread(nullptr, 1 << 20, &RunHandlerThread, nullptr, 0, nullptr);
        if (thread) {
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
    } else {
        handler(record);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallCrashHook(CrashHandler handler) {
    g_handler.store(handler);
    LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(&Filter);
    if (previous != &Filter) g_previous = previous;
    // Keep room on the installing thread's stack for the filter itself after
    // a stack overflow.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
}

void RemoveCrashHook() {
    g_handler.store(nullptr);
    SetUnhandledExceptionFilter(g_previous);
}

void TerminateAtOnce(int exitCode) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    std::_Exit(exitCode);
}

}  // namespace platform
