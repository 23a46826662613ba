// Text from outside (texts of the user's language, the announced browser
// fields) on its way into an attribute value of a file that VirtualDJ reads.
#pragma once

#include <string>
#include <string_view>

namespace vdjlink {

// Text from outside made safe for an XML attribute value: a "&" that starts
// no entity becomes "&amp;", a double quote "&quot;", "<" "&lt;", a TAB, LF
// or CR its character reference, and the characters that XML does not allow
// are dropped. A text without "&" and without such characters reads back from
// the attribute as it went in.
std::u16string EscapeAttributeText(std::u16string_view text);

// An attribute value as an XML reader, VirtualDJ's among them, reads it: the
// five named entities and the numeric character references (decimal and
// hexadecimal) become their characters; an "&" that starts none of them, or
// a reference to no character, stays as it stands.
std::u16string DecodeAttributeEntities(std::u16string_view text);

// Text from outside for the inside of a quoted text of a script that
// VirtualDJ runs (a keymap title, a quick-select page or bank name, a word of
// the user's language): decoded first, so that no entity brings back what is
// taken out next; double quotes and back quotes removed, since either would
// end the quoted text or start a script inside it; TAB, CR and LF made
// blanks and the other characters XML forbids dropped; then every character
// with a meaning in XML escaped, "&" included. VirtualDJ, decoding the
// attribute, reads exactly the cleaned text, and it holds no quote.
std::u16string QuotedScriptText(std::u16string_view text);

}  // namespace vdjlink
