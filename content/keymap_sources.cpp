#include "content/keymap_sources.h"

#include "content/custom_keymap.h"
#include "content/keymap_files.h"
#include "content/keymap_tags.h"
#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/http_client.h"
#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "shell/update_check.h"
#include "vdjsettings/named_edits.h"

namespace content {

namespace {

constexpr std::u16string_view kKeyboardMapperOpening = u"<mapper device=\"KEYBOARD\"";

std::u16string KeptSourcePath() {
    const std::u16string folder = CustomMappersPath();
    return folder.empty() ? std::u16string() : platform::JoinPath(folder, kCustomKeymapKept);
}

// Replaces the source with the bytes, keeping the previous source as the
// backup. False when nothing was written.
bool ReplaceSourceBytes(std::string_view bytes) {
    const std::u16string source = CustomKeymapSourcePath();
    if (source.empty()) return false;
    const bool hadSource = platform::FileSize(source) >= 0;
    return platform::ReplaceFileContents(source, bytes, hadSource ? KeptSourcePath() : std::u16string());
}

std::string TextFileBytes(std::u16string_view text) {
    std::string bytes = KeymapBytesFromText(text);
    bytes += "\r\n";
    return bytes;
}

std::string_view PerformanceKeymap() { return embedded::DataText("content/performance_keymap.xml"); }
std::string_view PerformanceKeymapHelp() { return embedded::DataText("content/performance_keymap_help.html"); }

// A keymap text as the tag readers search it: its lines joined.
std::u16string WithoutLineEnds(std::u16string_view text) {
    std::u16string joined;
    joined.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\r' && c != u'\n') joined += c;
    return joined;
}

core::HttpResult Fetch(std::u16string_view url, std::int64_t maxBytes) {
    const int window = platform::IsWindowOpen(core::kMainWindow) ? core::kMainWindow : 0;
    return core::HttpGetWaiting({.url = core::ToUtf8(url), .maxBytes = maxBytes}, window);
}

}  // namespace

std::string HelpPageBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') out += "</br>";
        out += text[i];
    }
    return out;
}

bool IsAcceptableDownloadedKeymap(std::string_view bytes) {
    return static_cast<std::int64_t>(bytes.size()) <= kMaxDownloadedKeymapBytes &&
           bytes.find("<mapper device=\"KEYBOARD\"") != std::string_view::npos &&
           bytes.find("</mapper>") != std::string_view::npos;
}

void CustomMapperFolder() {
    const std::u16string folder = CustomMappersPath();
    if (folder.empty() || core::IsDirectory(folder)) return;
    platform::CreateFolder(folder);
    const std::u16string inMappers = DeployedCustomKeymapPath();
    if (platform::FileSize(inMappers) >= 0 && core::IsDirectory(folder)) {
        platform::CopyFileWhole(inMappers, CustomKeymapSourcePath(), true);
    }
}

namespace {

// Writes the built-in keymap as the source and its help page; false when the
// source was not written (the help page is written in any case it can be).
bool WriteBuiltInCustomKeymap(std::u16string_view keymapId) {
    const std::u16string docs = core::Identity().VDJDocsPath;
    if (docs.empty()) {
        core::DebugLog(true, u"    InstallBuiltInCustomKeymap: VirtualDJ's documents folder is not known");
        return false;
    }
    if (!core::IsDirectory(docs) || !core::IsDirectory(CustomMappersPath())) return false;
    if (keymapId != kPerformanceKeymapId) return false;
    if (PerformanceKeymap().empty()) {
        core::DebugLog(true, u"    Not in this build: the performance keymap");
        return false;
    }
    const bool written = ReplaceSourceBytes(TextFileBytes(core::FromUtf8(PerformanceKeymap())));
    if (written) {
        platform::ReplaceFileContents(CustomKeymapHelpPath(), HelpPageBytes(PerformanceKeymapHelp()) + "\r\n");
    }
    return written;
}

}  // namespace

void InstallBuiltInCustomKeymap(std::u16string_view keymapId) { WriteBuiltInCustomKeymap(keymapId); }

bool HasPerformanceKeymap() { return !PerformanceKeymap().empty(); }

float BuiltInPerformanceKeymapVersion() { return KeymapVersionOf(WithoutLineEnds(core::FromUtf8(PerformanceKeymap()))); }

void ReinstallBuiltInKeymapIfNewer() {
    if (GetIDFromCustomKeymap() != kPerformanceKeymapId) return;
    if (!(BuiltInPerformanceKeymapVersion() > GetVersionFromCustomKeymap())) return;
    InstallBuiltInCustomKeymap(kPerformanceKeymapId);
}

