// Entry point of the main program VDJvlt.
//
// The entry stands above every subsystem: it lets each one register what the
// subsystems below it call (lowest first, wiring/services.h), then hands over
// to the program's body, which never returns.
#include "shell/program_body.h"
#include "wiring/services.h"

// The GUI entry point of a -municode program, declared here so that this file
// needs no Windows header; the handle types are only passed through.
struct HINSTANCE__;

extern "C" int __stdcall wWinMain(HINSTANCE__* /*instance*/, HINSTANCE__* /*previous*/, wchar_t* /*commandLine*/,
                                  int /*show*/) {
    wiring::RegisterAllServices();
    shell::ProgramMain();
}
