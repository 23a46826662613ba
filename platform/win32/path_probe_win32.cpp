// Windows side of the path probe: GetFileAttributesExW on the path's long
// form, with critical-error boxes switched off for the calling thread, so a
// drive without a medium answers "not ready" instead of asking the user to
// insert a disk.
#include <windows.h>

#include "platform/path_probe.h"
#include "platform/win32/long_paths.h"
#include "platform/win32/probe_hold_win32.h"
#include "platform/win32/wide_text.h"

namespace platform {
namespace win32 {
namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Appends the parts of `rest` to `out`, each after one "\"; false when a
// part is one that the ordinary reading of a path would change.
bool AppendParts(std::u16string_view rest, std::wstring& out) {
    bool trailing = false;
    while (!rest.empty()) {
        std::size_t cut = 0;
        while (cut < rest.size() && !IsSeparator(rest[cut])) ++cut;
        const std::u16string_view part = rest.substr(0, cut);
        rest.remove_prefix(cut);
        trailing = !rest.empty();
        while (!rest.empty() && IsSeparator(rest.front())) rest.remove_prefix(1);
        if (part.empty()) continue;
        if (part.back() == u'.' || part.back() == u' ') return false;  // ".", ".." and "name." too
        if (out.back() != L'\\') out += L'\\';
        out.append(part.begin(), part.end());
    }
    if (trailing && out.back() != L'\\') out += L'\\';
    return true;
}

}  // namespace

std::wstring LongPathForm(std::u16string_view path) {
    if (path.starts_with(u"\\\\?\\")) return Wide(path);
    std::wstring out;
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) {
        out = L"\\\\?\\";
        out += static_cast<wchar_t>(path[0]);
        out += L":\\";
        path.remove_prefix(3);
    } else if (path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2])) {
        // A network path: its server and share, then the rest.
        path.remove_prefix(2);
        out = L"\\\\?\\UNC";
        for (int part = 0; part < 2; ++part) {
            std::size_t cut = 0;
            while (cut < path.size() && !IsSeparator(path[cut])) ++cut;
            const std::u16string_view name = path.substr(0, cut);
            // "\\.\" and "\\?\" name devices; the server and the share are
            // taken as they stand, so none may be rewritten either.
            if (name.empty() || name.back() == u'.' || name.back() == u' ' || name == u"?") return {};
            out += L'\\';
            out.append(name.begin(), name.end());
            path.remove_prefix(cut);
            while (!path.empty() && IsSeparator(path.front())) path.remove_prefix(1);
        }
        out += L'\\';
    } else {
        return {};
    }
    if (!AppendParts(path, out)) return {};
    return out;
}

}  // namespace win32

// The thread's own error mode, so no other thread's looks change; the
// thread's other choices stay as they were.
NoDiskBoxes::NoDiskBoxes() {
    DWORD previous = 0;
    set_ = SetThreadErrorMode(GetThreadErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous) != 0;
    previous_ = previous;
}

NoDiskBoxes::~NoDiskBoxes() {
    if (set_) SetThreadErrorMode(static_cast<DWORD>(previous_), nullptr);
}

PathProbe ProbePath(std::u16string_view path) {
    win32::HoldPathProbe(path);
    if (path.empty()) return PathProbe::Unknown;
    const NoDiskBoxes noDiskBoxes;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // The long form reaches any length and takes the path as spelt.
    const std::wstring longForm = win32::LongPathForm(path);
    if (longForm.empty()) {
        // Read the ordinary way, which rewrites some names and fails past
        // MAX_PATH characters: a failure says nothing of the path as spelt.
        if (path.size() >= MAX_PATH) return PathProbe::Unknown;
        return GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, &data) ? PathProbe::Found
                                                                                              : PathProbe::Unknown;
    }
    if (GetFileAttributesExW(longForm.c_str(), GetFileExInfoStandard, &data)) return PathProbe::Found;
    // Only these two say that nothing of that name is there; every other
    // error (not ready, access denied, a bad name, the network) leaves it open.
    switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return PathProbe::NotFound;
        default:
            return PathProbe::Unknown;
    }
}

std::uint32_t PresentLocalDrives() {
    const NoDiskBoxes noDiskBoxes;
    const DWORD logical = GetLogicalDrives();
    std::uint32_t drives = 0;
    for (int letter = 0; letter < 26; ++letter) {
        if (!(logical & (1u << letter))) continue;
        const wchar_t root[] = {static_cast<wchar_t>(L'A' + letter), L':', L'\\', 0};
        switch (GetDriveTypeW(root)) {
            case DRIVE_FIXED:
            case DRIVE_REMOVABLE:
            case DRIVE_CDROM:
            case DRIVE_RAMDISK:
                drives |= 1u << letter;
                break;
            default:
                break;
        }
    }
    return drives;
}

FileStamp ReadFileStamp(std::u16string_view path) {
    if (path.empty()) return {};
    const NoDiskBoxes noDiskBoxes;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {};
    }
    FileStamp stamp;
    stamp.size = static_cast<std::int64_t>((static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    stamp.writeTime = static_cast<std::int64_t>(
        (static_cast<ULONGLONG>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime);
    return stamp;
}

}  // namespace platform
