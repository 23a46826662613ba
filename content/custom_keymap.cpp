#include "content/custom_keymap.h"

#include <functional>
#include <memory>

#include "content/keymap_files.h"
#include "content/mapper_macros.h"
#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "core/published.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/language_load.h"
#include "platform/file_io.h"
#include "platform/files.h"

namespace content {

namespace {

core::Published<std::function<void()>>& ControllerDeploy() {
    static auto* deploy = new core::Published<std::function<void()>>();
    return *deploy;
}

void CheckCustomControllerFile() {
    if (const auto deploy = ControllerDeploy().Get(); *deploy) (*deploy)();
}

bool IsMapLine(std::u16string_view line) { return core::FindNoCase(line, u"<map value=") != std::u16string_view::npos; }

bool IsMandatoryEntry(std::u16string_view line) {
    return line.find(u"<map value=\"CTRL+ALT+A\"") != std::u16string_view::npos ||
           line.find(u"<map value=\"ONINIT\"") != std::u16string_view::npos;
}

}  // namespace

std::string_view CustomKeymapTemplate() { return embedded::DataText("content/custom_keymap_template.xml"); }

void SetCheckCustomControllerFile(std::function<void()> deploy) {
    ControllerDeploy().Set(std::move(deploy));
}

std::u16string DeployedCustomKeymapText(std::u16string_view source) {
    const std::u16string_view note = localization::kGeneratedFileNote;
    std::u16string out;
    out.reserve(source.size() + note.size() + 512);
    bool inserted = false;
    for (const std::u16string& line : core::SplitLines(source)) {
        if (line.find(note) != std::u16string::npos) continue;
        if (!IsMapLine(line)) {
            out += line;
            out += u"\r\n";
            continue;
        }
        if (!inserted) {
            out += u"\r\n";
            out += note;
            out += u"\r\n\r\n\t ";
            out += kStartEntry;
            out += u"\r\n\t";
            out += kSwitchBackEntry;
            out += u"\r\n";
            inserted = true;
        }
        if (IsMandatoryEntry(line)) continue;
        out += line;
        out += u"\r\n";
    }
    return out;
}

bool CreateDefaultCustomKeymap() {
    const std::u16string source = CustomKeymapSourcePath();
    if (source.empty()) return false;
    if (!WriteKeymapText(source, core::FromUtf8(CustomKeymapTemplate()))) return false;
    const std::u16string mappersHelp = platform::JoinPath(
        platform::JoinPath(core::Identity().VDJDocsPath, kMappersFolder), kCustomKeymapHelpFile);
    if (platform::FileSize(mappersHelp) >= 0) platform::DeleteFileForced(mappersHelp);
    return true;
}

void CheckCustomKeyMapFile() {
    const std::u16string source = CustomKeymapSourcePath();
    if (source.empty()) {
        core::DebugLog(true, u"    CheckCustomKeyMapFile: VirtualDJ's documents folder is not known");
        return;
    }
    if (platform::FileSize(source) < 0) CreateDefaultCustomKeymap();
    if (platform::FileSize(source) >= 1) {
        if (const std::optional<std::string> bytes = ReadKeymapFileBytes(source)) {
            const std::u16string deployed =
                ProcessMapperPlaceholders(DeployedCustomKeymapText(KeymapTextFromBytes(*bytes)));
            WriteKeymapText(DeployedCustomKeymapPath(), deployed);
        }
    }
    CheckCustomControllerFile();
}

}  // namespace content
