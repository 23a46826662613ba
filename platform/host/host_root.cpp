#include "platform/host/host_root.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/text.h"
#include "platform/folders.h"

namespace platform::host {
namespace {

std::mutex g_lock;
std::filesystem::path g_root;
std::u16string g_programFile = u"C:\\Program Files\\Corvalen VDJ Vellisto\\VDJvlt.exe";
// Known folders the stand-in's system cannot tell (a bit per folder).
std::uint32_t g_unknownFolders = 0;

std::filesystem::path DefaultRoot() {
    if (const char* env = std::getenv("VDJVLT_HOST_ROOT"); env && *env) return env;
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".vdjvlt-host";
    return "/tmp/vdjvlt-host";
}

// A folder's identity and its last change, as stat(2) gives them.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modified = 0;  // nanoseconds
    std::int64_t changed = 0;   // nanoseconds
    bool operator==(const FolderStamp&) const = default;
};

FolderStamp StampOf(const struct stat& info) {
    return {info.st_dev, info.st_ino,
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec};
}

// True when a later change of the folder is sure to give it another stamp.
// The file system stamps a change with the kernel's coarse clock, which lags
// the real time by up to a tick (a few milliseconds); a folder last changed
// well before now cannot be changed again under the same stamp. Stamps in
// whole seconds come from a file system that keeps nothing finer (FAT keeps
// two seconds).
bool IsSettled(const FolderStamp& stamp) {
    const bool wholeSeconds = stamp.modified % 1000000000 == 0 && stamp.changed % 1000000000 == 0;
    const std::int64_t margin = wholeSeconds ? std::int64_t{3000000000} : std::int64_t{50000000};
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    return nowNs - std::max(stamp.modified, stamp.changed) > margin;
}

// A name's hash without regard to case: equal for names that
// core::EqualsNoCase finds equal (it compares lower-case letters one by one).
std::uint64_t NoCaseHash(std::u16string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char16_t c : name) {
        hash = (hash ^ core::ToLowerChar(c)) * 1099511628211ull;
    }
    return hash;
}

// What a folder with many entries holds, kept so that a name missing from it
// does not make each probe read the whole folder again: the sorted hashes of
// its entries' names. A folder with another stamp is read again.
struct Listing {
    FolderStamp stamp;
    std::vector<std::uint64_t> hashes;
};

constexpr std::size_t kListedFolderEntries = 256;  // smaller folders are read each time
constexpr std::size_t kListedFolders = 16;

std::mutex g_listingLock;
std::unordered_map<std::string, Listing> g_listings;

// One reading of a folder: the entry whose name equals `name` without regard
// to case, and the hashes of all names when asked for.
struct FolderReading {
    bool opened = false;
    std::optional<std::string> match;
    std::vector<std::uint64_t> hashes;
};

FolderReading ReadFolder(const std::filesystem::path& dir, std::u16string_view name, std::uint64_t hash,
                         bool keepHashes) {
    FolderReading reading;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(dir.c_str()), &::closedir);
    if (!folder) return reading;
    reading.opened = true;
    while (const struct dirent* entry = ::readdir(folder.get())) {
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..") continue;
        if (!keepHashes && reading.match) break;
        const std::u16string text = core::FromUtf8(entryName);
        const std::uint64_t entryHash = NoCaseHash(text);
        if (keepHashes) reading.hashes.push_back(entryHash);
        if (!reading.match && entryHash == hash && core::EqualsNoCase(text, name)) reading.match = std::string(entryName);
    }
    return reading;
}

// Whether the listing kept for `dir` may hold a name like `hash`; nothing
// when no listing with that stamp is kept.
std::optional<bool> ListingMayHold(const std::string& dir, const FolderStamp& stamp, std::uint64_t hash) {
    std::lock_guard<std::mutex> lock(g_listingLock);
    const auto it = g_listings.find(dir);
    if (it == g_listings.end() || !(it->second.stamp == stamp)) return std::nullopt;
    return std::binary_search(it->second.hashes.begin(), it->second.hashes.end(), hash);
}

void KeepListing(const std::string& dir, const FolderStamp& stamp, std::vector<std::uint64_t> hashes) {
    std::sort(hashes.begin(), hashes.end());
    std::lock_guard<std::mutex> lock(g_listingLock);
    if (g_listings.size() >= kListedFolders && !g_listings.count(dir)) g_listings.clear();
    g_listings[dir] = Listing{stamp, std::move(hashes)};
}

// The entry of `dir` whose name equals `name` without regard to case, for a
// name that is not there as spelt.
std::optional<std::string> OtherSpelling(const std::filesystem::path& dir, std::u16string_view name) {
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
    // The stamp is taken before the reading: a change during the reading
    // gives the folder another stamp, so the listing is read again.
    const FolderStamp stamp = StampOf(info);
    const std::uint64_t hash = NoCaseHash(name);
    const std::optional<bool> kept = ListingMayHold(dir.native(), stamp, hash);
    if (kept.has_value() && !*kept) return std::nullopt;
    const bool keep = !kept.has_value() && IsSettled(stamp);
    FolderReading reading = ReadFolder(dir, name, hash, keep);
    if (keep && reading.opened && reading.hashes.size() >= kListedFolderEntries) {
        KeepListing(dir.native(), stamp, std::move(reading.hashes));
    }
    return reading.match;
}

// A Windows path cut into the folder it starts from and its parts, with "."
// and ".." resolved.
struct WindowsParts {
    std::filesystem::path base;
    std::vector<std::u16string> parts;
};

