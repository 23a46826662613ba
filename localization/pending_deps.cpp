#include "localization/pending_deps.h"
#include "platform/files.h"
namespace pending {
std::u16string VDJDocsPath;
std::u16string GetVDJDocsPath() { return VDJDocsPath; }
std::u16string GetVDJAppFolder() {
    if (VDJDocsPath.empty()) return u"";
    std::u16string folder = VDJDocsPath + u"\\Corvalen";
    if (!platform::CreateFolder(folder)) return u"";
    return folder + u"\\";
}
std::int64_t TM = 0;
std::int64_t NowSeconds = 0;
std::int32_t LastVersion = 0;
std::int32_t CurrentBuild = 2601281;
std::u16string LanguageID = u"en";
}  // namespace pending
#include "platform/host/host_root.h"
#include <filesystem>
namespace pending {
bool ReplaceFileContents(std::u16string_view path, std::string_view bytes) { return platform::WriteFileBytes(path, bytes); }
}
