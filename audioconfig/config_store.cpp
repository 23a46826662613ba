#include "audioconfig/config_store.h"

#include <algorithm>
#include <limits>

#include "audioconfig/audio_tables.h"
#include "core/diagnostics.h"
#include "core/text.h"
#include "sampler/bank_file.h"

namespace audioconfig {

namespace {

constexpr std::u16string_view kOpeningTag = u"<audioConfig current=\"";
constexpr std::u16string_view kBlockStart = u"<audioConfig current=";
constexpr std::u16string_view kBlockEnd = u"</audioConfig>";
constexpr std::u16string_view kSetupStart = u"<setup";
constexpr std::u16string_view kSetupEnd = u"</setup>";
constexpr std::u16string_view kRowStart = u"<audio soundcard=\"";
constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::size_t npos = std::u16string_view::npos;

// Where the block's content lies (after "<audioConfig current=" up to the
// next "</audioConfig>"); not found when either is missing.
struct Span {
    std::size_t start = npos;
    std::size_t end = npos;
    bool Found() const { return start != npos; }
    std::u16string_view Of(std::u16string_view text) const {
        return Found() ? text.substr(start, end - start) : std::u16string_view();
    }
};

Span BlockSpan(std::u16string_view store) {
    const std::size_t open = store.find(kBlockStart);
    if (open == npos) return {};
    const std::size_t start = open + kBlockStart.size();
    const std::size_t end = store.find(kBlockEnd, start);
    if (end == npos) return {};
    return {start, end};
}

std::u16string StartTag(std::u16string_view name) {
    return u"<setup name=\"" + std::u16string(name) + u"\">";
}

// The value of ` name="value"` in an element after its first attribute; ""
// when absent or without a closing quote.
std::u16string Attribute(std::u16string_view element, std::u16string_view name) {
    const std::u16string marker = u" " + std::u16string(name) + u"=\"";
    const std::size_t at = element.find(marker);
    if (at == npos) return u"";
    const std::size_t from = at + marker.size();
    const std::size_t quote = element.find(u'"', from);
    if (quote == npos) return u"";
    return std::u16string(element.substr(from, quote - from));
}

bool IsKeywordDevice(std::u16string_view name) {
    return name == u"default" || name == u"internal" || name == u"defaultin";
}

std::u16string Escape(std::u16string_view text) { return sampler::EscapeBankAttribute(text); }

// The device fields of a sound card value as it stands in the file.
struct DeviceFields {
    std::u16string Name, HardwareID, Type;
};

DeviceFields DeviceFromSoundCard(std::u16string_view raw) {
    const std::u16string value = DecodeAttribute(raw);
    DeviceFields d;
    if (IsKeywordDevice(value)) {
        d.Name = value;
        return d;
    }
    const std::size_t paren = value.find(u" (");
    if (paren != npos && !value.empty() && value.back() == u')') {
        d.Name = value.substr(paren + 2, value.size() - paren - 3);
    }
    const std::size_t brace = value.find(u'{');
    if (brace != npos) {
        const std::size_t blank = value.find(u' ', brace);
        d.HardwareID = value.substr(brace, blank == npos ? npos : blank - brace);
    }
    if (core::Contains(value, u"sles://")) {
        d.Type = u"sles";
        d.Name += u" (Alt)";
    } else {
        const std::size_t colon = value.find(u':');
        if (colon != npos) d.Type = value.substr(0, colon);
    }
    return d;
}

// A row read from one element (from "<audio soundcard=\"" to "/>").
AudioConfigRow ParseRow(std::u16string_view element) {
    AudioConfigRow row;
    row.OriginalLine = element;
    const std::size_t valueStart = kRowStart.size();
    const std::size_t quote = element.find(u'"', valueStart);
    row.SoundCard = element.substr(valueStart, quote - valueStart);
    const std::u16string_view rest = element.substr(quote + 1);
    const DeviceFields d = DeviceFromSoundCard(row.SoundCard);
    row.DeviceName = d.Name;
    row.HardwareID = d.HardwareID;
    row.DeviceType = d.Type;
    row.Source = DecodeAttribute(Attribute(rest, u"source"));
    row.SortIndex = std::max(0, SourceIndex(row.Source));
    row.MonoChannel = DecodeAttribute(Attribute(rest, u"monoChannel"));
    if (row.MonoChannel.empty()) {
        row.LeftChannel = DecodeAttribute(Attribute(rest, u"leftChannel"));
        row.RightChannel = DecodeAttribute(Attribute(rest, u"rightChannel"));
    }
    return row;
}

bool SameFields(const AudioConfigRow& a, const AudioConfigRow& b) {
    return a.Source == b.Source && a.DeviceName == b.DeviceName && a.HardwareID == b.HardwareID &&
           a.DeviceType == b.DeviceType && a.MonoChannel == b.MonoChannel && a.LeftChannel == b.LeftChannel &&
           a.RightChannel == b.RightChannel;
}

// Whether the row still holds what its element says.
bool IsUntouched(const AudioConfigRow& row) {
    if (row.OriginalLine.size() <= kRowStart.size() || !row.OriginalLine.starts_with(kRowStart)) return false;
    return SameFields(row, ParseRow(row.OriginalLine));
}

// The whole lines of `text` that hold more than white space, each ended by
// CR LF.
std::u16string NonBlankLines(std::u16string_view text) {
    std::u16string out;
    for (const std::u16string& line : core::SplitLines(text)) {
        if (core::Trim(line, u" \t").empty()) continue;
        out += line;
        out += kCrLf;
    }
    return out;
}

// One configuration element: `<setup name="NAME" ...>`, its rows and
// `</setup>`, or the empty element `<setup name="NAME" ... />`, the name
// attribute standing anywhere in the start tag. Positions are those in the
// text scanned.
struct SetupElement {
    std::size_t start = npos;   // the "<" of the start tag
    std::size_t tagEnd = npos;  // just after the start tag's ">"
    std::size_t bodyEnd = npos; // where "</setup>" begins (tagEnd for an empty element)
    std::size_t end = npos;     // just after "</setup>" or "/>"; npos when the end tag is missing
    std::u16string_view name;
    // False for a start tag without a name the program can use: none, one
    // not in quotes, or one holding a double quote (it could not be written
    // as the current name). Such an element is never listed, found or
    // written.
    bool named = false;
    bool selfClosing = false;
    bool Whole() const { return end != npos; }
};

bool IsTagBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Reads the start tag's attributes from `p` (just after "<setup") up to its
// ">" outside quotes: the name attribute's value goes to `e`. The position of
// the ">", or npos for a start tag cut short (no ">", or a quote that does
// not close).
std::size_t ReadStartTag(std::u16string_view text, std::size_t p, SetupElement& e) {
    while (p < text.size() && text[p] != u'>') {
        if (IsTagBlank(text[p]) || text[p] == u'/') {
            ++p;
            continue;
        }
        if (text[p] == u'"' || text[p] == u'\'') {  // a stray quoted text
            const std::size_t quote = text.find(text[p], p + 1);
            if (quote == npos) return npos;
            p = quote + 1;
            continue;
        }
        const std::size_t nameStart = p;
        while (p < text.size() && !IsTagBlank(text[p]) && text[p] != u'=' && text[p] != u'>' && text[p] != u'/' &&
               text[p] != u'"' && text[p] != u'\'') {
            ++p;
        }
        const std::u16string_view attribute = text.substr(nameStart, p - nameStart);
        std::size_t q = p;
        while (q < text.size() && IsTagBlank(text[q])) ++q;
        if (q >= text.size() || text[q] != u'=') continue;  // an attribute without a value
        ++q;
        while (q < text.size() && IsTagBlank(text[q])) ++q;
        if (q < text.size() && (text[q] == u'"' || text[q] == u'\'')) {
            const std::size_t quote = text.find(text[q], q + 1);
            if (quote == npos) return npos;
            const std::u16string_view value = text.substr(q + 1, quote - q - 1);
            if (attribute == u"name" && !e.named && value.find(u'"') == npos) {
                e.name = value;
                e.named = true;
            }
            p = quote + 1;
        } else {
            // A value without quotes runs to the next blank or the tag's end.
            while (q < text.size() && !IsTagBlank(text[q]) && text[q] != u'>') ++q;
            p = q;
        }
    }
    return p < text.size() ? p : npos;
}

// Calls `visit` with every configuration element of the text in order until
// it returns false. The start tag runs to the first ">" after "<setup"
// outside quotes; one that ends "/>" has no body. A start tag cut short ends
// the scan; an element without its end tag is visited (not whole) and the
// scan goes on after its start tag. Returns false when a start tag cut short
// ended the scan.
template <class Visit>
bool ForEachSetup(std::u16string_view text, Visit visit) {
    std::size_t at = 0;
    while ((at = text.find(kSetupStart, at)) != npos) {
        const std::size_t after = at + kSetupStart.size();
        if (after < text.size() && !IsTagBlank(text[after]) && text[after] != u'>' && text[after] != u'/') {
            at = after;  // another element ("<setups", "<setupList")
            continue;
        }
        SetupElement e;
        e.start = at;
        const std::size_t close = ReadStartTag(text, after, e);
        if (close == npos) return false;
        e.tagEnd = close + 1;
        std::size_t last = close;
        while (last > after && IsTagBlank(text[last - 1])) --last;
        e.selfClosing = last > after && text[last - 1] == u'/';
        if (e.selfClosing) {
            e.bodyEnd = e.end = e.tagEnd;
        } else {
            const std::size_t endTag = text.find(kSetupEnd, e.tagEnd);
            if (endTag != npos) {
                e.bodyEnd = endTag;
                e.end = endTag + kSetupEnd.size();
            }
        }
        if (!visit(e)) return true;
        at = e.tagEnd;
    }
    return true;
}

// The first element named `name` in the text; not found (start npos) when
// there is none.
SetupElement FindSetup(std::u16string_view text, std::u16string_view name) {
    SetupElement found;
    ForEachSetup(text, [&](const SetupElement& e) {
        if (!e.named || e.name != name) return true;
        found = e;
        return false;
    });
    return found;
}

// The start tag to write rows under: the element's own, an empty element's
// opened ("<setup name="A" />" becomes "<setup name="A">").
std::u16string OpenStartTag(std::u16string_view text, const SetupElement& e) {
    std::u16string_view tag = text.substr(e.start, e.tagEnd - e.start);
    if (!e.selfClosing) return std::u16string(tag);
    tag.remove_suffix(1);  // ">"
    while (!tag.empty() && (tag.back() == u' ' || tag.back() == u'\t')) tag.remove_suffix(1);
    tag.remove_suffix(1);  // "/"
    while (!tag.empty() && (tag.back() == u' ' || tag.back() == u'\t')) tag.remove_suffix(1);
    return std::u16string(tag) + u">";
}

}  // namespace

AudioConfigState& AudioState() {
    static AudioConfigState state;
    return state;
}

std::int64_t LeadingDecimal(std::u16string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        const int digit = text[i] - u'0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

bool IsSafetyConfigName(std::u16string_view name) { return name.starts_with(u"config "); }

std::u16string DecodeAttribute(std::u16string_view value) {
    if (value.find(u'&') == npos) return std::u16string(value);
    return sampler::DecodeBankAttribute(value);
}

bool IsAcceptableConfigName(std::u16string_view name) {
    if (name.empty()) return false;
    for (const char16_t c : name) {
        if (c < 0x20 || c == 0x7F || c == u'&' || c == u'<' || c == u'>' || c == u'"') return false;
    }
    return true;
}

std::u16string GetCurrentAudioConfigNumber(std::u16string_view store) {
    core::ProcedureTrace trace(false, u"GetCurrentAudioConfigNumber");
    const std::size_t open = store.find(kOpeningTag);
    if (open == npos) return u"";
    const std::size_t from = open + kOpeningTag.size();
    const std::size_t quote = store.find(u'"', from);
    if (quote == npos) return u"";
    return std::u16string(store.substr(from, quote - from));
}

VDJSettingsStore SetCurrentAudioConfigNumber(VDJSettingsStore store, std::u16string_view name) {
    core::ProcedureTrace trace(false, u"SetCurrentAudioConfigNumber");
    const std::size_t open = store.find(kOpeningTag);
    if (open == npos) return store;
    const std::size_t from = open + kOpeningTag.size();
    const std::size_t quote = store.find(u'"', from);
    if (quote == npos) return store;
    store.replace(from, quote - from, name);
    return store;
}

bool DoesAudioConfigBlockExist(std::u16string_view store, std::u16string_view name) {
    core::ProcedureTrace trace(false, u"DoesAudioConfigBlockExist");
    return FindSetup(store, name).start != npos;
}

bool DoesAudioConfigExist(std::u16string_view store, std::u16string_view name) {
    core::ProcedureTrace trace(true, u"DoesAudioConfigExist");
    const std::u16string_view block = BlockSpan(store).Of(store);
    bool found = false;
    bool any = false;
    ForEachSetup(block, [&](const SetupElement& e) {
        any = true;
        found = e.named && e.name == name;
        return !found;
    });
    // A block without configurations answers for the empty name as its one
    // (empty) candidate would.
    return found || (!any && name.empty());
}

std::int32_t GetNextAvailableConfigNumber(std::u16string_view store) {
    core::ProcedureTrace trace(false, u"GetNextAvailableConfigNumber");
    const std::u16string_view block = BlockSpan(store).Of(store);
    std::int64_t highest = 0;
    ForEachSetup(block, [&](const SetupElement& e) {
        if (e.named && e.name.starts_with(u"Corvalen ") && e.name.size() > 9) {
            highest = std::max(highest, LeadingDecimal(e.name.substr(9)));
        }
        return true;
    });
    if (highest <= 0) return 0;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(highest >= kLimit ? kLimit : highest + 1);
}

std::vector<std::u16string> AudioConfigNames(std::u16string_view store) {
    std::vector<std::u16string> names;
    ForEachSetup(BlockSpan(store).Of(store), [&](const SetupElement& e) {
        if (!e.named) return true;  // one the program cannot read is not offered
        if (e.name.empty()) return false;
        if (std::find(names.begin(), names.end(), e.name) == names.end()) names.emplace_back(e.name);
        return true;
    });
    return names;
}

bool EveryConfigReadable(std::u16string_view store) {
    bool readable = true;
    const bool scanned = ForEachSetup(BlockSpan(store).Of(store), [&](const SetupElement& e) {
        readable = e.named;
        return readable;
    });
    return scanned && readable;
}

ConfigBody ReadConfigBody(std::u16string_view body) {
    ConfigBody result;
    std::u16string rest;
    std::size_t copied = 0;
    std::size_t at = 0;
    while ((at = body.find(kRowStart, at)) != npos) {
        const std::size_t valueStart = at + kRowStart.size();
        const std::size_t quote = body.find(u'"', valueStart);
        const std::size_t close = quote == npos ? npos : body.find(u"/>", quote + 1);
        if (close == npos) {
            // A fragment cut short is no row; it stays as other text.
            at = valueStart;
            continue;
        }
        const std::size_t end = close + 2;
        result.Rows.push_back(ParseRow(body.substr(at, end - at)));
        rest.append(body.substr(copied, at - copied));
        copied = end;
        at = end;
    }
    rest.append(body.substr(copied));
    result.Other = NonBlankLines(rest);
    return result;
}

void GetVDJAudioConfig(std::u16string_view store, std::u16string_view name) {
    core::ProcedureTrace trace(false, u"GetVDJAudioConfig");
    AudioConfigState& state = AudioState();
    state.AudioConfigList.clear();
    state.Current = -1;
    const std::u16string configName = name.empty() ? GetCurrentAudioConfigNumber(store) : std::u16string(name);
    if (store.size() <= 20) return;
    const SetupElement e = FindSetup(store, configName);
    // An empty element, one without its end and one without rows read as no rows.
    if (!e.Whole() || e.bodyEnd == e.tagEnd) return;
    state.AudioConfigList = ReadConfigBody(store.substr(e.tagEnd, e.bodyEnd - e.tagEnd)).Rows;
    state.Current = static_cast<int>(state.AudioConfigList.size()) - 1;
}

void SortAudioConfigList() {
    std::vector<AudioConfigRow>& rows = AudioState().AudioConfigList;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AudioConfigRow& a, const AudioConfigRow& b) { return a.SortIndex < b.SortIndex; });
}

