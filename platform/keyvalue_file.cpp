#include "platform/keyvalue_file.h"

#include "core/text.h"
#include "platform/file_replace.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr std::u16string_view kBlanks = u" \t";

std::u16string WithoutLineBreaks(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c == u'\r' || c == u'\n') c = u' ';
    }
    return out;
}

std::size_t FindGroup(const KeyValueFile& file, std::u16string_view name) {
    for (std::size_t i = 1; i < file.groups.size(); ++i) {
        if (core::EqualsNoCase(file.groups[i].name, name)) return i;
    }
    return core::npos;
}

void Reset(KeyValueFile& file, std::u16string_view path) {
    file = KeyValueFile{};
    file.path = std::u16string(path);
    file.groups.emplace_back();
}

// Makes the selected group real when it was only selected so far.
KeyValueGroup& CurrentGroupForWriting(KeyValueFile& file) {
    if (file.groupPending) {
        KeyValueGroup group;
        group.name = file.pendingGroup;
        group.hasGroupLine = true;
        file.groups.push_back(std::move(group));
        file.current = file.groups.size() - 1;
        file.groupPending = false;
        file.pendingGroup.clear();
    }
    return file.groups[file.current];
}

void ParseLine(KeyValueFile& file, std::u16string_view raw) {
    const std::u16string_view line = core::Trim(raw, kBlanks);
    if (line.empty()) return;  // blank lines are layout, laid out anew when written
    if (line.front() == u'[') {
        const std::size_t close = line.find(u']');
        if (close != std::u16string_view::npos) {
            const std::u16string_view name = line.substr(1, close - 1);
            const std::size_t existing = FindGroup(file, name);
            if (existing != core::npos) {
                file.current = existing;
            } else {
                KeyValueGroup group;
                group.name = std::u16string(name);
                group.hasGroupLine = true;
                file.groups.push_back(std::move(group));
                file.current = file.groups.size() - 1;
            }
            return;
        }
    }
    KeyValueLine entry;
    if (line.front() == u';') {
        entry.kind = KeyValueLine::Kind::Comment;
        entry.value = std::u16string(line);
    } else {
        const std::size_t equals = line.find(u'=');
        const std::u16string_view key =
            equals == std::u16string_view::npos ? std::u16string_view{} : core::Trim(line.substr(0, equals), kBlanks);
        if (key.empty()) {
            entry.kind = KeyValueLine::Kind::Other;
            entry.value = std::u16string(line);
        } else {
            entry.kind = KeyValueLine::Kind::Key;
            entry.key = std::u16string(key);
            entry.value = std::u16string(core::Trim(line.substr(equals + 1), kBlanks));
        }
    }
    file.groups[file.current].lines.push_back(std::move(entry));
}

const KeyValueLine* FindKey(const KeyValueGroup& group, std::u16string_view key) {
    for (const KeyValueLine& line : group.lines) {
        if (line.kind == KeyValueLine::Kind::Key && core::EqualsNoCase(line.key, key)) return &line;
    }
    return nullptr;
}

void AppendLine(std::string& out, std::u16string_view text) {
    out += core::ToUtf8(text);
    out += "\r\n";
}

}  // namespace

void OpenKeyValueBytes(KeyValueFile& file, std::string_view bytes, std::u16string_view path) {
    OpenKeyValueText(file,
                     core::HasUtf8Bom(bytes) ? core::FromUtf8(core::StripUtf8Bom(bytes)) : core::FromAnsi(bytes),
                     path);
}

void OpenKeyValueText(KeyValueFile& file, std::u16string_view text, std::u16string_view path) {
    Reset(file, path);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
        ParseLine(file, text.substr(start, end - start));
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    file.current = 0;
    file.isOpen = true;
}

bool OpenKeyValueFile(KeyValueFile& file, std::u16string_view path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) {
        Reset(file, path);
        return false;
    }
    OpenKeyValueBytes(file, *bytes, path);
    return true;
}

bool CreateKeyValueFile(KeyValueFile& file, std::u16string_view path, bool blankLineBeforeGroups) {
    Reset(file, path);
    if (!EnsureWritableFile(path)) return false;
    file.isOpen = true;
    file.changed = true;  // an existing file is emptied at the close even when nothing is written
    file.blankLineBeforeGroups = blankLineBeforeGroups;
    return true;
}

