// The search for a menu entry among the recognised lines of the foreground
// window: after the announcement engine has opened one of VirtualDJ's
// context menus, the line number of the wanted entry is the number of Down
// presses that reach it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace screenreading {

// The names an entry may have, from `StringEN` ("Hide||Ocultar||Ausblenden"):
// lower-cased, split at "||", each without blanks at both ends (tabs stay).
// Empty names are left out: one would match the empty field after the last
// line break and send the caller's Down presses past the menu.
std::vector<std::u16string> MenuEntryAlternatives(std::u16string_view StringEN);

// The number (from 1) of the first line of the recognised text that, lower-
// cased, equals one of the alternatives as a whole; 0 for none. Lines are
// separated by CR LF only, and a text of 10 characters or fewer holds no
// entry.
std::int32_t FindMenuEntryLine(const std::vector<std::u16string>& alternatives, std::u16string_view ocrText);

// Reads the foreground window's text and finds the entry in it: its line
// number, or 0. Each of the five texts names the entry as `StringEN` does
// (one per language of VirtualDJ's interface, say); the alternatives of all
// five are searched, in order, and the first line that equals any of them
// wins. Traced, on the MIDI thread. While it reads the screen the dialog
// watch leaves VirtualDJ's windows alone (MenuSearchesRunning), and when the
// setting OCR is on it first gives the menu 100 ms to open.
std::int32_t GetPositionOfTextInOCRList(std::u16string_view StringEN, std::u16string_view text2 = u"",
                                        std::u16string_view text3 = u"", std::u16string_view text4 = u"",
                                        std::u16string_view text5 = u"");

// Menu searches running now, in the whole process; the dialog watch does
// nothing while this is above 0.
int MenuSearchesRunning();

}  // namespace screenreading
