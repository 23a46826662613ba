// Writing a file so that it is never left half-written, and the few file
// attributes the settings need.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes the bytes to a temporary file in the same folder, flushes it to the
// disk and then puts it in the place of `path` in one step. When
// `backupPath` is not empty and `path` existed, the previous file is kept
// under `backupPath` (an older backup there is replaced). On failure the
// previous file stays as it was, the temporary file is removed and the
// result is false. A replacement that the system leaves half done (the
// previous file has left its name, the new one has not taken it) is
// finished, or else the previous file is put back: the name always ends
// holding the old file or the new one. Without `backupPath` the Windows side
// keeps the previous file under "<path>.replaced" while the system replaces
// it (KeptPreviousPath), and removes that file once a whole file stands
// under `path` again. Only when neither file can take the name do both stay,
// the new one under the temporary name "<path>.tmp". A process or power that
// ends between the system's two renames leaves `path` missing and the
// previous file under the kept name, and one that ends just after them (or a
// removal that fails) leaves that file beside the new one: a reader that
// would make a missing file anew calls RestoreInterruptedReplacement first,
// which puts the one back and removes the other. A removal of the kept file
// that fails is tried again as the program ends (RemoveLeftoversOfThisRun).
bool ReplaceFileContents(std::u16string_view path, std::string_view bytes,
                         std::u16string_view backupPath = {});

// The name beside `path` under which the Windows side keeps the previous file
// while it replaces `path` for a caller that keeps no backup: "<path>.replaced".
std::u16string KeptPreviousPath(std::u16string_view path);

// Settles what a replacement of `path` may have left beside it, before a
// reader takes `path` as it finds it. A replacement cut short leaves nothing
// under `path` and the previous file under the kept name: that file is moved
// back under `path` (a name taken meanwhile is not replaced), so the reader
// does not take the missing file for a first start and make it anew. Beside
// a file that stands, a kept file is a leftover (the process ended after the
// replacement, or its removal failed) and is removed here: were it kept, the
// user who later deletes the file on purpose would get that older copy back.
// A removal that fails is tried again at the next call, and as the program
// ends (RemoveLeftoversOfThisRun). The kept name is
// KeptPreviousPath(path), or `backupPath` for a writer that names its own
// backup: such a backup also outlives whole replacements and is never
// removed, so it is put back only when the new content of the cut-short
// replacement still waits under "<path>.tmp"; beside a file that stands it
// is that "<path>.tmp" which goes. A folder under `path` is left alone, and
// so is what lies beside it. True when the previous file was put back.
bool RestoreInterruptedReplacement(std::u16string_view path, std::u16string_view backupPath = {});

// The program's end: tries again every removal of a leftover beside a
// standing file that failed during this run (a look of
// RestoreInterruptedReplacement, or a replacement's own removal of the kept
// previous file), so that a leftover outlives the run only when it cannot be
// removed at all, and the user who deletes the file between two runs gets
// no older copy back at the next start. A leftover is removed only while its
// file stands: beside a missing file it may be the one copy left of it, and
// stays for the next look to put back. The leftovers still there afterwards
// (tried again at a later call).
std::vector<std::u16string> RemoveLeftoversOfThisRun();

// Gives a file a new name in the same volume; the new name must be free (an
// existing file there is not replaced). Returns once the move is written
// through to the disk. False when the file is missing, the name is taken or
// the file is in use in a way that forbids the move.
bool MoveFileWriteThrough(std::u16string_view from, std::u16string_view to);

// Flushes a folder's entries to the disk, so that the names deleted, made or
// renamed in it so far stay so after a power cut (a file's own bytes are
// flushed by the writer of that file). What was done in the folder stands
// whether or not the flush works; false when it did not (a missing folder).
bool FlushFolder(std::u16string_view folder);

// Copies the file `from` to `to` so that `to` is never seen half-written: the
// bytes stream through a small buffer (a file of several gigabytes never sits
// in memory) into a new temporary file in `to`'s folder, which is flushed to
// the disk and then takes `to`'s name in one step. With `replace` an existing
// file `to` is replaced; without it the copy fails when a file `to` exists by
// then, also one that appeared while the bytes were copied. On failure `to`
// stays as it was and no temporary file is left.
bool CopyFileWhole(std::u16string_view from, std::u16string_view to, bool replace);

// A replacement of a file written in blocks, for content too large to hold in
// memory: the bytes go to a new temporary file beside `path` (a name nothing
// uses yet), Commit flushes it to the disk and puts it in the place of `path`
// in one step. Until Commit succeeds `path` stays as it was; a replacement
// that ends uncommitted (or whose Commit fails) removes its temporary file.
class StreamedReplacement {
public:
    // A replacement of nothing: never open, Commit fails.
    StreamedReplacement();
    // Creates the temporary file; IsOpen() tells whether that worked (not
    // when `path` is a folder or its folder does not exist).
    explicit StreamedReplacement(std::u16string_view path);
    ~StreamedReplacement();
    StreamedReplacement(const StreamedReplacement&) = delete;
    StreamedReplacement& operator=(const StreamedReplacement&) = delete;

    // True while the temporary file is being written or, after Finish, waits
    // to be put in place; false when it could not be created, and after
    // Commit or Abandon.
    bool IsOpen() const;
    // Appends the bytes; false (and every later call fails) when not all of
    // them were written.
    bool Write(std::string_view bytes);
    // Flushes and closes the temporary file, so that it can be read back
    // before it is put in place; Commit does this itself when not done.
    bool Finish();
    // The temporary file (empty when none could be created).
    const std::u16string& TemporaryPath() const;
    // Puts the written file in the place of `path`. When `keepPrevious` is
    // not empty and `path` existed, the previous file is kept under that name
    // (which must be free) rather than removed, so that it can be put back.
    // A replacement left half done ends as with ReplaceFileContents.
    bool Commit(std::u16string_view keepPrevious = {});
    // Removes the temporary file; nothing is put in place.
    void Abandon();

    struct State;

private:
    std::unique_ptr<State> state_;
};

// Puts a kept file back under `path` in one step, replacing what is there
// now; false when it cannot (the kept file then stays where it is).
bool PutBackFile(std::u16string_view kept, std::u16string_view path);

// True when both paths name one existing file, however they are spelled (the
// same volume and file index on Windows, device and inode on Linux); false
// when either does not exist or cannot be read.
bool IsSameFile(std::u16string_view first, std::u16string_view second);

// True when the file can be written: an existing file opens for writing (and
// keeps its content), a missing one could be made (its folder exists).
// Nothing is created, so a writer that stops before its replacement leaves
// no empty file where none was.
bool EnsureWritableFile(std::u16string_view path);

// Marks a file hidden; false when there is no such file or it cannot be done.
bool SetFileHidden(std::u16string_view path);
// True when the file exists and is marked hidden.
bool IsFileHidden(std::u16string_view path);

}  // namespace platform
