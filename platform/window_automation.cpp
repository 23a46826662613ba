// The key notation and window handle texts of the window automation, the same on
// both sides.
#include "platform/window_automation.h"

#include <limits>

#include "core/text.h"
#include "platform/gui.h"

namespace platform {
namespace {

struct KeyName {
    const char16_t* name;
    int virtualKey;
};

constexpr KeyName kKeyNames[] = {
    {u"TAB", kKeyTab},         {u"ENTER", kKeyReturn},    {u"ESCAPE", kKeyEscape},
    {u"ESC", kKeyEscape},      {u"SPACE", kKeySpace},     {u"UP", kKeyUp},
    {u"DOWN", kKeyDown},       {u"LEFT", kKeyLeft},       {u"RIGHT", kKeyRight},
    {u"HOME", kKeyHome},       {u"END", kKeyEnd},         {u"PGUP", kKeyPageUp},
    {u"PGDN", kKeyPageDown},   {u"INSERT", kKeyInsert},   {u"DELETE", kKeyDelete},
    {u"BACKSPACE", kKeyBack},  {u"APPSKEY", 0x5D},
};

// The virtual-key code of a braced name, 0 for none.
int NamedKey(std::u16string_view name) {
    const std::u16string upper = core::ToUpper(name);
    for (const KeyName& k : kKeyNames) {
        if (upper == k.name) return k.virtualKey;
    }
    if (upper.size() >= 2 && upper.size() <= 3 && upper[0] == u'F') {
        int n = 0;
        for (std::size_t i = 1; i < upper.size(); ++i) {
            if (upper[i] < u'0' || upper[i] > u'9') return 0;
            n = n * 10 + (upper[i] - u'0');
        }
        if (n >= 1 && n <= 12) return kKeyF1 + n - 1;
    }
    return 0;
}

unsigned ModifierOf(char16_t c) {
    switch (c) {
        case u'!': return kAlt;
        case u'^': return kControl;
        case u'+': return kShift;
        default: return 0;
    }
}

}  // namespace

std::optional<std::vector<KeyStroke>> ParseSendKeys(std::u16string_view keys) {
    std::vector<KeyStroke> strokes;
    unsigned held = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const char16_t c = keys[i];
        KeyStroke stroke;
        if (const unsigned modifier = ModifierOf(c)) {
            held |= modifier;
            continue;
        }
        if (c == u'{') {
            // "{}}" types a closing brace; otherwise the name runs to the next "}".
            std::size_t close = keys.find(u'}', i + 1);
            if (close == i + 1 && i + 2 < keys.size() && keys[i + 2] == u'}') close = i + 2;
            if (close == std::u16string_view::npos) return std::nullopt;
            const std::u16string_view name = keys.substr(i + 1, close - i - 1);
            if (name.size() == 1 && (ModifierOf(name[0]) || name[0] == u'{' || name[0] == u'}')) {
                stroke.character = name[0];
            } else if (const int vk = NamedKey(name)) {
                stroke.virtualKey = vk;
            } else {
                return std::nullopt;
            }
            i = close;
        } else if (c == u' ') {
            stroke.virtualKey = kKeySpace;
        } else {
            stroke.character = c;
        }
        stroke.modifiers = held;
        held = 0;
        strokes.push_back(stroke);
    }
    if (held != 0) return std::nullopt;
    return strokes;
}

std::optional<std::intptr_t> WindowFromHandleText(std::u16string_view handleText) {
    if (handleText.empty() || handleText.size() > 19) return std::nullopt;
    std::intptr_t handle = 0;
    for (char16_t c : handleText) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const std::intptr_t digit = c - u'0';
        if (handle > (std::numeric_limits<std::intptr_t>::max() - digit) / 10) return std::nullopt;
        handle = handle * 10 + digit;
    }
    return handle;
}

}  // namespace platform
