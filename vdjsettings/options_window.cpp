#include "vdjsettings/options_window.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/diagnostics.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/gui.h"
#include "shell/program_body.h"
#include "vdjsettings/mapper_talkover.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_backup.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/settings_value_table.h"
#include "vdjsettings/value_chooser.h"

namespace vdjsettings {

namespace {

constexpr int kFontInterface = 1;
constexpr bool kTraceOpenSettingsPanel = false;

// The program's own options and the settings they stand for.
std::u16string* OwnSetting(core::Settings& s, std::u16string_view name) {
    if (name == u"talkoverLevel") return &s.TalkoverLevel;
    if (name == u"talkoverTime") return &s.TalkoverTime;
    if (name == u"DontAnnounceDeckLoadWithAutomix") return &s.CorvalenDontAnnounceDeckLoadWithAutomix;
    if (name == u"CheckBroadcastwithMicActivate") return &s.CorvalenCheckBroadcastwithMicActivate;
    if (name == u"DontAnnouncebrowserWhenUsingPrelisten") return &s.CorvalenDontAnnouncebrowserWhenUsingPrelisten;
    if (name == u"CreateSampleBankAs") return &s.CorvalenCreateSampleBankAs;
    return nullptr;
}

void Speak(std::u16string_view text) { core::Speak(text, 1, u""); }

// The value as the list shows and the speech says it: a secret option's value
// as one asterisk per character ("Not Set" stays readable).
std::u16string Listed(std::u16string_view name, std::u16string_view shown) {
    if (!IsSecretOption(name) || shown == kNotSet) return std::u16string(shown);
    return std::u16string(shown.size(), u'*');
}

std::u16string Row(std::u16string_view name, std::u16string_view value) {
    std::u16string row(name);
    row += u'\n';
    row += value;
    return row;
}

// One change of a VirtualDJ option, kept for the closing write.
struct OptionChange {
    std::u16string name;
    std::u16string value;
};

struct PanelState {
    VDJSettingsStore working;
    std::vector<OptionChange> changes;
    bool quit = false;
    bool reset = false;
};

void ChangeSelectedOption(PanelState& state) {
    const int row = platform::GetControlState(kOptionsList);
    const std::u16string name = row < 0 ? u"" : platform::GetItemText(kOptionsList, row, 0);
    // A secret's row is masked: its real value comes from the working text.
    const std::u16string shown = row < 0              ? u""
                                 : IsSecretOption(name) ? ShownOptionValue(GetValueFromTags(state.working, name))
                                                        : platform::GetItemText(kOptionsList, row, 1);
    // The value as chosen or typed, in the form the list shows: what the user
    // typed is what is stored, escaped once.
    const std::u16string chosen = ChooseOptionValue(name, shown, platform::WindowHandle(kOptionsWindow));
    platform::ActivateWindow(kOptionsWindow);
    if (chosen == shown) {
        Speak(localization::LangOptionsWindowNoChangesMade());
        return;
    }
    const std::u16string said = localization::LangOptionsWidowsUpdated() + u" " + name + u" " +
                                localization::LangOptionsWindowTo() + u" " + Listed(name, chosen);
    if (IsOwnOption(name)) {
        platform::SetItemText(kOptionsList, row, chosen, 1);
        if (name != u"talkoverLevel" && name != u"talkoverTime") {
            core::WithSettings([&](core::Settings& s) { *OwnSetting(s, name) = chosen; });
        }
        Speak(said);
        return;
    }
    const std::u16string stored = StoredOptionValue(chosen);
    VDJSettingsStore candidate = SetValueInTags(state.working, name, stored);
    if (candidate == state.working || candidate.size() <= 200) return;
    state.working = std::move(candidate);
    state.changes.push_back({name, stored});
    platform::SetItemText(kOptionsList, row, Listed(name, ShownOptionValue(GetValueFromTags(state.working, name))), 1);
    Speak(said);
}

void ApplyFilter(const PanelState& state) {
    const std::u16string filter = platform::GetControlText(kOptionsFilter);
    platform::ClearItems(kOptionsList);
    const int rows = PopulateVDJSettingsList(filter, state.working);
    if (filter.empty()) return;
    Speak(core::NumberToText(rows) + u" " + localization::LangResultsFound());
    platform::SetFocusedControl(kOptionsList);
}

std::u16string MissingHelpList() {
    std::u16string list;
    for (int i = 0, n = platform::CountItems(kOptionsList); i < n; ++i) {
        const std::u16string name = platform::GetItemText(kOptionsList, i, 0);
        if (OptionHelpText(name).empty()) list += u"!" + name + u"!\r\n";
    }
    return list;
}

void SpeakHelp() {
    if (platform::FocusedControl() != kOptionsList) {
        Speak(localization::LangOptionsWindowF1());
        return;
    }
    const int row = platform::GetControlState(kOptionsList);
    if (row < 0) {
        Speak(localization::LangOptionsWindowF1());
        return;
    }
    const std::u16string help = OptionHelpText(platform::GetItemText(kOptionsList, row, 0));
    Speak(help.empty() ? std::u16string(u"No Help Available for this setting.") : help);
}

// The kept changes, one by one in order, on a fresh read of settings.xml.
// False when they could not be stored: the file could not be read or written.
bool WriteChanges(const PanelState& state) {
    if (state.changes.empty()) {
        core::DebugLog(kTraceOpenSettingsPanel, u"    No Changes detected. exiting without saving.");
        return true;
    }
    core::DebugLog(kTraceOpenSettingsPanel, u"    VDJ Settings have changed. Saving Settings.");
    return EditVDJSettings([&state](const VDJSettingsStore& fresh) {
        VDJSettingsStore text = fresh;
        for (const OptionChange& change : state.changes) {
            VDJSettingsStore next = SetValueInTags(text, change.name, change.value);
            if (next.size() > 200) text = std::move(next);
        }
        return text;
    }) != 0;
}

}  // namespace

bool IsOwnOption(std::u16string_view name) {
    core::Settings probe;
    return OwnSetting(probe, name) != nullptr;
}

std::u16string OwnOptionValue(std::u16string_view name) {
    return core::WithSettings([&](core::Settings& s) {
        const std::u16string* setting = OwnSetting(s, name);
        return setting ? *setting : std::u16string();
    });
}

std::u16string OptionHelpText(std::u16string_view name) {
    const std::u16string key = u"!" + std::u16string(name) + u"!";
    const auto help = localization::LangOptionsHelp.Get();
    if (!help) return u"";
    for (const localization::LanguageTextEntry& entry : *help) {
        if (entry.Key == key) return entry.Text;
    }
    return u"";
}

int PopulateVDJSettingsList(std::u16string_view filter, std::u16string_view working) {
    int rows = 0;
    const std::u16string lowerFilter = core::ToLower(filter);
    for (const SettingEntry& entry : SettingsValueTable()) {
        if (!lowerFilter.empty() && !core::Contains(core::ToLower(entry.name), lowerFilter)) continue;
        std::u16string value;
        if (entry.kind == SettingKind::Corvalen) {
            value = OwnOptionValue(entry.name);
        } else {
            value = GetValueFromTags(working, entry.name);
            if (value == kNotAvailable) continue;
            value = Listed(entry.name, ShownOptionValue(value));
        }
        platform::AddItem(kOptionsList, Row(entry.name, value));
        ++rows;
    }
    return rows;
}

namespace {

bool IsOptionNameCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'-' || c == u'.';
}

// Every value that an element of a secret option still holds, as one asterisk
// per character: the removal of the covered options leaves such an element
// when it stands twice or in a form the option's value was not read from (a
// second start tag with other attributes, another letter case).
void MaskSecretValues(std::u16string& text) {
    for (std::size_t at = text.find(u'<'); at != std::u16string::npos; at = text.find(u'<', at + 1)) {
        std::size_t nameEnd = at + 1;
        while (nameEnd < text.size() && IsOptionNameCharacter(text[nameEnd])) ++nameEnd;
        if (!IsSecretOption(std::u16string_view(text).substr(at + 1, nameEnd - at - 1))) continue;
        const std::size_t tagEnd = text.find(u'>', nameEnd);
        if (tagEnd == std::u16string::npos) return;
        if (text[tagEnd - 1] == u'/') continue;  // the empty form holds no value
        const std::size_t valueEnd = std::min(text.find(u'<', tagEnd + 1), text.size());
        for (std::size_t i = tagEnd + 1; i < valueEnd; ++i) text[i] = u'*';
        at = valueEnd - 1;
    }
}

}  // namespace