std::u16string SoundCardValue(const AudioConfigRow& row) {
    if (IsKeywordDevice(row.DeviceName)) return row.DeviceName;
    if (row.DeviceType == u"sles") {
        return u"wasapiin://sles://" + row.HardwareID + u" (" + core::ReplaceAll(row.DeviceName, u" (Alt)", u"") +
               u")";
    }
    return row.DeviceType + u"://" + row.HardwareID + u" (" + row.DeviceName + u")";
}

std::u16string RowElement(const AudioConfigRow& row) {
    if (IsUntouched(row)) return row.OriginalLine;
    // The sound card stays as read unless another device was chosen.
    std::u16string soundCard;
    const DeviceFields read = DeviceFromSoundCard(row.SoundCard);
    if (!row.SoundCard.empty() && read.Name == row.DeviceName && read.HardwareID == row.HardwareID &&
        read.Type == row.DeviceType) {
        soundCard = row.SoundCard;
    } else {
        soundCard = Escape(SoundCardValue(row));
    }
    std::u16string line = std::u16string(kRowStart) + soundCard + u"\"";
    if (!row.LeftChannel.empty()) line += u" leftChannel=\"" + Escape(row.LeftChannel) + u"\"";
    if (!row.RightChannel.empty()) line += u" rightChannel=\"" + Escape(row.RightChannel) + u"\"";
    if (!row.MonoChannel.empty()) line += u" monoChannel=\"" + Escape(row.MonoChannel) + u"\"";
    line += u" source=\"" + Escape(row.Source) + u"\" />";
    return line;
}

