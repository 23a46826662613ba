#include "vdjlink/attribute_text.h"

namespace vdjlink {

namespace {

bool AllowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

struct NamedEntity {
    std::u16string_view name;
    char16_t character;
};
constexpr NamedEntity kNamed[] = {
    {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};

// The character of the numeric reference that starts at `amp` ("&#65;",
// "&#x41;") and the reference's length, or length 0 when none starts there.
// The character may be one that XML forbids; the caller decides.
std::size_t NumericReference(std::u16string_view text, std::size_t amp, char32_t& value) {
    std::size_t i = amp + 1;
    if (i >= text.size() || text[i] != u'#') return 0;
    ++i;
    const bool hex = i < text.size() && text[i] == u'x';
    if (hex) ++i;
    const std::size_t digits = i;
    value = 0;
    while (i < text.size() && i - digits < 8) {
        const char16_t c = text[i];
        int digit = -1;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        if (digit < 0) break;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
        ++i;
    }
    if (i == digits || i >= text.size() || text[i] != u';') return 0;
    return i + 1 - amp;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Length of the entity that starts at `amp` ("&amp;", "&#65;", "&#x41;"), or
// 0 when it is none that an XML reader resolves to an allowed character.
std::size_t EntityLength(std::u16string_view text, std::size_t amp) {
    for (const NamedEntity& entity : kNamed) {
        if (text.substr(amp, entity.name.size()) == entity.name) return entity.name.size();
    }
    char32_t value = 0;
    const std::size_t length = NumericReference(text, amp, value);
    return length > 0 && AllowedInXml(value) ? length : 0;
}

}  // namespace

std::u16string EscapeAttributeText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size() + 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out += c;
            out += text[++i];
            continue;
        }
        if (!AllowedInXml(c)) continue;  // controls, U+FFFE, U+FFFF, unpaired surrogates
        if (c == u'&') {
            const std::size_t entity = EntityLength(text, i);
            if (entity > 0) {
                out.append(text.substr(i, entity));
                i += entity - 1;
            } else {
                out += u"&amp;";
            }
        } else if (c == u'"') {
            out += u"&quot;";
        } else if (c == u'<') {
            out += u"&lt;";
        } else if (c == u'\t' || c == u'\n' || c == u'\r') {
            // A reader turns these into blanks inside an attribute value;
            // written as references they read back as they were.
            out += u"&#" + std::u16string(c == u'\t' ? u"9" : c == u'\n' ? u"10" : u"13") + u";";
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string DecodeAttributeEntities(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out += text[i];
            continue;
        }
        bool decoded = false;
        for (const NamedEntity& entity : kNamed) {
            if (text.substr(i, entity.name.size()) == entity.name) {
                out += entity.character;
                i += entity.name.size() - 1;
                decoded = true;
                break;
            }
        }
        if (decoded) continue;
        char32_t value = 0;
        const std::size_t length = NumericReference(text, i, value);
        if (length > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
            AppendCodePoint(out, value);
            i += length - 1;
        } else {
            out += u'&';
        }
    }
    return out;
}

std::u16string QuotedScriptText(std::u16string_view text) {
    const std::u16string decoded = DecodeAttributeEntities(text);
    std::u16string out;
    out.reserve(decoded.size() + 16);
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const char16_t c = decoded[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < decoded.size() && decoded[i + 1] >= 0xDC00 &&
            decoded[i + 1] <= 0xDFFF) {
            out += c;
            out += decoded[++i];
            continue;
        }
        switch (c) {
            case u'"':
            case u'`': break;
            case u'\t':
            case u'\r':
            case u'\n': out += u' '; break;
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            case u'\'': out += u"&apos;"; break;
            default:
                if (AllowedInXml(c)) out += c;  // drops controls, U+FFFE, U+FFFF, unpaired surrogates
        }
    }
    return out;
}

}  // namespace vdjlink
