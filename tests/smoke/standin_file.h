// What the two stand-in libraries of the smoke run share: appending a line to
// a file beside the library itself, where the smoke script reads it.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

namespace standin {

// The path of a file beside the library itself.
inline std::wstring BesideLibrary(const wchar_t* fileName) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&BesideLibrary), &self);
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring file(path, length);
    file.erase(file.find_last_of(L'\\') + 1);
    return file + fileName;
}

inline bool ExistsBesideLibrary(const wchar_t* fileName) {
    return GetFileAttributesW(BesideLibrary(fileName).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void AppendBesideLibrary(const wchar_t* fileName, const std::string& utf8Line) {
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    const std::wstring file = BesideLibrary(fileName);
    const HANDLE handle = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(handle, utf8Line.data(), static_cast<DWORD>(utf8Line.size()), &written, nullptr);
    CloseHandle(handle);
}

}  // namespace standin
