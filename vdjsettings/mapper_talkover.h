// Carries the program's microphone talkover level and time into the maps in
// VirtualDJ's "Mappers" folder.
//
// A map may switch the talkover on with the script
//   set $dmmvt 1 & mic_talkover 30% 400ms
// Every place where the map uses the same level and time as its first such
// script gets the settings TalkoverLevel and TalkoverTime instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vdjsettings {

// Maps larger than this are passed over.
inline constexpr std::int64_t kMaxMapFileBytes = 16 * 1024 * 1024;

// The map's text with the talkover scripts rewritten, or nothing when the map
// holds no usable talkover script or the rewrite changes nothing. The text is
// taken as it stands: line ends, byte-order mark and any other character stay.
std::optional<std::u16string> RewriteTalkoverScripts(std::u16string_view map, std::u16string_view level,
                                                     std::u16string_view time);

// The same on a file's bytes: bytes that are not UTF-8 survive unchanged.
std::optional<std::string> RewriteTalkoverScriptBytes(std::string_view bytes, std::u16string_view level,
                                                      std::u16string_view time);

// Rewrites every *.xml file directly in VirtualDJ's "Mappers" folder whose
// talkover scripts change; a changed map replaces the old file in one step.
// Folders, folder links, maps over 16 MB and files that cannot be read are
// passed over; a missing folder does nothing. False when a changed map could
// not be written (it keeps its old text; the other maps are still written).
// GUI thread.
bool UpdateMapperTalkoverScripts();

}  // namespace vdjsettings
