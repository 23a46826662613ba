// Linux stand-in for open files and folder listings. A listing gives its
// entries sorted by name without regard to case, the order NTFS gives, with
// "." and ".." first as Windows lists them for every folder but a drive root.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>

#include "core/text.h"
#include "platform/file_io.h"
#include "platform/host/code_signature_host.h"
#include "platform/host/file_faults_host.h"
#include "platform/host/host_root.h"

namespace platform {
namespace {

// The files opened for writing while a test watches the file layer's steps
// (platform/host/file_faults_host.h), unbuffered so that each write is a
// step of its own, with their paths for the record.
std::mutex g_watchedLock;
std::map<std::FILE*, std::filesystem::path> g_watched;
std::atomic<std::size_t> g_watchedCount{0};  // so that a file of no watch costs one load

std::optional<std::filesystem::path> WatchedPath(std::FILE* file) {
    if (g_watchedCount.load(std::memory_order_relaxed) == 0) return std::nullopt;
    std::lock_guard<std::mutex> lock(g_watchedLock);
    const auto found = g_watched.find(file);
    if (found == g_watched.end()) return std::nullopt;
    return found->second;
}

std::FILE* OpenWatched(const std::filesystem::path& path, const char* mode) {
    std::error_code ec;
    // "r+b" opens only an existing file: trying a missing one is no step.
    if (std::string_view(mode) == "r+b" && !std::filesystem::exists(path, ec)) return nullptr;
    if (!host::FileStepAllowed(host::FileStep::OpenForWriting, path)) return nullptr;
    const bool existed = std::filesystem::exists(path, ec);
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return nullptr;
    if (!existed) host::NoteFileCreated(path);
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::lock_guard<std::mutex> lock(g_watchedLock);
    g_watched[file] = path;
    g_watchedCount.store(g_watched.size());
    return file;
}

}  // namespace

std::FILE* OpenFileNative(std::u16string_view path, const char* mode) {
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(path);
    // A folder cannot be opened as a file on Windows either.
    if (std::filesystem::is_directory(mapped, ec)) return nullptr;
    if (std::string_view(mode) == "rb") return std::fopen(mapped.c_str(), mode);
    // A held file opens for reading only, as Windows refuses to share it.
    if (host::IsHeldAgainstChange(mapped)) return nullptr;
    if (host::g_fileStepsWatched.load(std::memory_order_relaxed)) return OpenWatched(mapped, mode);
    return std::fopen(mapped.c_str(), mode);
}

bool WriteFileNative(std::FILE* file, std::string_view bytes) {
    const std::optional<std::filesystem::path> path = WatchedPath(file);
    if (!path || bytes.empty()) return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    switch (host::PassFileStep(host::FileStep::Write, *path)) {
        case host::Refusal::Allowed: return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        case host::Refusal::Failed: std::fwrite(bytes.data(), 1, bytes.size() / 2, file); return false;
        case host::Refusal::Ended: return false;
    }
    return false;
}

bool FlushFileNative(std::FILE* file) {
    if (std::fflush(file) != 0) return false;
    const int fd = ::fileno(file);
    const std::optional<std::filesystem::path> path = WatchedPath(file);
    if (path) return host::SyncCounted(fd, *path);
    return ::fsync(fd) == 0;
}

void CloseFileNative(std::FILE* file) {
    const std::optional<std::filesystem::path> path = WatchedPath(file);
    if (path) {
        host::PassFileStep(host::FileStep::Close, *path);
        std::lock_guard<std::mutex> lock(g_watchedLock);
        g_watched.erase(file);
        g_watchedCount.store(g_watched.size());
    }
    std::fclose(file);
}

struct FolderListing::State {
    bool started = false;
    std::vector<FolderEntry> entries;
    std::size_t next = 0;
};

FolderListing::FolderListing(std::u16string_view folder, std::u16string_view pattern)
    : state_(std::make_unique<State>()) {
    std::u16string f(folder);
    while (!f.empty() && (f.back() == u'\\' || f.back() == u'/')) f.pop_back();
    if (f.empty()) return;
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(f);
    std::filesystem::directory_iterator it(mapped, ec);
    if (ec) return;
    state_->started = true;
    std::vector<FolderEntry> found;
    for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        FolderEntry e;
        e.name = core::FromUtf8(it->path().filename().string());
        std::error_code kindError;
        e.kind = std::filesystem::is_directory(it->path(), kindError) ? EntryKind::Folder : EntryKind::File;
        e.isLink = e.kind == EntryKind::Folder && std::filesystem::is_symlink(it->symlink_status(kindError));
        if (MatchesPattern(e.name, pattern)) found.push_back(std::move(e));
    }
    std::sort(found.begin(), found.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return core::ToLower(a.name) < core::ToLower(b.name);
    });
    const bool driveRoot = f.size() == 2 && f[1] == u':';
    if (!driveRoot) {
        for (const char16_t* dot : {u".", u".."}) {
            if (MatchesPattern(dot, pattern)) state_->entries.push_back({dot, EntryKind::Folder, false});
        }
    }
    for (FolderEntry& e : found) state_->entries.push_back(std::move(e));
}

FolderListing::~FolderListing() = default;

bool FolderListing::Started() const { return state_ && state_->started; }

bool FolderListing::Next(FolderEntry& entry) {
    if (!state_ || state_->next >= state_->entries.size()) return false;
    entry = state_->entries[state_->next++];
    return true;
}

void FolderListing::End() { state_.reset(); }

bool CopyFileTo(std::u16string_view from, std::u16string_view to) {
    std::error_code ec;
    const std::filesystem::path source = host::MapPath(from);
    if (!std::filesystem::is_regular_file(source, ec)) return false;
    if (host::IsHeldAgainstChange(host::MapPath(to))) return false;
    const std::filesystem::path target = host::MapPath(to);
    if (!host::FileStepAllowed(host::FileStep::Copy, target)) return false;
    const bool existed = std::filesystem::exists(target, ec);
    const bool copied =
        std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
    if (copied && !existed) host::NoteFileCreated(target);
    return copied;
}

bool RenamePath(std::u16string_view from, std::u16string_view to) {
    std::error_code ec;
    const std::filesystem::path source = host::MapPath(from);
    const std::filesystem::path target = host::MapPath(to);
    if (!std::filesystem::exists(std::filesystem::symlink_status(source, ec))) return false;
    if (std::filesystem::exists(std::filesystem::symlink_status(target, ec))) return false;
    if (host::IsHeldAgainstChange(source)) return false;
    if (!host::FileStepAllowed(host::FileStep::Rename, target, source)) return false;
    std::filesystem::rename(source, target, ec);
    return !ec;
}

bool DeleteFileForced(std::u16string_view path) {
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(path);
    if (path.empty() || !std::filesystem::is_regular_file(mapped, ec)) return false;
    if (host::IsHeldAgainstChange(mapped)) return false;
    if (!host::FileStepAllowed(host::FileStep::Delete, mapped)) return false;
    // The stand-in's "normal attributes": writable by its owner.
    std::filesystem::permissions(mapped, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, ec);
    return std::filesystem::remove(mapped, ec) && !ec;
}

bool DeleteEmptyFolder(std::u16string_view folder) {
    std::error_code ec;
    const std::filesystem::path mapped = host::MapPath(folder);
    if (folder.empty() || !std::filesystem::is_directory(mapped, ec) || !std::filesystem::is_empty(mapped, ec))
        return false;
    if (!host::FileStepAllowed(host::FileStep::Delete, mapped)) return false;
    return std::filesystem::remove(mapped, ec) && !ec;
}

}  // namespace platform
