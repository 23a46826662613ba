// Text recognition of a captured bitmap.
//
// The Windows side uses the text recognition of the Windows Runtime
// (Windows.Media.Ocr), bound at run time through combase.dll and SHCore.dll
// so that the program also starts where there is none; there every
// recognition gives the empty text. The Linux stand-in gives the lines that a
// test scripted for the window the bitmap was captured from
// (platform/host/screen_reading_host.h).
//
// The result is the recognised lines in the engine's order, each followed by
// CR LF; the empty text when nothing was recognised or a step failed. Nothing
// is shown, spoken or logged. Recognitions may run on several threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The text of a bitmap made by CaptureScreenArea. The bitmap stays the
// caller's: it is neither deleted nor kept.
std::u16string OcrFromBitmap(std::intptr_t bitmap);

// The recognised lines as one text: every line followed by CR LF; an empty
// line adds nothing, not even its CR LF.
std::u16string JoinRecognizedLines(const std::vector<std::u16string>& lines);

// One of the user's profile languages: its tag and whether the engine can
// recognise it.
struct ProfileLanguage {
    std::u16string tag;
    bool supported = false;
};

// The language to recognise in: the last supported language of the user's
// profile list (each supported one replaces the one found before it); "" when
// the engine supports none of them.
std::u16string ChooseRecognitionLanguage(const std::vector<ProfileLanguage>& profile);

}  // namespace platform