std::u16string UncoveredSettingsText(std::u16string_view settings) {
    std::u16string text(settings);
    auto removeAll = [&text](std::u16string_view what) {
        if (what.empty()) return;
        for (std::size_t at = core::FindNoCase(text, what); at != std::u16string::npos;
             at = core::FindNoCase(text, what, at)) {
            text.erase(at, what.size());
        }
    };
    for (const SettingEntry& entry : SettingsValueTable()) {
        std::u16string v = GetValueFromTags(text, entry.name);
        if (v == kNotSet || v == kNotAvailable) v.clear();
        const std::u16string end = u"</" + entry.name + u">";
        removeAll(u"<" + entry.name + u">" + v + end);
        removeAll(u"<" + entry.name + u" modified=\"yes\">" + v + end);
        removeAll(u"<" + entry.name + u" />");
    }
    MaskSecretValues(text);
    return text;
}

void CheckVDJSettingsCoverage() {
    const VDJSettingsStore text = ReadVDJSettings();
    const std::u16string docs = core::Identity().VDJDocsPath;
    platform::ShowMessageBox(u"FYI", u"About to generate a list of new VDJ settings that are not in this software.",
                             platform::kBoxOk);
    const std::u16string remaining = UncoveredSettingsText(text);
    if (remaining.size() <= 30 || docs.empty()) return;
    std::u16string content = remaining;
    content += u"\r\n";
    if (!platform::ReplaceFileContents(platform::JoinPath(docs, u"Missing settings.txt"), core::ToUtf8KeepBytes(content))) {
        platform::ShowMessageBox(localization::LangError(), localization::LangError(), platform::kBoxOk);
    }
}

