// The hand-over to the updater. The program never replaces or restarts its
// own executable: it writes the updater it carries ("qlupdater.exe") beside
// itself, starts it with a command line of seven arguments and ends at once,
// so that the updater can act on the executable.
//
//   update line:  "<DownloadURL>" "<exe name>" "<DownloadFilename>" "<DownloadFileSize>" EN <yes|no> <noprompt|prompt>
//   restart line: "DUMMY" "<exe name>" "restart" "0000" en no no
//
// Argument 6 is "yes" in admin mode (the updater then shows its log and does
// not restart the program); argument 7 is "noprompt" for a pre-release or a
// roll-back (no success box).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace shell {

// The updater's two command lines (the parameters after its name).
std::u16string UpdaterUpdateLine(std::u16string_view downloadUrl, std::u16string_view exeName,
                                 std::u16string_view downloadFilename, std::u16string_view downloadFileSize,
                                 bool adminMode, bool testMode);
std::u16string UpdaterRestartLine(std::u16string_view exeName);

// True when an offer may be acted on: WebVersion's number above
// InternalVersion; DownloadFilename "vdjvlt.pc64" or "vdjvlt.pc64pr";
// DownloadFileSize all digits, from 30000 to 64 MB; DownloadURL an https
// address on the update server's host, without quotes, blanks or control
// characters (it becomes the updater's argument).
bool IsValidOffer(std::u16string_view webVersion, std::int32_t internalVersion, std::u16string_view downloadUrl,
                  std::u16string_view downloadFilename, std::u16string_view downloadFileSize,
                  std::u16string_view updateServer);

// The updater file: the program folder + "qlupdater.exe".
std::u16string UpdaterFilePath();
// The updater this program carries, and the MD5 digest of it fixed when the
// program was built (32 lower-case hexadecimal characters). A build without
// an updater (the Linux test build) carries none.
std::span<const unsigned char> EmbeddedUpdater();
std::u16string EmbeddedUpdaterDigest();
// True when the updater file has the size and MD5 digest of the carried one.
bool IsUpdaterFileIntact();
// Makes the updater file intact, writing the carried updater through a
// temporary file that replaces it in one step; true when it is intact then.
bool EnsureUpdaterFile();

// Acts on the update check's offer, on the GUI thread. Returns, with the
// offer cleared, when there is none, when it is invalid, when the user
// declines or when the updater cannot be started; otherwise the program ends
// (after the settings are saved) with the updater started or the downloads
// page opened.
void DownloadUpdate();

// Saves the settings, starts the updater with the restart line and ends the
// program. When the updater cannot be started, LangRestartRequired asks the
// user to start the program again, and the program ends all the same.
[[noreturn]] void RestartApplication();

// Fills the registrations of the subsystems below the shell that reach the
// procedures above (the VirtualDJ link's RestartApplication).
void RegisterUpdateServices();

// Test runs only: the updater image the program carries (its digest is
// computed from it); nothing restores the built-in one.
void SetEmbeddedUpdaterForTests(std::optional<std::string> image);

}  // namespace shell
