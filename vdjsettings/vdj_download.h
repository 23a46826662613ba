// Downloads a VirtualDJ installer, checks it and runs it, so that a blind user
// can install VirtualDJ without sighted help.
//
// The installer streams to "TempSetup_VirtualDJ.msi.part" in the Downloads
// folder (or the temporary folder) and takes its final name only when it arrived whole (HTTPS only, a
// 2xx status, at most 1 GB, the HTTP client's stall rule). It runs only when it
// is larger than 30,000 bytes and signed by an accepted publisher, and it is
// held open, with writes and deletes denied, from that check until the
// installer ends. Escape in the main window cancels the download.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vdjsettings {

inline constexpr std::u16string_view kInstallerFileName = u"TempSetup_VirtualDJ.msi";
inline constexpr std::int64_t kInstallerMaxBytes = 1024LL * 1024 * 1024;
inline constexpr std::int64_t kInstallerMinBytes = 30000;  // a download must be larger
inline constexpr std::int64_t kProgressStepBytes = 10000000;

// Where the two versions come from and who may sign them.
struct VDJDownloadSources {
    std::string url81;      // the 8.1 installer on the program's download server
    std::string urlLatest;  // the latest installer on VirtualDJ's download site
    std::vector<std::u16string> publishers;
};
// The addresses made from the build settings' base addresses ("" while a base
// is empty) and the accepted publishers, or what a test set.
VDJDownloadSources DownloadSources();
void SetDownloadSourcesForTests(std::optional<VDJDownloadSources> sources);

// The installer's path in the Downloads folder, or in the temporary folder
// when the system cannot tell the Downloads folder; "" when it can tell
// neither.
std::u16string InstallerPath();

// Downloads and runs the installer of "81" or "latest" (compared exactly).
// 1 when an installer ran and ended; 0 when nothing usable was downloaded or
// the installer did not start. With the main window open, an installer that
// ends with exit code 0 is followed by a restart of the program (no return).
std::int32_t DownloadVDJ(std::u16string_view version);

}  // namespace vdjsettings
