// Entry point of the updater program qlupdater.
//
// The GUI entry point of a -municode program, declared here so that this file
// needs no Windows header; the handle types are only passed through. The
// arguments are the C runtime's split of the command line (quoted arguments
// count as one and lose their quotes).
#include <stdlib.h>

#include <string>
#include <vector>

#include "updater/updater.h"

struct HINSTANCE__;

extern "C" int __stdcall wWinMain(HINSTANCE__* instance, HINSTANCE__* previous, wchar_t* commandLine,
                                  int show) {
    updater::PrepareUpdaterRun();
    std::vector<std::u16string> arguments;
    for (int i = 1; i < __argc; ++i) {
        const wchar_t* argument = __wargv[i];
        arguments.emplace_back(argument, argument + wcslen(argument));
    }
    return updater::UpdaterMain(arguments);
}
