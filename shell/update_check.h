// The update check: once per start the program asks its maker's update
// server whether a newer build is published (or a pre-release is offered to
// a tester, or the running build must go back to the current release), and
// keeps the answer in the program-wide record UpdateInfo, which the update
// download acts on. The check shows and says nothing.
//
// The request is one HTTPS GET of
//   <server>/download/checkupdate.php?n=..&mid=..&l=..&v=..&tt=..&tr=..&sr=..&un=..&b=..
// whose values are percent-encoded as UTF-8. The reply carries tagged values
// "<NAME:value:>" (TM, TV, CV, TFS, FS, DL, THKM) anywhere in its text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct UpdateInfo {
    // The offered build number as the reply wrote it (CV, or TV for a
    // pre-release).
    std::u16string WebVersion;
    // The build WebVersion is compared with: the running build, or CV - 1
    // for a roll-back.
    std::int32_t InternalVersion = 0;
    // On when WebVersion's number is greater than InternalVersion.
    bool UpdateAvailable = false;
    // The download folder's address (DL), the offered file's byte count as
    // decimal text (FS or TFS) and its name; the last two empty when nothing
    // is offered.
    std::u16string DownloadURL;
    std::u16string DownloadFileSize;
    std::u16string DownloadFilename;
    // A pre-release or a roll-back: the download asks no question and the
    // updater shows no success box.
    bool TestMode = false;
    // What the request reports of the program, set by the start-up.
    std::u16string InternalSoftwareID;
    std::int32_t CurrentBuild = 0;
    bool ForceX64 = false;
    // The program's admin mode, set by the start-up: the updater then shows
    // its log and leaves the program stopped.
    bool AdminMode = false;
    // The server's version of the performance keymap (THKM), "1.0" without.
    std::u16string KeymapServerVersion = u"1.0";

    friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

// A copy of the record, taken at one moment. The check publishes a finished
// copy under one lock, so a reader that sees UpdateAvailable on sees every
// field the download reads, and the keymap version with them.
UpdateInfo GetUpdateInfo();
bool UpdateAvailable();
void ClearUpdateAvailable();
std::u16string KeymapServerVersion();

// The start-up's part of the record: what the request reports of the running
// program (ForceX64 off) and its admin mode. Called before the check starts.
void SetUpdateIdentity(std::u16string_view internalSoftwareId, std::int32_t currentBuild, bool adminMode);

// Replaces the whole record at once: the check's last step (tests publish
// offers of their own with it).
void PublishUpdateInfo(const UpdateInfo& info);
// Puts the whole record back to its start values (tests).
void ResetUpdateInfo();

// The base address of the maker's update server: the build setting
// VDJ_UPDATE_SERVER ("https://" and a host, no trailing "/"), "" when the
// build has none. Without one, the check sends nothing and reads no machine
// identifier.
std::u16string UpdateServerAddress();
// Test runs only: another address (the tests' local server); nothing
// restores the build's own.
void SetUpdateServerAddressForTests(std::optional<std::u16string> address);

// ---- The request and the reply -----------------------------------------------

struct UpdateCheckQuery {
    std::u16string n;    // the product identifier
    std::u16string mid;  // the machine identifier
    std::u16string l;    // the interface language
    std::u16string v;    // the running build
    std::u16string tt;   // seconds connected to VirtualDJ over all runs
    std::u16string tr;   // connections to VirtualDJ
    std::u16string sr;   // the speech output: "NVDA", "JAWS" or "INTERNAL"
    std::u16string un;   // the profile folder's name (blanks already "_")
    std::u16string b;    // braille: "0" or "1"
};

// RFC 3986: every byte of the value's UTF-8 form but the unreserved
// characters (letters, digits, "-", ".", "_", "~") as "%" and two upper-case
// hexadecimal digits.
std::string PercentEncode(std::u16string_view value);

// The request's address (UTF-8), the keys in their fixed order.
std::string UpdateCheckAddress(std::u16string_view server, const UpdateCheckQuery& query);

// The value of a reply tag: the text after the first "<NAME:" up to the next
// ":>"; "" when the tag or its end is missing.
std::u16string ReplyTag(std::u16string_view reply, std::u16string_view name);

// A reply value's number: the leading decimal integer (blanks skipped, an
// optional sign), 0 when there are no digits, nothing when it does not fit in
// 32 bits.
std::optional<std::int32_t> ReplyNumber(std::u16string_view value);

// What one check decides from its reply.
struct UpdateReplyContext {
    std::u16string internalSoftwareId;
    std::int32_t currentBuild = 0;
    bool adminMode = false;
    std::int64_t testModeDate = 0;  // the setting TM
    std::int64_t nowLocal = 0;      // the local date and time, seconds since 1970
};
struct UpdateDecision {
    UpdateInfo info;                              // the record to publish
    std::optional<std::int64_t> newTestModeDate;  // a TM that the reply sets
    std::vector<std::u16string> logLines;         // why, for the diagnostics log
};
// `reply` is the reply's text, or nothing when the transfer failed. A check
// without a reply, or whose CV is missing or not above 0, offers nothing and
// changes no setting.
UpdateDecision DecideUpdate(const std::optional<std::u16string>& reply, const UpdateReplyContext& context);

// The name of the file the offer downloads: the product identifier with
// "vdjvlt" made "vdjvlt.", in lower case, ".pp" made ".pc", without "32"
// ("vdjvltPC64" and "vdjvltPP64" both give "vdjvlt.pc64").
std::u16string UpdateFileName(std::u16string_view internalSoftwareId);

// ---- The check -----------------------------------------------------------------

// Runs the whole check on the calling thread: sends the request, decides,
// stores a TM the server sets and publishes the record. A reply is read up
// to 1 MB.
void CheckForUpdate();

// Starts CheckForUpdate on a thread of its own without waiting for it; the
// start-up calls it once. While a check runs, a second call does nothing.
void StartUpdateCheck();
// Ends a check still running (its transfer is aborted) and waits for its
// thread; the program's end does this by itself.
void StopUpdateCheck();

}  // namespace shell