WindowsParts CutPath(std::u16string_view windowsPath) {
    const std::u16string path = core::ReplaceAll(windowsPath, u"/", u"\\");
    WindowsParts cut;
    cut.base = Root();
    std::u16string rest;
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
        cut.base /= "unc";
        rest = path.substr(2);
    } else if (path.size() >= 2 && path[1] == u':' && core::ToLowerChar(path[0]) >= u'a' &&
               core::ToLowerChar(path[0]) <= u'z') {
        cut.base /= std::string(1, static_cast<char>(core::ToLowerChar(path[0])));
        rest = path.substr(2);
    } else {
        std::u16string program;
        {
            std::lock_guard<std::mutex> lock(g_lock);
            program = g_programFile;
        }
        const std::size_t at = program.rfind(u'\\');
        return CutPath(program.substr(0, at == std::u16string::npos ? 0 : at) + u"\\" + path);
    }
    for (const std::u16string& part : core::Split(rest, u"\\")) {
        if (part.empty() || part == u".") continue;
        if (part == u"..") {
            if (!cut.parts.empty()) cut.parts.pop_back();
            continue;
        }
        cut.parts.push_back(part);
    }
    return cut;
}

}  // namespace

void SetRoot(const std::filesystem::path& root) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_root = root;
}

std::filesystem::path Root() {
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_root.empty()) g_root = DefaultRoot();
    return g_root;
}

void SetProgramFilePath(std::u16string_view windowsPath) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_programFile = windowsPath;
}

std::filesystem::path MapPath(std::u16string_view windowsPath) {
    const WindowsParts cut = CutPath(windowsPath);
    std::vector<std::string> names;
    names.reserve(cut.parts.size());
    std::filesystem::path spelt = cut.base;
    for (const std::u16string& part : cut.parts) {
        names.push_back(core::ToUtf8(part));
        spelt /= names.back();
    }
    // Most paths name something as spelt: one look answers for every part.
    struct stat info {};
    if (::stat(spelt.c_str(), &info) == 0) return spelt;
    // Else the longest start that is there as spelt is taken as it is (every
    // shorter start is there too), and each part after it is matched.
    std::size_t known = names.size();
    std::filesystem::path mapped = spelt;
    while (known > 0) {
        mapped = mapped.parent_path();
        --known;
        if (known == 0 || ::stat(mapped.c_str(), &info) == 0) break;
    }
    for (std::size_t i = known; i < names.size(); ++i) {
        std::filesystem::path exact = mapped / names[i];
        if (i > known && ::stat(exact.c_str(), &info) == 0) {
            mapped = std::move(exact);
        } else if (std::optional<std::string> other = OtherSpelling(mapped, cut.parts[i])) {
            mapped /= *other;
        } else {
            // Nothing of that name: nothing below it can be there either.
            mapped = std::move(exact);
            for (std::size_t j = i + 1; j < names.size(); ++j) mapped /= names[j];
            break;
        }
    }
    return mapped;
}

std::filesystem::path MapPathAsSpelt(std::u16string_view windowsPath) {
    const WindowsParts cut = CutPath(windowsPath);
    std::filesystem::path mapped = cut.base;
    for (const std::u16string& part : cut.parts) mapped /= core::ToUtf8(part);
    return mapped;
}

std::u16string ProgramFile() {
    std::lock_guard<std::mutex> lock(g_lock);
    return g_programFile;
}

void SetSystemFolderUnknown(KnownFolder folder, bool unknown) {
    std::lock_guard<std::mutex> lock(g_lock);
    const std::uint32_t bit = 1u << static_cast<unsigned>(folder);
    g_unknownFolders = unknown ? (g_unknownFolders | bit) : (g_unknownFolders & ~bit);
}

bool SystemFolderUnknown(KnownFolder folder) {
    std::lock_guard<std::mutex> lock(g_lock);
    return (g_unknownFolders >> static_cast<unsigned>(folder)) & 1u;
}

}  // namespace platform::host

namespace platform {

std::u16string ProgramFilePath() { return host::ProgramFile(); }

std::u16string SystemKnownFolder(KnownFolder folder) {
    if (host::SystemFolderUnknown(folder)) return {};
    switch (folder) {
        case KnownFolder::Documents: return u"C:\\Users\\User\\Documents";
        case KnownFolder::AppData: return u"C:\\Users\\User\\AppData\\Roaming";
        case KnownFolder::Downloads: return u"C:\\Users\\User\\Downloads";
        case KnownFolder::Temp: return u"C:\\Users\\User\\AppData\\Local\\Temp";
        case KnownFolder::Program: return {};  // taken from ProgramFilePath() by the caller
        case KnownFolder::ProgramFiles: return u"C:\\Program Files";
        case KnownFolder::ProgramFilesX86: return u"C:\\Program Files (x86)";
        case KnownFolder::Profile: return u"C:\\Users\\User";
        // Relative paths are taken from the program folder: it is the
        // stand-in's working folder.
        case KnownFolder::Current: {
            std::u16string path = ProgramFilePath();
            const std::size_t cut = path.rfind(u'\\');
            path.resize(cut == std::u16string::npos ? 0 : cut);
            return path;
        }
        case KnownFolder::Music: return u"C:\\Users\\User\\Music";
        case KnownFolder::System: return u"C:\\Windows\\System32";
    }
    return {};
}

}  // namespace platform