void UsePerformanceKeymap() {
    // A source that was not written is not deployed, nor made VirtualDJ's
    // map: VirtualDJ keeps the map it had rather than switch to whatever the
    // custom keymap held before.
    if (!WriteBuiltInCustomKeymap(kPerformanceKeymapId)) {
        platform::ShowMessageBox(localization::LangError(), localization::LangVDJDocsWriteError(), platform::kBoxOk);
        return;
    }
    CheckCustomKeyMapFile();
    vdjsettings::ChangeVDJSettings(u"CustomController");
    platform::ShowMessageBox(u"", localization::LangCustomKeymapInfo(), platform::kBoxOk);
}

void UpdateCustomKeymapFromServer(std::u16string_view keymapId) {
    if (keymapId != kPerformanceKeymapId) return;
    const std::u16string server = shell::UpdateServerAddress();
    if (server.empty() || CustomMappersPath().empty()) return;
    const float local = GetVersionFromCustomKeymap();
    if (!(KeymapVersionFromText(shell::KeymapServerVersion()) > local)) return;

    const core::HttpResult keymap = Fetch(server + u"/download/thpkm.ckm", kMaxDownloadedKeymapBytes);
    if (!keymap.ok || !IsAcceptableDownloadedKeymap(keymap.body)) return;
    const std::u16string text = KeymapTextFromBytes(keymap.body);
    if (!(KeymapVersionOf(text) > GetVersionFromCustomKeymap())) return;
    if (!ReplaceSourceBytes(TextFileBytes(text))) return;

    const core::HttpResult help = Fetch(server + u"/download/thpkm.ckh", kMaxDownloadedHelpBytes);
    if (!help.ok) return;
    if (help.body.find("</html>") != std::string::npos) {
        const std::string helpText = KeymapBytesFromText(KeymapTextFromBytes(help.body));
        platform::ReplaceFileContents(CustomKeymapHelpPath(), HelpPageBytes(helpText) + "\r\n");
    }
    // The new keymap's own title: the copy in "Mappers" is only regenerated
    // later, and still names the keymap that was deployed before.
    platform::ShowMessageBox(u"Custom mKeymap Updated", KeymapTitleOf(WithoutLineEnds(text)), platform::kBoxOk);
}

void ImportCustomKeymap() {
    if (platform::ShowMessageBox(u"", localization::LangRUSureUwantToImportCustomAccessKeysFile(),
                                 platform::kBoxYesNo) != platform::kAnswerYes)
        return;
    const std::u16string chosen = platform::OpenFileChooser(localization::LangCustomAccessKeysImportFileRequester(),
                                                            u"", u"Controller Map File (*.xml)|*.xml;*.map", 0);
    if (chosen.empty()) return;
    const std::optional<std::string> bytes = ReadKeymapFileBytes(chosen);
    if (!bytes) return;
    if (bytes->find("<mapper device=\"KEYBOARD\"") == std::string::npos) {
        platform::ShowMessageBox(localization::LangError(), localization::LangNotValidCustomAccessKeysFile(),
                                 platform::kBoxOk);
        return;
    }
    if (!ReplaceSourceBytes(*bytes)) {
        platform::ShowMessageBox(localization::LangError(), localization::LangVDJDocsWriteError(), platform::kBoxOk);
        return;
    }
    platform::SleepMs(100);
    CheckCustomKeyMapFile();

    // The help page beside the chosen file: the last of .help, .html, .htm
    // that exists wins.
    const std::size_t slash = chosen.find_last_of(u"\\/");
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : chosen.substr(0, slash + 1);
    std::u16string name = slash == std::u16string::npos ? chosen : chosen.substr(slash + 1);
    if (const std::size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
    const std::u16string helpTarget = CustomKeymapHelpPath();
    for (std::u16string_view extension : {u".help", u".html", u".htm"}) {
        const std::u16string help = folder + name + std::u16string(extension);
        const std::int64_t size = platform::FileSize(help);
        if (size < 0 || size > kMaxKeymapFileBytes) continue;
        platform::CopyFileWhole(help, helpTarget, true);
    }

    if (platform::ShowMessageBox(u"", localization::LangImportCustomKeymapOK(), platform::kBoxYesNo) ==
        platform::kAnswerYes) {
        vdjsettings::ChangeVDJSettings(u"CustomController");
    }
}

}  // namespace content
