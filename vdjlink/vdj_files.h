// The three files through which VirtualDJ reports to the program and the user
// works VirtualDJ from the keyboard: the device definition "Corvalen.xml" in
// VirtualDJ's "Devices" folder, the device mapper "Corvalen.xml" in "Mappers"
// and the keyboard map "KEYBOARD - AccessKeys.xml" in "Mappers".
//
// Each is made from a document stored with the program (resources/vdjlink/)
// and completed with the command table's generated lines, the user's language
// and settings. VirtualDJ's reader takes two liberties the stored documents
// rely on: a raw "<" inside an attribute value (the tags of the scripts) and a
// bare "&" between two script actions. Text that comes from outside (texts of
// the user's language, the announced browser fields) is escaped as it goes in,
// so that it can neither end an attribute nor add an element.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "localization/language_load.h"
#include "vdjlink/attribute_text.h"
#include "vdjlink/kept_boxes.h"

namespace vdjlink {

// The stored documents, read whole as UTF-8. The device definition's lines end
// in CR LF, the mapper's in LF alone, the keyboard map's in CR LF.
std::string_view DeviceTemplate();
std::string_view MapperTemplate();
std::string_view AccessKeysTemplate();

// The marker that the command table's generated lines replace, once in the
// device definition and once in the mapper.
inline constexpr std::u16string_view kPresetCommandsMarker = u"<!-- Preset Commands -->";
// The placeholder that the announced browser fields replace (four times).
inline constexpr std::u16string_view kSongBrowserTagsPlaceholder = u"<%%SONGBROWSERTAGS%%>";

// ---- What the VirtualDJ link asks of the subsystems above it -------------
// Each is registered by the subsystem that answers it (its RegisterServices).
// Until then a call does nothing visible.

// The script of the announced browser fields for a BrowserTags text, ready to
// stand inside the mapper's attribute value. Without a registration: "" (no
// field is announced).
void SetBrowserInfoScriptBuilder(std::function<std::u16string(std::u16string_view browserTags)> builder);
// Expands the placeholders and macros of a keyboard map. Without a
// registration the text passes unchanged.
void SetMapperPlaceholderProcessor(std::function<std::u16string(std::u16string_view mapText)> processor);
// Writes the user's custom keyboard map again from its source; with `reset`
// the built-in default first takes the source's place in one step (the
// user's source is kept as its backup before). False when the default could
// not take its place (nothing else is changed then). Without a registration
// nothing happens.
void SetCustomKeyMapRefresher(std::function<bool(bool reset)> refresher);
// Installs the built-in pad pages (all of them when `force`). Without a
// registration nothing happens.
void SetPadPageInstaller(std::function<void(bool force)> installer);

// ---- The texts ------------------------------------------------------------

// The device definition with the command table's lines in place of the
// marker, before it is made one line (the length that the size warning
// measures).
std::u16string DeviceTextWithCommands(std::u16string_view presetDeviceText);

// The mapper with the command table's lines in place of the marker, the
// browser script (as given) in place of every browser placeholder, and every
// "%%key%%" of the device-mapper texts replaced by the first text of that key
// with its back quotes removed and escaped. Inserted texts are not searched
// again; the command lines are, so a script of the table gets the words of
// the user's language. A "%%" that names no key stays.
std::u16string MapperTextWithCommands(std::u16string_view presetMapperText, std::u16string_view browserScript,
                                      const std::vector<localization::LanguageTextEntry>& deviceMapperTexts);

// The text without its CR LF pairs, then without its TABs.
std::u16string WithoutLineBreaksAndTabs(std::u16string_view text);

// Below this many characters (after the command lines are in) a definition or
// mapper cannot hold the command table: a warning is shown.
inline constexpr std::size_t kShortFileWarningLength = 20000;

// The source of the keyboard map: the user's "KEYBOARD - AccessKeys.xml" in
// `CustomMappers` when it holds something (read as UTF-8, each line then ended
// by CR LF), else the built-in map. A file over 16 MB is passed over.
std::u16string AccessKeysSource(std::u16string_view vdjDocsPath);
inline constexpr std::int64_t kMaxCustomAccessKeysBytes = 16 * 1024 * 1024;

// ---- Writing the files ----------------------------------------------------

// Writes the device definition, the mapper and the keyboard map into
// VirtualDJ's documents folder (core::Identity().VDJDocsPath) from the command
// table in force, the language and the settings; then refreshes the custom
// keyboard map, makes sure the program's folder "Corvalen" exists and installs
// missing built-in pad pages. GUI thread, while VirtualDJ is not connected.
//
// `force` makes no difference: every call writes all three files again.
// `resetCustom`, once the three files stand, sets the user's custom keyboard
// map aside: its source in `CustomMappers` is copied whole to
// "KEYBOARD - CustomAccessKeys.xml.bak" (an older one is replaced only by the
// whole copy), and the refresh puts the default in the source's place and
// deploys it over the copy in `Mappers`. No step leaves the source or its
// copies missing, and a failure of the three files leaves the map alone; a
// backup or a default that cannot be written ends the call with false after
// a message box, the source as it was.
//
// The three texts are made first, then each file is written whole (temporary
// file, flush, replace), so VirtualDJ never finds a half-written file. False,
// after a message box, when a folder or a file cannot be made (files written
// before stay); false without a message when VirtualDJ's documents folder is
// not known. The caller decides what a failure means: the start-up ends, the
// other callers have saved their settings first.
//
// With `kept`, every message box of the call (the warnings and the failures
// above) is added to it in order instead of shown, for a caller that holds
// the link state and shows them once it has released it. The registered
// steps the call runs (the browser script, the placeholders, the custom map
// refresh, the pad pages) show no box of their own, so none waits under it.
bool XtractVDJFiles(bool force, bool resetCustom, KeptBoxes* kept = nullptr);

// The work of XtractVDJFiles with the command table's generated lines given.
bool WriteVDJFiles(std::u16string_view presetDeviceText, std::u16string_view presetMapperText, bool resetCustom,
                   KeptBoxes* kept = nullptr);

}  // namespace vdjlink
