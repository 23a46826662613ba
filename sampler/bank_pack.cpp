#include "sampler/bank_pack.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "core/text.h"
#include "platform/archive_names.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "sampler/sample_rules.h"

namespace sampler {
namespace {

// Reads and writes move the bytes in blocks of this size.
constexpr std::size_t kBlock = 64 * 1024;

struct ArchiveReader {
    archive* a = archive_read_new();
    ~ArchiveReader() { archive_read_free(a); }
};

// Where a pack's bytes come from: libarchive reads the zip's central
// directory first, so the source can also move to any position.
class PackSource {
public:
    virtual ~PackSource() = default;
    virtual std::size_t Read(char* buffer, std::size_t count) = 0;
    virtual std::int64_t Size() = 0;
    virtual bool MoveTo(std::int64_t offset) = 0;

    std::vector<char> buffer = std::vector<char>(kBlock);
    std::int64_t position = 0;
};

la_ssize_t ReadCallback(archive*, void* data, const void** block) {
    auto* source = static_cast<PackSource*>(data);
    *block = source->buffer.data();
    const std::size_t got = source->Read(source->buffer.data(), source->buffer.size());
    source->position += static_cast<std::int64_t>(got);
    return static_cast<la_ssize_t>(got);
}

la_int64_t SeekCallback(archive*, void* data, la_int64_t offset, int whence) {
    auto* source = static_cast<PackSource*>(data);
    std::int64_t target = offset;
    if (whence == SEEK_CUR) target = source->position + offset;
    if (whence == SEEK_END) target = source->Size() + offset;
    if (target < 0 || target > source->Size() || !source->MoveTo(target)) return ARCHIVE_FATAL;
    source->position = target;
    return target;
}

class MemorySource : public PackSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::size_t Read(char* out, std::size_t count) override {
        const std::size_t n = std::min(count, bytes_.size() - static_cast<std::size_t>(at_));
        std::copy_n(bytes_.data() + at_, n, out);
        at_ += static_cast<std::int64_t>(n);
        return n;
    }
    std::int64_t Size() override { return static_cast<std::int64_t>(bytes_.size()); }
    bool MoveTo(std::int64_t offset) override {
        at_ = offset;
        return true;
    }

private:
    std::string_view bytes_;
    std::int64_t at_ = 0;
};

class FileSource : public PackSource {
public:
    explicit FileSource(std::u16string_view path) : file_(path, platform::File::Mode::Read) {
        size_ = file_.IsOpen() ? file_.Size() : -1;
    }
    bool IsOpen() const { return size_ >= 0; }
    std::size_t Read(char* out, std::size_t count) override { return file_.Read(out, count); }
    std::int64_t Size() override { return size_; }
    bool MoveTo(std::int64_t offset) override { return file_.SetPosition(offset); }

private:
    platform::File file_;
    std::int64_t size_ = -1;
};

bool IsUtf8(std::string_view bytes) { return core::ToUtf8(core::FromUtf8(bytes)) == bytes; }

// A name as a set key: Windows compares names without regard to case.
std::u16string NameKey(std::u16string_view name) { return core::ToLower(name); }

bool HasDriveOrDots(std::u16string_view path) {
    if (path.empty() || path[0] == u'\\' || path.find(u':') != std::u16string_view::npos) return true;
    for (const std::u16string& part : core::Split(path, u"\\")) {
        if (part == u"..") return true;
    }
    return false;
}

}  // namespace

bool IsAcceptablePackEntryName(std::u16string_view root, std::u16string_view name) {
    const std::u16string normal = NormalizeSamplePath(name);
    if (normal.empty() || root.size() + normal.size() > kMaxPackTargetPath) return false;
    for (const std::u16string& part : core::Split(normal, u"\\")) {
        if (!IsAcceptableBankName(part) || part.back() == u' ') return false;
    }
    return true;
}

