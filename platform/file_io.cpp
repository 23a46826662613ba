// The portable half of open files and listings; each side opens the file
// (OpenFileNative) and implements the listing's state.
#include "platform/file_io.h"

#include "core/text.h"

namespace platform {

// Implemented by each side: the file opened in the C runtime's binary mode
// ("rb", "w+b", "r+b"), or nullptr; all of the bytes written, false when
// not; the bytes written flushed to the disk; the file closed.
std::FILE* OpenFileNative(std::u16string_view path, const char* mode);
bool WriteFileNative(std::FILE* file, std::string_view bytes);
bool FlushFileNative(std::FILE* file);
void CloseFileNative(std::FILE* file);

namespace {

bool SeekTo(std::FILE* f, std::int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(f, offset, whence) == 0;
#else
    return fseeko(f, static_cast<off_t>(offset), whence) == 0;
#endif
}

std::int64_t Tell(std::FILE* f) {
#ifdef _WIN32
    return _ftelli64(f);
#else
    return static_cast<std::int64_t>(ftello(f));
#endif
}

}  // namespace

File::File(std::u16string_view path, Mode mode) {
    if (path.empty()) return;
    switch (mode) {
        case Mode::Read: file_ = OpenFileNative(path, "rb"); break;
        case Mode::Create: file_ = OpenFileNative(path, "w+b"); break;
        case Mode::Open:
            file_ = OpenFileNative(path, "r+b");
            if (!file_) file_ = OpenFileNative(path, "w+b");
            break;
    }
}

File::~File() { Close(); }

File::File(File&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        Close();
        file_ = other.file_;
        other.file_ = nullptr;
    }
    return *this;
}

void File::Close() {
    if (file_) CloseFileNative(file_);
    file_ = nullptr;
}

bool File::Write(std::string_view bytes) {
    if (!file_) return false;
    // Switching from reading to writing needs a positioning call.
    SeekTo(file_, 0, SEEK_CUR);
    return WriteFileNative(file_, bytes);
}

bool File::WriteText(std::u16string_view text) { return Write(core::ToUtf8(text)); }

bool File::Flush() { return file_ && FlushFileNative(file_); }

std::string File::ReadLineBytes() {
    std::string line;
    if (!file_) return line;
    for (;;) {
        const int c = std::getc(file_);
        if (c == EOF) break;
        if (c == '\n') break;
        if (c == '\r') {
            const int next = std::getc(file_);
            if (next != '\n' && next != EOF) std::ungetc(next, file_);
            break;
        }
        line += static_cast<char>(c);
    }
    return line;
}

std::u16string File::ReadLine() { return core::FromUtf8(ReadLineBytes()); }

bool File::AtEnd() {
    if (!file_) return true;
    const int c = std::getc(file_);
    if (c == EOF) return true;
    std::ungetc(c, file_);
    return false;
}

std::size_t File::Read(char* buffer, std::size_t count) {
    if (!file_ || count == 0) return 0;
    // Switching from writing to reading needs a positioning call.
    SeekTo(file_, 0, SEEK_CUR);
    return std::fread(buffer, 1, count, file_);
}

bool File::SeekToEnd() { return file_ && SeekTo(file_, 0, SEEK_END); }

bool File::SetPosition(std::int64_t offset) { return file_ && offset >= 0 && SeekTo(file_, offset, SEEK_SET); }

std::int64_t File::Size() {
    if (!file_) return -1;
    std::fflush(file_);
    const std::int64_t here = Tell(file_);
    if (here < 0 || !SeekTo(file_, 0, SEEK_END)) return -1;
    const std::int64_t size = Tell(file_);
    SeekTo(file_, here, SEEK_SET);
    return size;
}

namespace {

bool MatchesWildcards(std::u16string_view name, std::u16string_view pattern) {
    std::size_t n = 0, p = 0, starP = core::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == u'?' || core::ToLowerChar(pattern[p]) == core::ToLowerChar(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starP = p++;
            starN = n;
        } else if (starP != core::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace

bool MatchesPattern(std::u16string_view name, std::u16string_view pattern) {
    if (MatchesWildcards(name, pattern)) return true;
    // As Windows lists: a "." followed only by wildcards at the end of the
    // pattern also matches the end of a name, so "changelog.*" matches
    // "changelog" and "*.*" matches every name.
    std::size_t tail = pattern.size();
    while (tail > 0 && (pattern[tail - 1] == u'*' || pattern[tail - 1] == u'?')) --tail;
    if (tail == pattern.size() || tail == 0 || pattern[tail - 1] != u'.') return false;
    return MatchesWildcards(name, pattern.substr(0, tail - 1));
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string path(folder);
    if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
    path += name;
    return path;
}

namespace {

void CollectTree(const std::u16string& folder, const std::u16string& prefix, std::vector<FolderEntry>& out) {
    FolderListing listing(folder, u"*.*");
    FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.name == u"." || entry.name == u"..") continue;
        const std::u16string relative = prefix + entry.name;
        out.push_back({relative, entry.kind, entry.isLink});
        if (entry.kind == EntryKind::Folder && !entry.isLink) {
            CollectTree(JoinPath(folder, entry.name), relative + u"\\", out);
        }
    }
}

}  // namespace

std::vector<FolderEntry> ListFolderTree(std::u16string_view folder) {
    std::vector<FolderEntry> out;
    CollectTree(std::u16string(folder), u"", out);
    return out;
}

}  // namespace platform
