// Windows' end of the session for the smoke run of VDJvlt under Wine
// (scripts/smoke/endsession.sh): sends the top-level window whose title begins
// with the given text what Windows sends it at a log off, WM_QUERYENDSESSION
// and then WM_ENDSESSION with "ending" set, both with ENDSESSION_LOGOFF, and
// prints the window's answer to the question and how long the end took.
//
//   end_session.exe "<title start>"
//
// Exit code 0 when the window was found and agreed to the end.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
    std::wstring start;
    HWND found = nullptr;
};

BOOL CALLBACK Look(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    if (IsWindowVisible(window) && std::wstring(title).rfind(search->start, 0) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: end_session.exe \"<title start>\"\n");
        return 2;
    }
    Search search{argv[1]};
    for (int tries = 0; tries < 300 && !search.found; ++tries) {
        EnumWindows(&Look, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(100);
    }
    if (!search.found) {
        std::printf("no window\n");
        return 1;
    }
    DWORD_PTR agreed = 0;
    if (!SendMessageTimeoutW(search.found, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                             &agreed)) {
        std::printf("no answer to the question\n");
        return 1;
    }
    std::printf("agreed %d\n", agreed ? 1 : 0);
    std::fflush(stdout);
    const ULONGLONG start = GetTickCount64();
    DWORD_PTR ignored = 0;
    // The program may end while it handles the message: the call then fails.
    SendMessageTimeoutW(search.found, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 30000, &ignored);
    std::printf("ended after %llu ms\n", static_cast<unsigned long long>(GetTickCount64() - start));
    return agreed ? 0 : 1;
}
