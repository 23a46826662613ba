// Writing a file so that it is never left half-written, and the few file
// attributes the settings need.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the bytes to a temporary file in the same folder, flushes it to the
// disk and then puts it in the place of `path` in one step. When
// `backupPath` is not empty and `path` existed, the previous file is kept
// under `backupPath` (an older backup there is replaced). On failure the
// previous file stays as it was, the temporary file is removed and the
// result is false.
bool ReplaceFileContents(std::u16string_view path, std::string_view bytes,
                         std::u16string_view backupPath = {});

// Gives a file a new name in the same volume; the new name must be free (an
// existing file there is not replaced). Returns once the move is written
// through to the disk. False when the file is missing, the name is taken or
// the file is in use in a way that forbids the move.
bool MoveFileWriteThrough(std::u16string_view from, std::u16string_view to);

// True when the file can be opened for writing; a missing file is created
// empty first. An existing file keeps its content.
bool EnsureWritableFile(std::u16string_view path);

// Marks a file hidden; false when there is no such file or it cannot be done.
bool SetFileHidden(std::u16string_view path);
// True when the file exists and is marked hidden.
bool IsFileHidden(std::u16string_view path);

}  // namespace platform
