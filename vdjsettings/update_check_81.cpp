#include "vdjsettings/update_check_81.h"

#include <atomic>
#include <string>

#include "core/diagnostics.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "platform/files.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"

namespace vdjsettings {
namespace {

constexpr bool kTraceCheck81SaveUpdateSetting = false;
constexpr std::int64_t kLargestVDJ81Executable = 100'000'000;

std::atomic<bool> g_isVDJ81{false};

std::u16string SavedCheckUpdates() {
    return core::WithSettings([](core::Settings& s) { return s.SavedCheckUpdates; });
}

void SetSavedCheckUpdates(std::u16string value) {
    core::WithSettings([&](core::Settings& s) { s.SavedCheckUpdates = std::move(value); });
}

void Start(std::u16string_view executable) {
    // A "yes" still kept from a run that never reported its end stays kept:
    // settings.xml then holds the "no" the program wrote, not the user's choice.
    const bool pending = SavedCheckUpdates() == u"yes";
    if (platform::FileSize(executable) > kLargestVDJ81Executable) {
        core::DebugLog(kTraceCheck81SaveUpdateSetting, u"    file to large to be 8.1. exiting.");
        if (!pending) SetSavedCheckUpdates(u"");
        g_isVDJ81 = false;
        return;
    }
    g_isVDJ81 = true;

    const auto lock = LockVDJSettingsFile();
    const VDJSettingsStore text = ReadVDJSettings();
    if (text.size() <= 100) return;
    if (!pending) SetSavedCheckUpdates(GetValueFromTags(text, u"checkUpdates"));
    core::DebugLog(kTraceCheck81SaveUpdateSetting, [] { return u"    start: " + SavedCheckUpdates(); });
    if (SavedCheckUpdates() != u"yes") return;
    // The kept "yes" is in the settings file before the "no" is in
    // settings.xml: a program that ends before VirtualDJ reports its end
    // still puts the user's choice back at its next run.
    if (!pending && !core::SaveSettings()) {
        core::DebugLog(kTraceCheck81SaveUpdateSetting, u"    settings not saved: checkupdate left as it is.");
        SetSavedCheckUpdates(u"");
        return;
    }
    core::DebugLog(kTraceCheck81SaveUpdateSetting, u"    temporary changing checkupdate to no.");
    const VDJSettingsStore changed = SetValueInTags(text, u"checkUpdates", u"no");
    if (changed != text) WriteVDJSettings(changed);
}

void End() {
    if (SavedCheckUpdates() != u"yes") return;
    core::DebugLog(kTraceCheck81SaveUpdateSetting, u"    Restoring checkupdate setting.");
    const auto lock = LockVDJSettingsFile();
    const VDJSettingsStore text = ReadVDJSettings();
    // Unusable text or a failed write: the "yes" stays kept for the next end.
    if (text.size() <= 100) return;
    const VDJSettingsStore changed = SetValueInTags(text, u"checkUpdates", u"yes");
    if (changed != text && WriteVDJSettings(changed) == 0) return;
    g_isVDJ81 = false;
    SetSavedCheckUpdates(u"");
}

}  // namespace

void Check81SaveUpdateSetting(std::u16string_view mode, std::u16string_view executable) {
    core::DebugLog(kTraceCheck81SaveUpdateSetting, [&] { return u"    File: " + std::u16string(executable); });
    core::DebugLog(kTraceCheck81SaveUpdateSetting, [&] { return u"    Mode: " + std::u16string(mode); });
    if (mode == u"start") {
        Start(executable);
    } else if (mode == u"end") {
        End();
    }
    core::DebugLog(kTraceCheck81SaveUpdateSetting,
                   [] { return std::u16string(u"    isVDJ81: ") + (g_isVDJ81 ? u"1" : u"0"); });
}

bool IsVDJ81() { return g_isVDJ81; }

}  // namespace vdjsettings