namespace {

PackRead ReadPack(PackSource& source, std::u16string_view root, const PackLimits& limits,
                  std::vector<std::u16string>& names, PackSink* sink) {
    names.clear();
    const platform::Utf8ArchiveNames utf8Names;
    ArchiveReader reader;
    // Only the reader that takes the zip's central directory: it sees each
    // entry's type and flags there, and a pack cut short is no zip at all.
    archive_read_support_format_zip_seekable(reader.a);
    archive_read_set_read_callback(reader.a, &ReadCallback);
    archive_read_set_seek_callback(reader.a, &SeekCallback);
    archive_read_set_callback_data(reader.a, &source);
    if (archive_read_open1(reader.a) != ARCHIVE_OK) return PackRead::NotAZip;

    std::set<std::u16string> taken;
    std::vector<char> block(kBlock);
    std::uint64_t total = 0;
    std::size_t entries = 0;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.a, &entry);
        if (status == ARCHIVE_EOF) break;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            return entries == 0 ? PackRead::NotAZip : PackRead::Damaged;
        }
        if (++entries > limits.MaxEntries) return PackRead::TooManyEntries;
        if (archive_entry_is_encrypted(entry)) return PackRead::RefusedEntry;
        if (archive_entry_hardlink(entry) != nullptr || archive_entry_symlink(entry) != nullptr) {
            return PackRead::RefusedEntry;
        }
        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFDIR) continue;
        if (type != AE_IFREG) return PackRead::RefusedEntry;
        const char* utf8 = archive_entry_pathname_utf8(entry);
        if (utf8 == nullptr || !IsUtf8(utf8)) return PackRead::RefusedEntry;
        const std::u16string name = NormalizeSamplePath(core::FromUtf8(utf8));
        if (!IsAcceptablePackEntryName(root, name)) return PackRead::RefusedEntry;
        if (!taken.insert(NameKey(name)).second) continue;  // the first of a name is taken
        names.push_back(name);
        if (sink == nullptr) continue;

        if (!sink->Begin(name)) return PackRead::SinkFailed;
        std::uint64_t size = 0;
        for (;;) {
            const la_ssize_t got = archive_read_data(reader.a, block.data(), block.size());
            if (got < 0) return PackRead::Damaged;
            if (got == 0) break;
            size += static_cast<std::uint64_t>(got);
            total += static_cast<std::uint64_t>(got);
            if (size > limits.MaxEntryBytes || total > limits.MaxTotalBytes) return PackRead::TooLarge;
            if (!sink->Write(std::string_view(block.data(), static_cast<std::size_t>(got)))) return PackRead::SinkFailed;
        }
        if (!sink->End()) return PackRead::SinkFailed;
    }
    return names.empty() ? PackRead::NoEntries : PackRead::Ok;
}

}  // namespace

PackRead ReadSampleBankPackBytes(std::string_view bytes, std::u16string_view root, const PackLimits& limits,
                                 std::vector<std::u16string>& names, PackSink* sink) {
    MemorySource source(bytes);
    return ReadPack(source, root, limits, names, sink);
}

PackRead ReadSampleBankPackFile(std::u16string_view path, std::u16string_view root, const PackLimits& limits,
                                std::vector<std::u16string>& names, PackSink* sink) {
    names.clear();
    FileSource source(path);
    if (!source.IsOpen()) return PackRead::NotAZip;
    return ReadPack(source, root, limits, names, sink);
}

// ---- Export ---------------------------------------------------------------

std::vector<std::u16string> PackSamplePaths(std::u16string_view root, const SampleBankEntry& bank) {
    std::vector<std::u16string> paths;
    const auto file = ReadSamplerBankFile(BankFilePath(root, bank));
    if (!file) return paths;
    for (const SampleEntry& sample : file->Samples) {
        std::u16string path = NormalizeSamplePath(sample.Folder + sample.FileName);
        if (sample.Folder.empty() && IsBankFolderBank(bank)) path = bank.BankFolder + path;
        paths.push_back(std::move(path));
    }
    return paths;
}

