// Entry point of the main program VDJvlt.
//
// The entry stands above every subsystem: it lets each one register what the
// subsystems below it call (lowest first).
#include "announce/services.h"
#include "screenreading/services.h"
#include "vdjlink/services.h"

// The GUI entry point of a -municode program, declared here so that this file
// needs no Windows header; the handle types are only passed through.
struct HINSTANCE__;

extern "C" int __stdcall wWinMain(HINSTANCE__* /*instance*/, HINSTANCE__* /*previous*/, wchar_t* /*commandLine*/,
                                  int /*show*/) {
    vdjlink::RegisterServices();
    announce::RegisterServices();
    screenreading::RegisterServices();
    // Start-up is not written yet: the program ends at once with exit code 0.
    return 0;
}
