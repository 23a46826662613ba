// The settings store: the program's settings as one text of named groups
// holding typed elements, carried to and from one file as a single
// enciphered record.
//
// Settings text: "<Group>" elements "</Group>" blocks, each element
// "<" key ":" type ">" value "</" key ":" type ">" with the types s (text),
// l (32-bit number), i and q (64-bit numbers); no separators, no escaping.
// A value runs to the first end tag of its element; readers and writers take
// the first element of a tag.
//
// File record: "QL1" followed by EncodeLine(settings text, key), one line
// without byte-order mark or line end, in WTF-8 so that every code unit that
// the cipher produces survives. A first line without "QL1" is read as a plain
// settings text.
//
// An empty key at create or open hands every operation to the key/value file
// facility instead (platform/keyvalue_file.h): that is how plain key/value
// settings files of earlier releases are read.
//
// Reading: IsQLSettingsFile, QLOpenPreferences, then QLPreferenceGroup and
// reads, then QLClosePreferences. Writing: QLCreatePreferences; only when it
// gave non-zero, QLPreferenceGroup and writes, then QLClosePreferences once.
// The close writes the new file in one step (a temporary file put in the
// old one's place, the old one kept as path + ".bak"), so until then, and
// after a failed write, the previous file stays whole.
//
// GUI thread only; one load or save at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core {

inline constexpr std::u16string_view SettingsFileHeader = u"QL1";
// Appended to a settings file's path: where its close keeps the previous file.
inline constexpr std::u16string_view SettingsBackupSuffix = u".bak";

bool IsQLSettingsFile(std::u16string_view path);

// Non-zero (the save's number) when the file can be written (a missing one:
// its folder exists); a missing file is made only by the close, an existing
// one keeps its content until then.
std::int64_t QLCreatePreferences(std::u16string_view path, std::u16string_view key);

bool QLOpenPreferences(std::u16string_view path, std::u16string_view key);

// The same for the bytes of a settings file held in memory (non-empty key).
bool QLOpenPreferencesRecord(std::string_view bytes, std::u16string_view key);

// Key/value mode over a text held in memory (the deciphered text of the
// oldest settings form, which never goes to the disk). Always true.
bool QLOpenPreferencesText(std::u16string_view keyValueText);

bool QLPreferenceGroup(std::u16string_view name);

// Readers: the default for a missing element, an empty element or an empty
// key. A key missing from the selected group is taken from the first element
// of that tag anywhere in the settings text.
std::u16string QLReadPreferenceString(std::u16string_view key, std::u16string_view defaultValue);
std::int32_t QLReadPreferenceLong(std::u16string_view key, std::int32_t defaultValue);
std::int64_t QLReadPreferenceInteger(std::u16string_view key, std::int64_t defaultValue);
std::int64_t QLReadPreferenceQuad(std::u16string_view key, std::int64_t defaultValue);

// The stored text of a text element, also when it is empty; nothing when
// there is no such element. For values where "empty" is a value of its own.
std::optional<std::u16string> QLReadPreferenceStored(std::u16string_view key);

// Writers: true when the settings text changed.
bool QLWritePreferenceString(std::u16string_view key, std::u16string_view value);
bool QLWritePreferenceLong(std::u16string_view key, std::int32_t value);
bool QLWritePreferenceInteger(std::u16string_view key, std::int64_t value);
bool QLWritePreferenceQuad(std::u16string_view key, std::int64_t value);

// Ends a save: true when the file was written. False when no save was open
// (as after a read, whose loaded text is kept until the next open or create).
bool QLClosePreferences();

// The settings text as it stands (for tests and checks).
std::u16string QLSettingsText();

}  // namespace core
