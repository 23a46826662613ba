#include "core/file_helpers.h"

#include <string>

#include "core/diagnostics.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace core {

bool FileExists(std::u16string_view path) { return platform::FileSize(path) != -1; }

bool IsDirectory(std::u16string_view path) { return platform::FileSize(path) == -2; }

namespace {
constexpr bool kTraceIsFolderEmpty = false;
}  // namespace

bool IsFolderEmpty(std::u16string_view folder) { return IsFolderEmpty(folder, kTraceIsFolderEmpty); }

bool IsFolderEmpty(std::u16string_view folder, bool traceSwitch) {
    const ProcedureTrace trace(traceSwitch, u"IsFolderEmpty");
    DebugLog(traceSwitch, [&] { return u"    Passed data: " + std::u16string(folder); });
    // A listing of its own, so that one the caller has open is not disturbed.
    platform::FolderListing listing(folder, u"*.*");
    if (!listing.Started()) {
        DebugLog(traceSwitch, u"    Could not examine foler.");
        DebugLog(traceSwitch, u"    Returned Result: 0");
        return false;
    }
    bool empty = true;
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.kind == platform::EntryKind::Folder) {
            if (entry.name == u"." || entry.name == u"..") continue;
            DebugLog(traceSwitch, [&] { return u"    " + entry.name + u" Folder Found."; });
        } else {
            DebugLog(traceSwitch, [&] { return u"    File Found: " + entry.name; });
        }
        empty = false;
    }
    listing.End();
    DebugLog(traceSwitch, empty ? u"    Returned Result: 1" : u"    Returned Result: 0");
    return empty;
}

void DeleteFilesInFolder(std::u16string_view folder, std::u16string_view pattern) {
    platform::FolderListing listing(folder, pattern);
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.kind == platform::EntryKind::File) platform::DeleteFileForced(platform::JoinPath(folder, entry.name));
    }
}

std::u16string FindFileRecursive(std::u16string_view folder, std::u16string_view fileName) {
    std::u16string base(folder);
    if (base.empty() || base.back() != u'\\') base += u'\\';
    platform::FolderListing listing(base, u"*.*");
    if (!listing.Started()) return {};
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.name == u"." || entry.name == u"..") continue;
        if (entry.kind == platform::EntryKind::File) {
            if (entry.name == fileName) return base;
        } else if (!entry.isLink) {
            std::u16string found = FindFileRecursive(base + entry.name, fileName);
            if (!found.empty()) return found;
        }
    }
    return {};
}

std::u16string GetRegistryString(std::int32_t rootKey, std::u16string_view keyPath, std::u16string_view valueName) {
    constexpr std::size_t kChars = 255;
    std::string data;
    switch (platform::ReadRegistryValue(rootKey, keyPath, valueName, kChars * 2, data)) {
        case platform::RegistryRead::CannotOpenKey: return u"Error Opening Key";
        case platform::RegistryRead::CannotReadValue: return u"Error Reading Key";
        case platform::RegistryRead::Ok: break;
    }
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size() && text.size() < kChars; i += 2) {
        const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                                 (static_cast<unsigned char>(data[i + 1]) << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

}  // namespace core
