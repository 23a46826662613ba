// The long form of a path, in which Windows takes the path as it is spelt:
// "\\?\X:\..." for a drive path and "\\?\UNC\server\share\..." for a network
// path. It reaches paths of any length, where the ordinary form stops at
// MAX_PATH characters unless the program declares long-path support.
#pragma once

#include <string>
#include <string_view>

namespace platform::win32 {

// The long form of a drive path ("X:" and a separator) or a network path
// (two separators, a server and a share). "\" and "/" both separate, mixed
// as they come; repeated separators count as one, as Windows reads them. A
// path already in the long form stays as it is. Empty for any other path
// (relative, a device), and for a path with a part that the ordinary
// reading would change ("." or "..", a name ending in a dot or a blank):
// spelt as it stands, such a path could name another file.
std::wstring LongPathForm(std::u16string_view path);

}  // namespace platform::win32