void SelectKeyValueGroup(KeyValueFile& file, std::u16string_view name) {
    if (file.groups.empty()) file.groups.emplace_back();
    const std::size_t existing = FindGroup(file, name);
    if (existing != core::npos) {
        file.current = existing;
        file.groupPending = false;
        file.pendingGroup.clear();
    } else {
        file.groupPending = true;
        file.pendingGroup = WithoutLineBreaks(name);
    }
}

std::optional<std::u16string> ReadKeyValue(const KeyValueFile& file, std::u16string_view key) {
    if (file.groupPending || file.current >= file.groups.size()) return std::nullopt;
    const KeyValueLine* line = FindKey(file.groups[file.current], key);
    if (!line) return std::nullopt;
    return line->value;
}

std::u16string ReadKeyValueString(const KeyValueFile& file, std::u16string_view key,
                                  std::u16string_view defaultValue) {
    std::optional<std::u16string> value = ReadKeyValue(file, key);
    return value ? std::move(*value) : std::u16string(defaultValue);
}

std::int64_t ReadKeyValueQuad(const KeyValueFile& file, std::u16string_view key, std::int64_t defaultValue) {
    const std::optional<std::u16string> value = ReadKeyValue(file, key);
    if (!value || value->empty()) return defaultValue;
    return core::TextToNumber(*value);
}

std::int32_t ReadKeyValueLong(const KeyValueFile& file, std::u16string_view key, std::int32_t defaultValue) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(ReadKeyValueQuad(file, key, defaultValue))));
}

void WriteKeyValue(KeyValueFile& file, std::u16string_view key, std::u16string_view value) {
    if (file.groups.empty()) file.groups.emplace_back();
    const std::u16string cleanKey(core::Trim(WithoutLineBreaks(key), kBlanks));
    const std::u16string cleanValue(core::Trim(WithoutLineBreaks(value), kBlanks));
    if (cleanKey.empty()) return;
    KeyValueGroup& group = CurrentGroupForWriting(file);
    for (KeyValueLine& line : group.lines) {
        if (line.kind == KeyValueLine::Kind::Key && core::EqualsNoCase(line.key, cleanKey)) {
            if (line.value != cleanValue) {
                line.value = cleanValue;
                file.changed = true;
            }
            return;
        }
    }
    group.lines.push_back({KeyValueLine::Kind::Key, cleanKey, cleanValue});
    file.changed = true;
}

void WriteKeyValueNumber(KeyValueFile& file, std::u16string_view key, std::int64_t value) {
    WriteKeyValue(file, key, core::NumberToText(value));
}

void AddKeyValueComment(KeyValueFile& file, std::u16string_view text) {
    if (file.groups.empty()) file.groups.emplace_back();
    KeyValueGroup& group = CurrentGroupForWriting(file);
    group.lines.push_back({KeyValueLine::Kind::Comment, {}, u"; " + WithoutLineBreaks(text)});
    file.changed = true;
}

std::string KeyValueFileBytes(const KeyValueFile& file) {
    std::string out = "\xEF\xBB\xBF\r\n";
    bool firstGroupLine = true;
    for (const KeyValueGroup& group : file.groups) {
        if (group.hasGroupLine) {
            if (file.blankLineBeforeGroups && !firstGroupLine) out += "\r\n";
            firstGroupLine = false;
            AppendLine(out, u"[" + group.name + u"]");
        }
        for (const KeyValueLine& line : group.lines) {
            if (line.kind == KeyValueLine::Kind::Key) {
                AppendLine(out, line.key + u" = " + line.value);
            } else {
                AppendLine(out, line.value);
            }
        }
    }
    return out;
}

bool CloseKeyValueFile(KeyValueFile& file) {
    bool ok = true;
    if (file.isOpen && file.changed && !file.path.empty()) {
        ok = ReplaceFileContents(file.path, KeyValueFileBytes(file));
    }
    Reset(file, u"");
    return ok;
}

}  // namespace platform
