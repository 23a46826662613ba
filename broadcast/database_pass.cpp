#include "broadcast/database_pass.h"

#include <expat.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/text.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"

namespace broadcast {

namespace {

constexpr std::size_t kPieceSize = 256 * 1024;
constexpr char kRootName[] = "VirtualDJ_Database";

bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
char16_t UpperLetter(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

// The state of the first reading, handed to expat's callbacks.
struct Walk {
    XML_Parser parser = nullptr;
    const SongProbe* probe = nullptr;
    const PassShared* shared = nullptr;
    std::vector<ByteRange>* ranges = nullptr;
    int depth = 0;
    bool notDatabase = false;
    bool hasDoctype = false;
    bool cancelled = false;
    // The run of blanks and tabs right before the next markup between the
    // root's children, as byte offsets [runStart, runEnd).
    bool runValid = false;
    std::uint64_t runStart = 0;
    std::uint64_t runEnd = 0;
    // Since the last line break between the root's children there were only
    // blanks, tabs and removed songs: the next song starts its line.
    bool lineClear = false;
    // The song being removed, and whether it started its line.
    bool removing = false;
    bool removingLine = false;
    std::uint64_t removeBegin = 0;
    std::uint64_t startTagEnd = 0;
    // A removed song that started its line, held back until what follows it
    // shows whether its line ends with it: then its line break goes too.
    bool pending = false;
    bool pendingAfterCR = false;
    ByteRange pendingRange;
};

// Puts the song held back into the list as it stands.
void FinishPending(Walk& w) {
    if (!w.pending) return;
    w.ranges->push_back(w.pendingRange);
    w.pending = false;
    w.pendingAfterCR = false;
}

std::uint64_t EventStart(XML_Parser parser) {
    const XML_Index index = XML_GetCurrentByteIndex(parser);
    return index < 0 ? 0 : static_cast<std::uint64_t>(index);
}

std::uint64_t EventBytes(XML_Parser parser) {
    const int count = XML_GetCurrentByteCount(parser);
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::u16string FilePathOf(const XML_Char** attributes) {
    for (std::size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], "FilePath") == 0) return core::FromUtf8(attributes[i + 1]);
    }
    return {};
}

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    Walk& w = *static_cast<Walk*>(data);
    if (w.depth == 0 && std::strcmp(name, kRootName) != 0) {
        w.notDatabase = true;
        XML_StopParser(w.parser, XML_FALSE);
        return;
    }
    if (w.depth == 1) {
        FinishPending(w);
        if (!w.cancelled && w.shared->cancelled != nullptr && w.shared->cancelled->load()) w.cancelled = true;
        if (!w.cancelled && IsSongGone(FilePathOf(attributes), *w.probe)) {
            const std::uint64_t start = EventStart(w.parser);
            w.removing = true;
            w.removingLine = w.lineClear;
            w.removeBegin = w.runValid && w.runEnd == start ? w.runStart : start;
            w.startTagEnd = start + EventBytes(w.parser);
        } else {
            w.lineClear = false;
        }
    }
    ++w.depth;
    w.runValid = false;
}

void XMLCALL OnEnd(void* data, const XML_Char*) {
    Walk& w = *static_cast<Walk*>(data);
    --w.depth;
    w.runValid = false;
    if (w.depth == 1 && w.removing) {
        const std::uint64_t end = std::max(EventStart(w.parser) + EventBytes(w.parser), w.startTagEnd);
        if (w.removingLine) {
            w.pending = true;
            w.pendingRange = {w.removeBegin, end};
        } else {
            w.ranges->push_back({w.removeBegin, end});
        }
        w.removing = false;
    } else if (w.depth == 0) {
        FinishPending(w);
    }
}

