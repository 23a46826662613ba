// Windows side of the crash hook: the process's unhandled-exception filter,
// with the faulting thread's register context.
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

// A stack overflow leaves the faulting thread almost no stack: the report is
// built on a thread made at installation, which waits for this event.
CrashRecord g_overflowRecord;
HANDLE g_overflowEvent = nullptr;
HANDLE g_overflowDone = nullptr;

DWORD WINAPI OverflowReporter(LPVOID) {
    WaitForSingleObject(g_overflowEvent, INFINITE);
    if (CrashHandler handler = g_handler.load()) handler(g_overflowRecord);
    SetEvent(g_overflowDone);
    return 0;
}

void StartOverflowReporter() {
    if (g_overflowEvent) return;
    g_overflowEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_overflowDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!g_overflowEvent || !g_overflowDone) return;
    HANDLE thread = CreateThread(nullptr, 1 << 20, &OverflowReporter, nullptr, 0, nullptr);
    if (thread) CloseHandle(thread);
}

CrashRecord RecordOf(const EXCEPTION_POINTERS& pointers) {
    const EXCEPTION_RECORD& e = *pointers.ExceptionRecord;
    CrashRecord record;
    record.code = e.ExceptionCode;
    record.codeAddress = reinterpret_cast<std::uintptr_t>(e.ExceptionAddress);
    if (e.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && e.NumberParameters >= 2) {
        record.targetAddress = static_cast<std::uint64_t>(e.ExceptionInformation[1]);
    }
    if (const CONTEXT* c = pointers.ContextRecord) {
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
    return record;
}

// A stack overflow leaves the faulting thread almost no stack: its report is
// built on the reporter thread while this one waits.
void ReportOverflow(const EXCEPTION_POINTERS& pointers) {
    g_overflowRecord = RecordOf(pointers);
    SetEvent(g_overflowEvent);
    WaitForSingleObject(g_overflowDone, INFINITE);
}

// Every exception that no handler on the thread's stack took: Windows calls
// the filter from the outermost frame of the thread, after every frame
// handler has had its turn, a stack overflow included (the installing thread
// keeps stack for it, see InstallCrashHook).
LONG WINAPI Filter(EXCEPTION_POINTERS* pointers) {
    CrashHandler handler = g_handler.load();
    if (!handler || !pointers || !pointers->ExceptionRecord) return EXCEPTION_CONTINUE_SEARCH;
    if (pointers->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW && g_overflowEvent) {
        ReportOverflow(*pointers);
        return EXCEPTION_CONTINUE_SEARCH;
    }
    handler(RecordOf(*pointers));
    return EXCEPTION_CONTINUE_SEARCH;
}

// Wine (8) gives a thread that overflowed its stack no stack to search the
// frame handlers with (it keeps no guaranteed stack): the exception never
// reaches the filter, and the process hangs. Under Wine a stack overflow is
// therefore reported from a vectored handler as soon as it is raised, before
// any frame handler; every other exception still goes to the filter.
LONG WINAPI OverflowHandler(EXCEPTION_POINTERS* pointers) {
    if (!pointers || !pointers->ExceptionRecord ||
        pointers->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW || !g_handler.load() ||
        !g_overflowEvent) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    ReportOverflow(*pointers);
    return EXCEPTION_CONTINUE_SEARCH;
}

PVOID g_overflowHandler = nullptr;

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

void InstallCrashHook(CrashHandler handler) {
    g_handler.store(handler);
    StartOverflowReporter();
    if (!g_overflowHandler && RunningUnderWine()) g_overflowHandler = AddVectoredExceptionHandler(1, &OverflowHandler);
    LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(&Filter);
    if (previous != &Filter) g_previous = previous;
    // Keep room on the installing thread's stack for the filter itself after
    // a stack overflow.
    ULONG guarantee = 64 * 1024;
    SetThreadStackGuarantee(&guarantee);
}

void RemoveCrashHook() {
    g_handler.store(nullptr);
    if (g_overflowHandler) RemoveVectoredExceptionHandler(g_overflowHandler);
    g_overflowHandler = nullptr;
    SetUnhandledExceptionFilter(g_previous);
}

void TerminateAtOnce(int exitCode) {
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(exitCode));
    std::_Exit(exitCode);
}

}  // namespace platform
