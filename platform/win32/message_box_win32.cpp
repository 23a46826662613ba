// Windows side of the system message box: MessageBoxW without an owner.
#include <windows.h>

#include <string>

#include "platform/message_box.h"

namespace platform {

int SystemMessageBox(std::u16string_view title, std::u16string_view text, unsigned type) {
    const std::wstring wideTitle(title.begin(), title.end());
    const std::wstring wideText(text.begin(), text.end());
    return MessageBoxW(nullptr, wideText.c_str(), wideTitle.c_str(), type);
}

}  // namespace platform
