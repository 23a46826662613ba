#include "content/controller_maps.h"

#include <optional>

#include "content/controller_map_text.h"
#include "content/keymap_files.h"
#include "content/mapper_macros.h"
#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "vdjlink/attribute_text.h"
#include "vdjsettings/list_options.h"
#include "vdjsettings/settings_text.h"

namespace content {

namespace {

constexpr std::u16string_view kListEnd = u"</controllersCustomization>";
constexpr std::u16string_view kEmptyList = u"<controllersCustomization />";
constexpr std::u16string_view kNotificationOption = u"controllersNotification";

std::u16string EscapedFileName(std::u16string_view name) {
    return core::ReplaceAll(core::ReplaceAll(core::ReplaceAll(name, u"&", u"&amp;"), u"<", u"&lt;"), u"\"",
                            u"&quot;");
}

// The file's name without its folder and its last extension.
std::u16string MapNameOf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    if (const std::size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
    return name;
}

void Box(std::u16string_view title, std::u16string_view text) {
    platform::ShowMessageBox(title, text, platform::kBoxOk);
}

// Registers the line in a fresh read of settings.xml, under the settings
// lock, and tells the user how it went.
void RegisterController(std::u16string_view line, std::u16string_view device, bool notify) {
    ControllerRegistration outcome = ControllerRegistration::AlreadyThere;
    bool written = false;
    bool failed = false;
    {
        const auto hold = vdjsettings::LockVDJSettingsFile();
        const vdjsettings::VDJSettingsStore fresh = vdjsettings::ReadVDJSettings();
        const std::u16string changed = SettingsWithControllerLine(fresh, line, device, notify, outcome);
        if (outcome == ControllerRegistration::Added && changed != fresh && changed.size() > 100) {
            written = vdjsettings::WriteVDJSettings(changed) != 0;
            failed = !written;
            if (failed) core::DebugLog(true, u"    The controller map could not be registered in settings.xml");
        }
    }
    if (outcome == ControllerRegistration::NoList) {
        Box(u"", localization::LangControllerNotRegistered());
    } else if (written) {
        Box(u"", localization::LangControllerMapSaved());
    } else if (failed) {
        Box(localization::LangError(), localization::LangVDJDocsWriteError());
    }
}

}  // namespace

std::u16string ControllerSettingsLine(std::u16string_view device, std::u16string_view mapName) {
    return u"<controller name=\"" + vdjlink::EscapeAttributeText(device) + u"\" mapper=\"" +
           EscapedFileName(mapName) + u"\" />";
}

std::u16string SettingsWithControllerLine(std::u16string_view settings, std::u16string_view line,
                                          std::u16string_view device, bool notify,
                                          ControllerRegistration& outcome) {
    if (core::Contains(settings, line)) {
        outcome = ControllerRegistration::AlreadyThere;
        return std::u16string(settings);
    }
    std::u16string out;
    if (core::Contains(settings, kListEnd)) {
        out = core::ReplaceAll(settings, kListEnd, u"\t" + std::u16string(line) + u"\r\n\t\t" + std::u16string(kListEnd));
    } else if (core::Contains(settings, kEmptyList)) {
        // As the keyboard controller's edit fills the empty list.
        out = core::ReplaceAll(settings, kEmptyList,
                               u"<controllersCustomization>\r\n" + std::u16string(9, u' ') + std::u16string(line) +
                                   u"\r\n" + std::u16string(8, u' ') + std::u16string(kListEnd));
    } else {
        outcome = ControllerRegistration::NoList;
        return std::u16string(settings);
    }
    outcome = ControllerRegistration::Added;
    if (notify) out = vdjsettings::AddItemToVDJSettingsList(out, kNotificationOption, device);
    return out;
}

void CheckCustomControllerFile() {
    const std::u16string sources = CustomMappersPath();
    if (sources.empty()) return;
    const std::u16string targets = platform::JoinPath(core::Identity().VDJDocsPath, kMappersFolder);
    platform::FolderListing listing(sources, u"*.xml");
    if (!listing.Started()) return;
    // The program's settings and VirtualDJ's settings are read once, for
    // the first map that is deployed, and serve every map of this run.
    std::optional<MapperMacroPlan> plan;
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        if (entry.kind != platform::EntryKind::File || !IsControllerMapFileName(entry.name)) continue;
        const std::optional<std::string> bytes = ReadKeymapFileBytes(platform::JoinPath(sources, entry.name));
        if (!bytes) continue;
        const std::u16string assembled = AssembledControllerMapText(KeymapTextFromBytes(*bytes));
        if (!IsCustomControllerMapText(assembled)) continue;
        if (!plan) plan = PlanMapperMacros(CurrentMapperMacroInputs());
        WriteKeymapText(platform::JoinPath(targets, entry.name), ExpandMapperMacros(assembled, *plan));
    }
}

void ImportCustomControllerMap() {
    const vdjsettings::VDJSettingsStore before = vdjsettings::ReadVDJSettings();
    const std::u16string chosen = platform::OpenFileChooser(localization::LangControllerImportfile(), u"",
                                                            u"Controller Map File (*.xml)|*.xml;*.map", 0);
    if (chosen.empty()) return;
    const std::int64_t size = platform::FileSize(chosen);
    if (size < 0) return;
    if (size > kMaxControllerMapBytes) {
        Box(localization::LangError(), localization::LangNotCustomControllerMap());
        return;
    }
    const std::optional<std::string> bytes = platform::ReadFileBytes(chosen);
    if (!bytes) return;
    const std::u16string text = KeymapTextFromBytes(*bytes);
    const std::u16string device = core::GetStringBetweenTwoStrings(text, u"<mapper device=\"", u"\"", 1);
    if (device.empty() || device == u"KEYBOARD" || bytes->size() > static_cast<std::size_t>(kMaxControllerMapBytes)) {
        Box(localization::LangError(), localization::LangNotCustomControllerMap());
        return;
    }
    const std::u16string mapName = MapNameOf(chosen);
    const std::u16string folder = CustomMappersPath();
    if (folder.empty() || mapName.empty()) return;
    if (!core::IsDirectory(folder)) platform::CreateFolder(folder);
    const std::u16string target = platform::JoinPath(folder, mapName + u".xml");

    bool notify = false;
    bool replaced = false;
    bool written = true;
    if (platform::FileSize(target) > 0) {
        notify = true;
        if (platform::ShowMessageBox(u"", localization::LangControlerAlreadyExists(), platform::kBoxYesNo) ==
            platform::kAnswerYes) {
            written = platform::ReplaceFileContents(target, *bytes, target + u".bak");
            replaced = true;
        }
    } else {
        written = platform::ReplaceFileContents(target, *bytes);
    }
    if (!written) {
        Box(localization::LangError(), localization::LangControllerMapNotSaved());
        return;
    }

    const std::u16string line = ControllerSettingsLine(device, mapName);
    const bool registered = core::Contains(before, line);
    if (replaced) {
        Box(u"", localization::LangControllerMapUpdated());
    } else if (registered) {
        Box(u"", localization::LangControllerAlreadyinSettings());
    }
    if (!registered) RegisterController(line, device, notify);
}

}  // namespace content
