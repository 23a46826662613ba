// Files and folders, addressed by Windows paths on both sides.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(std::u16string_view path);

// Reads the whole file while no other handle may have it open: the file is
// opened without sharing, so the read fails while another program has it
// open (as VirtualDJ may hold its settings, or platform::HoldFile does), and
// nobody can change it meanwhile.
enum class ExclusiveRead {
    Ok,
    CannotOpen,  // missing, a folder, held by another handle, or unreadable
    TooLarge,    // larger than the limit; nothing is read
};
ExclusiveRead ReadFileExclusive(std::u16string_view path, std::int64_t maxBytes, std::string& bytes);

// True when no other handle holds the file: it can be opened for reading and
// writing without sharing (it is closed again at once). A missing file is
// free; a folder is not.
bool IsFileFree(std::u16string_view path);

// Creates or replaces the file with the bytes; false when it cannot.
bool WriteFileBytes(std::u16string_view path, std::string_view bytes);

// Size in bytes; -1 for an empty or missing path, -2 for a folder. Trailing
// "\" and "/" are removed first.
std::int64_t FileSize(std::u16string_view path);

// Creates one folder (its parent must exist); true when it exists afterwards.
bool CreateFolder(std::u16string_view path);

// Deletes a file; true when it was deleted.
bool DeleteFileAt(std::u16string_view path);

}  // namespace platform
