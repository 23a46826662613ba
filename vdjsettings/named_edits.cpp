#include "vdjsettings/named_edits.h"

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "vdjsettings/list_options.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"

namespace vdjsettings {
namespace {

constexpr bool kTraceChangeVDJSettings = false;

// Texts of the keyboard-controller edit.
constexpr std::u16string_view kKeyboardPrefix = u"<controller name=\"KEYBOARD\" mapper=\"";
constexpr std::u16string_view kKeyboardTest = u"<controller name=\"KEYBOARD\"";
constexpr std::u16string_view kOwnTest = u"<controller name=\"CorvalenSBox\"";
constexpr std::u16string_view kEmptyList = u"<controllersCustomization />";
constexpr std::u16string_view kListStart = u"<controllersCustomization>";
constexpr std::u16string_view kListEnd = u"</controllersCustomization>";
constexpr std::u16string_view kOwnEntry = u"<controller name=\"CorvalenSBox\" mapper=\"Corvalen\" />";
constexpr std::u16string_view kDefaultMap = u"KEYBOARD - AccessKeys";
constexpr std::u16string_view kCustomMap = u"KEYBOARD - CustomAccessKeys";

struct SetAction {
    std::u16string_view action;
    std::u16string_view option;
    std::u16string_view value;
};

constexpr SetAction kSetActions[] = {
    {u"loadSecurity", u"loadSecurity", u"silent"},
    {u"createMidiLogON", u"createMidiLog", u"yes"},
    {u"createMidiLogOFF", u"createMidiLog", u"no"},
    {u"midiLogLevelALL", u"midiLogLevel", u"all"},
    {u"CheckUpdatesOff", u"checkUpdates", u"no"},
    {u"samplerRootFolder", u"samplerRootFolder", u"Sampler"},
    {u"BrowseFirstLetterOff", u"browserSearchByFirstLetter", u"no"},
    {u"CheckUpdatesOn", u"checkUpdates", u"yes"},
    {u"exclusiveAudioAccess", u"exclusiveAudioAccess", u"no"},
    {u"FixSkin", u"skin", u"Default:Pro"},
    {u"showTipOfTheDay", u"showTipOfTheDay", u"no"},
    {u"showTutorials", u"showTutorials", u"no"},
    {u"dontLoginYes", u"dontLogin", u"yes"},
    {u"CoverFlowOff", u"coverFlow", u"no"},
};

const SetAction* FindSetAction(std::u16string_view action) {
    for (const SetAction& a : kSetActions) {
        if (a.action == action) return &a;
    }
    return nullptr;
}

// The pop-ups that VirtualDJ is not to show again, in the order they are added.
constexpr std::u16string_view kDontShowAgainItems[] = {
    u"backLoop", u"CorvalenVellisto-detected", u"videoskin", u"eqMode3", u"AutoSmartKey",
    u"eqMode5",  u"eqMode1",                   u"stems2023", u"cdjExportStems",
};

// A result becomes the store only when it is long enough to be a settings
// text at all (more than 20 characters).
void Adopt(VDJSettingsStore& store, VDJSettingsStore result) {
    if (result.size() > 20) {
        core::DebugLog(kTraceChangeVDJSettings, u"    Setting VDJ Settings to new Value.");
        store = std::move(result);
    }
}

// ---- Keyboard controller ----------------------------------------------------

enum class ControllerCase { None, EmptyList, NoKeyboard, OtherMap };

// What the keyboard-controller edit would do to a store.
struct ControllerPlan {
    ControllerCase which = ControllerCase::None;
    std::u16string currentMap;  // the keyboard controller's map (case OtherMap)

