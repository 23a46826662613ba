// Key/value text files: groups, keys with values and comments.
//
//     <BOM>
//     ; a comment
//     [Group]
//     Key = Value
//
// A group line is "[" name "]", a key line is key " = " value and a comment
// line starts with ";". Lines before the first group line belong to no group.
// Group names and keys are matched without regard to case; a key is looked up
// only in the selected group. A group that occurs twice is taken as one (its
// later lines join the first block); of a key that occurs twice in a group the
// first counts.
//
// A file that starts with the UTF-8 byte-order mark is read as UTF-8, any
// other as Windows-1252. Lines may end with CR LF, LF or CR. Blank lines are
// layout only: they are not kept, and the writer lays them out anew. Lines
// that are neither group, key nor comment lines are kept as they are.
//
// A file is read whole when it is opened and, when it was changed, written
// whole when it is closed: UTF-8 with the byte-order mark, an empty line
// first, CR LF after every line, and on request an empty line before every
// group line but the first. The write replaces the file in one step, so a
// failed write leaves the previous file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct KeyValueLine {
    enum class Kind { Key, Comment, Other };
    Kind kind = Kind::Other;
    std::u16string key;    // Key: the key as written
    std::u16string value;  // Key: the value; Comment and Other: the whole line
};

struct KeyValueGroup {
    std::u16string name;  // empty for the lines before the first group line
    bool hasGroupLine = false;
    std::vector<KeyValueLine> lines;
};

// One key/value file in memory. Plain data: nothing is held open between calls.
struct KeyValueFile {
    std::u16string path;
    bool isOpen = false;
    bool changed = false;
    bool blankLineBeforeGroups = false;
    std::vector<KeyValueGroup> groups;  // groups[0] holds the lines before the first group
    std::size_t current = 0;            // the selected group
    std::u16string pendingGroup;        // selected but not created yet (created by its first write)
    bool groupPending = false;
};

// Reads the file at `path`; false when it cannot be read (then the file is
// closed and empty).
bool OpenKeyValueFile(KeyValueFile& file, std::u16string_view path);

// Takes a text that is already decoded (lines separated by CR LF, LF or CR),
// as if read from `path`. Never fails.
void OpenKeyValueText(KeyValueFile& file, std::u16string_view text, std::u16string_view path = {});

// Takes the bytes of a key/value file from memory (as if read from `path`,
// which the close writes to when the content changes). Never fails.
void OpenKeyValueBytes(KeyValueFile& file, std::string_view bytes, std::u16string_view path = {});

// Starts a new, empty file at `path`; it is written at the close, replacing
// what stands there. False (and nothing started) when the path cannot be
// written. `blankLineBeforeGroups` puts an empty line before every group line
// but the first.
bool CreateKeyValueFile(KeyValueFile& file, std::u16string_view path, bool blankLineBeforeGroups = false);

// Selects the group for the reads and writes that follow. A missing group is
// created at the end of the file by the first write into it.
void SelectKeyValueGroup(KeyValueFile& file, std::u16string_view name);

// The value of the key in the selected group, blanks and tabs trimmed at both
// ends; nothing when the key is missing.
std::optional<std::u16string> ReadKeyValue(const KeyValueFile& file, std::u16string_view key);

// The value as text, or the default when the key is missing.
std::u16string ReadKeyValueString(const KeyValueFile& file, std::u16string_view key,
                                  std::u16string_view defaultValue);
// The value as a whole number (core::TextToNumber), or the default when the
// key is missing or its value empty. The 32-bit form keeps the low 32 bits.
std::int32_t ReadKeyValueLong(const KeyValueFile& file, std::u16string_view key, std::int32_t defaultValue);
std::int64_t ReadKeyValueQuad(const KeyValueFile& file, std::u16string_view key, std::int64_t defaultValue);

// Sets the key in the selected group: replaced in place when found, else
// added at the end of the group. CR and LF in the key or value become blanks,
// since a line break would split the line; blanks and tabs at either end are
// dropped, as a read would drop them.
void WriteKeyValue(KeyValueFile& file, std::u16string_view key, std::u16string_view value);
void WriteKeyValueNumber(KeyValueFile& file, std::u16string_view key, std::int64_t value);

// Adds the comment line "; " + text at the end of the selected group (before
// any group: at the top of the file, after the comments there).
void AddKeyValueComment(KeyValueFile& file, std::u16string_view text);

// The file's bytes as the close writes them.
std::string KeyValueFileBytes(const KeyValueFile& file);

// Writes the file when it was changed and closes it. False only when a
// needed write failed; the previous file then stays as it was.
bool CloseKeyValueFile(KeyValueFile& file);

}  // namespace platform
