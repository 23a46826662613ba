// Who the running program is, as far as its settings care: its build number,
// whether it is the portable edition, and where VirtualDJ keeps its documents.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace core {

// The program's version as its update server knows it.
inline constexpr std::u16string_view CurrentAppVersion = u"260128";

struct ProgramIdentity {
    // The build number: CurrentAppVersion followed by the digit 1.
    std::int32_t CurrentBuild = 0;
    // The portable edition: the program folder's path contains "Portable";
    // it keeps its settings beside the program.
    bool IsPortable = false;
    // VirtualDJ's documents folder without a trailing separator, "" when none
    // was found; set by the start-up after the settings are loaded.
    std::u16string VDJDocsPath;
};

// The running program's identity. Set once on the GUI thread at start, read
// afterwards.
ProgramIdentity& Identity();

// Sets CurrentBuild and IsPortable from the program folder.
void SetupProgramIdentity();

// The program folder with a trailing backslash.
std::u16string ProgramFolder();

// VirtualDJ's documents folder without a trailing separator, or "" when none
// is found; searched afresh at every call by the lookup that the VirtualDJ
// settings register at start (without one the result is "").
std::u16string GetVDJDocsPath();
void SetVDJDocsPathLookup(std::function<std::u16string()> lookup);

// The program data folder: VirtualDJ's documents folder + "\Corvalen\",
// created when missing; "" when no documents folder is found or the folder
// cannot be made.
std::u16string GetVDJAppFolder();

}  // namespace core
