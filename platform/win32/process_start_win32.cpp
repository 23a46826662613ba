// Windows side of starting programs: CreateProcessW, then the shell's
// ShellExecuteExW for documents and programs that ask for elevation.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/processes.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace {

using win32::Wide;

HANDLE AsHandle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

StartedProcess CreateDirectly(const std::wstring& program, std::u16string_view parameters,
                              const std::wstring& folder) {
    // The command line begins with the quoted program, as programs expect
    // to find themselves in their first argument.
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!parameters.empty()) commandLine += L" " + Wide(parameters);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        return {};
    }
    CloseHandle(info.hThread);
    return StartedProcess({reinterpret_cast<std::intptr_t>(info.hProcess), info.dwProcessId, true});
}

StartedProcess OpenThroughShell(const std::wstring& program, std::u16string_view parameters,
                                const std::wstring& folder) {
    // The shell's associations may be COM objects: they want an apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring wideParameters = Wide(parameters);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof(execute);
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    execute.lpFile = program.c_str();
    execute.lpParameters = wideParameters.empty() ? nullptr : wideParameters.c_str();
    execute.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    execute.nShow = SW_SHOWNORMAL;
    const BOOL opened = ShellExecuteExW(&execute);
    if (SUCCEEDED(com)) CoUninitialize();
    if (!opened) return {};
    const DWORD id = execute.hProcess ? GetProcessId(execute.hProcess) : 0;
    return StartedProcess({reinterpret_cast<std::intptr_t>(execute.hProcess), id, true});
}

}  // namespace

void StartedProcess::Close() {
    if (handle_) CloseHandle(AsHandle(handle_));
    handle_ = 0;
}

bool StartedProcess::Running() const {
    return handle_ && WaitForSingleObject(AsHandle(handle_), 0) == WAIT_TIMEOUT;
}

std::optional<std::uint32_t> StartedProcess::ExitCode() const {
    if (!handle_ || Running()) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(AsHandle(handle_), &code)) return std::nullopt;
    return code;
}

StartedProcess StartProcess(std::u16string_view program, std::u16string_view parameters,
                            std::u16string_view workingFolder) {
    if (program.empty()) return {};
    const std::wstring wideProgram = Wide(program);
    const std::wstring folder = Wide(workingFolder);
    StartedProcess started = CreateDirectly(wideProgram, parameters, folder);
    if (started.Started()) return started;
    return OpenThroughShell(wideProgram, parameters, folder);
}

}  // namespace platform
