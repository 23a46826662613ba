// A stand-in for NVDA's controller client library, for the smoke run of
// VDJvlt under Wine (scripts/vdjvlt-smoke.sh): it reports NVDA as running and
// writes every text it is asked to speak as one UTF-8 line to
// "nvda-spoken.txt" beside itself, so the script can read what the program
// said. Braille messages are written with the prefix "braille: "; a cancel
// is not written.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

#include "standin_file.h"

namespace {

void WriteLine(const std::wstring& prefix, const wchar_t* text) {
    const std::wstring line = prefix + (text ? text : L"") + L"\n";
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), utf8.data(), bytes, nullptr,
                        nullptr);
    standin::AppendBesideLibrary(L"nvda-spoken.txt", utf8);
}

}  // namespace

extern "C" {

__declspec(dllexport) unsigned long __stdcall nvdaController_testIfRunning() { return 0; }

__declspec(dllexport) unsigned long __stdcall nvdaController_speakText(const wchar_t* text) {
    WriteLine(L"", text);
    return 0;
}

__declspec(dllexport) unsigned long __stdcall nvdaController_brailleMessage(const wchar_t* message) {
    WriteLine(L"braille: ", message);
    return 0;
}

__declspec(dllexport) unsigned long __stdcall nvdaController_cancelSpeech() { return 0; }

}  // extern "C"
