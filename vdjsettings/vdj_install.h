// Where VirtualDJ keeps its documents and programs, and whether it runs.
//
// Nothing here is cached: every call looks at the registry, the file system
// or the window list afresh. The executables that start-up finds are kept
// under a lock, because the update-check thread looks for the documents
// folder while start-up sets them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vdjsettings {

// VirtualDJ's documents folder: the registry's "HomeFolder" (HKEY_CURRENT_USER
// "Software\VirtualDJ") when it is a full path of an existing folder, kept as
// stored; else "VirtualDJ" in the application-data folder, then in the
// Documents folder, each only when it holds a "Languages" folder. "" when
// none qualifies.
std::u16string GetVDJDocsPath();

// VirtualDJ's executable below the Program Files folder ("32": below the
// folder of 32-bit programs; any other argument: the native one): six fixed
// places first, then a search of the whole folder for "virtualdj.exe" and
// then "virtualdj8.exe". "" when none is found.
std::u16string GetVDJexePath(std::u16string_view bits);

// The handle of VirtualDJ's main window (a top-level window whose title
// contains "VirtualDJ" and whose process runs "VirtualDJ.exe", else
// "VirtualDJ8.exe"); 0 when VirtualDJ does not run.
std::intptr_t IsVDJRunning();

// The executables found at start-up: the 64-bit (or only) one and the 32-bit
// one ("" when none, or when it is the same file as the first).
std::u16string VDJexePath();
std::u16string VDJexePath32();
void SetVDJexePaths(std::u16string_view exe, std::u16string_view exe32);

}  // namespace vdjsettings
