// Reading the XML files that the program writes for VirtualDJ with a strict
// parser (expat), for the checks of their structure.
//
// VirtualDJ's own reader takes two liberties that expat does not: a raw "<"
// inside an attribute value (the tags of the mapper's scripts) and a bare "&"
// that starts no entity (the "&" between two script actions). StrictXml
// rewrites exactly those two forms, so that everything else the files hold
// must already be well-formed.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmlcheck {

// The text with each "<" inside an attribute value written "&lt;" and each
// "&" that starts no entity ("&name;" or "&#digits;") written "&amp;".
std::string StrictXml(std::string_view text);

// One element start or one comment, in document order.
struct XmlItem {
    bool isComment = false;
    std::string name;  // element name; for a comment, its text
    std::vector<std::pair<std::string, std::string>> attributes;  // decoded values
    int depth = 0;      // 1 for the root element
    std::string text;   // an element's character data (decoded)

    // The value of an attribute, or "" when it has none.
    std::string Attribute(std::string_view attributeName) const;
};

// Parses the text (UTF-8); false with the parser's message when it is not
// well-formed.
bool ParseXml(std::string_view text, std::vector<XmlItem>& items, std::string& error);

}  // namespace xmlcheck