// One raw byte of the text between the root's children at `at`. A song held
// back takes the blanks after it up to the end of its line with the line
// break (CR LF, LF or CR); anything else on that line keeps the break.
void TakeTextByte(Walk& w, char byte, std::uint64_t at) {
    const bool blank = byte == ' ' || byte == '\t';
    const bool lineBreak = byte == '\n' || byte == '\r';
    if (w.pending) {
        if (w.pendingAfterCR) {
            if (byte == '\n') {
                w.pendingRange.end = at + 1;
                FinishPending(w);
                return;
            }
            FinishPending(w);
        } else if (lineBreak) {
            w.pendingRange.end = at + 1;
            if (byte == '\r') {
                w.pendingAfterCR = true;
            } else {
                FinishPending(w);
            }
            w.lineClear = true;
            w.runValid = false;
            return;
        } else if (!blank) {
            FinishPending(w);
        }
    }
    if (blank) {
        if (!w.runValid || w.runEnd != at) w.runStart = at;
        w.runEnd = at + 1;
        w.runValid = true;
        return;
    }
    w.runValid = false;
    w.lineClear = lineBreak;
}

// Text between the root's children: follows the blanks, tabs and line breaks
// on the raw bytes (so a character reference never counts as one).
void XMLCALL OnText(void* data, const XML_Char*, int) {
    Walk& w = *static_cast<Walk*>(data);
    if (w.depth != 1) return;
    const std::uint64_t start = EventStart(w.parser);
    const std::uint64_t count = EventBytes(w.parser);
    int offset = 0;
    int size = 0;
    const char* context = XML_GetInputContext(w.parser, &offset, &size);
    if (count == 0 || context == nullptr || offset < 0 || static_cast<std::uint64_t>(offset) + count >
                                                              static_cast<std::uint64_t>(size)) {
        FinishPending(w);
        w.runValid = false;
        w.lineClear = false;
        return;
    }
    for (std::uint64_t i = 0; i < count; ++i) TakeTextByte(w, context[offset + i], start + i);
}

// Comments, processing instructions, CDATA marks and the rest.
void XMLCALL OnOther(void* data, const XML_Char*, int) {
    Walk& w = *static_cast<Walk*>(data);
    w.runValid = false;
    if (w.depth == 1) {
        FinishPending(w);
        w.lineClear = false;
    }
}

void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Walk& w = *static_cast<Walk*>(data);
    w.hasDoctype = true;
    XML_StopParser(w.parser, XML_FALSE);
}

// Frees the parser when it goes.
struct ParserOwner {
    XML_Parser parser;
    ~ParserOwner() {
        if (parser != nullptr) XML_ParserFree(parser);
    }
};

}  // namespace

bool IsSongGone(std::u16string_view filePath, const SongProbe& probe) {
    if (filePath.size() < 4 || !IsLetter(filePath[0]) || filePath[1] != u':' || !IsSeparator(filePath[2])) return false;
    if (!probe.probe) return false;
    const char16_t letter = probe.databaseDrive != 0 ? UpperLetter(probe.databaseDrive) : UpperLetter(filePath[0]);
    if (!IsLetter(letter) || !(probe.presentDrives & (1u << (letter - u'A')))) return false;
    // Newer databases store "E:/Music/..."; Windows reads "/" as "\" in such
    // a path (no name can hold either), and the probe gets it with "\" alone.
    std::u16string path(filePath);
    path[0] = letter;
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return probe.probe(path) == platform::PathProbe::NotFound;
}

