#include "localization/override_file.h"

#include <optional>
#include <utility>

#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "localization/language_data.h"
#include "localization/language_file.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace localization {
namespace {
constexpr bool kTraceOpenExternalOverideFile = false;
}  // namespace

std::u16string ErrorLogPath() {
    std::u16string folder = core::GetVDJAppFolder();
    if (folder.empty()) folder = platform::GetKnownFolder(platform::KnownFolder::Documents) + u"\\";
    return folder + std::u16string(kErrorLogName);
}

bool AppendToErrorLog(std::u16string_view text) {
    platform::File log(ErrorLogPath(), platform::File::Mode::Open);
    return log.IsOpen() && log.SeekToEnd() && log.WriteText(text);
}

bool OpenExternalOverideFile() {
    constexpr bool kTrace = kTraceOpenExternalOverideFile;
    const core::ProcedureTrace trace(kTrace, u"OpenExternalOverideFile");
    const std::u16string docs = core::GetVDJDocsPath();
    // Working out the log's place makes the program data folder when missing.
    ErrorLogPath();
    const std::u16string path = docs + u"\\Corvalen\\" + std::u16string(kOverrideFileName);
    core::DebugLog(kTrace, [&] { return u"    Looking for External File :" + path; });
    core::DebugLog(kTrace, [&] { return u"    External Filename: " + path; });
    if (docs.empty()) {
        core::DebugLog(kTrace, u"    No VDJ docs found.");
        return false;
    }
    if (!core::FileExists(path)) {
        core::DebugLog(kTrace, [&] { return u"    No " + path + u" found."; });
        return false;
    }

    LanguageOverrideData.Clear();
    bool result = false;
    std::u16string errors;
    std::optional<std::string> bytes;
    if (platform::FileSize(path) >= 0) bytes = platform::ReadFileBytes(path);
    if (bytes) {
        core::DebugLog(kTrace, [&] { return u"    " + path + u" Opened Ok."; });
        core::DebugLog(kTrace, [&] { return u"    FileSize is: " + core::NumberToText(static_cast<std::int64_t>(bytes->size())); });
        LanguageOverrideData.Set(AcceptedOverrideLines(core::FromUtf8(*bytes), errors));
        result = LanguageOverrideData.Size() >= 20;
        core::DebugLog(kTrace, result ? u"    `File Opened, and Data Read Successfully."
                                      : u"    File Opened, but failed to read any data.");
    } else {
        core::DebugLog(kTrace, [&] { return u"    " + path + u" Failed to Opoen."; });
    }
    if (errors.size() > 5)
        AppendToErrorLog(u"** Language File Load Errors **\r\n" + errors + u"\r\n\r\n");
    return result;
}

}  // namespace localization
