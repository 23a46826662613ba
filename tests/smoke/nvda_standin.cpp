// A stand-in for NVDA's controller client library, for the smoke run of
// VDJvlt under Wine (scripts/vdjvlt-smoke.sh): it reports NVDA as running and
// writes every text it is asked to speak as one UTF-8 line to
// "nvda-spoken.txt" beside itself, so the script can read what the program
// said. Braille messages are written with the prefix "braille: "; a cancel
// is not written. When "nvda-times.txt" lies beside it at the first text (the
// soak run makes it), each text spoken is also written there after the
// performance counter's reading at the call and a tab (64 lines at a time, the
// rest when the library is unloaded).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "standin_file.h"

namespace {

std::string Utf8(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr,
                        nullptr);
    return utf8;
}

void WriteLine(const std::wstring& prefix, const wchar_t* text) {
    standin::AppendBesideLibrary(L"nvda-spoken.txt", Utf8(prefix + (text ? text : L"") + L"\n"));
}

// The timed lines are kept and written 64 at a time, and the rest when the
// library is unloaded, so that the file's writing does not hold up the
// program's speech thread after every text.
std::string& TimedLines() {
    static auto* lines = new std::string;
    return *lines;
}

void FlushTimedLines() {
    if (TimedLines().empty()) return;
    standin::AppendBesideLibrary(L"nvda-times.txt", TimedLines());
    TimedLines().clear();
}

void WriteTimedLine(const wchar_t* text) {
    static const bool timed = standin::ExistsBesideLibrary(L"nvda-times.txt");
    if (!timed) return;
    static int kept = 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    TimedLines() += std::to_string(now.QuadPart) + "\t" + Utf8(text ? text : L"") + "\n";
    if (++kept % 64 == 0) FlushTimedLines();
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) FlushTimedLines();
    return TRUE;
}

__declspec(dllexport) unsigned long __stdcall nvdaController_testIfRunning() { return 0; }

__declspec(dllexport) unsigned long __stdcall nvdaController_speakText(const wchar_t* text) {
    WriteTimedLine(text);
    WriteLine(L"", text);
    return 0;
}

__declspec(dllexport) unsigned long __stdcall nvdaController_brailleMessage(const wchar_t* message) {
    WriteLine(L"braille: ", message);
    return 0;
}

__declspec(dllexport) unsigned long __stdcall nvdaController_cancelSpeech() { return 0; }

}  // extern "C"
