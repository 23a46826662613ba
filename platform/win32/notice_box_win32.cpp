/*
 * Shows an error box with only an OK button, without an owner and brought to the foreground; the
 * call returns once the user closes it.
 */
#include <windows.h>

#include <string>

#include "platform/notice_box.h"

namespace platform {

void ShowNoticeBox(std::u16string_view title, std::u16string_view text) {
    const std::wstring wideTitle(title.begin(), title.end());
    const std::wstring wideText(text.begin(), text.end());
    MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace platform
