// Every way the custom keymap source comes into being or is replaced,
// besides the template: adoption of a map left in "Mappers", the built-in
// performance keymap, its download from the update server, and the user's
// own import. All run on the GUI thread. A replaced source keeps its previous
// bytes as "KEYBOARD - CustomAccessKeys.xml.bak" (one, the latest).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace content {

// The keymap identifier of the built-in performance keymap.
inline constexpr std::u16string_view kPerformanceKeymapId = u"thpkm";
// Download limits.
inline constexpr std::int64_t kMaxDownloadedKeymapBytes = 4 * 1024 * 1024;
inline constexpr std::int64_t kMaxDownloadedHelpBytes = 1024 * 1024;

// Creates "CustomMappers" when it is missing and, in that run only, adopts a
// "KEYBOARD - CustomAccessKeys.xml" from "Mappers" as the source.
void CustomMapperFolder();

// Writes the built-in performance keymap as the source and its help page
// (only for "thpkm"). With no documents folder, it returns (logged).
void InstallBuiltInCustomKeymap(std::u16string_view keymapId);

// The first run of a newer build: when the source is the performance keymap
// and older than the built-in one, installs the built-in one again. A source
// the user edited under another identifier, or a newer download, stays.
void ReinstallBuiltInKeymapIfNewer();

// The version of the built-in performance keymap (0 when the build does not
// carry it).
float BuiltInPerformanceKeymapVersion();

// True when this build carries the performance keymap.
bool HasPerformanceKeymap();

// The menu command that makes the performance keymap the custom keymap:
// installs it, deploys it, offers to make it VirtualDJ's keyboard map and
// tells how to switch between the maps. A source that cannot be written is
// shown in a box, and nothing follows.
void UsePerformanceKeymap();

// Downloads a newer performance keymap and its help page from the update
// server when the server announces a version above the source's.
void UpdateCustomKeymapFromServer(std::u16string_view keymapId);

// Asks, lets the user choose a keyboard map file, makes it the source,
// deploys it, copies its help page and offers to make it VirtualDJ's map. A
// source that cannot be written is shown in a box, and nothing follows.
void ImportCustomKeymap();

// A help page as written to disk: "</br>" before every CR LF, so that each
// line of the text shows as a line in a browser.
std::string HelpPageBytes(std::string_view text);

// True for a downloaded keymap that may become the source: at most 4 MB,
// with the keyboard mapper's opening and "</mapper>".
bool IsAcceptableDownloadedKeymap(std::string_view bytes);

}  // namespace content
