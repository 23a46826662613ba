// The user's hardware controller maps: their import into "CustomMappers"
// with their registration in VirtualDJ's settings.xml, and their deployment
// into "Mappers", where VirtualDJ loads them. The sources belong to the user:
// they are opened read-only here and replaced only by the import (keeping the
// previous bytes as "<file>.bak").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace content {

// Source files larger than this are passed over (logged) or refused.
inline constexpr std::int64_t kMaxControllerMapBytes = 16 * 1024 * 1024;

// Regenerates the copy in "Mappers" of every controller map source in
// "CustomMappers": the generated-file note before the first map line, the
// placeholders and macros expanded. Keyboard maps, the program's own devices
// and VirtualDJ's generic MIDI devices are passed over; so are sources that
// cannot be read. Failures are silent and touch only the file concerned.
void CheckCustomControllerFile();

// VirtualDJ's settings line that gives the device this mapper; the device
// (already in the map's escaped form) keeps its entities, the map name (a
// file name) is escaped whole.
std::u16string ControllerSettingsLine(std::u16string_view device, std::u16string_view mapName);

// How a settings text takes a controller line.
enum class ControllerRegistration {
    Added,        // the line went into the list of controllers
    AlreadyThere, // the text held the line already
    NoList,       // the text has no list of controllers
};

// The settings text with the line added to VirtualDJ's list of controllers
// (before its closing tag; an empty list becomes the list with the line)
// and, when `notify` is set, the device added to controllersNotification.
std::u16string SettingsWithControllerLine(std::u16string_view settings, std::u16string_view line,
                                          std::u16string_view device, bool notify,
                                          ControllerRegistration& outcome);

// The menu command: lets the user choose a controller map file, copies it
// unchanged into "CustomMappers" as "<name>.xml" and registers it for its
// device in VirtualDJ's settings.xml; a copy or a registration that cannot
// be written is shown in a box. The copy reaches "Mappers" at the next
// deployment.
void ImportCustomControllerMap();

}  // namespace content
