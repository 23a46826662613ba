#include "shell/update_download.h"

#include <mutex>

#include "core/diagnostics.h"
#include "core/program_end.h"
#include "core/program_identity.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "embedded/Programs.h"
#include "embedded/ProgramsMd5.h"
#include "localization/named_texts.h"
#include "platform/code_signature.h"
#include "platform/crypto.h"
#include "platform/dialogs.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/processes.h"
#include "shell/update_check.h"
#include "vdjlink/link_services.h"

namespace shell {
namespace {

constexpr bool kTraceDownloadUpdate = true;
// The updater refuses smaller files, and the HTTP client's downloads stop at
// 64 MB: an offer outside these bounds cannot be a real program.
constexpr std::int64_t kSmallestOffer = 30000;
constexpr std::int64_t kLargestOffer = 64 * 1024 * 1024;

std::mutex g_testLock;
std::optional<std::string> g_testImage;

std::u16string Hex(const platform::Block16& digest) {
    static const char16_t digits[] = u"0123456789abcdef";
    std::u16string out;
    for (const std::uint8_t byte : digest) {
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::u16string Md5Hex(std::string_view bytes) {
    const auto digest = platform::Md5(bytes);
    return digest ? Hex(*digest) : u"";
}

std::string_view AsChars(std::span<const unsigned char> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The file name of the running executable, as it is named now.
std::u16string ExeName() {
    const std::u16string path = platform::ProgramFilePath();
    const std::size_t cut = path.find_last_of(u"\\/");
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// "^" marks the line breaks of the question texts.
std::u16string WithLineBreaks(std::u16string_view text) { return core::ReplaceAll(text, u"^", u"\r\n"); }

bool AllDigits(std::u16string_view text) {
    if (text.empty()) return false;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// The host of an "https://" address, in lower case; "" when the address is
// not https or names its host in a way that could mislead (a user part, a
// backslash).
std::u16string HttpsHost(std::u16string_view address) {
    constexpr std::u16string_view scheme = u"https://";
    if (address.substr(0, scheme.size()) != scheme) return u"";
    std::u16string_view rest = address.substr(scheme.size());
    const std::size_t end = rest.find_first_of(u"/?#");
    const std::u16string_view authority = rest.substr(0, end);
    if (authority.find_first_of(u"@\\") != std::u16string_view::npos) return u"";
    std::u16string_view host = authority;
    if (!host.empty() && host.front() == u'[') {
        const std::size_t close = host.find(u']');
        if (close == std::u16string_view::npos) return u"";
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(u':'));
    }
    return core::ToLower(host);
}

// Starts the updater file with the parameters, its working folder inherited.
// The file is held against changes from its check to its start, so the
// program that starts is the one that was checked.
bool StartUpdater(std::u16string_view parameters) {
    const platform::HeldFile held = platform::HoldFile(UpdaterFilePath());
    if (!held.IsHeld() || !IsUpdaterFileIntact()) return false;
    return platform::StartProcess(UpdaterFilePath(), parameters).Started();
}

}  // namespace

std::u16string UpdaterUpdateLine(std::u16string_view downloadUrl, std::u16string_view exeName,
                                 std::u16string_view downloadFilename, std::u16string_view downloadFileSize,
                                 bool adminMode, bool testMode) {
    const auto quoted = [](std::u16string_view text) {
        std::u16string out;
        out += u'"';
        out += text;
        out += u'"';
        return out;
    };
    return quoted(downloadUrl) + u" " + quoted(exeName) + u" " + quoted(downloadFilename) + u" " +
           quoted(downloadFileSize) + u" EN " + (adminMode ? u"yes" : u"no") + u" " +
           (testMode ? u"noprompt" : u"prompt");
}

std::u16string UpdaterRestartLine(std::u16string_view exeName) {
    return u"\"DUMMY\" \"" + std::u16string(exeName) + u"\" \"restart\" \"0000\" en no no";
}

bool IsValidOffer(std::u16string_view webVersion, std::int32_t internalVersion, std::u16string_view downloadUrl,
                  std::u16string_view downloadFilename, std::u16string_view downloadFileSize,
                  std::u16string_view updateServer) {
    const auto offered = ReplyNumber(webVersion);
    if (!offered || *offered <= internalVersion) return false;
    if (downloadFilename != u"vdjvlt.pc64" && downloadFilename != u"vdjvlt.pc64pr") return false;
    if (!AllDigits(downloadFileSize) || downloadFileSize.size() > 12) return false;
    const std::int64_t size = core::TextToNumber(downloadFileSize);
    if (size < kSmallestOffer || size > kLargestOffer) return false;
    for (const char16_t c : downloadUrl) {
        if (c <= 0x20 || c == 0x7F || c == u'"' || c == u'\'') return false;
    }
    const std::u16string host = HttpsHost(downloadUrl);
    return !host.empty() && host == HttpsHost(updateServer);
}

std::u16string UpdaterFilePath() { return core::ProgramFolder() + u"qlupdater.exe"; }

std::span<const unsigned char> EmbeddedUpdater() {
    {
        std::lock_guard<std::mutex> lock(g_testLock);
        if (g_testImage) {
            return {reinterpret_cast<const unsigned char*>(g_testImage->data()), g_testImage->size()};
        }
    }
    return embedded::Programs("qlupdater.exe");
}

std::u16string EmbeddedUpdaterDigest() {
    {
        std::lock_guard<std::mutex> lock(g_testLock);
        if (g_testImage) return Md5Hex(*g_testImage);
    }
    return core::FromUtf8(embedded::ProgramsMd5("qlupdater.exe"));
}

bool IsUpdaterFileIntact() {
    const std::span<const unsigned char> image = EmbeddedUpdater();
    if (image.empty()) return false;
    const std::u16string path = UpdaterFilePath();
    if (platform::FileSize(path) != static_cast<std::int64_t>(image.size())) return false;
    const auto bytes = platform::ReadFileBytes(path);
    return bytes && Md5Hex(*bytes) == EmbeddedUpdaterDigest();
}

bool EnsureUpdaterFile() {
    if (IsUpdaterFileIntact()) return true;
    const std::span<const unsigned char> image = EmbeddedUpdater();
    if (image.empty()) return false;  // this build carries no updater
    core::DebugLog(kTraceDownloadUpdate, u"    Extracting Updater File.");
    platform::ReplaceFileContents(UpdaterFilePath(), AsChars(image));
    return IsUpdaterFileIntact();
}

void DownloadUpdate() {
    core::ProcedureTrace trace(kTraceDownloadUpdate, u"DownloadUpdate");
    const UpdateInfo info = GetUpdateInfo();
    if (info.UpdateAvailable) {
        const bool updaterReady = EnsureUpdaterFile();
        if (!IsValidOffer(info.WebVersion, info.InternalVersion, info.DownloadURL, info.DownloadFilename,
                          info.DownloadFileSize, UpdateServerAddress())) {
            core::DebugLog(kTraceDownloadUpdate, u"    The offer is not valid.");
        } else if (!updaterReady) {
            // Without a sound updater the user may fetch the new version by hand.
            const int answer = platform::ShowMessageBox(localization::LangNewVersionTitle(),
                                                        WithLineBreaks(localization::LangNewVersion()),
                                                        platform::kBoxYesNo);
            if (answer == platform::kAnswerYes) {
                core::SaveSettings();
                platform::StartProcess(UpdateServerAddress() + u"/downloads/");
                core::EndProgram();
            }
        } else {
            core::SaveSettings();
            const bool noQuestion = info.TestMode || info.DownloadFilename.ends_with(u"pr");
            const int answer = noQuestion ? platform::kAnswerYes
                                          : platform::ShowMessageBox(localization::LangNewVersionTitle(),
                                                                     WithLineBreaks(localization::LangNewVersionDownload()),
                                                                     platform::kBoxYesNo);
            if (answer == platform::kAnswerYes) {
                const std::u16string line =
                    UpdaterUpdateLine(info.DownloadURL, ExeName(), info.DownloadFilename, info.DownloadFileSize,
                                      info.AdminMode, info.TestMode);
                core::DebugLog(kTraceDownloadUpdate, [&] { return u"    QLupdater Params List : " + line; });
                if (StartUpdater(line)) core::EndProgram();
                core::DebugLog(kTraceDownloadUpdate, u"    The updater could not be started.");
            }
        }
    }
    ClearUpdateAvailable();
}

void RestartApplication() {
    EnsureUpdaterFile();
    core::SaveSettings();
    if (!StartUpdater(UpdaterRestartLine(ExeName()))) {
        platform::ShowMessageBox(u"", localization::LangRestartRequired());
    }
    core::EndProgram();
}

void RegisterUpdateServices() { vdjlink::SetRestartApplication([] { RestartApplication(); }); }

void SetEmbeddedUpdaterForTests(std::optional<std::string> image) {
    std::lock_guard<std::mutex> lock(g_testLock);
    g_testImage = std::move(image);
}

}  // namespace shell
