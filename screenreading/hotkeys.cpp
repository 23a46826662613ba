// The hot key registry and the friendly key names.
#include "screenreading/hotkeys.h"

#include <algorithm>
#include <iterator>

#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/hotkeys.h"

namespace screenreading {
namespace {

constexpr bool kTraceSetHotKeyFromFriendlyName = false;

// The registry lives on the GUI thread alone.
struct Registry {
    std::vector<HotKeyEntry> HotKeys;
    std::int64_t HotKeyIDCounter = 0;
    std::u16string LastHotKeyPressed;
};

Registry& R() {
    static Registry registry;
    return registry;
}

std::vector<HotKeyEntry>::iterator Find(std::int64_t id) {
    auto& list = R().HotKeys;
    return std::find_if(list.begin(), list.end(), [id](const HotKeyEntry& e) { return e.ID == id; });
}

struct KeyWord {
    const char16_t* word;
    const char16_t* alias;  // nullptr: none
    std::int64_t code;
};

constexpr KeyWord kKeyWords[] = {
    {u"BKSPC", nullptr, 0x08},        {u"TAB", nullptr, 0x09},         {u"DELETE", nullptr, 0x2E},
    {u"DOWN", nullptr, 0x28},         {u"UP", nullptr, 0x26},          {u"LEFT", nullptr, 0x25},
    {u"RIGHT", nullptr, 0x27},        {u"BACKTICK", nullptr, 0xDF},    {u"RETURN", nullptr, 0x0D},
    {u"PAGEUP", nullptr, 0x21},       {u"PAGEDOWN", nullptr, 0x22},    {u"END", nullptr, 0x23},
    {u"HOME", nullptr, 0x24},         {u"LEFTBRACKET", u"[", 0xDB},    {u"RIGHTBRACKET", u"]", 0xDD},
    {u"MINUS", u"-", 0xBD},           {u"EQUAL", u"=", 0xBB},
};

struct Prefix {
    const char16_t* text;
    std::int64_t value;
};

// In the order the canonical name lists them.
constexpr Prefix kPrefixes[] = {
    {u"CTRL + ", platform::kHotKeyControl},
    {u"ALT + ", platform::kHotKeyAlt},
    {u"SHIFT + ", platform::kHotKeyShift},
};

}  // namespace

// ---- Registry ------------------------------------------------------------------

std::int64_t SetHotkey(HotKeyEntry& request, bool testOnly) {
    const std::int64_t id = R().HotKeyIDCounter + 1;
    if (request.FriendlyName.empty() || request.VirtualKey == 0) return 0;
    request.ID = id;
    if (isDuplicateHotKey(request)) return 0;
    if (!platform::RegisterSystemHotKey(request.WindowHandle, request.ID, request.Modifiers, request.VirtualKey)) {
        return 0;
    }
    if (testOnly) {
        platform::UnregisterSystemHotKey(request.WindowHandle, request.ID);
        return id;
    }
    R().HotKeys.push_back(request);
    R().HotKeyIDCounter = id;
    return id;
}

bool isDuplicateHotKey(const HotKeyEntry& request) {
    return std::any_of(R().HotKeys.begin(), R().HotKeys.end(), [&](const HotKeyEntry& e) {
        return e.Modifiers == request.Modifiers && e.VirtualKey == request.VirtualKey;
    });
}

std::optional<HotKeyEntry> DoesHotKeyExist(std::int64_t id) {
    if (id == 0) return std::nullopt;
    const auto it = Find(id);
    if (it == R().HotKeys.end()) return std::nullopt;
    return *it;
}

std::u16string HotkeyFriendlyName(std::int64_t id) {
    if (id == 0) return u"";
    const std::optional<HotKeyEntry> entry = DoesHotKeyExist(id);
    return entry ? entry->FriendlyName : u"";
}

void RemoveHotkey(std::int64_t selector) {
    auto& list = R().HotKeys;
    if (selector == -1) {
        for (const HotKeyEntry& e : list) platform::UnregisterSystemHotKey(e.WindowHandle, e.ID);
        list.clear();
    } else if (selector == kPromptHotKeyGroup) {
        std::erase_if(list, [](const HotKeyEntry& e) {
            if (e.Group != kPromptHotKeyGroup) return false;
            platform::UnregisterSystemHotKey(e.WindowHandle, e.ID);
            return true;
        });
    } else if (selector != 0) {
        const auto it = Find(selector);
        if (it == list.end()) return;
        platform::UnregisterSystemHotKey(it->WindowHandle, it->ID);
        list.erase(it);
    }
}

std::u16string GetKeys() {
    std::u16string name;
    name.swap(R().LastHotKeyPressed);
    return name;
}

void HotKeyCallBack(const platform::WindowMessage& message) {
    if (message.message != platform::kMessageHotKey) return;
    // A key the program typed itself is no answer of the user's.
    const std::int64_t virtualKey = (static_cast<std::uint64_t>(message.lParam) >> 16) & 0xFFFF;
    if (platform::TakeOwnHotKeyPress(virtualKey)) return;
    // The identifier travels in wParam with all its bits; one that no entry
    // has (the system's own -1 and -2 included) names no key.
    R().LastHotKeyPressed = HotkeyFriendlyName(static_cast<std::int64_t>(message.wParam));
}

// ---- Names ---------------------------------------------------------------------

std::optional<FriendlyHotKey> ParseHotKeyFriendlyName(std::u16string_view name) {
    FriendlyHotKey key;
    std::u16string rest(name);
    for (const Prefix& prefix : kPrefixes) {
        if (!core::Contains(rest, prefix.text)) continue;
        key.Modifiers += prefix.value;
        key.FriendlyName += prefix.text;
        rest = core::ReplaceAll(rest, prefix.text, u"");
    }
    if (key.Modifiers != 0) key.Modifiers += platform::kHotKeyNoRepeat;
    const std::u16string_view word = core::Trim(rest, u" ");
    for (const KeyWord& k : kKeyWords) {
        if (word == k.word || (k.alias && word == k.alias)) {
            key.VirtualKey = k.code;
            key.FriendlyName += k.word;
            return key;
        }
    }
    for (int n = 1; n <= 12; ++n) {
        if (word == u"F" + core::NumberToText(n)) {
            key.VirtualKey = 0x6F + n;
            key.FriendlyName += word;
            return key;
        }
    }
    if (word.size() == 1 && ((word[0] >= u'0' && word[0] <= u'9') || (word[0] >= u'A' && word[0] <= u'Z'))) {
        key.VirtualKey = word[0];
        key.FriendlyName += word;
        return key;
    }
    return std::nullopt;
}

std::int32_t SetHotKeyFromFriendlyName(int window, std::u16string_view name, std::int32_t group) {
    constexpr bool kTrace = kTraceSetHotKeyFromFriendlyName;
    const core::ProcedureTrace trace(kTrace, u"SetHotKeyFromFriendlyName");
    if (group < 100) platform::ShowMessageBox(u"", localization::LangErrorWrongTypeSpecified(), platform::kBoxOk);
    if (!platform::IsWindowOpen(window)) return 0;
    const std::intptr_t handle = platform::WindowHandle(window);
    const std::optional<FriendlyHotKey> key = ParseHotKeyFriendlyName(name);
    if (!key) return 0;
    HotKeyEntry request;
    request.VirtualKey = key->VirtualKey;
    request.Modifiers = key->Modifiers;
    request.FriendlyName = key->FriendlyName;
    request.Group = group;
    request.WindowHandle = handle;
    if (SetHotkey(request, false) == 0) {
        core::DebugLog(kTrace, u"    Hotkey cannot be registored.");
        return 0;
    }
    core::DebugLog(kTrace, u"    Key Registered.");
    core::DebugLog(kTrace, [&] { return u"    Vkey: " + core::NumberToText(request.VirtualKey); });
    core::DebugLog(kTrace, [&] { return u"    Type: " + core::NumberToText(group); });
    core::DebugLog(kTrace, [&] { return u"    Keys: " + request.FriendlyName; });
    return 1;
}

// ---- Tests ---------------------------------------------------------------------

std::vector<HotKeyEntry> HotKeys() { return R().HotKeys; }

std::int64_t HotKeyIDCounter() { return R().HotKeyIDCounter; }

void ResetHotKeyRegistry() { R() = Registry{}; }

}  // namespace screenreading