namespace {

struct ArchiveWriter {
    archive* a = archive_write_new();
    ~ArchiveWriter() { archive_write_free(a); }
};

la_ssize_t WriteCallback(archive*, void* data, const void* bytes, std::size_t count) {
    auto* out = static_cast<platform::StreamedReplacement*>(data);
    if (!out->Write(std::string_view(static_cast<const char*>(bytes), count))) return -1;
    return static_cast<la_ssize_t>(count);
}

// Adds one file whole; false when it is missing, a folder, unreadable or
// changes its length while it is read.
bool AddFile(archive* a, std::u16string_view source, std::u16string_view name, std::vector<char>& block) {
    const std::int64_t size = platform::FileSize(source);
    if (size < 0) return false;
    platform::File file(source, platform::File::Mode::Read);
    if (!file.IsOpen()) return false;
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), &archive_entry_free);
    archive_entry_set_pathname_utf8(entry.get(), core::ToUtf8(core::ReplaceAll(name, u"\\", u"/")).c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_size(entry.get(), size);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK) return false;
    std::int64_t done = 0;
    for (;;) {
        const std::size_t got = file.Read(block.data(), block.size());
        if (got == 0) break;
        if (archive_write_data(a, block.data(), got) != static_cast<la_ssize_t>(got)) return false;
        done += static_cast<std::int64_t>(got);
    }
    return done == size && archive_write_finish_entry(a) == ARCHIVE_OK;
}

}  // namespace

PackWrite WriteSampleBankPack(std::u16string_view root, const SampleBankEntry& bank,
                              const std::vector<std::u16string>& samplePaths, std::u16string_view packPath) {
    platform::StreamedReplacement out(packPath);
    if (!out.IsOpen()) return PackWrite::NotCreated;
    const platform::Utf8ArchiveNames utf8Names;
    ArchiveWriter writer;
    if (archive_write_set_format_zip(writer.a) != ARCHIVE_OK ||
        archive_write_set_options(writer.a, "zip:compression=deflate,zip:compression-level=6,zip:hdrcharset=UTF-8") !=
            ARCHIVE_OK ||
        archive_write_set_bytes_in_last_block(writer.a, 1) != ARCHIVE_OK ||
        archive_write_open(writer.a, &out, nullptr, &WriteCallback, nullptr) != ARCHIVE_OK) {
        return PackWrite::NotCreated;
    }
    std::vector<char> block(kBlock);
    bool failed = false;
    const std::u16string bankName = bank.BankFolder + bank.BankFile;
    if (bank.BankFile.empty() || HasDriveOrDots(bankName) ||
        !AddFile(writer.a, std::u16string(root) + bankName, bankName, block)) {
        failed = true;
    }
    for (const std::u16string& path : samplePaths) {
        if (HasDriveOrDots(path) || !AddFile(writer.a, std::u16string(root) + path, path, block)) failed = true;
    }
    if (archive_write_close(writer.a) != ARCHIVE_OK) failed = true;
    if (failed) {
        out.Abandon();
        return PackWrite::Failed;
    }
    return out.Commit() ? PackWrite::Written : PackWrite::Failed;
}

// ---- Import ---------------------------------------------------------------

namespace {

// Creates the missing folders of a target below the root, one level at a
// time, refusing to pass through a folder link or a file; records each
// folder it made.
bool PrepareFolders(std::u16string_view root, std::u16string_view name, std::vector<std::u16string>& made) {
    std::vector<std::u16string> parts = core::Split(name, u"\\");
    parts.pop_back();
    std::u16string folder(root.substr(0, root.size() - 1));
    for (const std::u16string& part : parts) {
        bool found = false;
        platform::FolderListing listing(folder, part);
        platform::FolderEntry entry;
        while (listing.Next(entry)) {
            if (!core::EqualsNoCase(entry.name, part)) continue;
            if (entry.isLink || entry.kind != platform::EntryKind::Folder) return false;
            found = true;
            break;
        }
        folder += u"\\" + part;
        if (!found) {
            if (!platform::CreateFolder(folder)) return false;
            made.push_back(folder);
        }
    }
    return true;
}

// Streams each entry into a temporary file beside its target.
class TemporaryFilesSink : public PackSink {
public:
    TemporaryFilesSink(std::u16string_view root, std::vector<std::u16string>& madeFolders)
        : root_(root), made_(madeFolders) {}

