// Any bytes through the database cleaner's first reading, in pieces of a
// size taken from the input. The probe answers from a hash of the path.
#include <expat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "broadcast/database_pass.h"

namespace {

platform::PathProbe HashProbe(std::u16string_view path) {
    std::uint32_t hash = 2166136261u;
    for (char16_t c : path) hash = (hash ^ c) * 16777619u;
    return static_cast<platform::PathProbe>(hash % 3);
}

bool Parses(const std::string& bytes) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    const bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return ok;
}

bool Pass(const std::string& bytes, std::size_t piece, std::vector<broadcast::ByteRange>& ranges) {
    broadcast::SongProbe probe;
    probe.presentDrives = 0x3FFFFFF;
    probe.probe = HashProbe;
    std::size_t at = 0;
    auto read = [&](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, piece, bytes.size() - at});
        bytes.copy(buffer, n, at);
        at += n;
        return n;
    };
    bool cancelled = false;
    std::string error;
    return broadcast::FindSongsToRemove(read, probe, {}, ranges, cancelled, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<broadcast::ByteRange> ranges;
    if (!Pass(bytes, piece, ranges) || ranges.empty()) return 0;
    std::string out;
    std::uint64_t from = 0;
    for (const broadcast::ByteRange& r : ranges) {
        // In order, apart, inside the input; each a whole element after blanks,
        // with the blanks after it and its line break when it stood alone.
        if (r.begin < from || r.end <= r.begin || r.end > bytes.size()) std::abort();
        std::size_t tag = r.begin;
        while (bytes[tag] == ' ' || bytes[tag] == '\t') ++tag;
        if (bytes[tag] != '<' || !Parses(bytes.substr(tag, r.end - tag))) std::abort();
        out += bytes.substr(from, r.begin - from);
        // A range that takes a line break takes a whole line: what is kept
        // before it ends a line, and a CR LF goes whole.
        const char last = bytes[r.end - 1];
        if ((last == '\n' || last == '\r') && (out.empty() || (out.back() != '\n' && out.back() != '\r'))) {
            std::abort();
        }
        if (last == '\r' && r.end < bytes.size() && bytes[r.end] == '\n') std::abort();
        from = r.end;
    }
    out += bytes.substr(from);
    if (!Parses(out)) std::abort();
    std::vector<broadcast::ByteRange> again;
    if (!Pass(out, piece, again) || !again.empty()) std::abort();
    return 0;
}
