// The Windows side of folder links: which reparse points make a folder a
// link, and a real link and a real folder in a listing under Wine.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <windows.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/win32/folder_links.h"
#include "platform/win32/run_time_functions.h"
#include "support/test_env.h"

namespace {

using platform::win32::IsFolderLink;

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

TEST(FolderLinksWin32, OnlyNameSurrogateReparsePointsAreLinks) {
    constexpr unsigned long kFolder = FILE_ATTRIBUTE_DIRECTORY;
    constexpr unsigned long kReparseFolder = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    constexpr unsigned long kReparseFile = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
    const struct {
        const char* what;
        unsigned long attributes;
        unsigned long tag;
        bool link;
    } cases[] = {
        {"a plain folder", kFolder, 0, false},
        {"a plain folder with a stray tag", kFolder, IO_REPARSE_TAG_MOUNT_POINT, false},
        {"a junction or mount point", kReparseFolder, IO_REPARSE_TAG_MOUNT_POINT, true},
        {"a symbolic link", kReparseFolder, IO_REPARSE_TAG_SYMLINK, true},
        {"a synced folder (cloud files)", kReparseFolder, IO_REPARSE_TAG_CLOUD, false},
        {"a synced folder (cloud files, another tag of the family)", kReparseFolder, 0x9000601Au, false},
        {"a synced folder (OneDrive)", kReparseFolder, IO_REPARSE_TAG_ONEDRIVE, false},
        {"a folder under deduplication", kReparseFolder, IO_REPARSE_TAG_DEDUP, false},
        {"a reparse point listed without its tag", kReparseFolder, 0, true},
        {"a file link", kReparseFile, IO_REPARSE_TAG_SYMLINK, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsFolderLink(c.attributes, c.tag), c.link) << c.what;
}

// The mount-point form of a reparse point's data (a junction).
struct MountPointData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    WCHAR names[1024];
};

// Makes `link` a junction to `target`, as the system's own tools do.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    const HANDLE h = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    MountPointData data{};
    const std::wstring substitute = L"\\??\\" + target;
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    data.substituteLength = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
    data.printOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(WCHAR));
    data.printLength = static_cast<WORD>(target.size() * sizeof(WCHAR));
    std::memcpy(data.names, substitute.c_str(), data.substituteLength);
    std::memcpy(data.names + substitute.size() + 1, target.c_str(), data.printLength);
    data.dataLength = static_cast<WORD>(8 + (substitute.size() + 1 + target.size() + 1) * sizeof(WCHAR));
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &data, 8 + data.dataLength, nullptr, 0, &returned,
                                    nullptr);
    CloseHandle(h);
    if (!ok) RemoveDirectoryW(link.c_str());
    return ok != FALSE;
}

// Runs a program of the Linux side under Wine, which starts it as it starts
// any program, with the Linux names of `paths` as its last arguments, and
// waits until `done` holds. The handle of a Linux program is signalled at
// once: this waits for the program's effect itself, 60 seconds at most (only
// a failed program takes that long).
bool RunLinuxProgram(const char* program, const std::string& options, const std::vector<std::wstring>& paths,
                     const std::function<bool()>& done) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    using DosName = WCHAR*(CDECL*)(LPCSTR);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto unixName = platform::win32::LookUpFunction<UnixName>(kernel, "wine_get_unix_file_name");
    const auto dosName = platform::win32::LookUpFunction<DosName>(kernel, "wine_get_dos_file_name");
    if (unixName == nullptr || dosName == nullptr) return false;
    std::vector<void*> names;
    WCHAR* dosProgram = dosName(program);
    names.push_back(dosProgram);
    std::string command = std::string(program) + " " + options;
    bool named = dosProgram != nullptr;
    for (const std::wstring& path : paths) {
        char* unixPath = unixName(path.c_str());
        names.push_back(unixPath);
        if (unixPath == nullptr) named = false;
        else command += std::string(" \"") + unixPath + "\"";
    }
    bool ok = false;
    if (named) {
        std::wstring wideCommand(command.begin(), command.end());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(dosProgram, wideCommand.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
            for (int i = 0; i < 600 && !ok; ++i) {
                ok = done();
                if (!ok) Sleep(100);
            }
        }
    }
    for (void* p : names) {
        if (p != nullptr) HeapFree(GetProcessHeap(), 0, p);
    }
    return ok;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Wine 8 sets no reparse points of its own but lists a symbolic link of the
// Linux side as a reparse point (with no tag): made with the system's ln.
bool MakeLinkUnderWine(const std::wstring& link, const std::wstring& target) {
    return RunLinuxProgram("/bin/ln", "-s", {target, link}, [&] { return Exists(link); });
}

// Removes a link that MakeJunction or MakeLinkUnderWine made. Wine removes
// a symbolic link of the Linux side neither as a folder nor as a file: the
// system's rm does.
bool RemoveLink(const std::wstring& link) {
    if (RemoveDirectoryW(link.c_str()) || DeleteFileW(link.c_str())) return true;
    return RunLinuxProgram("/bin/rm", "-f", {link}, [&] { return !Exists(link); });
}

TEST(FolderLinksWin32, AListingTellsARealLinkFromARealFolder) {
    testsupport::TestFolders folders;
    const std::u16string root = folders.Documents() + u"\\VirtualDJ";
    folders.Write(root + u"\\Sampler\\Bank\\kick.wav", "x");
    folders.Write(root + u"\\Elsewhere\\snare.wav", "x");
    const std::wstring link = Wide(root) + L"\\Sampler\\Linked";
    if (!MakeJunction(link, Wide(root) + L"\\Elsewhere") && !MakeLinkUnderWine(link, Wide(root) + L"\\Elsewhere")) {
        GTEST_SKIP() << "neither a junction nor a symbolic link can be made here";
    }
    std::vector<std::u16string> seen;
    {
        platform::FolderListing listing(root + u"\\Sampler", u"*.*");
        platform::FolderEntry entry;
        while (listing.Next(entry)) {
            if (entry.name == u"." || entry.name == u"..") continue;
            seen.push_back(entry.name + (entry.kind == platform::EntryKind::Folder ? u" folder" : u" file") +
                           (entry.isLink ? u" link" : u""));
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Bank folder", u"Linked folder link"}));
    // The tree lists the link but does not enter it.
    std::vector<std::u16string> tree;
    for (const platform::FolderEntry& e : platform::ListFolderTree(root)) tree.push_back(e.name);
    std::sort(tree.begin(), tree.end());
    EXPECT_EQ(tree, (std::vector<std::u16string>{u"Elsewhere", u"Elsewhere\\snare.wav", u"Sampler", u"Sampler\\Bank",
                                                 u"Sampler\\Bank\\kick.wav", u"Sampler\\Linked"}));
    // Left in place, the link would keep the test folders from going.
    EXPECT_TRUE(RemoveLink(link));
}

}  // namespace
#endif
