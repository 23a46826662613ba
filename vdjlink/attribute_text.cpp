#include "vdjlink/attribute_text.h"

namespace vdjlink {

namespace {

bool AllowedInXml(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Length of the entity that starts at `amp` ("&amp;", "&#65;", "&#x41;"), or
// 0 when it is none that an XML reader resolves to an allowed character.
std::size_t EntityLength(std::u16string_view text, std::size_t amp) {
    static constexpr std::u16string_view kNamed[] = {u"&amp;", u"&lt;", u"&gt;", u"&quot;", u"&apos;"};
    for (std::u16string_view name : kNamed) {
        if (text.substr(amp, name.size()) == name) return name.size();
    }
    std::size_t i = amp + 1;
    if (i >= text.size() || text[i] != u'#') return 0;
    ++i;
    const bool hex = i < text.size() && text[i] == u'x';
    if (hex) ++i;
    const std::size_t digits = i;
    char32_t value = 0;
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
    if (i == digits || i >= text.size() || text[i] != u';' || !AllowedInXml(value)) return 0;
    return i + 1 - amp;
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

}  // namespace vdjlink
