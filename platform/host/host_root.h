// Linux stand-in: where Windows paths live on this machine.
//
// A Windows path such as "C:\Users\User\Documents\VirtualDJ\settings.xml" maps
// to "<root>/c/Users/User/Documents/VirtualDJ/settings.xml", each part matched
// without regard to case against what already exists, as Windows matches
// names. UNC paths ("\\server\share\...") map below "<root>/unc". A relative
// path is taken from the program folder, the stand-in's working folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/folders.h"

namespace platform::host {

// The folder that holds every mapped drive. Defaults to $VDJVLT_HOST_ROOT, or
// ".vdjvlt-host" in the home folder.
void SetRoot(const std::filesystem::path& root);
std::filesystem::path Root();

// The Linux path of a Windows path.
std::filesystem::path MapPath(std::u16string_view windowsPath);
// The Linux path of a Windows path with each part as spelt, without looking
// at what exists: for creating many files whose names the caller chose all
// alike, where matching each new name against a large folder would cost a
// reading of that folder per file.
std::filesystem::path MapPathAsSpelt(std::u16string_view windowsPath);

// While set, the stand-in's system cannot tell the folder: GetKnownFolder
// gives "" for it unless a test overrides it (OverrideKnownFolder).
void SetSystemFolderUnknown(KnownFolder folder, bool unknown);
bool SystemFolderUnknown(KnownFolder folder);

// The path that the stand-in reports as the running executable.
void SetProgramFilePath(std::u16string_view windowsPath);
std::u16string ProgramFile();

}  // namespace platform::host
