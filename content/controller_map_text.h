// The text work on hardware controller maps: which files are controller
// maps, the copy that VirtualDJ loads from "Mappers", and the editing of map
// lines. Maps come from other people, so every function here takes any text
// and never fails; none of them touches a file.
//
// The maps are handled as text, not parsed as XML: VirtualDJ reads maps that
// a strict XML reader refuses (a bare "&" between two actions, a "<" inside an
// action), and the user's map must keep working as it did.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// A file of "CustomMappers" whose name the deployment and the editor look
// at: it ends in ".xml" (in any letter case; Windows lists "a.xmlx" for
// "*.xml" when short names are on) and is not the custom keyboard map.
bool IsControllerMapFileName(std::u16string_view name);

// A controller map the program deploys and edits: it has a mapper device, and
// that device is not the keyboard, one of the program's own devices or one of
// VirtualDJ's generic MIDI devices (each tested in its double-quoted form,
// letter case significant).
bool IsCustomControllerMapText(std::u16string_view text);

// The copy of a source that is written into "Mappers", before its
// placeholders are expanded: lines that hold the generated-file note are
// dropped; an empty line, the note and an empty line go before the first map
// line; every line ends with CR LF.
std::u16string AssembledControllerMapText(std::u16string_view source);

// One listed map line of a controller map: a line holding "<map value="
// whose value does not begin with LED or BAR. Value and Action are in the
// file's escaped form; Action is the only field the user changes.
struct ControllerMapEntry {
    std::u16string Value;
    std::u16string Action;
    std::u16string OriginalLine;   // the whole line as read
    std::u16string NewLine;        // the line as the save writes it
    std::u16string OriginalAction; // Action as read
    // Where the action's value stands in the map text (for a line without an
    // action attribute: where one is inserted, after the value).
    std::size_t ActionStart = 0;
    std::size_t ActionEnd = 0;
    std::size_t LineStart = 0;
    bool HasAction = true;
    char16_t Quote = u'"';  // the quote that encloses the action's value
};
using ControllerMapEntries = std::vector<ControllerMapEntry>;

// The listed map lines of a map text, in file order. A line whose value,
// action or attributes between them cannot be read on that line is not
// listed (it cannot be changed without touching what follows).
ControllerMapEntries ReadControllerMapEntries(std::u16string_view mapText);

// The text of a list column: "&apos;", "&quot;" and "&amp;" undone, in that
// order.
std::u16string ShownMapText(std::u16string_view text);

// An action typed by the user, as it is kept: line breaks become blanks; a
// "&" that begins no entity, "<" and double quotes are escaped, an apostrophe
// becomes "&apos;".
std::u16string TypedControllerAction(std::u16string_view typed);

// Help mode: present when an action holds "var $helpmode " anywhere.
bool HasControllerHelpMode(const ControllerMapEntries& entries);
// Puts the help prefix (built from each entry's value) before every action.
void AddControllerHelpMode(ControllerMapEntries& entries);
// Takes the help prefix off every action that begins with it: the action
// becomes what follows the first " : "; one without " : " stays as it is.
void RemoveControllerHelpMode(ControllerMapEntries& entries);

// Quick-select pad pages: present when an action holds "^^QSPP" or a
// quick-select "pad_pages" action.
bool HasQuickSelectPadPages(const ControllerMapEntries& entries);
// Each "pad_page n" (n a whole number from 1 to 10, no digit after it)
// becomes the quick-select macro of page n, and each "pad_pages n" keeps its
// verb with the quick-select page's setting as its value
// ("pad_pages &quot;%%PadPageQS3%%&quot;", page 10 "...QS0..."), which is
// what the macro expands to; so the way back knows each line's verb.
void SwitchToQuickSelectPadPages(ControllerMapEntries& entries);
// The way back: the macro of page n becomes "pad_page n", the quick-select
// "pad_pages" action of page n "pad_pages n". Switching on and off gives the
// actions back as they were.
void SwitchToDefaultPadPages(ControllerMapEntries& entries);
// The macro that selects quick-select pad page n, as written in a map.
std::u16string QuickSelectPadPageMacro(int n);

// The map text with the changed actions written in: only the value of each
// action that differs from its action as read changes (double quotes as
// "&quot;", apostrophes as "&apos;"); everything else stays as it stands.
// Fills each entry's NewLine; `changed` tells whether any action changed.
std::u16string ControllerMapTextWithEdits(std::u16string_view mapText, ControllerMapEntries& entries,
                                          bool& changed);

}  // namespace content
