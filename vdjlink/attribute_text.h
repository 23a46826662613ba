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

}  // namespace vdjlink