    bool Begin(const std::u16string& name) override {
        if (!PrepareFolders(root_, name, made_)) return false;
        const std::u16string target = root_ + name;
        if (platform::FileSize(target) == -2) return false;
        files.push_back({target, std::make_unique<platform::StreamedReplacement>(target)});
        return files.back().copy->IsOpen();
    }
    bool Write(std::string_view bytes) override { return files.back().copy->Write(bytes); }
    bool End() override { return files.back().copy->Finish(); }

    struct Written {
        std::u16string target;
        std::unique_ptr<platform::StreamedReplacement> copy;
    };
    std::vector<Written> files;

private:
    std::u16string root_;
    std::vector<std::u16string>& made_;
};

// A name beside the target under which the file it replaces waits: one
// that nothing uses, since an import that ended on the way may have left
// such a file (it is left alone, and never stops a later import).
std::u16string FreeKeptName(const std::u16string& target, std::size_t index) {
    const std::u16string base = target + u"." + core::NumberToText(static_cast<std::int64_t>(index));
    std::u16string kept = base + u".replaced";
    for (std::int64_t attempt = 1; attempt < 100 && platform::FileSize(kept) != -1; ++attempt) {
        kept = base + u"-" + core::NumberToText(attempt) + u".replaced";
    }
    return kept;
}

void RemoveMadeFolders(const std::vector<std::u16string>& made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) platform::DeleteEmptyFolder(*it);
}

}  // namespace

PackImport ImportSampleBankPack(std::u16string_view packPath, std::u16string_view root, const PackLimits& limits,
                                const std::function<bool()>& confirmOverwrite) {
    if (root.empty() || root.back() != u'\\' || platform::FileSize(root) != -2) return PackImport::Failed;
    std::vector<std::u16string> names;
    if (ReadSampleBankPackFile(packPath, root, limits, names, nullptr) != PackRead::Ok) return PackImport::Failed;
    for (const std::u16string& name : names) {
        if (platform::FileSize(std::u16string(root) + name) > 0) {
            if (!confirmOverwrite()) return PackImport::Declined;
            break;
        }
    }

    std::vector<std::u16string> made;
    TemporaryFilesSink sink(root, made);
    std::vector<std::u16string> again;
    if (ReadSampleBankPackFile(packPath, root, limits, again, &sink) != PackRead::Ok || again != names) {
        sink.files.clear();  // each uncommitted copy removes itself
        RemoveMadeFolders(made);
        return PackImport::Failed;
    }

    // All complete: each into place in one step, replaced files kept aside
    // until the last is in place.
    struct Placed {
        std::u16string target;
        std::u16string kept;  // empty when nothing was replaced
    };
    std::vector<Placed> placed;
    bool ok = true;
    for (std::size_t i = 0; i < sink.files.size() && ok; ++i) {
        const std::u16string& target = sink.files[i].target;
        std::u16string kept;
        if (platform::FileSize(target) >= 0) kept = FreeKeptName(target, i);
        ok = sink.files[i].copy->Commit(kept);
        if (ok) placed.push_back({target, kept});
    }
    if (!ok) {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            if (it->kept.empty()) {
                platform::DeleteFileForced(it->target);
            } else {
                platform::PutBackFile(it->kept, it->target);
            }
        }
        sink.files.clear();
        RemoveMadeFolders(made);
        return PackImport::Failed;
    }
    for (const Placed& p : placed) {
        if (!p.kept.empty()) platform::DeleteFileForced(p.kept);
    }
    return PackImport::Imported;
}

}  // namespace sampler
