#include "content/controller_map_text.h"

#include "content/keymap_files.h"
#include "core/text.h"
#include "localization/language_load.h"
#include "vdjlink/attribute_text.h"

namespace content {

namespace {

constexpr std::u16string_view kMapLine = u"<map value=";
constexpr std::u16string_view kMapperDevice = u"<mapper device=";
constexpr std::u16string_view kExcludedDevices[] = {
    u"<mapper device=\"KEYBOARD\"",
    u"<mapper device=\"Corvalen",
    u"<mapper device=\"SIMPLE_MIDI_",
};
constexpr std::u16string_view kHelpModeMark = u"var $helpmode ";
constexpr std::u16string_view kHelpModeEnd = u" : ";
constexpr std::u16string_view kQuickSelectMark = u"^^QSPP";
constexpr std::u16string_view kQuickSelectPagesMark = u"pad_pages &quot;%%PadPageQS";

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Calls `visit(start, end)` for every line of the text; a line ends at CR,
// LF or CR LF, which are not part of it.
template <typename Visit>
void ForEachLine(std::u16string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string_view::npos) end = text.size();
        visit(start, end);
        if (end == text.size()) break;
        start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    }
}

// Where the action attribute's value stands in a map line, found by walking
// the element's attributes after the value.
struct ActionPlace {
    enum Kind { Found, Absent, Unreadable } kind = Absent;
    std::size_t quote = 0;  // the opening quote (Found), or where one is inserted (Absent)
    std::size_t end = 0;    // the closing quote (Found)
};

ActionPlace FindActionAttribute(std::u16string_view line, std::size_t from) {
    ActionPlace place{ActionPlace::Absent, from, from};
    std::size_t p = from;
    while (true) {
        const std::size_t nameStart = p;
        while (p < line.size() && IsBlank(line[p])) ++p;
        if (p >= line.size() || line[p] == u'/' || line[p] == u'>') return place;
        if (p == nameStart) return {ActionPlace::Unreadable};  // attributes stand apart
        const std::size_t name = p;
        while (p < line.size() && !IsBlank(line[p]) && line[p] != u'=' && line[p] != u'/' && line[p] != u'>') ++p;
        const std::u16string_view attribute = line.substr(name, p - name);
        while (p < line.size() && IsBlank(line[p])) ++p;
        if (p >= line.size() || line[p] != u'=') return {ActionPlace::Unreadable};
        ++p;
        while (p < line.size() && IsBlank(line[p])) ++p;
        if (p >= line.size() || !IsQuote(line[p])) return {ActionPlace::Unreadable};
        const std::size_t close = line.find(line[p], p + 1);
        if (close == std::u16string_view::npos) return {ActionPlace::Unreadable};
        if (attribute == u"action") return {ActionPlace::Found, p, close};
        p = close + 1;
    }
}

// Replaces every "prefix n" (n from 1 to 10, no digit after it) by
// `replacement(n)`.
template <typename Replacement>
std::u16string WithPagesReplaced(std::u16string_view action, std::u16string_view prefix, Replacement replacement) {
    std::u16string out;
    std::size_t pos = 0;
    for (std::size_t p = action.find(prefix); p != std::u16string_view::npos; p = action.find(prefix, p + 1)) {
        if (p < pos) continue;
        std::size_t digits = p + prefix.size();
        while (digits < action.size() && action[digits] >= u'0' && action[digits] <= u'9') ++digits;
        const std::u16string_view number = action.substr(p + prefix.size(), digits - p - prefix.size());
        int page = 0;
        for (int n = 1; n <= 10; ++n) {
            if (number == core::NumberToText(n)) page = n;
        }
        if (page == 0) continue;
        out.append(action.substr(pos, p - pos));
        out += replacement(page);
        pos = digits;
    }
    out.append(action.substr(pos));
    return out;
}

// "pad_pages n" selects the page of the pads' page buttons; its quick-select
// form keeps the verb and asks for the quick-select page by its setting, as
// the quick-select macro itself expands to.
std::u16string QuickSelectPadPagesAction(int n) {
    return u"pad_pages &quot;%%PadPageQS" + core::NumberToText(n % 10) + u"%%&quot;";
}

std::u16string EscapedAction(std::u16string_view action) {
    return core::ReplaceAll(core::ReplaceAll(action, u"\"", u"&quot;"), u"'", u"&apos;");
}

}  // namespace

bool IsControllerMapFileName(std::u16string_view name) {
    return name.size() > 4 && core::EqualsNoCase(name.substr(name.size() - 4), u".xml") && name != kCustomKeymapFile;
}

bool IsCustomControllerMapText(std::u16string_view text) {
    if (!core::Contains(text, kMapperDevice)) return false;
    for (std::u16string_view excluded : kExcludedDevices) {
        if (core::Contains(text, excluded)) return false;
    }
    return true;
}

std::u16string AssembledControllerMapText(std::u16string_view source) {
    const std::u16string_view note = localization::kGeneratedFileNote;
    std::u16string out;
    out.reserve(source.size() + source.size() / 32 + note.size() + 16);
    bool noted = false;
    ForEachLine(source, [&](std::size_t start, std::size_t end) {
        const std::u16string_view line = source.substr(start, end - start);
        if (core::Contains(line, note)) return;
        if (!noted && core::Contains(line, kMapLine)) {
            out += u"\r\n";
            out += note;
            out += u"\r\n\r\n";
            noted = true;
        }
        out += line;
        out += u"\r\n";
    });
    return out;
}

