// Deployment of the user's custom keyboard map: the copy that VirtualDJ
// loads from "Mappers" is regenerated from the source in "CustomMappers"
// with two mandatory entries (the start entry that restores the script
// variables, and CTRL+ALT+A, which switches back to the program's own map),
// the generated-file note before them and the placeholders expanded.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace content {

// The mandatory entries of every deployed custom keymap.
inline constexpr std::u16string_view kStartEntry = u"<map value=\"ONINIT\" action=\"%%VARIBLES%%\" />";
inline constexpr std::u16string_view kSwitchBackEntry =
    u"<map value=\"CTRL+ALT+A\" action=\"show_text &quot;%%AccessKeysMapperSelected%%&quot; 40ms & "
    u"controller_mapping &quot;KEYBOARD&quot; &quot;AccessKeys&quot;\" />";

// The built-in default custom keymap (ASCII, CR LF, no tags).
std::string_view CustomKeymapTemplate();

// The deployed text of a source text, before its placeholders are expanded:
// lines holding the generated-file note dropped; before the first map line
// (a line holding "<map value=" in any letter case) an empty line, the note,
// an empty line and the two mandatory entries; the source's own start and
// CTRL+ALT+A entries dropped; every line ends with CR LF. A source without a
// map line passes line by line unchanged.
std::u16string DeployedCustomKeymapText(std::u16string_view source);

// Regenerates the deployed custom keymap from its source (writing the
// template first when there is no source), then deploys the controller maps
// whether or not the keymap was written. Failures are silent and keep every
// file as it was; an unknown documents folder ends the call (logged).
void CheckCustomKeyMapFile();

// Writes the template as the custom keymap source and deletes a help page
// left in "Mappers" (the help page in "CustomMappers" stays). False when the
// source could not be written (the help page then stays too).
bool CreateDefaultCustomKeymap();

// The deployment of the controller maps that runs as the last step of
// CheckCustomKeyMapFile. Without a registration nothing happens.
void SetCheckCustomControllerFile(std::function<void()> deploy);

}  // namespace content
