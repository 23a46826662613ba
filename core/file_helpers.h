// Small shared operations on whole paths and the registry. None keeps state
// between calls; failures come back only in the results.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// True when a file or a folder exists under the path.
bool FileExists(std::u16string_view path);

// True when the path names a folder (with or without a trailing "\").
bool IsDirectory(std::u16string_view path);

// True when the folder holds no file and no sub-folder; false when it holds
// something or cannot be listed.
bool IsFolderEmpty(std::u16string_view folder);
// The same with its trace switch given (the program's fixed switch is off).
bool IsFolderEmpty(std::u16string_view folder, bool traceSwitch);

// Deletes the files of the folder (not of its sub-folders) whose names match
// the pattern, read-only ones included. Matching folders stay. Reports
// nothing.
void DeleteFilesInFolder(std::u16string_view folder, std::u16string_view pattern);

// Depth-first search, in listing order, for a file whose name equals
// `fileName` exactly (case-sensitive). Gives the folder that holds it, ending
// in "\", or "" when none is found. Folder links are not followed.
std::u16string FindFileRecursive(std::u16string_view folder, std::u16string_view fileName);

// One text value of the registry: at most 255 characters, up to the first
// null character. Gives "Error Opening Key" when the key cannot be opened and
// "Error Reading Key" when the value cannot be read (missing, or larger than
// 510 bytes).
std::u16string GetRegistryString(std::int32_t rootKey, std::u16string_view keyPath, std::u16string_view valueName);

}  // namespace core
