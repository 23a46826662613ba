// TEMPORARY until the settings and dialogs land.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
namespace pending {
extern std::u16string VDJDocsPath;      // what GetVDJDocsPath returns
std::u16string GetVDJDocsPath();
std::u16string GetVDJAppFolder();
extern std::int64_t TM;
extern std::int64_t NowSeconds;
extern std::int32_t LastVersion;
extern std::int32_t CurrentBuild;
extern std::u16string LanguageID;
}  // namespace pending
#include <vector>
namespace pending {
bool ReplaceFileContents(std::u16string_view path, std::string_view bytes);
}
#include <span>
namespace pending {
}
