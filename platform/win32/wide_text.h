// The Windows side's one meeting point of the program's UTF-16 texts and the
// system's wide-character strings (both UTF-16 on Windows: a copy, code unit
// for code unit).
#pragma once

#include <cwchar>
#include <string>
#include <string_view>

namespace platform::win32 {

inline std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

inline std::u16string FromWide(const wchar_t* text, std::size_t length) {
    return text ? std::u16string(text, text + length) : std::u16string();
}

// A NUL-terminated wide string; null gives "".
inline std::u16string FromWide(const wchar_t* text) {
    return text ? FromWide(text, std::wcslen(text)) : std::u16string();
}

}  // namespace platform::win32