void OpenSettingsPanel() {
    core::ProcedureTrace trace(kTraceOpenSettingsPanel, u"OpenSettingsPanel");
    PanelState state;
    state.working = ReadVDJSettings();

    platform::WindowLayout layout;
    layout.number = kOptionsWindow;
    layout.title = u"Virtual DJ Settings.";
    layout.width = 800;
    layout.height = 400;
    layout.flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred;
    layout.ownerWindow = core::kMainWindow;
    if (platform::OpenWindow(layout)) {
        platform::CreateControl(kOptionsWindow, {kOptionsFilterLabel, platform::ControlKind::Label, 10, 10, 400, 50,
                                                 localization::LangOptionsWindowFilterText()});
        platform::CreateControl(kOptionsWindow, {kOptionsFilter, platform::ControlKind::Edit, 410, 10, 250, 40});
        platform::ControlLayout list{kOptionsList, platform::ControlKind::ReportList, 10, 70, 780, 280, u"Setting Name",
                                     platform::kFullRowSelect | platform::kAlwaysShowSelection};
        list.firstColumnWidth = 400;
        list.name = layout.title;
        platform::CreateControl(kOptionsWindow, list);
        platform::AddColumn(kOptionsList, u"Current Value", 380);
        platform::SetControlFont(kOptionsList, kFontInterface);
        platform::CreateControl(kOptionsWindow, {kOptionsDone, platform::ControlKind::Button, 10, 350, 780, 40, u"Done"});
        platform::SetControlFont(kOptionsDone, kFontInterface);
        for (int key : {platform::kKeyReturn, platform::kKeyEscape, platform::kKeyF1, platform::kKeySpace}) {
            platform::AddShortcut(kOptionsWindow, key, 0, key);
        }
        platform::AddShortcut(kOptionsWindow, 'S', platform::kAlt, kOptionsSearchEvent);
        platform::AddShortcut(kOptionsWindow, 'R', platform::kControl | platform::kAlt, kOptionsResetEvent);

        PopulateVDJSettingsList(u"", state.working);
        platform::SetFocusedControl(kOptionsList);
        if (core::WithSettings([](core::Settings& s) { return std::exchange(s.SWSpeechOptionsWindowHelp, false); })) {
            Speak(localization::LangSpeechOptionsWindowHelp());
        }

        while (!state.quit) {
            const platform::Event event = platform::WaitEvent();
            if (event.kind == platform::EventKind::CloseWindow) {
                state.quit = event.window == kOptionsWindow;
            } else if (event.kind == platform::EventKind::Control) {
                if (event.object == kOptionsDone && event.type == platform::kEventLeftClick) state.quit = true;
            } else if (event.kind == platform::EventKind::Menu) {
                switch (event.object) {
                    case kOptionsResetEvent:
                        // Only a reset that wrote the file replaces the
                        // window's changes; declined or failed, they stay.
                        state.reset = ResetVDJSettings(u"") == 1;
                        state.quit = true;
                        break;
                    case kOptionsSearchEvent: platform::SetFocusedControl(kOptionsFilter); break;
                    case platform::kKeyReturn:
                    case platform::kKeySpace: {
                        const int focus = platform::FocusedControl();
                        if (focus == kOptionsList) ChangeSelectedOption(state);
                        else if (focus == kOptionsDone) state.quit = true;
                        else if (focus == kOptionsFilter) ApplyFilter(state);
                        break;
                    }
                    case platform::kKeyEscape: state.quit = true; break;
                    case platform::kKeyF1:
                        if (shell::Program().AdminMode != 0) {
                            CheckVDJSettingsCoverage();
                            const std::u16string missing = MissingHelpList();
                            if (missing.size() > 5) core::ShowTextWindow(u"No help text list", missing, 0);
                        } else {
                            SpeakHelp();
                        }
                        break;
                    default: break;
                }
            }
        }
        platform::CloseWindow(kOptionsWindow);
    }
    Speak(localization::LangOptionsWindowClosed());
    // After a reset the file holds the reset settings: the window's changes
    // would overwrite them. The maps take the talkover level and time
    // whatever became of the changes; either write that fails is told once.
    const bool changesWritten = state.reset || WriteChanges(state);
    const bool mapsWritten = UpdateMapperTalkoverScripts();
    if (!changesWritten || !mapsWritten) {
        platform::ShowMessageBox(localization::LangError(), localization::LangVDJDocsWriteError(), platform::kBoxOk);
    }
}

}  // namespace vdjsettings
