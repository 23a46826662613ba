// ocr_check.exe: a check of the text recognition for a run by hand on
// Windows 10 or 11. It draws known words into a bitmap, hands the bitmap to
// the recognition exactly as the program does, prints what came back and
// tells whether every word was read.
//
// Exit code: 0 every word read, 1 some word missing, 2 nothing read (no text
// recognition on this system, or no recognition language installed).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/text_recognition.h"
#include "platform/win32/text_recognition_win32.h"

namespace {

const std::vector<std::u16string> kLines = {u"Play", u"Hide Folder", u"Remove Favorite Folder",
                                            u"Save Prepared Stems", u"Edit Tags"};

void Print(const std::u16string& text) {
    std::fputs(core::ToUtf8(text).c_str(), stdout);
    std::fflush(stdout);
}

// Black words on white, one entry a line, large enough for the engine.
HBITMAP DrawLines(int width, int lineHeight) {
    const int height = lineHeight * static_cast<int>(kLines.size() + 1);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
    RECT all{0, 0, width, height};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreateFontW(-(lineHeight * 2 / 3), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    HGDIOBJ previousFont = SelectObject(memory, font);
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkMode(memory, TRANSPARENT);
    int y = lineHeight / 2;
    for (const std::u16string& line : kLines) {
        const std::wstring wide(line.begin(), line.end());
        TextOutW(memory, lineHeight / 2, y, wide.c_str(), static_cast<int>(wide.size()));
        y += lineHeight;
    }
    SelectObject(memory, previousFont);
    DeleteObject(font);
    SelectObject(memory, previousBitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

int wmain() {
    if (!platform::win32::LoadWinRTFunctions()) {
        Print(u"The Windows Runtime could not be loaded (combase.dll or SHCore.dll): no text recognition.\n");
        return 2;
    }
    HBITMAP bitmap = DrawLines(900, 60);
    const std::u16string text = platform::OcrFromBitmap(reinterpret_cast<std::intptr_t>(bitmap));
    DeleteObject(bitmap);
    Print(u"Largest image side: " + core::NumberToText(platform::win32::OcrMaxImageDimension()) + u"\n");
    if (text.empty()) {
        Print(u"Nothing was read: no text recognition on this system, or no recognition language installed.\n");
        return 2;
    }
    Print(u"Recognised:\n" + text);
    int missing = 0;
    for (const std::u16string& line : kLines) {
        if (!core::Contains(text, line + u"\r\n")) {
            Print(u"Missing line: " + line + u"\n");
            ++missing;
        }
    }
    Print(missing == 0 ? u"Every line was read.\n" : u"Some lines were not read.\n");
    return missing == 0 ? 0 : 1;
}
