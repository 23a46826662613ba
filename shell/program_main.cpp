// Entry point of the main program VDJvlt.
//
// The GUI entry point of a -municode program, declared here so that this file
// needs no Windows header; the handle types are only passed through.
struct HINSTANCE__;

extern "C" int __stdcall wWinMain(HINSTANCE__* instance, HINSTANCE__* previous, wchar_t* commandLine,
                                  int show) {
    // Start-up is not written yet: the program ends at once with exit code 0.
    return 0;
}