bool FindSongsToRemove(const std::function<std::size_t(char* buffer, std::size_t size)>& read,
                       const SongProbe& probe, const PassShared& shared, std::vector<ByteRange>& ranges,
                       bool& cancelled, std::string& error) {
    ranges.clear();
    cancelled = false;
    error.clear();
    // Always read as UTF-8, whatever the declaration names.
    ParserOwner owner{XML_ParserCreate("UTF-8")};
    if (owner.parser == nullptr) {
        error = "out of memory";
        return false;
    }
    Walk walk;
    walk.parser = owner.parser;
    walk.probe = &probe;
    walk.shared = &shared;
    walk.ranges = &ranges;
    XML_SetUserData(owner.parser, &walk);
    XML_SetElementHandler(owner.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(owner.parser, OnText);
    XML_SetDefaultHandlerExpand(owner.parser, OnOther);
    XML_SetStartDoctypeDeclHandler(owner.parser, OnDoctype);
    std::vector<char> buffer(kPieceSize);
    for (;;) {
        const std::size_t got = read(buffer.data(), buffer.size());
        if (shared.bytesRead != nullptr) shared.bytesRead->fetch_add(got);
        const bool last = got == 0;
        if (XML_Parse(owner.parser, buffer.data(), static_cast<int>(got), last ? XML_TRUE : XML_FALSE) !=
            XML_STATUS_OK) {
            break;
        }
        if (last) {
            cancelled = walk.cancelled;
            return true;
        }
    }
    if (walk.hasDoctype) {
        error = "a document type declaration";
    } else if (walk.notDatabase) {
        error = "the root element is not VirtualDJ_Database";
    } else {
        const XML_Error code = XML_GetErrorCode(owner.parser);
        const XML_LChar* text = XML_ErrorString(code);
        error = std::string(text != nullptr ? text : "unknown error") + " at line " +
                std::to_string(XML_GetCurrentLineNumber(owner.parser));
    }
    ranges.clear();
    return false;
}

PassResult CleanDatabaseFile(std::u16string_view path, const SongProbe& probe, const PassShared& shared,
                             const std::function<bool()>& mayReplace) {
    PassResult result;
    // The database may lie on a drive whose medium went since it was listed
    // (a card pulled while the user was asked): every look at it fails then
    // instead of asking for a disk, as the scan's look did.
    const platform::NoDiskBoxes noDiskBoxes;
    const platform::FileStamp before = platform::ReadFileStamp(path);
    if (platform::FileSize(path) <= 0 || before.size <= 0) return result;
    // Offsets beyond expat's index type cannot be told apart.
    if (static_cast<std::uint64_t>(before.size) >
        static_cast<std::uint64_t>(std::numeric_limits<XML_Index>::max())) {
        result.outcome = PassOutcome::NotReadable;
        result.parserError = "too large";
        return result;
    }
    std::vector<ByteRange> ranges;
    {
        platform::File in(path, platform::File::Mode::Read);
        if (!in.IsOpen()) {
            result.outcome = PassOutcome::NotReadable;
            result.parserError = "cannot be opened";
            return result;
        }
        std::uint64_t total = 0;
        auto read = [&in, &total](char* buffer, std::size_t size) {
            const std::size_t got = in.Read(buffer, size);
            total += got;
            return got;
        };
        if (!FindSongsToRemove(read, probe, shared, ranges, result.cancelled, result.parserError)) {
            result.outcome = PassOutcome::NotReadable;
            return result;
        }
        if (total != static_cast<std::uint64_t>(before.size)) {
            result.outcome = PassOutcome::Changed;
            return result;
        }
    }
    result.removed = ranges.size();
    if (ranges.empty()) {
        result.outcome = PassOutcome::NothingRemoved;
        return result;
    }
    platform::File in(path, platform::File::Mode::Read);
    platform::StreamedReplacement out(path);
    if (!in.IsOpen() || !out.IsOpen()) {
        result.outcome = PassOutcome::WriteFailed;
        return result;
    }
    std::vector<char> buffer(kPieceSize);
    std::uint64_t position = 0;
    std::size_t next = 0;  // the first range that does not end before `position`
    bool ok = true;
    for (;;) {
        const std::size_t got = in.Read(buffer.data(), buffer.size());
        if (got == 0) break;
        const std::uint64_t pieceEnd = position + got;
        std::uint64_t at = position;
        while (at < pieceEnd && ok) {
            while (next < ranges.size() && ranges[next].end <= at) ++next;
            if (next < ranges.size() && ranges[next].begin <= at) {
                at = std::min(ranges[next].end, pieceEnd);
                continue;
            }
            const std::uint64_t keepEnd = next < ranges.size() ? std::min(ranges[next].begin, pieceEnd) : pieceEnd;
            ok = out.Write(std::string_view(buffer.data() + (at - position), keepEnd - at));
            at = keepEnd;
        }
        position = pieceEnd;
        if (!ok) break;
    }
    if (!ok) {
        result.outcome = PassOutcome::WriteFailed;
        return result;
    }
    in.Close();
    if (position != static_cast<std::uint64_t>(before.size) || !(platform::ReadFileStamp(path) == before)) {
        result.outcome = PassOutcome::Changed;
        return result;
    }
    if (mayReplace && !mayReplace()) {
        result.outcome = PassOutcome::NotReplaced;
        return result;
    }
    result.outcome = out.Commit() ? PassOutcome::Cleaned : PassOutcome::WriteFailed;
    return result;
}

}  // namespace broadcast
