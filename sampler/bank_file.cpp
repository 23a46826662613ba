#include "sampler/bank_file.h"

#include <algorithm>

#include "core/text.h"
#include "platform/file_replace.h"
#include "platform/files.h"

namespace sampler {

namespace {

constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::u16string_view kLineEnd = u"\r\n";

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool StartsWith(std::u16string_view text, std::size_t at, std::u16string_view what) {
    return text.size() - at >= what.size() && text.substr(at, what.size()) == what;
}

std::u16string_view TrimSpace(std::u16string_view text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

void AppendCodePoint(std::u16string& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// The code point of a character reference's digits, or 0 when they name none
// that XML allows.
std::uint32_t CharacterReference(std::u16string_view digits, bool hex) {
    if (digits.empty() || digits.size() > 8) return 0;
    std::uint32_t value = 0;
    for (char16_t c : digits) {
        std::uint32_t d;
        if (c >= u'0' && c <= u'9') {
            d = c - u'0';
        } else if (hex && c >= u'a' && c <= u'f') {
            d = c - u'a' + 10;
        } else if (hex && c >= u'A' && c <= u'F') {
            d = c - u'A' + 10;
        } else {
            return 0;
        }
        value = value * (hex ? 16 : 10) + d;
    }
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return value;
}

// One attribute of a start tag.
struct Attribute {
    std::u16string_view name;
    std::u16string_view value;  // without its quotes
    std::u16string raw;         // as it stood; an unclosed quote closed
    bool bare = false;          // a name with no "=" after it
};

// A start tag's attributes, read from the text after the element's name up to
// the tag's end. Quotes count only where a value starts; an unquoted value
// ends at white space, ">" or "/>". An "=" where a name should start begins
// an attribute with no name, read up to the end of its value. `pos` becomes
// the position after the tag (the text's end when the tag is not closed).
std::vector<Attribute> ReadAttributes(std::u16string_view text, std::size_t& pos, bool& selfClosing,
                                      bool* closed = nullptr) {
    std::vector<Attribute> attributes;
    selfClosing = false;
    if (closed) *closed = true;
    const std::size_t n = text.size();
    for (;;) {
        while (pos < n && IsSpace(text[pos])) ++pos;
        if (pos >= n) {
            if (closed) *closed = false;
            return attributes;
        }
        if (text[pos] == u'>') {
            ++pos;
            return attributes;
        }
        if (StartsWith(text, pos, u"/>")) {
            pos += 2;
            selfClosing = true;
            return attributes;
        }
        const std::size_t start = pos;
        Attribute a;
        std::size_t after = pos;
        if (text[pos] != u'=') {
            // The name: at least one character, then up to white space, "=",
            // ">" or "/>".
            ++pos;
            while (pos < n && !IsSpace(text[pos]) && text[pos] != u'=' && text[pos] != u'>' &&
                   !StartsWith(text, pos, u"/>")) {
                ++pos;
            }
            a.name = text.substr(start, pos - start);
            after = pos;
            while (after < n && IsSpace(text[after])) ++after;
        }
        if (after < n && text[after] == u'=') {
            pos = after + 1;
            while (pos < n && IsSpace(text[pos])) ++pos;
            if (pos < n && (text[pos] == u'"' || text[pos] == u'\'')) {
                const char16_t quote = text[pos];
                const std::size_t close = text.find(quote, pos + 1);
                if (close == std::u16string_view::npos) {
                    a.value = text.substr(pos + 1);
                    a.raw = std::u16string(text.substr(start));
                    a.raw += quote;
                    pos = n;
                } else {
                    a.value = text.substr(pos + 1, close - pos - 1);
                    pos = close + 1;
                    a.raw = std::u16string(text.substr(start, pos - start));
                }
            } else if (pos >= n || text[pos] == u'>' || StartsWith(text, pos, u"/>")) {
                // "name=" with no value: the blanks after it are no part of it.
                pos = after + 1;
                a.raw = std::u16string(text.substr(start, pos - start));
            } else {
                const std::size_t valueStart = pos;
                while (pos < n && !IsSpace(text[pos]) && text[pos] != u'>' && !StartsWith(text, pos, u"/>")) ++pos;
                a.value = text.substr(valueStart, pos - valueStart);
                a.raw = std::u16string(text.substr(start, pos - start));
            }
        } else {
            a.raw = std::u16string(a.name);
            a.bare = true;
        }
        attributes.push_back(std::move(a));
    }
}

std::size_t NameEnd(std::u16string_view text, std::size_t pos) {
    while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != u'>' && text[pos] != u'/') ++pos;
    return pos;
}

// Keeps an attribute that the program does not model. The writer puts the
// kept attributes side by side, so one with no name that follows a kept name
// with no value (the program's own attributes stood between them) joins that
// name as its value: that is how the written tag reads again.
void KeepAttribute(std::vector<std::u16string>& kept, bool& lastBare, const Attribute& a) {
    if (a.name.empty() && lastBare) {
        kept.back() += u' ';
        kept.back() += a.raw;
        lastBare = false;
        return;
    }
    kept.push_back(a.raw);
    lastBare = a.bare;
}

SampleEntry SampleFromAttributes(const std::vector<Attribute>& attributes) {
    SampleEntry sample;
    bool path = false, group = false, color = false, size = false;
    bool lastBare = false;
    for (const Attribute& a : attributes) {
        auto once = [](bool& seen) {
            const bool first = !seen;
            seen = true;
            return first;
        };
        if (a.name == u"path") {
            if (once(path)) {
                SplitSamplePath(NormalizeSamplePath(DecodeBankAttribute(a.value)), sample.Folder, sample.FileName);
            }
        } else if (a.name == u"group") {
            if (once(group)) sample.Group = DecodeBankAttribute(a.value);
        } else if (a.name == u"color") {
            if (once(color)) sample.Color = DecodeBankAttribute(a.value);
        } else if (a.name == u"filesize") {
            if (once(size)) sample.FileSize = DecodeBankAttribute(a.value);
        } else {
            KeepAttribute(sample.OtherAttributes, lastBare, a);
        }
    }
    return sample;
}

void AddAttribute(std::u16string& out, std::u16string_view name, std::u16string_view value) {
    out += u' ';
    out += name;
    out += u"=\"";
    out += EscapeBankAttribute(value);
    out += u'"';
}

// A place number: decimal digits only, below a bound that keeps the grid's
// arithmetic small; -1 for anything else.
long long PlaceNumber(std::u16string_view text) {
    if (text.empty() || text.size() > 9) return -1;
    long long n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return n;
}

// A sample's place on VirtualDJ's pads as its own attributes give it (the
// first of each name); -1 where an attribute is missing or holds no number.
struct PadPlace {
    bool any = false;  // the sample has a slot, col or row attribute at all
    bool slot = false, col = false, row = false;
    long long slotNumber = -1, colNumber = -1, rowNumber = -1;
};

// A kept attribute as it was read from the file: its name and value; nothing
// for an empty one.
std::optional<Attribute> ReadKeptAttribute(const std::u16string& raw) {
    std::size_t pos = 0;
    bool selfClosing = false;
    std::vector<Attribute> read = ReadAttributes(raw, pos, selfClosing);
    if (read.empty()) return std::nullopt;
    return std::move(read.front());
}

bool IsPlaceAttribute(const std::u16string& raw) {
    const std::optional<Attribute> a = ReadKeptAttribute(raw);
    return a && (a->name == u"slot" || a->name == u"col" || a->name == u"row");
}

PadPlace PlaceOf(const SampleEntry& sample) {
    PadPlace place;
    for (const std::u16string& raw : sample.OtherAttributes) {
        const std::optional<Attribute> read = ReadKeptAttribute(raw);
        if (!read) continue;
        const Attribute& a = *read;
        auto take = [&](bool& seen, long long& number) {
            place.any = true;
            if (seen) return;
            seen = true;
            number = PlaceNumber(DecodeBankAttribute(a.value));
        };
        if (a.name == u"slot") {
            take(place.slot, place.slotNumber);
        } else if (a.name == u"col") {
            take(place.col, place.colNumber);
        } else if (a.name == u"row") {
            take(place.row, place.rowNumber);
        }
    }
    return place;
}

std::u16string PlaceAttribute(std::u16string_view name, long long number) {
    return std::u16string(name) + u"=\"" + core::NumberToText(static_cast<std::int64_t>(number)) + u"\"";
}

}  // namespace

void PlaceNewSamples(std::vector<SampleEntry>& samples) {
    std::vector<PadPlace> places;
    places.reserve(samples.size());
    bool anyNew = false;
    bool usesSlot = false, usesCol = false, usesRow = false;
    for (const SampleEntry& s : samples) {
        places.push_back(PlaceOf(s));
        const PadPlace& p = places.back();
        anyNew = anyNew || !p.any;
        usesSlot = usesSlot || p.slot;
        usesCol = usesCol || p.col;
        usesRow = usesRow || p.row;
    }
    if (!anyNew) return;
    // A bank that names no place yet gets the writer's own numbering.
    if (!usesSlot && !usesCol && !usesRow) usesSlot = usesCol = true;

    // The places taken: numbers in a row of pads, cells of a grid. The first
    // free place lies among the first samples.size() + 1, so larger numbers
    // need no room.
    const long long bound = static_cast<long long>(samples.size()) + 1;
    auto take = [bound](std::vector<bool>& taken, long long n) {
        if (n < 0 || n > bound) return;
        if (static_cast<std::size_t>(n) >= taken.size()) taken.resize(static_cast<std::size_t>(n) + 1);
        taken[static_cast<std::size_t>(n)] = true;
    };
    auto firstFree = [](std::vector<bool>& taken) {
        std::size_t n = 0;
        while (n < taken.size() && taken[n]) ++n;
        if (n >= taken.size()) taken.resize(n + 1);
        taken[n] = true;
        return static_cast<long long>(n);
    };
    // A grid (col and row) is as wide as its widest row.
    long long width = 1;
    if (usesRow) {
        for (const PadPlace& p : places) {
            if (p.colNumber >= 0 && p.rowNumber >= 0) width = std::max(width, p.colNumber + 1);
        }
    }
    std::vector<bool> takenNumbers;
    std::vector<bool> takenCells;
    for (const PadPlace& p : places) {
        take(takenNumbers, p.slotNumber);
        if (!usesRow) take(takenNumbers, p.colNumber);
        if (usesRow && p.colNumber >= 0 && p.rowNumber >= 0) take(takenCells, p.rowNumber * width + p.colNumber);
    }
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (places[i].any) continue;
        std::vector<std::u16string> own;
        if (usesRow) {
            if (usesSlot) own.push_back(PlaceAttribute(u"slot", firstFree(takenNumbers)));
            const long long cell = firstFree(takenCells);
            own.push_back(PlaceAttribute(u"col", cell % width));
            own.push_back(PlaceAttribute(u"row", cell / width));
        } else {
            const long long n = firstFree(takenNumbers);
            if (usesSlot) own.push_back(PlaceAttribute(u"slot", n));
            if (usesCol) own.push_back(PlaceAttribute(u"col", n));
        }
        std::vector<std::u16string>& kept = samples[i].OtherAttributes;
        kept.insert(kept.begin(), own.begin(), own.end());
    }
}

PadPlaceAttributes PlaceAttributesOf(const SampleEntry& sample) {
    PadPlaceAttributes place;
    for (const std::u16string& raw : sample.OtherAttributes) {
        if (IsPlaceAttribute(raw)) place.push_back(raw);
    }
    return place;
}

void SetPlaceAttributes(SampleEntry& sample, const PadPlaceAttributes& place) {
    std::vector<std::u16string>& kept = sample.OtherAttributes;
    // The new place stands where the old one began (no attribute before it is
    // a place attribute), or first, where a new sample gets its place.
    const auto first = std::find_if(kept.begin(), kept.end(), IsPlaceAttribute);
    const std::ptrdiff_t at = first == kept.end() ? 0 : first - kept.begin();
    std::erase_if(kept, IsPlaceAttribute);
    kept.insert(kept.begin() + at, place.begin(), place.end());
}

std::u16string NormalizeSamplePath(std::u16string_view path) { return core::ReplaceAll(path, u"/", u"\\"); }

void SplitSamplePath(std::u16string_view path, std::u16string& folder, std::u16string& fileName) {
    const std::size_t last = path.rfind(u'\\');
    if (last == std::u16string_view::npos) {
        folder.clear();
        fileName = std::u16string(path);
    } else {
        folder = std::u16string(path.substr(0, last + 1));
        fileName = std::u16string(path.substr(last + 1));
    }
}

std::u16string EscapeBankAttribute(std::u16string_view value) {
    std::u16string out;
    out.reserve(value.size());
    for (char16_t c : value) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'"': out += u"&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::u16string DecodeBankAttribute(std::u16string_view value) {
    if (value.find(u'&') == std::u16string_view::npos) return std::u16string(value);
    static constexpr std::pair<std::u16string_view, char16_t> kEntities[] = {
        {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
    std::u16string out;
    out.reserve(value.size());
    std::size_t i = 0;
    while (i < value.size()) {
        if (value[i] != u'&') {
            out += value[i++];
            continue;
        }
        bool done = false;
        for (const auto& [entity, c] : kEntities) {
            if (StartsWith(value, i, entity)) {
                out += c;
                i += entity.size();
                done = true;
                break;
            }
        }
        if (!done && StartsWith(value, i, u"&#")) {
            const bool hex = i + 2 < value.size() && (value[i + 2] == u'x' || value[i + 2] == u'X');
            const std::size_t digits = i + (hex ? 3 : 2);
            const std::size_t semicolon = value.find(u';', digits);
            if (semicolon != std::u16string_view::npos) {
                const std::uint32_t cp = CharacterReference(value.substr(digits, semicolon - digits), hex);
                if (cp != 0) {
                    AppendCodePoint(out, cp);
                    i = semicolon + 1;
                    done = true;
                }
            }
        }
        if (!done) out += value[i++];
    }
    return out;
}

SamplerBankFile ParseSamplerBankFile(std::u16string_view text) {
    SamplerBankFile bank;
    if (!text.empty() && text[0] == u'\xFEFF') text.remove_prefix(1);
    enum class Section { Before, Inside, After } section = Section::Before;
    bool bankSeen = false;
    auto other = [&](std::u16string_view item) {
        item = TrimSpace(item);
        if (item.empty()) return;
        auto& list = section == Section::Before ? bank.Before : section == Section::Inside ? bank.Inside : bank.After;
        list.emplace_back(item);
    };
    const std::size_t n = text.size();
    std::size_t pos = 0;
    std::size_t textStart = 0;  // start of the character data not yet taken
    while (pos < n) {
        const std::size_t lt = text.find(u'<', pos);
        if (lt == std::u16string_view::npos) break;
        // A markup item: its end, and what it is.
        // An item cut short by the end of the text is closed, so that it
        // cannot take in what the writer puts after it.
        std::u16string_view missingClose;
        auto until = [&](std::u16string_view close) {
            const std::size_t e = text.find(close, lt + 1);
            if (e != std::u16string_view::npos) return e + close.size();
            missingClose = close;
            return n;
        };
        auto markup = [&](std::size_t end) { return std::u16string(text.substr(lt, end - lt)) + std::u16string(missingClose); };
        std::size_t end;
        if (StartsWith(text, lt, u"<!--")) {
            end = until(u"-->");
        } else if (StartsWith(text, lt, u"<![CDATA[")) {
            end = until(u"]]>");
        } else if (StartsWith(text, lt, u"<?")) {
            end = until(u"?>");
        } else if (StartsWith(text, lt, u"<!") || StartsWith(text, lt, u"</")) {
            end = until(u">");
        } else if (lt + 1 < n && !IsSpace(text[lt + 1]) && text[lt + 1] != u'<' && text[lt + 1] != u'>') {
            end = n;  // a start tag, measured below
        } else {
            pos = lt + 1;  // a "<" that begins no markup is character data
            continue;
        }
        other(text.substr(textStart, lt - textStart));
        if (text[lt + 1] == u'?' || text[lt + 1] == u'!') {
            const std::u16string item = markup(end);
            // The declaration is the writer's own; every other item stays.
            const bool declaration = StartsWith(item, 0, u"<?xml") && (item.size() == 5 || IsSpace(item[5]) ||
                                                                      item[5] == u'?');
            if (!declaration) other(item);
        } else if (text[lt + 1] == u'/') {
            const std::u16string item = markup(end);
            const std::u16string_view name = std::u16string_view(item).substr(2, NameEnd(item, 2) - 2);
            if (name == u"samplerbank" && section == Section::Inside) {
                section = Section::After;
            } else if (name != u"sample") {
                other(item);
            }
        } else {
            const std::size_t nameEnd = NameEnd(text, lt + 1);
            const std::u16string_view name = text.substr(lt + 1, nameEnd - lt - 1);
            std::size_t p = nameEnd;
            bool selfClosing = false;
            if (name == u"sample" || (name == u"samplerbank" && !bankSeen)) {
                std::vector<Attribute> attributes = ReadAttributes(text, p, selfClosing);
                end = p;
                if (name == u"sample") {
                    bank.Samples.push_back(SampleFromAttributes(attributes));
                } else {
                    bankSeen = true;
                    bool locked = false, stemswap = false, lastBare = false;
                    for (const Attribute& a : attributes) {
                        if (a.name == u"locked" && !locked) {
                            locked = true;
                            bank.Locked = a.value == u"yes";
                        } else if (a.name == u"stemswap" && !stemswap) {
                            stemswap = true;
                            bank.StemSwap = a.value == u"yes";
                        } else if (a.name != u"locked" && a.name != u"stemswap") {
                            KeepAttribute(bank.BankAttributes, lastBare, a);
                        }
                    }
                    section = selfClosing ? Section::After : Section::Inside;
                }
            } else {
                bool closed = true;
                const std::vector<Attribute> attributes = ReadAttributes(text, p, selfClosing, &closed);
                end = p;
                if (closed) {
                    other(text.substr(lt, end - lt));
                } else {
                    // Cut short: rebuilt from its parts and closed.
                    std::u16string item = u"<" + std::u16string(name);
                    for (const Attribute& a : attributes) item += u" " + a.raw;
                    other(item + u">");
                }
            }
        }
        pos = end;
        textStart = end;
    }
    other(text.substr(std::min(textStart, n)));
    return bank;
}

std::u16string FormatSamplerBankFile(const SamplerBankFile& bank) {
    std::u16string out;
    out += kDeclaration;
    out += kLineEnd;
    for (const auto& item : bank.Before) {
        out += item;
        out += kLineEnd;
    }
    out += u"<samplerbank";
    if (bank.Locked) out += u" locked=\"yes\"";
    if (bank.StemSwap) out += u" stemswap=\"yes\"";
    for (const auto& a : bank.BankAttributes) {
        out += u' ';
        out += a;
    }
    // A kept attribute ending in "/" must not make the start tag an empty
    // element.
    if (!bank.BankAttributes.empty() && bank.BankAttributes.back().ends_with(u'/')) out += u' ';
    out += u'>';
    out += kLineEnd;
    // Samples without a place of their own get one here too.
    std::vector<SampleEntry> placed;
    const bool allPlaced = std::all_of(bank.Samples.begin(), bank.Samples.end(),
                                       [](const SampleEntry& s) { return PlaceOf(s).any; });
    if (!allPlaced) {
        placed = bank.Samples;
        PlaceNewSamples(placed);
    }
    for (const SampleEntry& s : allPlaced ? bank.Samples : placed) {
        out += u"\t<sample";
        AddAttribute(out, u"path", s.Folder + s.FileName);
        if (!s.Group.empty()) AddAttribute(out, u"group", s.Group);
        if (!s.Color.empty()) AddAttribute(out, u"color", s.Color);
        if (!s.FileSize.empty()) AddAttribute(out, u"filesize", s.FileSize);
        for (const auto& a : s.OtherAttributes) {
            out += u' ';
            out += a;
        }
        out += u" />";
        out += kLineEnd;
    }
    for (const auto& item : bank.Inside) {
        out += u'\t';
        out += item;
        out += kLineEnd;
    }
    out += u"</samplerbank>";
    out += kLineEnd;
    for (const auto& item : bank.After) {
        out += item;
        out += kLineEnd;
    }
    return out;
}

std::optional<SamplerBankFile> ReadSamplerBankFile(std::u16string_view path) {
    const std::int64_t size = platform::FileSize(path);
    if (size < 0 || size > kMaxBankFileBytes) return std::nullopt;
    std::optional<std::string> bytes = platform::ReadFileBytes(path);
    if (!bytes || static_cast<std::int64_t>(bytes->size()) > kMaxBankFileBytes) return std::nullopt;
    return ParseSamplerBankFile(core::FromUtf8KeepBytes(core::StripUtf8Bom(*bytes)));
}

std::string SamplerBankFileBytes(const SamplerBankFile& bank) {
    return core::ToUtf8KeepBytes(FormatSamplerBankFile(bank));
}

BankWrite WriteSamplerBankFile(std::u16string_view path, const SamplerBankFile& bank) {
    const std::string bytes = SamplerBankFileBytes(bank);
    if (platform::FileSize(path) == static_cast<std::int64_t>(bytes.size())) {
        const std::optional<std::string> old = platform::ReadFileBytes(path);
        if (old && *old == bytes) return BankWrite::Unchanged;
    }
    return platform::ReplaceFileContents(path, bytes) ? BankWrite::Written : BankWrite::Failed;
}

}  // namespace sampler
