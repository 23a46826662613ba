#include "broadcast/broadcast_chooser.h"

#include "broadcast/broadcast_list.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_value_table.h"

namespace broadcast {

namespace {

constexpr bool kTraceBroadcastChooser = false;
constexpr int kFontInterface = 1;

// The table entry of a direct or podcast field; nullptr for another mode or name.
const vdjsettings::SettingEntry* TableEntry(std::u16string_view mode, std::u16string_view field) {
    static const std::vector<vdjsettings::SettingEntry> direct = vdjsettings::ReadSettingTable(BroadcastDirectTableText());
    static const std::vector<vdjsettings::SettingEntry> podcast = vdjsettings::ReadSettingTable(PodcastTableText());
    const std::vector<vdjsettings::SettingEntry>* table = mode == u"direct"    ? &direct
                                                          : mode == u"podcast" ? &podcast
                                                                               : nullptr;
    if (table == nullptr) return nullptr;
    for (const vdjsettings::SettingEntry& entry : *table) {
        if (entry.name == field) return &entry;
    }
    return nullptr;
}

bool IsServerInputField(std::u16string_view field) {
    for (std::u16string_view name : {u"url", u"login", u"password", u"mount", u"session", u"genre", u"extra"}) {
        if (field == name) return true;
    }
    return false;
}

std::u16string ChooserTitle(std::u16string_view mode, std::u16string_view field) {
    std::u16string title = u"Select new setting value for " + std::u16string(field);
    if (mode == u"server" && field == u"ServerConfig") title += u". " + localization::LangServerExtraCommands();
    return title;
}

void FillList(const std::vector<std::u16string>& items) {
    platform::ClearItems(kBroadcastValueList);
    for (const std::u16string& item : items) platform::AddItem(kBroadcastValueList, item);
}

// Deletes the selected configuration (never "default" or the entry that makes
// a new one) and shows the list again.
void DeleteSelectedServer(BroadcastState& state) {
    const int selected = platform::GetControlState(kBroadcastValueList);
    if (selected < 0 || static_cast<std::size_t>(selected) >= state.servers.size()) return;
    if (state.servers[static_cast<std::size_t>(selected)].Name == u"default") return;
    state.servers.erase(state.servers.begin() + selected);
    if (state.currentServer >= state.servers.size()) state.currentServer = state.servers.empty() ? 0 : state.servers.size() - 1;
    FillList(BroadcastChoiceItems(state, u"server", u"ServerConfig"));
}

// The chosen item's text; for the configurations the name as the model holds
// it (the list shows it decoded); for "Not Set" the empty value it stands for.
std::u16string ChosenItem(const BroadcastState& state, std::u16string_view mode, std::u16string_view field, int selected) {
    if (mode == u"server" && field == u"ServerConfig") {
        const std::size_t index = static_cast<std::size_t>(selected);
        if (index < state.servers.size()) return state.servers[index].Name;
        return localization::LangNewServerConfig();
    }
    std::u16string item = platform::GetItemText(kBroadcastValueList, selected);
    if (item == vdjsettings::kNotSet) item.clear();
    return item;
}

// The chosen item; nothing when the list is left without a choice.
std::optional<std::u16string> AskInList(BroadcastState& state, std::u16string_view mode, std::u16string_view field,
                                        const std::vector<std::u16string>& items) {
    std::optional<std::u16string> result;
    FillList(items);
    platform::SetFocusedControl(kBroadcastValueList);
    for (bool settled = false; !settled;) {
        const platform::Event event = platform::WaitEvent();
        if (event.kind == platform::EventKind::CloseWindow) {
            settled = event.window == kBroadcastValueWindow;
        } else if (event.kind == platform::EventKind::Menu) {
            if (event.object == platform::kKeyReturn && platform::FocusedControl() == kBroadcastValueList) {
                const int selected = platform::GetControlState(kBroadcastValueList);
                if (selected >= 0) result = ChosenItem(state, mode, field, selected);
                settled = true;
            } else if (event.object == platform::kKeyEscape) {
                settled = true;
            } else if (event.object == platform::kKeyDelete && mode == u"server" && field == u"ServerConfig" &&
                       platform::FocusedControl() == kBroadcastValueList) {
                DeleteSelectedServer(state);
            }
        }
    }
    return result;
}

}  // namespace

std::u16string_view ProviderSixDisplayName() { return u"Cloudflare.com"; }

BroadcastQuestion QuestionForField(std::u16string_view mode, std::u16string_view field) {
    if (const vdjsettings::SettingEntry* entry = TableEntry(mode, field)) {
        if (entry->kind == vdjsettings::SettingKind::Numeric) return BroadcastQuestion::Number;
        if (entry->kind == vdjsettings::SettingKind::String) return BroadcastQuestion::Text;
        return BroadcastQuestion::List;
    }
    if (mode == u"server" && field == u"port") return BroadcastQuestion::Port;
    if (mode == u"server" && IsServerInputField(field)) return BroadcastQuestion::Text;
    if (mode == u"video" && (field == u"videourl" || field == u"videoapi")) return BroadcastQuestion::Text;
    return BroadcastQuestion::List;
}

std::vector<std::u16string> BroadcastChoiceItems(const BroadcastState& state, std::u16string_view mode,
                                                 std::u16string_view field) {
    std::vector<std::u16string> items;
    if (const vdjsettings::SettingEntry* entry = TableEntry(mode, field)) {
        items.emplace_back(vdjsettings::kNotSet);
        for (std::u16string_view value : entry->Values()) items.emplace_back(value);
    } else if (mode == u"server" && field == u"ServerConfig") {
        for (const BroadcastServer& server : state.servers) items.push_back(DecodeXmlText(server.Name));
        items.push_back(localization::LangNewServerConfig());
    } else if (mode == u"server" && field == u"Protocol") {
        items = {u"shoutcast", u"icecast"};
    } else if (mode == u"server" && field == u"bitrate") {
        items = {u"64", u"96", u"128", u"160", u"192"};
        const BroadcastServer* current =
            state.currentServer < state.servers.size() ? &state.servers[state.currentServer] : nullptr;
        if (current != nullptr && (current->Format == u"1" || current->Protocol == u"1")) items.push_back(u"320");
    } else if (mode == u"server" && field == u"format") {
        items = {u"mp3", u"ogg"};
    } else if (mode == u"video" && field == u"preset") {
        items = {u"Facebook", u"Youtube", u"Periscope", u"Twitch", u"Vimeo", std::u16string(ProviderSixDisplayName()),
                 u"Mixcloud", u"Other"};
    } else if (mode == u"video" && field == u"videoquality") {
        items = {std::u16string(vdjsettings::kNotSet), u"low", u"mid", u"high"};
    }
    return items;
}

std::u16string BroadcastInputPrompt(std::u16string_view mode, std::u16string_view field) {
    const std::u16string enter = localization::LangEnterNewValueFor() + u" ";
    if (const vdjsettings::SettingEntry* entry = TableEntry(mode, field)) {
        if (entry->kind == vdjsettings::SettingKind::Numeric) {
            return enter + std::u16string(field) + u", " + localization::LangDefaultValueIs() + u" " +
                   std::u16string(entry->Extra(0));
        }
        return enter + std::u16string(field);
    }
    std::u16string name;
    if (field == u"url") name = localization::LangBroadcastRadioServerURL();
    else if (field == u"login") name = localization::LangBroadcastRadioServerLogin();
    else if (field == u"password") name = localization::LangBroadcastRadioServerPassword();
    else if (field == u"mount") name = localization::LangBroadcastRadioServerMount();
    else if (field == u"session") name = localization::LangBroadcastRadioServerSession();
    else if (field == u"genre") name = localization::LangBroadcastRadioServerGenre();
    else if (field == u"extra") name = localization::LangBroadcastRadioServerExtra();
    else if (field == u"port") name = localization::LangBroadcastRadioServerPort();
    else if (field == u"videourl") name = localization::LangVideoURL();
    else if (field == u"videoapi") name = localization::LangVideoAPI();
    return enter + name + u".";
}

std::optional<std::u16string> OpenBroadcastSettingsValueSelectionPanel(BroadcastState& state,
                                                                       std::u16string_view mode,
                                                                       std::u16string_view field,
                                                                       std::u16string_view value, int ownerWindow) {
    // The trace names the field only: the value may be a secret. It keeps a
    // view of the name, so the name lives as long as the trace.
    const std::u16string traceName = u"OpenBroadcastSettingsValueSelectionPanel " + std::u16string(field);
    core::ProcedureTrace trace(kTraceBroadcastChooser, traceName);
    const BroadcastQuestion question = QuestionForField(mode, field);
    const bool secret = field == u"password" || field == u"videoapi";
    const std::u16string start = secret ? std::u16string() : std::u16string(value);
    std::optional<std::u16string> result;
    if (question == BroadcastQuestion::List) {
        platform::WindowLayout layout;
        layout.number = kBroadcastValueWindow;
        layout.title = ChooserTitle(mode, field);
        layout.width = 400;
        layout.height = 300;
        layout.flags = platform::kWindowSystemMenu | platform::kWindowTool | platform::kWindowCentred;
        layout.ownerWindow = ownerWindow;
        if (!platform::OpenWindow(layout)) return std::nullopt;
        platform::ControlLayout list;
        list.number = kBroadcastValueList;
        list.kind = platform::ControlKind::ListBox;
        list.x = 10, list.y = 10, list.width = 380, list.height = 280;
        list.name = layout.title;
        platform::CreateControl(kBroadcastValueWindow, list);
        platform::SetControlFont(kBroadcastValueList, kFontInterface);
        for (int key : {platform::kKeyReturn, platform::kKeyDelete, platform::kKeyEscape, platform::kKeyF1}) {
            platform::AddShortcut(kBroadcastValueWindow, key, 0, key);
        }
        result = AskInList(state, mode, field, BroadcastChoiceItems(state, mode, field));
        platform::CloseWindow(kBroadcastValueWindow);
    } else {
        // Cancel is no answer at all; only an answer given with OK is read.
        const std::optional<std::u16string> typed =
            platform::InputBoxOrCancel(u"", BroadcastInputPrompt(mode, field), start);
        if (!typed) return std::nullopt;
        if (question == BroadcastQuestion::Number) {
            const vdjsettings::SettingEntry* entry = TableEntry(mode, field);
            result = TableNumberAnswer(field, *typed, entry->Extra(0));
        } else if (question == BroadcastQuestion::Port) {
            result = PortAnswer(*typed, value);
        } else {
            result = *typed;
        }
    }
    // The value as the settings text holds it; a port or number has nothing to escape.
    // A configuration's name comes from the model, already in that form.
    if (!result || (mode == u"server" && field == u"ServerConfig")) return result;
    return EscapeXmlText(*result);
}

}  // namespace broadcast
