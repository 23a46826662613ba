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
struct Shown { std::u16string title, text; };
extern std::vector<Shown> Messages;
void ShowMessage(std::u16string_view title, std::u16string_view text);
extern std::u16string ChosenFile;  // "" = cancelled
std::u16string ChooseFile(std::u16string_view title, std::u16string_view folder, std::u16string_view patterns);
}  // namespace pending
namespace pending {
bool ReplaceFileContents(std::u16string_view path, std::string_view bytes);
}
#include <span>
namespace pending {
}
