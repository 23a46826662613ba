// The pass that removes the songs whose files are surely gone from one of
// VirtualDJ's song databases (database.xml), streaming.
//
// The file is read twice in pieces, never whole: first through expat, which
// checks the whole document and finds the songs to remove (child elements of
// the root "VirtualDJ_Database" whose "FilePath" names a file that the path
// probe says is not there); then its bytes are copied, less those songs, into
// a temporary file beside it that takes its place in one step. Everything
// kept stays byte for byte as it was: a cleaned database differs from the old
// one only by its removed songs. A song on lines of its own goes with those
// whole lines (the blanks before it, the blanks after it and its line break),
// so the cleaned database is the old one minus whole lines; a song that
// shares a line with other markup goes with the blanks before it alone.
// Nothing is written when nothing is removed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/path_probe.h"

namespace broadcast {

// How the pass learns whether a song's file is there.
struct SongProbe {
    // The local drives present now (bit 0 for A:).
    std::uint32_t presentDrives = 0;
    // For the database in the folder "VirtualDJ" at a drive's root: that
    // drive's letter, which takes the place of the letter of every song's
    // path (the drive may have had another letter when the songs were
    // added). 0 for the documents database: paths are probed as stored.
    char16_t databaseDrive = 0;
    std::function<platform::PathProbe(std::u16string_view path)> probe;
};

// True only for a song surely gone: a drive path (letter, ":", "\" or "/",
// the two separators mixed as they come) on a present drive that the probe
// answers "not found"; the probe gets the path with "\" alone. Empty,
// relative, network and online paths, absent drives and unknown answers are
// kept.
bool IsSongGone(std::u16string_view filePath, const SongProbe& probe);

enum class PassOutcome {
    NothingRemoved,  // read and checked; the file was not written
    Cleaned,         // at least one song removed and the file replaced
    NotFound,        // no file, an empty file or a folder
    NotReadable,     // not a VirtualDJ database as expat reads it
    Changed,         // the file changed while it was read: left as it was
    NotReplaced,     // the caller refused the replacement (VirtualDJ runs)
    WriteFailed,     // the new file could not be written or put in place
};

// What a pass shares with others while it runs; all atomics, read by the
// GUI thread for the progress bar and the cancel request.
struct PassShared {
    const std::atomic<bool>* cancelled = nullptr;  // set: stop removing more
    std::atomic<std::uint64_t>* bytesRead = nullptr;  // bytes of the first reading
};

struct PassResult {
    PassOutcome outcome = PassOutcome::NotFound;
    std::uint64_t removed = 0;   // songs removed (also when not written)
    bool cancelled = false;      // the walk stopped on the cancel request
    std::string parserError;     // expat's text when not readable
};

// The ranges of a database's bytes that go (begin, end).
struct ByteRange {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// The first reading alone: checks the bytes as a VirtualDJ database and
// lists the ranges to remove, in order. `read` fills a buffer and gives the
// number of bytes (0 at the end). False when the bytes are not a database
// (with expat's error text in `error`).
bool FindSongsToRemove(const std::function<std::size_t(char* buffer, std::size_t size)>& read,
                       const SongProbe& probe, const PassShared& shared, std::vector<ByteRange>& ranges,
                       bool& cancelled, std::string& error);

// The whole pass over the file at `path`. `mayReplace` is asked right before
// the new file takes the old one's place; false leaves the old file.
PassResult CleanDatabaseFile(std::u16string_view path, const SongProbe& probe, const PassShared& shared,
                             const std::function<bool()>& mayReplace);

}  // namespace broadcast
