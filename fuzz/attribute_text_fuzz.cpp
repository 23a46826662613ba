// Any text on its way into an attribute value of a file that VirtualDJ reads
// (a translation, the announced browser fields): the element around it must
// still parse, and a text without "&" or characters XML forbids must read
// back exactly as it went in. Made fit for a script's quoted text, it reads
// back with no double quote and no back quote, and a text without "&",
// quotes, line breaks or forbidden characters reads back as it went in.
#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/text.h"
#include "vdjlink/attribute_text.h"

namespace {

struct Read {
    std::string value;
    int elements = 0;
};

void OnStart(void* data, const XML_Char*, const XML_Char** attributes) {
    auto* read = static_cast<Read*>(data);
    ++read->elements;
    if (attributes[0] != nullptr && attributes[1] != nullptr) read->value = attributes[1];
}

bool Allowed(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The attribute value of one element holding `value`, as expat reads it.
std::string ReadBack(const std::u16string& value) {
    const std::string element = "<map value=\"" + core::ToUtf8(value) + "\" />";
    Read read;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &read);
    XML_SetStartElementHandler(parser, OnStart);
    const bool parsed = XML_Parse(parser, element.data(), static_cast<int>(element.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!parsed || read.elements != 1) std::abort();
    return read.value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::u16string text = core::FromWtf8(std::string(reinterpret_cast<const char*>(data), size));
    const std::string value = ReadBack(vdjlink::EscapeAttributeText(text));

    bool plain = true;
    for (std::size_t i = 0; i < text.size() && plain; ++i) {
        const char16_t c = text[i];
        if (c == u'&') plain = false;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (!Allowed(c)) plain = false;
    }
    if (plain && value != core::ToUtf8(text)) std::abort();

    const std::string quoted = ReadBack(vdjlink::QuotedScriptText(text));
    if (quoted.find('"') != std::string::npos || quoted.find('`') != std::string::npos) std::abort();
    bool simple = plain;
    for (char16_t c : text) {
        if (c == u'"' || c == u'`' || c == u'\t' || c == u'\r' || c == u'\n') simple = false;
    }
    if (simple && quoted != core::ToUtf8(text)) std::abort();
    return 0;
}
