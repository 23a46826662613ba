/*
 * Builds VirtualDJ's device definition, device mapper and keyboard map from stored templates and
 * writes them into VirtualDJ's documents folder, then runs the custom-map refresh and the pad-page
 * installation that other subsystems register. The registrations live in one process-wide
 * Registrations object guarded by its mutex: Set replaces a function and Copy hands back a copy,
 * so a registered function runs with the lock released. WriteVDJFiles builds all three texts
 * before touching any file, then writes the device, mapper and keyboard map in that order,
 * stopping at the first failure. Only after all three are written does it set aside and refresh
 * the custom map.
 */
#include "vdjlink/vdj_files.h"

#include <mutex>
#include <optional>
#include <utility>

#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "vdjlink/command_table.h"

namespace vdjlink {

namespace {

constexpr bool kTraceXtractVDJFiles = false;

// ---- Registrations ---------------------------------------------------------

struct Registrations {
    // Guards all four function fields; they are read and written only through Copy and Set.
    std::mutex lock;
    std::function<std::u16string(std::u16string_view)> browserInfoScript;
    std::function<std::u16string(std::u16string_view)> placeholders;
    std::function<bool(bool)> customKeyMap;
    std::function<void(bool)> padPages;
};

Registrations& Registered() {
    // A function-local static is constructed on first use, so a registration made from another
    // file's start-up code still finds it ready.
    static Registrations registrations;
    return registrations;
}

// Taking a pointer to member lets one template serve every registration. The function is returned
// by value, so the caller invokes it after the lock is released; an unset registration comes back
// empty and tests false.
template <typename Function>
Function Copy(Function Registrations::*member) {
    Registrations& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    return r.*member;
}

// Passing an empty function clears the registration again.
template <typename Function>
void Set(Function Registrations::*member, Function value) {
    Registrations& r = Registered();
    std::lock_guard<std::mutex> hold(r.lock);
    r.*member = std::move(value);
}

// ---- Files and folders -----------------------------------------------------

std::u16string PathIn(std::u16string_view docs, std::u16string_view folder, std::u16string_view name = {}) {
    // With an empty name only the folder path is returned, which is how EnsureFolder receives the
    // folders themselves.
    std::u16string path = platform::JoinPath(docs, folder);
    return name.empty() ? path : platform::JoinPath(path, name);
}

constexpr std::u16string_view kDevices = u"Devices";
constexpr std::u16string_view kMappers = u"Mappers";
constexpr std::u16string_view kCustomMappers = u"CustomMappers";
constexpr std::u16string_view kProgramFolder = u"Corvalen";
constexpr std::u16string_view kDeviceFile = u"Corvalen.xml";
constexpr std::u16string_view kAccessKeysFile = u"KEYBOARD - AccessKeys.xml";
constexpr std::u16string_view kCustomKeyMapFile = u"KEYBOARD - CustomAccessKeys.xml";
constexpr std::u16string_view kCustomKeyMapKept = u"KEYBOARD - CustomAccessKeys.xml.bak";

void ShowError(KeptBoxes* kept, std::u16string_view text) {
    ShowOrKeepBox(kept, localization::LangError(), text, platform::kBoxOk);
}

// The folder exists afterwards; creates its last level when it is missing.
bool EnsureFolder(std::u16string_view path) {
    if (core::IsDirectory(path)) return true;
    // The result of CreateFolder is not relied on alone: the directory is tested again, so true
    // means the folder really is there.
    return platform::CreateFolder(path) && core::IsDirectory(path);
}

bool WriteWhole(std::u16string_view path, std::u16string_view text) {
    // Every written file ends with one CR LF, even the device and mapper texts whose own CR LF
    // pairs were removed before.
    return platform::ReplaceFileContents(path, core::ToUtf8(std::u16string(text) + u"\r\n"));
}

// Keeps the user's custom keyboard map under its backup name: a whole copy
// of the source that replaces an older backup in one step. The source stays
// until the refresh puts the default in its place. False when the copy
// could not be made.
bool KeepCustomKeyMapAside(std::u16string_view docs) {
    const std::u16string source = PathIn(docs, kCustomMappers, kCustomKeyMapFile);
    // A negative size is taken as a missing source: there is nothing to keep, so the reset may go
    // ahead.
    if (platform::FileSize(source) < 0) return true;
    return platform::CopyFileWhole(source, PathIn(docs, kCustomMappers, kCustomKeyMapKept), true);
}

}  // namespace

// ---- Stored documents ----------------------------------------------------------

std::string_view DeviceTemplate() { return embedded::DataText("vdjlink/device_template.xml"); }
std::string_view MapperTemplate() { return embedded::DataText("vdjlink/mapper_template.xml"); }
std::string_view AccessKeysTemplate() { return embedded::DataText("vdjlink/accesskeys_template.xml"); }

// ---- Registrations -------------------------------------------------------------

void SetBrowserInfoScriptBuilder(std::function<std::u16string(std::u16string_view)> builder) {
    Set(&Registrations::browserInfoScript, std::move(builder));
}
void SetMapperPlaceholderProcessor(std::function<std::u16string(std::u16string_view)> processor) {
    Set(&Registrations::placeholders, std::move(processor));
}
void SetCustomKeyMapRefresher(std::function<bool(bool)> refresher) {
    Set(&Registrations::customKeyMap, std::move(refresher));
}
void SetPadPageInstaller(std::function<void(bool)> installer) {
    Set(&Registrations::padPages, std::move(installer));
}

// ---- Texts ---------------------------------------------------------------------

std::u16string DeviceTextWithCommands(std::u16string_view presetDeviceText) {
    // Every occurrence of the marker is replaced, not only the first.
    return core::ReplaceAll(core::FromUtf8(DeviceTemplate()), kPresetCommandsMarker, presetDeviceText);
}

std::u16string MapperTextWithCommands(std::u16string_view presetMapperText, std::u16string_view browserScript,
                                      const std::vector<localization::LanguageTextEntry>& deviceMapperTexts) {
    // The command lines go in first, so their "%%key%%" placeholders are replaced by the scan
    // below.
    const std::u16string searched =
        core::ReplaceAll(core::FromUtf8(MapperTemplate()), kPresetCommandsMarker, presetMapperText);
    // The first text of each key wins: its replacement leaves nothing for a
    // later entry of the same key.
    auto textOf = [&](std::u16string_view key) -> const localization::LanguageTextEntry* {
        for (const auto& entry : deviceMapperTexts) {
            if (entry.Key == key) return &entry;
        }
        return nullptr;
    };
    std::u16string out;
    // The extra 4096 characters only estimate the growth from the inserted texts.
    out.reserve(searched.size() + 4096);
    std::size_t i = 0;
    while (i < searched.size()) {
        // The browser placeholder begins with "<", so it is matched one character before its "%%"
        // could be read as a key.
        if (searched.compare(i, kSongBrowserTagsPlaceholder.size(), kSongBrowserTagsPlaceholder) == 0) {
            out += browserScript;
            i += kSongBrowserTagsPlaceholder.size();
            continue;
        }
        if (searched.compare(i, 2, u"%%") == 0) {
            // In "a%%Play%%b", i is 1 and close is 7, so the key is the four characters "Play" and
            // the scan resumes at 9 on "b".
            const std::size_t close = searched.find(u"%%", i + 2);
            if (close != std::u16string::npos) {
                const std::u16string_view key = std::u16string_view(searched).substr(i + 2, close - i - 2);
                if (const auto* entry = textOf(key)) {
                    out += QuotedScriptText(entry->Text);
                    i = close + 2;
                    continue;
                }
            }
        }
        // When no key matches, only one character is copied, so an unknown key's closing "%%" can
        // open the next key. In "%%X%%Y%%" with only Y known, "%%X" stays and Y is replaced.
        out += searched[i];
        ++i;
    }
    return out;
}

std::u16string WithoutLineBreaksAndTabs(std::u16string_view text) {
    // Only CR LF pairs are removed; a lone CR or LF stays in the text.
    return core::ReplaceAll(core::ReplaceAll(text, u"\r\n", u""), u"\t", u"");
}

std::u16string AccessKeysSource(std::u16string_view vdjDocsPath) {
    const std::u16string path = PathIn(vdjDocsPath, kCustomMappers, kAccessKeysFile);
    const std::int64_t size = platform::FileSize(path);
    // An empty file, a missing one (negative size) or one over the limit falls back to the
    // built-in map, as does a failed read.
    if (size > 0 && size <= kMaxCustomAccessKeysBytes) {
        if (std::optional<std::string> bytes = platform::ReadFileBytes(path)) {
            std::u16string text;
            // The UTF-8 BOM is removed before decoding, and every line, the last included, is
            // ended with CR LF whatever endings the file had.
            for (const std::u16string& line : core::SplitLines(core::FromUtf8(core::StripUtf8Bom(*bytes)))) {
                text += line;
                text += u"\r\n";
            }
            return text;
        }
    }
    return core::FromUtf8(AccessKeysTemplate());
}

// ---- Writing -------------------------------------------------------------------

bool WriteVDJFiles(std::u16string_view presetDeviceText, std::u16string_view presetMapperText, bool resetCustom,
                   KeptBoxes* kept) {
    const core::ProcedureTrace trace(kTraceXtractVDJFiles, u"XtractVDJFiles");
    const std::u16string docs = core::Identity().VDJDocsPath;
    // An unknown documents folder ends the call with false and no box.
    if (docs.empty()) return false;
    if (!core::IsDirectory(docs)) {
        ShowError(kept, localization::LangVDJSettingsFileNotFound());
        return false;
    }

    // The three texts, whole, before any file is touched.
    const std::u16string device = DeviceTextWithCommands(presetDeviceText);
    // A short text only raises a warning; the call goes on and writes it.
    if (device.size() < kShortFileWarningLength) {
        ShowOrKeepBox(kept, localization::LangError(),
                      u"Problem creating Device File. Use the 'Restart the application, and use the "
                      u"'Reset Device Mapper Option in the tools menu.",
                      platform::kBoxOk);
    }
    std::u16string browserTags;
    core::WithSettings([&](core::Settings& s) { browserTags = s.BrowserTags; });
    const auto browserScript = Copy(&Registrations::browserInfoScript);
    // Without a registered builder, every browser placeholder becomes empty text.
    const std::u16string mapper = MapperTextWithCommands(
        presetMapperText, browserScript ? browserScript(browserTags) : std::u16string(), *localization::LangDeviceMapper.Get());
    if (mapper.size() < kShortFileWarningLength) {
        ShowOrKeepBox(kept, localization::LangError(),
                      u"Problem creating Device Mapper File. Use the 'Restart the application, and use "
                      u"the 'Reset Device Mapper Option in the tools menu.",
                      platform::kBoxOk);
    }
    std::u16string keyMap = AccessKeysSource(docs);
    // The keyboard map keeps its line breaks; only the device and mapper texts are made one line
    // below.
    if (const auto placeholders = Copy(&Registrations::placeholders)) keyMap = placeholders(keyMap);

    const std::u16string devices = PathIn(docs, kDevices);
    if (!EnsureFolder(devices)) {
        ShowError(kept, localization::LangVDJDeviceFolderNotFound());
        return false;
    }
    // Each failure returns at once, so a file written earlier in this sequence stays as written.
    if (!WriteWhole(platform::JoinPath(devices, kDeviceFile), WithoutLineBreaksAndTabs(device))) {
        ShowError(kept, localization::LangErrorCreatingDeviceFIle());
        return false;
    }
    const std::u16string mappers = PathIn(docs, kMappers);
    if (!EnsureFolder(mappers)) {
        ShowError(kept, localization::LangVDJMappersFolderNotFound());
        return false;
    }
    if (!WriteWhole(platform::JoinPath(mappers, kDeviceFile), WithoutLineBreaksAndTabs(mapper))) {
        ShowError(kept, localization::LangErrorCreatingDeviceMapperFIle());
        return false;
    }
    if (!WriteWhole(platform::JoinPath(mappers, kAccessKeysFile), keyMap)) {
        ShowError(kept, localization::LangErrorCreatingAccessKeysFile());
        return false;
    }

    // A custom map is reset only once it is kept whole.
    if (resetCustom && !KeepCustomKeyMapAside(docs)) {
        ShowError(kept, localization::LangErrorCreatingAccessKeysFile());
        return false;
    }
    // The refresher runs even without resetCustom, writing the custom map again from its source; a
    // false result ends the call after a box.
    if (const auto refresh = Copy(&Registrations::customKeyMap); refresh && !refresh(resetCustom)) {
        ShowError(kept, localization::LangErrorCreatingAccessKeysFile());
        return false;
    }
    EnsureFolder(PathIn(docs, kProgramFolder));  // a failure is of no consequence here
    // False asks the installer for the missing pages only, not all of them.
    if (const auto install = Copy(&Registrations::padPages)) install(false);
    return true;
}

bool XtractVDJFiles(bool /*force: every call writes all three files*/, bool resetCustom, KeptBoxes* kept) {
    return WriteVDJFiles(PresetDeviceText(), PresetMapperText(), resetCustom, kept);
}

}  // namespace vdjlink