    friend bool operator==(const ControllerPlan&, const ControllerPlan&) = default;
};

struct ControllerTexts {
    bool custom = false;
    std::u16string_view map;      // the wanted map
    std::u16string entry;         // the keyboard controller's entry on that map
    std::u16string question;      // the named text of the question
};

ControllerTexts TextsFor(bool custom) {
    ControllerTexts t;
    t.custom = custom;
    t.map = custom ? kCustomMap : kDefaultMap;
    t.entry = std::u16string(kKeyboardPrefix) + std::u16string(t.map) + u"\" />";
    t.question = custom ? localization::LangChangeToDefaultCustomAccessKeysLayout()
                        : localization::LangChangeToDefaultAccessKeysLayout();
    return t;
}

ControllerPlan PlanControllerEdit(std::u16string_view store, const ControllerTexts& t) {
    ControllerPlan plan;
    if (core::Contains(store, kEmptyList)) {
        plan.which = ControllerCase::EmptyList;
    } else if (!core::Contains(store, kKeyboardTest)) {
        plan.which = ControllerCase::NoKeyboard;
    } else {
        const std::size_t p = core::Find(store, kKeyboardPrefix);
        if (p == core::npos) return plan;
        const std::size_t nameStart = p + kKeyboardPrefix.size();
        const std::size_t quote = store.find(u'"', nameStart);
        plan.currentMap = std::u16string(store.substr(nameStart, (quote == core::npos ? store.size() : quote) - nameStart));
        const bool wanted = t.custom ? plan.currentMap.starts_with(kCustomMap)
                                     : core::Contains(plan.currentMap, u" AccessKeys");
        if (!wanted) plan.which = ControllerCase::OtherMap;
    }
    return plan;
}

std::u16string QuestionFor(const ControllerPlan& plan, const ControllerTexts& t) {
    if (plan.which == ControllerCase::OtherMap) {
        return core::ReplaceAll(localization::LangYourCurrentKeyboardMappingis() + u"'" + plan.currentMap + u"'\r\n" +
                                    t.question,
                                u"^", u"\r");
    }
    return t.custom ? t.question : core::ReplaceAll(t.question, u"^", u"\r");
}

VDJSettingsStore ApplyControllerEdit(const VDJSettingsStore& store, const ControllerPlan& plan,
                                     const ControllerTexts& t) {
    switch (plan.which) {
        case ControllerCase::EmptyList: {
            core::DebugLog(kTraceChangeVDJSettings, u"    Found EMpty ControllerCUstomisation. Adding Details.");
            const std::u16string block = std::u16string(kListStart) + u"\r\n" + std::u16string(9, u' ') + t.entry +
                                         u"\r\n" + std::u16string(12, u' ') + std::u16string(kOwnEntry) + u"\r\n" +
                                         std::u16string(8, u' ') + std::u16string(kListEnd);
            return core::ReplaceAll(store, kEmptyList, block);
        }
        case ControllerCase::NoKeyboard: {
            VDJSettingsStore result =
                core::ReplaceAll(store, kListStart, std::u16string(kListStart) + u"\r\n\t\t\t" + t.entry);
            if (!core::Contains(result, kOwnTest)) {
                result = core::ReplaceAll(result, kListStart,
                                          std::u16string(kListStart) + u"\r\n\t\t\t" + std::u16string(kOwnEntry));
            }
            return result;
        }
        case ControllerCase::OtherMap:
            core::DebugLog(kTraceChangeVDJSettings, t.custom ? u"    Changing Keyboard Layout to Custom AccessKeys."
                                                             : u"    Changing Keyboard Layout to AccessKeys.");
            // The closing quote belongs to the replaced text, so a controller
            // whose map name only begins with the current name stays as it is.
            return core::ReplaceAll(store, std::u16string(kKeyboardPrefix) + plan.currentMap + u"\"",
                                    std::u16string(kKeyboardPrefix) + std::u16string(t.map) + u"\"");
        case ControllerCase::None: break;
    }
    return store;
}

void ChangeKeyboardController(bool custom) {
    const ControllerTexts t = TextsFor(custom);
    const VDJSettingsStore first = ReadVDJSettings();
    if (first.empty()) {
        core::DebugLog(kTraceChangeVDJSettings, u"    VDJSettingsStore is Empty. Exiting.");
        return;
    }
    const ControllerPlan agreed = PlanControllerEdit(first, t);
    if (agreed.which == ControllerCase::None) {
        core::DebugLog(kTraceChangeVDJSettings, u"    No Changes detected. exiting without saving.");
        return;
    }
    // The question waits without the lock: the engine thread may read and
    // write settings.xml meanwhile.
    if (platform::ShowMessageBox(u"", QuestionFor(agreed, t), platform::kBoxYesNo) != platform::kAnswerYes) return;

    const auto lock = LockVDJSettingsFile();
    const VDJSettingsStore fresh = ReadVDJSettings();
    if (fresh.empty() || !(PlanControllerEdit(fresh, t) == agreed)) return;
    const VDJSettingsStore changed = ApplyControllerEdit(fresh, agreed, t);
    if (changed == fresh) {
        core::DebugLog(kTraceChangeVDJSettings, u"    No Changes detected. exiting without saving.");
        return;
    }
    core::DebugLog(kTraceChangeVDJSettings, u"    VDJ Settings have changed. Saving Settings.");
    WriteVDJSettings(changed);
}

}  // namespace

void ChangeVDJSettings(std::u16string_view action) {
    const core::ProcedureTrace trace(kTraceChangeVDJSettings, u"ChangeVDJSettings");
    core::DebugLog(kTraceChangeVDJSettings, [&] { return u"    Setting to Change: " + std::u16string(action); });
    if (action == u"Controller" || action == u"CustomController") {
        ChangeKeyboardController(action == u"CustomController");
        return;
    }

    const auto lock = LockVDJSettingsFile();
    VDJSettingsStore store = ReadVDJSettings();
    if (store.empty()) {
        core::DebugLog(kTraceChangeVDJSettings, u"    VDJSettingsStore is Empty. Exiting.");
        return;
    }
    const VDJSettingsStore original = store;

    if (const SetAction* set = FindSetAction(action)) {
        Adopt(store, SetValueInTags(store, set->option, set->value));
    } else if (action == u"DontShowAgain") {
        VDJSettingsStore result = store;
        for (std::u16string_view item : kDontShowAgainItems) result = AddItemToVDJSettingsList(result, u"dontShowAgain", item);
        Adopt(store, std::move(result));
    } else if (action == u"controllersNotification") {
        Adopt(store, AddItemToVDJSettingsList(store, u"controllersNotification", u"CorvalenVellisto"));
    } else if (action == u"ClearRecordSettings") {
        store = SetValueInTags(store, u"recordFile", u"");
    } else if (action == u"SideView") {
        if (core::Contains(store, u"<sideView />")) {
            core::DebugLog(kTraceChangeVDJSettings, u"    Found EMpty SideView. Adding Details.");
            store = core::ReplaceAll(store, u"<sideView />", u"<sideView>automix</sideView>");
        }
    } else if (action == u"HideSongInfo") {
        store = core::ReplaceAll(store, u"<hideSongInfo>yes</hideSongInfo>", u"<hideSongInfo>no</hideSongInfo>");
    }

    if (store == original) {
        core::DebugLog(kTraceChangeVDJSettings, u"    No Changes detected. exiting without saving.");
        return;
    }
    core::DebugLog(kTraceChangeVDJSettings, u"    VDJ Settings have changed. Saving Settings.");
    WriteVDJSettings(store);
}

}  // namespace vdjsettings
