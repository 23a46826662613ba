#include "support/xml_check.h"

#include <expat.h>

#include <cctype>

namespace xmlcheck {

namespace {

bool StartsEntity(std::string_view text, std::size_t amp) {
    std::size_t i = amp + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const std::size_t digits = i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
        return i > digits && i < text.size() && text[i] == ';';
    }
    const std::size_t letters = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    return i > letters && i < text.size() && text[i] == ';';
}

struct ParseState {
    std::vector<XmlItem>* items = nullptr;
    std::vector<std::size_t> open;  // indexes of the open elements
};

void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    XmlItem item;
    item.name = name;
    for (int i = 0; attributes[i] != nullptr; i += 2) item.attributes.emplace_back(attributes[i], attributes[i + 1]);
    item.depth = static_cast<int>(state->open.size()) + 1;
    state->open.push_back(state->items->size());
    state->items->push_back(std::move(item));
}

void OnEnd(void* data, const XML_Char*) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->open.empty()) state->open.pop_back();
}

void OnText(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->open.empty()) (*state->items)[state->open.back()].text.append(text, static_cast<std::size_t>(length));
}

void OnComment(void* data, const XML_Char* text) {
    auto* state = static_cast<ParseState*>(data);
    XmlItem item;
    item.isComment = true;
    item.name = text;
    item.depth = static_cast<int>(state->open.size());
    state->items->push_back(std::move(item));
}

}  // namespace

std::string StrictXml(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    bool inTag = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&' && !StartsEntity(text, i)) {
            out += "&amp;";
            continue;
        }
        if (!inTag) {
            if (text.compare(i, 4, "<!--") == 0) {
                const std::size_t end = text.find("-->", i + 4);
                const std::size_t stop = end == std::string_view::npos ? text.size() : end + 3;
                out.append(text.substr(i, stop - i));
                i = stop - 1;
                continue;
            }
            if (c == '<') inTag = true;
            out += c;
            continue;
        }
        if (quote != 0) {
            if (c == quote) quote = 0;
            out += (c == '<') ? std::string("&lt;") : std::string(1, c);
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (c == '>') inTag = false;
        out += c;
    }
    return out;
}

std::string XmlItem::Attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) return value;
    }
    return {};
}

bool ParseXml(std::string_view text, std::vector<XmlItem>& items, std::string& error) {
    items.clear();
    XML_Parser parser = XML_ParserCreate("UTF-8");
    ParseState state;
    state.items = &items;
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(parser, OnText);
    XML_SetCommentHandler(parser, OnComment);
    const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    if (!ok) {
        error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return ok;
}

}  // namespace xmlcheck