ControllerMapEntries ReadControllerMapEntries(std::u16string_view mapText) {
    ControllerMapEntries entries;
    ForEachLine(mapText, [&](std::size_t start, std::size_t end) {
        const std::u16string_view line = mapText.substr(start, end - start);
        const std::size_t map = line.find(kMapLine);
        if (map == std::u16string_view::npos) return;
        const std::size_t valueQuote = map + kMapLine.size();
        if (valueQuote >= line.size() || !IsQuote(line[valueQuote])) return;
        const std::size_t valueEnd = line.find(line[valueQuote], valueQuote + 1);
        if (valueEnd == std::u16string_view::npos) return;
        ControllerMapEntry entry;
        entry.Value = std::u16string(line.substr(valueQuote + 1, valueEnd - valueQuote - 1));
        if (entry.Value.starts_with(u"LED") || entry.Value.starts_with(u"BAR")) return;
        const ActionPlace action = FindActionAttribute(line, valueEnd + 1);
        if (action.kind == ActionPlace::Unreadable) return;
        if (action.kind == ActionPlace::Absent) {
            entry.HasAction = false;
            entry.ActionStart = entry.ActionEnd = start + valueEnd + 1;
        } else {
            entry.Quote = line[action.quote];
            entry.Action = std::u16string(line.substr(action.quote + 1, action.end - action.quote - 1));
            entry.ActionStart = start + action.quote + 1;
            entry.ActionEnd = start + action.end;
        }
        entry.OriginalAction = entry.Action;
        entry.OriginalLine = std::u16string(line);
        entry.LineStart = start;
        entries.push_back(std::move(entry));
    });
    return entries;
}

std::u16string ShownMapText(std::u16string_view text) {
    return core::ReplaceAll(core::ReplaceAll(core::ReplaceAll(text, u"&apos;", u"'"), u"&quot;", u"\""), u"&amp;",
                            u"&");
}

std::u16string TypedControllerAction(std::u16string_view typed) {
    std::u16string oneLine(typed);
    for (char16_t& c : oneLine) {
        if (c == u'\r' || c == u'\n') c = u' ';
    }
    return core::ReplaceAll(vdjlink::EscapeAttributeText(oneLine), u"'", u"&apos;");
}

bool HasControllerHelpMode(const ControllerMapEntries& entries) {
    for (const ControllerMapEntry& e : entries) {
        if (core::Contains(e.Action, kHelpModeMark)) return true;
    }
    return false;
}

void AddControllerHelpMode(ControllerMapEntries& entries) {
    for (ControllerMapEntry& e : entries) {
        e.Action = u"var $helpmode 1 ? show_text \"#" + e.Value + u"\" 40ms : " + e.Action;
    }
}

void RemoveControllerHelpMode(ControllerMapEntries& entries) {
    for (ControllerMapEntry& e : entries) {
        if (!e.Action.starts_with(kHelpModeMark)) continue;
        const std::size_t end = e.Action.find(kHelpModeEnd);
        if (end != std::u16string::npos) e.Action.erase(0, end + kHelpModeEnd.size());
    }
}

bool HasQuickSelectPadPages(const ControllerMapEntries& entries) {
    for (const ControllerMapEntry& e : entries) {
        if (core::Contains(e.Action, kQuickSelectMark) || core::Contains(e.Action, kQuickSelectPagesMark)) return true;
    }
    return false;
}

std::u16string QuickSelectPadPageMacro(int n) {
    return u"show_text &quot;^^QSPP" + core::NumberToText(n) + u"^^&quot;";
}

void SwitchToQuickSelectPadPages(ControllerMapEntries& entries) {
    for (ControllerMapEntry& e : entries) {
        e.Action = WithPagesReplaced(WithPagesReplaced(e.Action, u"pad_pages ", QuickSelectPadPagesAction), u"pad_page ",
                                     QuickSelectPadPageMacro);
    }
}

void SwitchToDefaultPadPages(ControllerMapEntries& entries) {
    for (ControllerMapEntry& e : entries) {
        // Page 10 first: the tenth setting's name ends in 0, the macro's in 10.
        for (int n = 10; n >= 1; --n) {
            e.Action = core::ReplaceAll(e.Action, QuickSelectPadPageMacro(n), u"pad_page " + core::NumberToText(n));
            e.Action = core::ReplaceAll(e.Action, QuickSelectPadPagesAction(n), u"pad_pages " + core::NumberToText(n));
        }
    }
}

std::u16string ControllerMapTextWithEdits(std::u16string_view mapText, ControllerMapEntries& entries,
                                          bool& changed) {
    changed = false;
    std::u16string out;
    out.reserve(mapText.size() + 256);
    std::size_t pos = 0;
    for (ControllerMapEntry& e : entries) {
        e.NewLine = e.OriginalLine;
        if (e.Action == e.OriginalAction) continue;
        // Entries that do not belong to this text are left alone.
        if (e.ActionStart < pos || e.ActionEnd > mapText.size() || e.ActionStart > e.ActionEnd ||
            e.LineStart > e.ActionStart)
            continue;
        const std::u16string escaped = EscapedAction(e.Action);
        const std::u16string inserted = e.HasAction ? escaped : u" action=\"" + escaped + u"\"";
        out.append(mapText.substr(pos, e.ActionStart - pos));
        out += inserted;
        pos = e.ActionEnd;
        const std::size_t at = e.ActionStart - e.LineStart;
        const std::size_t length = e.ActionEnd - e.ActionStart;
        if (at + length <= e.NewLine.size()) e.NewLine.replace(at, length, inserted);
        changed = true;
    }
    out.append(mapText.substr(pos));
    return out;
}

}  // namespace content
