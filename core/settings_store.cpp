#include "core/settings_store.h"

#include <algorithm>
#include <cstring>

#include "core/line_cipher.h"
#include "core/text.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/keyvalue_file.h"

namespace core {
namespace {

struct SettingsStoreState {
    std::u16string SettingsKey;            // empty: key/value mode
    std::u16string MainSettingString;      // the settings text
    std::u16string CurrentPreferenceGroup;
    std::int64_t SettingsFileHandle = 0;   // non-zero while a save is open
    std::u16string writePath;              // the file of the open save
    std::int64_t saves = 0;
    platform::KeyValueFile keyValue;
    // Where the selected group's block lies, remembered until the text changes
    // in a way that moves it: every read and write looks it up, and the
    // backups of VirtualDJ's option blocks make the text long.
    std::uint64_t textVersion = 0;
    std::uint64_t cachedVersion = ~0ull;
    std::u16string cachedGroup;
    std::size_t cachedBegin = 0;
    std::size_t cachedEnd = 0;
};

SettingsStoreState& Store() {
    static SettingsStoreState state;
    return state;
}

bool KeyValueMode() { return Store().SettingsKey.empty(); }

// The first line of the bytes read as UTF-8 (WTF-8, so that every stored
// code unit comes back).
std::u16string FirstLine(std::string_view bytes) {
    return FromWtf8(bytes.substr(0, std::min(bytes.size(), bytes.find_first_of("\r\n"))));
}

std::optional<std::u16string> ReadFirstLine(std::u16string_view path) {
    const std::optional<std::string> bytes = platform::ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    return FirstLine(*bytes);
}

// Position of `what` in `text` at or after `from`, or npos: a search that
// lets memchr skip to the candidates, since the settings text can hold long
// backups and every read and write searches it. (Code units are stored
// little-endian on every machine the program runs on.)
std::size_t FindUnits(std::u16string_view text, std::u16string_view what, std::size_t from) {
    if (what.empty() || from > text.size() || what.size() > text.size() - from) return npos;
    const char16_t first = what.front();
    const char* bytes = reinterpret_cast<const char*>(text.data());
    const std::size_t last = text.size() - what.size();
    std::size_t i = from;
    while (i <= last) {
        const void* hit = std::memchr(bytes + 2 * i, first & 0xFF, 2 * (last - i + 1));
        if (!hit) return npos;
        const std::size_t offset = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes);
        i = (offset + 1) / 2;
        if (offset % 2 != 0) continue;  // the high byte of a unit
        if (std::memcmp(text.data() + i, what.data(), what.size() * sizeof(char16_t)) == 0) return i;
        ++i;
    }
    return npos;
}

// Where a range lies inside the settings text.
struct Span {
    std::size_t begin = npos;
    std::size_t end = npos;
    bool found() const { return begin != npos; }
};

// The text between `start` and the next `finish` within [from, to) of text;
// the span of what lies between.
Span Between(std::u16string_view text, std::u16string_view start, std::u16string_view finish,
             std::size_t from, std::size_t to) {
    const std::u16string_view range = text.substr(from, to - from);
    const std::size_t s = FindUnits(range, start, 0);
    if (s == npos) return {};
    const std::size_t e = FindUnits(range, finish, s + start.size());
    if (e == npos) return {};
    return {from + s + start.size(), from + e};
}

void TextChanged(SettingsStoreState& s) { ++s.textVersion; }

void RememberBlock(SettingsStoreState& s, Span span) {
    s.cachedVersion = s.textVersion;
    s.cachedGroup = s.CurrentPreferenceGroup;
    s.cachedBegin = span.begin;
    s.cachedEnd = span.end;
}

// The selected group's block (the whole text when no group is selected).
Span GroupBlock(SettingsStoreState& s) {
    const std::u16string& text = s.MainSettingString;
    if (s.CurrentPreferenceGroup.empty()) return {0, text.size()};
    if (s.cachedVersion == s.textVersion && s.cachedGroup == s.CurrentPreferenceGroup) {
        return {s.cachedBegin, s.cachedEnd};
    }
    const std::u16string& g = s.CurrentPreferenceGroup;
    const Span span = Between(text, u"<" + g + u">", u"</" + g + u">", 0, text.size());
    RememberBlock(s, span);
    return span;
}

// The stored value of the tag: from the group's block, else from anywhere.
// An element that is empty counts as missing unless `emptyCounts`.
std::optional<std::u16string> FindValue(std::u16string_view tag, bool emptyCounts) {
    SettingsStoreState& s = Store();
    const std::u16string_view text = s.MainSettingString;
    const std::u16string open = u"<" + std::u16string(tag) + u">";
    const std::u16string close = u"</" + std::u16string(tag) + u">";
    const Span block = GroupBlock(s);
    if (block.found()) {
        const Span value = Between(text, open, close, block.begin, block.end);
        if (value.found() && (emptyCounts || value.end > value.begin)) {
            return std::u16string(text.substr(value.begin, value.end - value.begin));
        }
    }
    const Span value = Between(text, open, close, 0, text.size());
    if (value.found() && (emptyCounts || value.end > value.begin)) {
        return std::u16string(text.substr(value.begin, value.end - value.begin));
    }
    return std::nullopt;
}

std::optional<std::u16string> ReadText(std::u16string_view key, std::u16string_view suffix) {
    if (Store().MainSettingString.empty() || key.empty()) return std::nullopt;
    return FindValue(std::u16string(key) + std::u16string(suffix), false);
}

std::int64_t ReadNumber(std::u16string_view key, std::u16string_view suffix, std::int64_t defaultValue) {
    const std::optional<std::u16string> found = ReadText(key, suffix);
    return found ? TextToNumber(*found) : defaultValue;
}

// Replaces every occurrence of `what` at or after `from` (left to right,
// without overlap); the text before `from` is known to hold none.
std::size_t ReplaceFrom(std::u16string& text, std::size_t from, std::u16string_view what,
                        std::u16string_view with) {
    std::size_t count = 0;
    std::size_t at = FindUnits(text, what, from);
    while (at != npos) {
        text.replace(at, what.size(), with);
        ++count;
        at = FindUnits(text, what, at + with.size());
    }
    return count;
}

bool WriteText(std::u16string_view key, std::u16string_view suffix, std::u16string_view value) {
    SettingsStoreState& s = Store();
    if (s.SettingsFileHandle == 0 || key.empty()) return false;
    const std::u16string tag = std::u16string(key) + std::u16string(suffix);
    const std::u16string open = u"<" + tag + u">";
    const std::u16string close = u"</" + tag + u">";
    const std::u16string element = open + std::u16string(value) + close;
    std::u16string& text = s.MainSettingString;

    const Span block = GroupBlock(s);
    // A group whose tags are missing or broken takes no element.
    if (!block.found()) return false;
    const std::u16string& g = s.CurrentPreferenceGroup;
    // Other copies of the whole group text (only a value that holds the
    // group's own tags can make one) change with it; they lie behind the block.
    const bool copies = !g.empty() && FindUnits(text, u"<" + g + u">", block.end) != npos;
    const std::u16string oldWhole =
        copies ? u"<" + g + u">" + text.substr(block.begin, block.end - block.begin) + u"</" + g + u">" : u"";

    std::size_t newEnd;
    const Span old = Between(text, open, close, block.begin, block.end);
    if (old.found()) {
        // Every copy of the old element in the block takes the new value; also
        // an element stored empty is replaced where it stands.
        const std::u16string oldElement = open + text.substr(old.begin, old.end - old.begin) + close;
        if (oldElement == element) return false;
        std::u16string newBlock = text.substr(block.begin, block.end - block.begin);
        ReplaceFrom(newBlock, 0, oldElement, element);
        text.replace(block.begin, block.end - block.begin, newBlock);
        newEnd = block.begin + newBlock.size();
    } else {
        // A new element stands at the end of its group's block.
        text.insert(block.end, element);
        newEnd = block.end + element.size();
    }
    TextChanged(s);
    if (g.empty()) return true;
    RememberBlock(s, {block.begin, newEnd});
    if (copies) {
        const std::u16string newWhole =
            u"<" + g + u">" + text.substr(block.begin, newEnd - block.begin) + u"</" + g + u">";
        ReplaceFrom(text, newEnd + g.size() + 3, oldWhole, newWhole);
    }
    return true;
}

}  // namespace

