#include "vdjsettings/settings_backup.h"

#include <array>
#include <optional>
#include <utility>

#include "announce/services.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/windows_version.h"
#include "vdjsettings/named_edits.h"

namespace vdjsettings {

namespace {

constexpr char16_t kNot = u'\u00AC';

// The older rule's reverse: "¬¬" to a double quote, then "^^" to CR LF.
std::u16string UnescapeOldRule(std::u16string_view stored) {
    return core::ReplaceAll(core::ReplaceAll(stored, u"¬¬", u"\""), u"^^", u"\r\n");
}

struct BlockKind {
    std::u16string_view startMarker;
    std::u16string_view endMarker;
    std::u16string core::Settings::*backup;
    std::u16string (*backupQuestion)();
    std::u16string (*restoreQuestion)();
};

const BlockKind kAudio{u"<audioConfig ", u"</audioConfig>", &core::Settings::AudiosettingsBackup,
                       &localization::LangAudioBackupMessage, &localization::LangAudioRestoreMessage};
const BlockKind kBroadcast{u"<broadcast>", u"</broadcast>", &core::Settings::BroadcastSettingsBackup,
                           &localization::LangBroadcastBackupMessage, &localization::LangBroadcastRestoreMessage};

void ShowError(std::u16string_view text) { platform::ShowMessageBox(localization::LangError(), text, platform::kBoxOk); }
bool AskYes(std::u16string_view title, std::u16string_view text) {
    return platform::ShowMessageBox(title, text, platform::kBoxYesNo) == platform::kAnswerYes;
}

void Backup(const BlockKind& kind, VDJSettingsStore store) {
    if (store.empty()) store = ReadVDJSettings();
    const BlockSpan span = FindSettingsBlock(store, kind.startMarker, kind.endMarker);
    if (!span.Found()) {
        ShowError(localization::LangBackupFailed());
        return;
    }
    std::u16string escaped = EscapeSettingsBlock(std::u16string_view(store).substr(span.start, span.length));
    if (!AskYes(localization::LangBackup(), kind.backupQuestion())) return;
    std::u16string earlier =
        core::WithSettings([&](core::Settings& s) { return std::exchange(s.*kind.backup, escaped); });
    if (!core::SaveSettings()) {
        // Not stored: the earlier backup stays the one in force, as it is on disk.
        core::WithSettings([&](core::Settings& s) {
            if (s.*kind.backup == escaped) s.*kind.backup = std::move(earlier);
        });
        ShowError(localization::LangBackupFailed());
        return;
    }
    platform::ShowMessageBox(localization::LangInfo(), localization::LangBackupSuccess(), platform::kBoxOk);
}

// The store with the first block's content replaced; nothing when the store
// holds no block.
std::optional<VDJSettingsStore> WithBlock(std::u16string_view store, const BlockKind& kind, std::u16string_view block) {
    const BlockSpan span = FindSettingsBlock(store, kind.startMarker, kind.endMarker);
    if (!span.Found()) return std::nullopt;
    VDJSettingsStore result(store.substr(0, span.start));
    result += block;
    result += store.substr(span.start + span.length);
    return result;
}

int Restore(const BlockKind& kind, VDJSettingsStore store) {
    const bool readHere = store.empty();
    if (readHere) store = ReadVDJSettings();
    const std::u16string stored = core::WithSettings([&](core::Settings& s) { return s.*kind.backup; });
    if (stored.empty()) {
        ShowError(localization::LangNoBackupFound());
        return 0;
    }
    const std::u16string block = UnescapeSettingsBlock(stored);
    // A block never holds its own end marker; a stored text that does is not
    // a backup of this block and would break the file's structure.
    if (!FindSettingsBlock(store, kind.startMarker, kind.endMarker).Found() || block.empty() ||
        core::Contains(block, kind.endMarker)) {
        ShowError(localization::LangRestoreFailed());
        return 0;
    }
    if (!AskYes(localization::LangRestore(), kind.restoreQuestion())) return 0;

    auto lock = LockVDJSettingsFile();
    if (readHere) store = ReadVDJSettings();
    const std::optional<VDJSettingsStore> restored = WithBlock(store, kind, block);
    if (!restored || WriteVDJSettings(*restored) == 0) {
        lock.unlock();
        ShowError(localization::LangRestoreFailed());
        return 0;
    }
    lock.unlock();
    platform::ShowMessageBox(localization::LangInfo(), localization::LangRestoreSuccess(), platform::kBoxOk);
    return 1;
}

}  // namespace

std::u16string EscapeSettingsBlock(std::u16string_view block) {
    std::u16string out(kBackupVersionMarker);
    out.reserve(block.size() + block.size() / 8 + kBackupVersionMarker.size());
    for (std::size_t i = 0; i < block.size(); ++i) {
        const char16_t c = block[i];
        if (c == u'"') {
            out += u"¬¬";
        } else if (c == u'\r' && i + 1 < block.size() && block[i + 1] == u'\n') {
            out += u"^^";
            ++i;
        } else if (c == kNot) {
            out += u"¬-";
        } else if (c == u'^') {
            out += u"^-";
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string UnescapeSettingsBlock(std::u16string_view stored) {
    if (!stored.starts_with(kBackupVersionMarker)) return UnescapeOldRule(stored);
    stored.remove_prefix(kBackupVersionMarker.size());
    std::u16string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const char16_t c = stored[i];
        const char16_t next = i + 1 < stored.size() ? stored[i + 1] : u'\0';
        if (c == kNot && next == kNot) {
            out += u'"';
            ++i;
        } else if (c == kNot && next == u'-') {
            out += kNot;
            ++i;
        } else if (c == u'^' && next == u'^') {
            out += u"\r\n";
            ++i;
        } else if (c == u'^' && next == u'-') {
            out += u'^';
            ++i;
        } else {
            out += c;  // not written by the escape: kept as it stands
        }
    }
    return out;
}

BlockSpan FindSettingsBlock(std::u16string_view text, std::u16string_view startMarker, std::u16string_view endMarker) {
    BlockSpan span;
    const std::size_t start = core::Find(text, startMarker);
    if (start == std::u16string_view::npos) return span;
    const std::size_t content = start + startMarker.size();
    const std::size_t end = core::Find(text, endMarker, content);
    if (end == std::u16string_view::npos || end == content) return span;
    span.start = content;
    span.length = end - content;
    return span;
}

void AudioSettingsBackup(VDJSettingsStore store) { Backup(kAudio, std::move(store)); }
void BroadcastSettingsBackup(VDJSettingsStore store) { Backup(kBroadcast, std::move(store)); }
int AudioSettingsRestore(VDJSettingsStore store) { return Restore(kAudio, std::move(store)); }
int BroadcastSettingsRestore(VDJSettingsStore store) { return Restore(kBroadcast, std::move(store)); }

namespace {

struct KeptBlock {
    std::array<std::u16string_view, 2> currentStarts;
    std::array<std::u16string_view, 2> defaultStarts;
    std::u16string_view endMarker;
};

const std::array<KeptBlock, 4> kKeptBlocks = {{
    {{u"<audioConfig ", u""}, {u"<audioConfig ", u""}, u"</audioConfig>"},
    {{u"<broadcast>", u""}, {u"<broadcast>", u""}, u"</broadcast>"},
    {{u"<controllersCustomization>", u""}, {u"<controllersCustomization>", u""}, u"</controllersCustomization>"},
    {{u"<controllersNotification>", u"<controllersNotification modified=\"yes\">"},
     {u"<controllersNotification>", u"<controllersNotification modified=\"yes\">"},
     u"</controllersNotification>"},
}};

// The block found with the first start form that yields one.
BlockSpan FindWithEither(std::u16string_view text, const std::array<std::u16string_view, 2>& starts,
                         std::u16string_view end) {
    for (std::u16string_view start : starts) {
        if (start.empty()) continue;
        const BlockSpan span = FindSettingsBlock(text, start, end);
        if (span.Found()) return span;
    }
    return {};
}

}  // namespace

int ResetVDJSettings(VDJSettingsStore store) {
    const bool readHere = store.empty();
    if (readHere) store = ReadVDJSettings();
    if (store.empty()) return 0;
    if (!AskYes(u"FYI", core::ReplaceAll(localization::LangResetVDJSettingsAsk(), u"^", u"\r"))) return 0;
    const bool keep = AskYes(u"TYI", core::ReplaceAll(localization::LangResetVDJSettingsKeepABC(), u"^", u"\r"));

    auto lock = LockVDJSettingsFile();
    if (readHere) {
        VDJSettingsStore fresh = ReadVDJSettings();
        if (!fresh.empty()) store = std::move(fresh);
    }
    VDJSettingsStore result = core::FromUtf8(embedded::DataText("vdjsettings/DefaultVDJSettings.xml"));
    bool kept = true;
    if (keep) {
        for (const KeptBlock& block : kKeptBlocks) {
            const BlockSpan current = FindWithEither(store, block.currentStarts, block.endMarker);
            const BlockSpan target = FindWithEither(result, block.defaultStarts, block.endMarker);
            if (!current.Found() || !target.Found()) {
                kept = false;
                continue;
            }
            result.replace(target.start, target.length, std::u16string_view(store).substr(current.start, current.length));
        }
    }
    if (!kept || WriteVDJSettings(result) == 0) {
        lock.unlock();
        ShowError(localization::LangRestoreFailed());
        return 0;
    }
    lock.unlock();
    platform::ShowMessageBox(localization::LangInfo(), localization::LangRestoreSuccess(), platform::kBoxOk);

    if (announce::GetCurrentKeymapName() == u"Not Set") ChangeVDJSettings(u"Controller");
    if (platform::RunningWindowsVersion() == platform::WindowsVersion::Other) {
        ChangeVDJSettings(u"loadSecurity");
        ChangeVDJSettings(u"CheckUpdatesOff");
    }
    for (std::u16string_view edit : {u"CoverFlowOff", u"BrowseFirstLetterOff", u"showTutorials", u"showTipOfTheDay",
                                     u"controllersNotification", u"DontShowAgain"}) {
        ChangeVDJSettings(edit);
    }
    return 1;
}

}  // namespace vdjsettings
