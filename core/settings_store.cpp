#include "core/settings_store.h"

#include <algorithm>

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
    const std::size_t s = range.find(start);
    if (s == std::u16string_view::npos) return {};
    const std::size_t e = range.find(finish, s + start.size());
    if (e == std::u16string_view::npos) return {};
    return {from + s + start.size(), from + e};
}

// The selected group's block (the whole text when no group is selected).
Span GroupBlock(const SettingsStoreState& s) {
    const std::u16string& text = s.MainSettingString;
    if (s.CurrentPreferenceGroup.empty()) return {0, text.size()};
    const std::u16string& g = s.CurrentPreferenceGroup;
    return Between(text, u"<" + g + u">", u"</" + g + u">", 0, text.size());
}

// The stored value of the tag: from the group's block, else from anywhere.
// An element that is empty counts as missing unless `emptyCounts`.
std::optional<std::u16string> FindValue(std::u16string_view tag, bool emptyCounts) {
    const SettingsStoreState& s = Store();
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
void ReplaceFrom(std::u16string& text, std::size_t from, std::u16string_view what, std::u16string_view with) {
    std::size_t at = text.find(what, from);
    while (at != npos) {
        text.replace(at, what.size(), with);
        at = text.find(what, at + with.size());
    }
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
    const std::u16string oldBlock = text.substr(block.begin, block.end - block.begin);
    std::u16string newBlock = oldBlock;
    const Span old = Between(oldBlock, open, close, 0, oldBlock.size());
    if (old.found()) {
        // Also an element stored empty is replaced where it stands.
        const std::u16string oldElement =
            open + oldBlock.substr(old.begin, old.end - old.begin) + close;
        ReplaceFrom(newBlock, 0, oldElement, element);
    } else {
        newBlock += element;
    }
    if (newBlock == oldBlock) return false;
    if (s.CurrentPreferenceGroup.empty()) {
        text = std::move(newBlock);
        return true;
    }
    const std::u16string& g = s.CurrentPreferenceGroup;
    const std::size_t blockStart = block.begin - (g.size() + 2);
    const std::u16string oldWhole = u"<" + g + u">" + oldBlock + u"</" + g + u">";
    const std::u16string newWhole = u"<" + g + u">" + newBlock + u"</" + g + u">";
    ReplaceFrom(text, blockStart, oldWhole, newWhole);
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
    const std::optional<std::string> bytes = platform::ReadFileBytes(path);
    return bytes && QLOpenPreferencesRecord(*bytes, key);
}

bool QLOpenPreferencesRecord(std::string_view bytes, std::u16string_view key) {
    SettingsStoreState& s = Store();
    s.SettingsKey = std::u16string(key);
    s.MainSettingString.clear();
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
    if (s.MainSettingString.find(u"<" + s.CurrentPreferenceGroup + u">") == npos) {
        s.MainSettingString += u"<" + s.CurrentPreferenceGroup + u"></" + s.CurrentPreferenceGroup + u">";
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
        ok = platform::ReplaceFileContents(s.writePath, ToWtf8(record), s.writePath + u".bak");
        s.MainSettingString.clear();
    }
    s.SettingsFileHandle = 0;
    s.writePath.clear();
    return ok;
}

std::u16string QLSettingsText() { return Store().MainSettingString; }

}  // namespace core