VDJSettingsStore UpdateAudioConfig(VDJSettingsStore store, std::u16string_view name) {
    core::ProcedureTrace trace(false, u"UpdateAudioConfig");
    const AudioConfigState& state = AudioState();
    if (IsSafetyConfigName(name) && !state.AllowDefaultAudioConfigEdit) return store;
    const Span block = BlockSpan(store);
    const SetupElement e = FindSetup(store, name);
    std::u16string other;
    std::u16string tag = StartTag(name);
    if (e.start != npos) {
        if (!e.Whole()) return store;  // a start tag without its end: nothing safe to replace
        const std::u16string_view body = std::u16string_view(store).substr(e.tagEnd, e.bodyEnd - e.tagEnd);
        const ConfigBody old = ReadConfigBody(body);
        // Rows as read, in their order, leave the configuration as it is.
        if (old.Rows.size() == state.AudioConfigList.size() &&
            std::equal(old.Rows.begin(), old.Rows.end(), state.AudioConfigList.begin(),
                       [](const AudioConfigRow& o, const AudioConfigRow& r) {
                           return o.OriginalLine == r.OriginalLine && IsUntouched(r);
                       })) {
            return store;
        }
        other = old.Other;
        tag = OpenStartTag(store, e);
    }
    std::u16string newBlock = tag + u"\r\n";
    for (const AudioConfigRow& row : state.AudioConfigList) newBlock += u"\t\t\t" + RowElement(row) + u"\r\n";
    newBlock += other;
    newBlock += u"\t\t</setup>";
    if (e.start != npos) {
        if (std::u16string_view(store).substr(e.start, e.end - e.start) == newBlock) return store;
        store.replace(e.start, e.end - e.start, newBlock);
        return store;
    }
    // A new configuration goes after the last one, before the closing tag;
    // into an empty block it goes after the opening tag.
    if (!block.Found()) return store;
    const std::u16string_view content = block.Of(store);
    std::size_t insertAt = npos;
    ForEachSetup(content, [&](const SetupElement& el) {
        if (el.Whole()) insertAt = block.start + el.end;
        return true;
    });
    if (insertAt == npos) {
        const std::size_t tagEnd = content.find(u'>');
        if (tagEnd == npos) return store;
        insertAt = block.start + tagEnd + 1;
    }
    // Only white space may lie between that place and the closing tag.
    const std::u16string_view gap = std::u16string_view(store).substr(insertAt, block.end - insertAt);
    if (!core::Trim(gap, u" \t\r\n").empty()) return store;
    store.replace(insertAt, block.end - insertAt, u"\r\n\t\t" + newBlock + u"\r\n\t");
    return store;
}

VDJSettingsStore DeleteAudioConfig(VDJSettingsStore store, std::u16string_view name) {
    core::ProcedureTrace trace(true, u"DeleteAudioConfig");
    const Span block = BlockSpan(store);
    if (!block.Found()) return store;
    const SetupElement e = FindSetup(block.Of(store), name);
    if (e.start == npos || !e.Whole()) return store;
    std::size_t from = block.start + e.start;
    std::size_t to = block.start + e.end;
    // The element goes with the white space before it on its line and the
    // line end after it.
    while (from > 0 && (store[from - 1] == u'\t' || store[from - 1] == u' ')) --from;
    if (store.compare(to, 2, kCrLf) == 0) {
        to += 2;
    } else if (to < store.size() && store[to] == u'\n') {
        ++to;
    }
    store.erase(from, to - from);
    return store;
}

}  // namespace audioconfig
