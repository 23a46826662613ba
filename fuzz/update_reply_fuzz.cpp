// Fuzz target: a reply of the update server, as the update check reads it,
// for a user with and without test mode; and the test of the offer it makes.
// Whatever the reply, an offer names one of the two files, is acted on only
// with a sound size and address, and a reply without a current release
// offers nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/text.h"
#include "shell/update_check.h"
#include "shell/update_download.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

constexpr std::u16string_view kServer = u"https://updates.example.org";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string reply = core::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::int64_t testModeDate : {std::int64_t{0}, std::int64_t{2'000'000'000}}) {
        const shell::UpdateDecision d = shell::DecideUpdate(
            reply, {.internalSoftwareId = u"vdjvltPC64", .currentBuild = 2601281, .testModeDate = testModeDate,
                    .nowLocal = 1'700'000'000});
        const shell::UpdateInfo& info = d.info;
        Check(info.InternalSoftwareID == u"vdjvltPC64" && info.CurrentBuild == 2601281);
        Check(info.DownloadFilename.empty() || info.DownloadFilename == u"vdjvlt.pc64" ||
              info.DownloadFilename == u"vdjvlt.pc64pr");
        Check(!info.KeymapServerVersion.empty());
        const auto cv = shell::ReplyNumber(shell::ReplyTag(reply, u"CV"));
        if (!cv || *cv <= 0) {
            Check(!info.UpdateAvailable && !info.TestMode && !d.newTestModeDate);
            Check(info.InternalVersion == 2601281 && info.WebVersion.empty());
        }
        if (info.UpdateAvailable) {
            const auto offered = shell::ReplyNumber(info.WebVersion);
            Check(offered && *offered > info.InternalVersion);
        }
        if (shell::IsValidOffer(info.WebVersion, info.InternalVersion, info.DownloadURL, info.DownloadFilename,
                                info.DownloadFileSize, kServer)) {
            Check(info.DownloadURL.starts_with(u"https://"));
            Check(info.DownloadURL.find_first_of(u"\" \t\r\n") == std::u16string::npos);
            const std::int64_t bytes = core::TextToNumber(info.DownloadFileSize);
            Check(bytes >= 30000 && bytes <= 64 * 1024 * 1024);
        }
    }
    return 0;
}
