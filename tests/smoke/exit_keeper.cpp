// Starts a program and keeps its exit code, for the smoke runs under Wine
// (scripts/vdjvlt-smoke.sh): a program started with "wine explorer
// /desktop=..." is a child of explorer, whose exit code says nothing about the
// program's. Started in its place, this program starts the named one with the
// rest of its command line (in the same desktop and folder), writes "started"
// to the code file once it runs and its exit code once it has ended (written
// whole through a temporary file, so a reader never sees half a line), and
// ends with the same code.
//
//   exit_keeper.exe <code file> <program> [arguments...]
//
// It also keeps the desktop standing while the program starts. Wine closes a
// desktop, a second after a thread leaves it, when the threads still in it are
// only those of the desktop's explorer: a program that has not yet joined the
// desktop by then (a large program starting on a busy machine) would find it
// gone, and the run would end without a window. This program joins the
// desktop at once (its first call into the window system) and stays in it
// until the program it started has ended.
//
// Exit codes of its own: 120 for wrong arguments, 121 when the program could
// not be started (the code file then says "not started <error>").
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// Says on standard error (Wine's output, which a failing run keeps) what
// this program records, and any step of the record that failed, so that a
// code file that is missing or old still tells what happened.
void Say(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    std::fputs(("exit_keeper: " + text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

void WriteWhole(const std::wstring& path, const std::string& text) {
    Say(text);
    const std::wstring temporary = path + L".part";
    const HANDLE file =
        CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Say("cannot make the code file's temporary file (error " + std::to_string(GetLastError()) + ")");
        return;
    }
    DWORD written = 0;
    if (!WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written != text.size())
        Say("cannot write the code file's temporary file (error " + std::to_string(GetLastError()) + ")");
    CloseHandle(file);
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        Say("cannot put the code file in place (error " + std::to_string(GetLastError()) + ")");
}

// One argument as CommandLineToArgvW reads it back.
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Joins the desktop it was started in (see above).
    GetThreadDesktop(GetCurrentThreadId());
    if (argc < 3) return 120;
    const std::wstring codeFile = argv[1];
    if (codeFile.empty()) {
        Say("no code file named");
        return 120;
    }
    std::wstring commandLine;
    for (int i = 2; i < argc; ++i) commandLine += (i > 2 ? L" " : L"") + Quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        WriteWhole(codeFile, "not started " + std::to_string(GetLastError()) + "\n");
        return 121;
    }
    CloseHandle(process.hThread);
    WriteWhole(codeFile, "started " + std::to_string(process.dwProcessId) + "\n");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    WriteWhole(codeFile, "ended " + std::to_string(code) + "\n");
    return static_cast<int>(code);
}