bool IsQLSettingsFile(std::u16string_view path) {
    const std::optional<std::u16string> line = ReadFirstLine(path);
    return line && line->size() >= SettingsFileHeader.size() &&
           std::u16string_view(*line).substr(0, SettingsFileHeader.size()) == SettingsFileHeader;
}

std::int64_t QLCreatePreferences(std::u16string_view path, std::u16string_view key) {
    SettingsStoreState& s = Store();
    s.SettingsKey = std::u16string(key);
    s.SettingsFileHandle = 0;
    s.writePath.clear();
    bool ok;
    if (key.empty()) {
        ok = platform::CreateKeyValueFile(s.keyValue, path);
    } else {
        ok = platform::EnsureWritableFile(path);
        if (ok) s.MainSettingString.clear();
        TextChanged(s);
    }
    if (ok) {
        s.SettingsFileHandle = ++s.saves;
        s.writePath = std::u16string(path);
    }
    return s.SettingsFileHandle;
}

bool QLOpenPreferences(std::u16string_view path, std::u16string_view key) {
    SettingsStoreState& s = Store();
    s.SettingsKey = std::u16string(key);
    if (key.empty()) return platform::OpenKeyValueFile(s.keyValue, path);
    s.MainSettingString.clear();
    TextChanged(s);
    const std::optional<std::string> bytes = platform::ReadFileBytes(path);
    return bytes && QLOpenPreferencesRecord(*bytes, key);
}

