#include "broadcast/broadcast_editor.h"

#include <optional>
#include <string_view>

#include "broadcast/broadcast_chooser.h"
#include "broadcast/broadcast_list.h"
#include "broadcast/broadcast_model.h"
#include "core/diagnostics.h"
#include "core/main_window_controls.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_backup.h"
#include "vdjsettings/settings_text.h"

namespace broadcast {

namespace {

constexpr bool kTraceOpenBroadcastSetting = false;
constexpr int kFontInterface = 1;
constexpr std::u16string_view kModes[4] = {u"direct", u"video", u"server", u"podcast"};

struct Editor {
    BroadcastState& state = BroadcastModel();
    std::u16string opening;
    // settings.xml as the working copy was read, or as the editor last wrote it.
    std::u16string base;
    std::u16string working;
    std::u16string mode;
    bool quit = false;
    bool restored = false;
};

void Refresh(Editor& e, int reselect = -1) {
    platform::ClearItems(kBroadcastSettingsList);
    PopulateBroadcastSettingsList(e.state, e.working, e.mode);
    if (reselect >= 0 && reselect < platform::CountItems(kBroadcastSettingsList)) {
        platform::SetControlState(kBroadcastSettingsList, reselect);
    }
}

// The row's new value; nothing when the user cancelled, which changes nothing.
std::optional<std::u16string> Ask(Editor& e, std::u16string_view field, std::u16string_view value) {
    return OpenBroadcastSettingsValueSelectionPanel(e.state, e.mode, field, value, kBroadcastWindow);
}

// A typed answer differs from the shown value when, decoded, it reads differently.
bool Differs(std::u16string_view answer, std::u16string_view shown) { return DecodeXmlText(answer) != shown; }

std::u16string Trimmed(std::u16string_view text) { return std::u16string(core::Trim(text)); }

constexpr std::u16string_view kBlockStart = u"<broadcast>";
constexpr std::u16string_view kBlockEnd = u"</broadcast>";

// `now` with its broadcast block replaced by the one of `working`; nothing
// when either text lacks the block.
std::optional<std::u16string> WithOwnBlock(std::u16string_view now, std::u16string_view working) {
    const vdjsettings::BlockSpan theirs = vdjsettings::FindSettingsBlock(now, kBlockStart, kBlockEnd);
    const vdjsettings::BlockSpan ours = vdjsettings::FindSettingsBlock(working, kBlockStart, kBlockEnd);
    if (!theirs.Found() || !ours.Found()) return std::nullopt;
    std::u16string text(now);
    text.replace(theirs.start, theirs.length, working.substr(ours.start, ours.length));
    return text;
}

// Writes the working copy, under the settings-file lock. When settings.xml
// changed since the copy was read (another thread or editor wrote it), only
// the broadcast block, which holds everything this editor changes, goes into
// the file as it stands now; without that block there, nothing is written.
bool Save(Editor& e) {
    bool written = false;
    {
        const auto lock = vdjsettings::LockVDJSettingsFile();
        const vdjsettings::VDJSettingsStore now = vdjsettings::ReadVDJSettings();
        const std::optional<std::u16string> text =
            now == e.base ? std::optional<std::u16string>(e.working) : WithOwnBlock(now, e.working);
        if (text && vdjsettings::WriteVDJSettings(*text)) {
            e.working = *text;
            e.base = *text;
            written = true;
        }
    }
    if (written) return true;
    platform::ShowMessageBox(localization::LangError(), localization::LangVDJDocsWriteError(), platform::kBoxOk);
    return false;
}

bool AskToSave(const Editor& e) {
    return e.working != e.opening && e.working.size() > 100 &&
           platform::ShowMessageBox(u"", localization::LangBroadcastSettingsChanged(), platform::kBoxYesNo) ==
               platform::kAnswerYes;
}

// A video value cannot hold a comma: the option keeps all providers' values in
// one comma-separated list.
bool RefusedForComma(std::u16string_view value) {
    if (value.find(u',') == std::u16string_view::npos) return false;
    platform::ShowMessageBox(localization::LangError(), localization::LangNoCommaInVideoValue(), platform::kBoxOk);
    return true;
}

void EditVideoRow(Editor& e, int row, std::u16string_view name, std::u16string_view shown) {
    VideoProvider* provider = e.state.CurrentProvider();
    if (name == localization::LangVideoProvider()) {
        const std::optional<std::u16string> answer = Ask(e, u"preset", u"");
        if (!answer) return;
        const std::u16string number = VideoProviderIndex(u"number", core::ToLower(DecodeXmlText(*answer)));
        if (number.empty()) return;
        e.working = vdjsettings::SetValueInTags(e.working, u"broadcastVideoProvider", number);
    } else if (name == localization::LangVideoURL() && provider != nullptr) {
        // An empty answer empties URL: the provider's default address again.
        const std::optional<std::u16string> answer = Ask(e, u"videourl", shown);
        if (!answer || !Differs(*answer, shown) || RefusedForComma(*answer)) return;
        provider->URL = Trimmed(*answer);
        e.working = UpdateTempVDJSettings(e.state, e.working, u"video");
    } else if (name == localization::LangVideoAPI() && provider != nullptr) {
        // The key is never shown, so an empty answer keeps it; blanks clear it.
        const std::optional<std::u16string> answer = Ask(e, u"videoapi", u"");
        if (!answer || answer->empty() || *answer == provider->StreamKey || RefusedForComma(*answer)) return;
        provider->StreamKey = Trimmed(*answer);
        e.working = UpdateTempVDJSettings(e.state, e.working, u"video");
    } else if (name == localization::LangVideoQuality()) {
        // "Not Set" comes back empty and writes the option as an empty element.
        const std::optional<std::u16string> answer = Ask(e, u"videoquality", u"");
        if (!answer || !Differs(*answer, shown)) return;
        e.working = vdjsettings::SetValueInTags(e.working, u"broadcastVideoQuality", *answer);
    } else {
        return;
    }
    Refresh(e, row);
}

bool HasServerNamed(const BroadcastState& state, std::u16string_view name) {
    for (const BroadcastServer& server : state.servers) {
        if (server.Name == name) return true;
    }
    return false;
}

void ChooseServer(Editor& e, const std::u16string& shownName) {
    const std::optional<std::u16string> answer = Ask(e, u"ServerConfig", u"");
    if (answer == localization::LangNewServerConfig()) {
        const std::u16string typed =
            platform::InputBox(u"", localization::LangEnterNameForNewServerConfig(), u"");
        if (typed.empty()) return;
        BroadcastServer server;
        server.Name = EscapeXmlText(typed);
        server.Bitrate = u"128";
        e.state.servers.push_back(server);
        e.working = vdjsettings::SetValueInTags(e.working, u"broadcastServer", server.Name);
        Refresh(e);
        return;
    }
    if (answer && !answer->empty() && *answer != shownName) {
        if (!HasServerNamed(e.state, *answer)) return;
        e.working = vdjsettings::SetValueInTags(e.working, u"broadcastServer", *answer);
        Refresh(e);
        return;
    }
    // Cancelled, perhaps after deleting configurations: when the shown one is
    // gone, "default" or else the first that remains is shown.
    if (HasServerNamed(e.state, shownName)) return;
    if (HasServerNamed(e.state, u"default")) {
        e.working = vdjsettings::SetValueInTags(e.working, u"broadcastServer", u"default");
    } else if (!e.state.servers.empty()) {
        e.working = vdjsettings::SetValueInTags(e.working, u"broadcastServer", e.state.servers.front().Name);
    }
    Refresh(e);
}

void EditServerRow(Editor& e, int row, std::u16string_view name, std::u16string_view shown) {
    BroadcastServer* server = e.state.CurrentServer();
    if (name == localization::LangBroadcastRadioServerConfigNema()) {
        ChooseServer(e, server != nullptr ? server->Name : std::u16string());
    } else if (server != nullptr) {
        struct Field {
            std::u16string label;
            std::u16string_view field;
            std::u16string* value;
        };
        const Field fields[] = {
            {localization::LangBroadcastRadioServerPort(), u"port", &server->Port},
            {localization::LangBroadcastRadioServerURL(), u"url", &server->URL},
            {localization::LangBroadcastRadioServerLogin(), u"login", &server->Login},
            {localization::LangBroadcastRadioServerMount(), u"mount", &server->Mount},
            {localization::LangBroadcastRadioServerGenre(), u"genre", &server->Genre},
            {localization::LangBroadcastRadioServerSession(), u"session", &server->Session},
            {localization::LangBroadcastRadioServerExtra(), u"extra", &server->Extra},
            {localization::LangBroadcastRadioServerBitrate(), u"bitrate", &server->Bitrate},
        };
        bool changed = false;
        if (name == localization::LangBroadcastRadioServerProtocol()) {
            const std::optional<std::u16string> answer = Ask(e, u"Protocol", u"");
            if (answer && !answer->empty() && *answer != shown) {
                server->Protocol = *answer == u"shoutcast" ? u"1" : u"";
                changed = true;
            }
        } else if (name == localization::LangBroadcastRadioServerFormat()) {
            const std::optional<std::u16string> answer = Ask(e, u"format", shown);
            if (answer && !answer->empty() && *answer != shown) {
                server->Format = *answer == u"mp3" ? u"1" : u"";
                changed = true;
            }
        } else if (name == localization::LangBroadcastRadioServerPassword()) {
            const std::optional<std::u16string> answer = Ask(e, u"password", u"");
            if (answer && !answer->empty() && *answer != server->Password) {
                server->Password = Trimmed(*answer);
                changed = true;
            }
        } else {
            for (const Field& f : fields) {
                if (name != f.label) continue;
                const std::optional<std::u16string> answer = Ask(e, f.field, shown);
                if (answer && !answer->empty() && Differs(*answer, shown)) {
                    *f.value = Trimmed(*answer);
                    changed = true;
                }
                break;
            }
        }
        if (changed) Refresh(e, row);
    }
    e.working = UpdateTempVDJSettings(e.state, e.working, u"server");
}

void Edit(Editor& e) {
    const int row = platform::GetControlState(kBroadcastSettingsList);
    if (row < 0) return;  // no row: nothing to change
    const std::u16string name = platform::GetItemText(kBroadcastSettingsList, row, 0);
    const std::u16string shown = platform::GetItemText(kBroadcastSettingsList, row, 1);
    if (e.mode == u"direct" || e.mode == u"podcast") {
        // The shown value is never empty ("Not Set" stands for an empty
        // option), so an empty answer writes the option as an empty element,
        // VirtualDJ's default.
        const std::optional<std::u16string> answer = Ask(e, name, shown);
        if (!answer || !Differs(*answer, shown)) return;
        e.working = vdjsettings::SetValueInTags(e.working, name, *answer);
        Refresh(e, e.mode == u"direct" ? row : -1);
    } else if (e.mode == u"video") {
        EditVideoRow(e, row, name, shown);
    } else if (e.mode == u"server") {
        EditServerRow(e, row, name, shown);
    }
}

void ChangeMode(Editor& e) {
    const int position = platform::GetControlState(kBroadcastModeList);
    if (position >= 0 && position < 4) {
        e.mode = kModes[position];
        Refresh(e);
    }
    e.working = vdjsettings::SetValueInTags(e.working, u"broadcastMode", e.mode);
}

void BackUp(Editor& e) {
    if (AskToSave(e) && !Save(e)) return;  // a failed save takes no backup
    vdjsettings::BroadcastSettingsBackup(u"");
}

bool OpenEditorWindow(const Editor& e) {
    platform::WindowLayout layout;
    layout.number = kBroadcastWindow;
    layout.title = localization::LangBroadcastWindow();
    layout.width = 800;
    layout.height = 400;
    layout.flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred;
    layout.ownerWindow = core::kMainWindow;
    if (!platform::OpenWindow(layout)) return false;
    platform::CreateControl(kBroadcastWindow, {kBroadcastHelpLabel, platform::ControlKind::Label, 10, 10, 780, 50,
                                               localization::LangPressF1forKeyboardcommandList(),
                                               platform::kLabelCentred});
    platform::CreateControl(kBroadcastWindow, {kBroadcastModeLabel, platform::ControlKind::Label, 10, 60, 300, 50,
                                               localization::LangBroadcastModeText()});
    platform::CreateControl(kBroadcastWindow,
                            {kBroadcastModeList, platform::ControlKind::DropDown, 310, 60, 480, 40, u""});
    platform::ControlLayout list{kBroadcastSettingsList, platform::ControlKind::ReportList, 10, 130, 780, 240,
                                 localization::LangSettingName(),
                                 platform::kFullRowSelect | platform::kAlwaysShowSelection};
    list.firstColumnWidth = 400;
    list.name = localization::LangBroadcastWindow();
    platform::CreateControl(kBroadcastWindow, list);
    platform::AddColumn(kBroadcastSettingsList, localization::LangSettingValue(), 380);
    for (int control : {kBroadcastHelpLabel, kBroadcastModeLabel, kBroadcastModeList, kBroadcastSettingsList}) {
        platform::SetControlFont(control, kFontInterface);
    }
    for (const std::u16string& item : {localization::LangBroadcastModeDirect(), localization::LangBroadcastModeVideo(),
                                       localization::LangBroadcastModeServer(), localization::LangBroadcastModePodcast()}) {
        platform::AddItem(kBroadcastModeList, item);
    }
    for (int i = 0; i < 4; ++i) {
        if (e.mode == kModes[i]) platform::SetControlState(kBroadcastModeList, i);
    }
    return true;
}

void AddShortcuts() {
    platform::AddShortcut(kBroadcastWindow, platform::kKeyReturn, 0, platform::kKeyReturn);
    platform::AddShortcut(kBroadcastWindow, platform::kKeyEscape, 0, platform::kKeyEscape);
    platform::AddShortcut(kBroadcastWindow, 'B', platform::kShift, kBroadcastBackupEvent);
    platform::AddShortcut(kBroadcastWindow, 'R', platform::kShift, kBroadcastRestoreEvent);
    platform::AddShortcut(kBroadcastWindow, platform::kKeySpace, 0, kBroadcastQuietEvent);
    platform::AddShortcut(kBroadcastWindow, 'S', platform::kAlt, kBroadcastQuietEvent);
    platform::AddShortcut(kBroadcastWindow, platform::kKeyF1, 0, kBroadcastQuietEvent);
}

}  // namespace

std::u16string OpenBroadcastSetting() {
    core::ProcedureTrace trace(kTraceOpenBroadcastSetting, u"OpenBroadcastSetting");
    Editor e;
    e.working = vdjsettings::ReadVDJSettings();
    e.opening = e.working;
    e.base = e.working;
    e.mode = GetBroadcastSettings(e.state, e.working);
    if (!OpenEditorWindow(e)) return u"";

    // Repairs of the mode shown at opening.
    if (e.mode == u"video" && vdjsettings::GetValueFromTags(e.working, u"broadcastVideoProvider") == vdjsettings::kNotSet) {
        e.working = vdjsettings::SetValueInTags(e.working, u"broadcastVideoProvider", u"0");
    }
    if (e.mode == u"server") {
        const std::u16string chosen = vdjsettings::GetValueFromTags(e.working, u"broadcastServer");
        if (chosen == vdjsettings::kNotSet || chosen == vdjsettings::kNotAvailable) {
            e.working = vdjsettings::SetValueInTags(e.working, u"broadcastServer", u"default");
        }
    }
    AddShortcuts();
    Refresh(e);
    platform::SetFocusedControl(kBroadcastModeList);

    while (!e.quit) {
        const platform::Event event = platform::WaitEvent();
        if (event.kind == platform::EventKind::CloseWindow) {
            // Another window's close request is not the editor's.
            if (event.window == kBroadcastWindow) e.quit = true;
        } else if (event.kind == platform::EventKind::Control) {
            if (event.object == kBroadcastModeList && event.type == platform::kEventChange) ChangeMode(e);
        } else if (event.kind == platform::EventKind::Menu) {
            switch (event.object) {
                case platform::kKeyReturn: {
                    const int focus = platform::FocusedControl();
                    if (focus == kBroadcastModeList) platform::SetFocusedControl(kBroadcastSettingsList);
                    else if (focus == kBroadcastSettingsList) Edit(e);
                    break;
                }
                case platform::kKeyEscape: e.quit = true; break;
                case kBroadcastBackupEvent: BackUp(e); break;
                case kBroadcastRestoreEvent:
                    if (vdjsettings::BroadcastSettingsRestore(u"") == 1) e.restored = e.quit = true;
                    break;
                default: break;
            }
        }
    }

    e.working = UpdateTempVDJSettings(e.state, UpdateTempVDJSettings(e.state, e.working, u"video"), u"server");
    if (e.restored) {
        platform::CloseWindow(kBroadcastWindow);
        return u"REOPEN";
    }
    if (AskToSave(e)) Save(e);
    platform::CloseWindow(kBroadcastWindow);
    return u"";
}

}  // namespace broadcast