bool QLOpenPreferencesRecord(std::string_view bytes, std::u16string_view key) {
    SettingsStoreState& s = Store();
    s.SettingsKey = std::u16string(key);
    s.MainSettingString.clear();
    TextChanged(s);
    std::u16string line = FirstLine(bytes);
    if (line.empty()) return false;
    if (line.compare(0, SettingsFileHeader.size(), SettingsFileHeader) == 0) {
        s.MainSettingString = DecodeLine(std::u16string_view(line).substr(SettingsFileHeader.size()), key);
    } else {
        s.MainSettingString = std::move(line);
    }
    return true;
}

bool QLOpenPreferencesText(std::u16string_view keyValueText) {
    SettingsStoreState& s = Store();
    s.SettingsKey.clear();
    platform::OpenKeyValueText(s.keyValue, keyValueText);
    return true;
}

bool QLPreferenceGroup(std::u16string_view name) {
    SettingsStoreState& s = Store();
    if (KeyValueMode()) {
        platform::SelectKeyValueGroup(s.keyValue, name);
        return true;
    }
    s.CurrentPreferenceGroup = std::u16string(name);
    if (s.SettingsFileHandle == 0) return false;
    const std::u16string& g = s.CurrentPreferenceGroup;
    if (FindUnits(s.MainSettingString, u"<" + g + u">", 0) == npos) {
        const std::size_t begin = s.MainSettingString.size() + g.size() + 2;
        s.MainSettingString += u"<" + g + u"></" + g + u">";
        TextChanged(s);
        RememberBlock(s, {begin, begin});
    }
    return true;
}

std::u16string QLReadPreferenceString(std::u16string_view key, std::u16string_view defaultValue) {
    if (KeyValueMode()) return platform::ReadKeyValueString(Store().keyValue, key, defaultValue);
    std::optional<std::u16string> found = ReadText(key, u":s");
    return found ? std::move(*found) : std::u16string(defaultValue);
}

std::optional<std::u16string> QLReadPreferenceStored(std::u16string_view key) {
    if (KeyValueMode()) return platform::ReadKeyValue(Store().keyValue, key);
    if (Store().MainSettingString.empty() || key.empty()) return std::nullopt;
    return FindValue(std::u16string(key) + u":s", true);
}

std::int32_t QLReadPreferenceLong(std::u16string_view key, std::int32_t defaultValue) {
    if (KeyValueMode()) return platform::ReadKeyValueLong(Store().keyValue, key, defaultValue);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(
        static_cast<std::uint64_t>(ReadNumber(key, u":l", defaultValue))));
}

std::int64_t QLReadPreferenceInteger(std::u16string_view key, std::int64_t defaultValue) {
    if (KeyValueMode()) {
        return platform::ReadKeyValueLong(Store().keyValue, key, static_cast<std::int32_t>(defaultValue));
    }
    return ReadNumber(key, u":i", defaultValue);
}

std::int64_t QLReadPreferenceQuad(std::u16string_view key, std::int64_t defaultValue) {
    if (KeyValueMode()) return platform::ReadKeyValueQuad(Store().keyValue, key, defaultValue);
    return ReadNumber(key, u":q", defaultValue);
}

bool QLWritePreferenceString(std::u16string_view key, std::u16string_view value) {
    SettingsStoreState& s = Store();
    if (s.SettingsFileHandle == 0) return false;
    if (KeyValueMode()) {
        platform::WriteKeyValue(s.keyValue, key, value);
        return true;
    }
    return WriteText(key, u":s", value);
}

namespace {
bool WriteNumber(std::u16string_view key, std::u16string_view suffix, std::int64_t value) {
    SettingsStoreState& s = Store();
    if (s.SettingsFileHandle == 0) return false;
    if (KeyValueMode()) {
        platform::WriteKeyValueNumber(s.keyValue, key, value);
        return true;
    }
    return WriteText(key, suffix, NumberToText(value));
}
}  // namespace

bool QLWritePreferenceLong(std::u16string_view key, std::int32_t value) { return WriteNumber(key, u":l", value); }
bool QLWritePreferenceInteger(std::u16string_view key, std::int64_t value) { return WriteNumber(key, u":i", value); }
bool QLWritePreferenceQuad(std::u16string_view key, std::int64_t value) { return WriteNumber(key, u":q", value); }

bool QLClosePreferences() {
    SettingsStoreState& s = Store();
    if (s.SettingsFileHandle == 0) {
        // After a read: the loaded text stays; a key/value file is let go.
        if (KeyValueMode()) platform::CloseKeyValueFile(s.keyValue);
        return false;
    }
    bool ok;
    if (KeyValueMode()) {
        ok = platform::CloseKeyValueFile(s.keyValue);
    } else {
        const std::u16string record =
            std::u16string(SettingsFileHeader) + EncodeLine(s.MainSettingString, s.SettingsKey);
        ok = platform::ReplaceFileContents(s.writePath, ToWtf8(record), s.writePath + std::u16string(SettingsBackupSuffix));
        s.MainSettingString.clear();
        TextChanged(s);
    }
    s.SettingsFileHandle = 0;
    s.writePath.clear();
    return ok;
}

std::u16string QLSettingsText() { return Store().MainSettingString; }

}  // namespace core
