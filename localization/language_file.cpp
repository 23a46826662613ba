/*
 * Reads and writes the line format shared by every language text. The parsers (PassesLineCheck,
 * ClassifyOverrideLine, ParseEntryLine, ParseSectionLine) decide what a line is. The builders
 * (EntryLine, SectionLine, the header lines) produce lines those parsers accept.
 * DecodeLanguageText turns a stored text into the form the program shows.
 */
#include "localization/language_file.h"

#include "core/text.h"

namespace localization {

namespace {
constexpr std::u16string_view kEquals = u" = ";

// Exactly two: a text holding one more double quote makes the line fail.
bool HoldsTwoQuotes(std::u16string_view line) { return core::CountOf(line, u"\"") == 2; }
}  // namespace

bool PassesLineCheck(std::u16string_view line) {
    const std::size_t equals = core::Find(line, kEquals);
    const bool looksLikeEntry = equals != core::npos && equals > 0;
    // Example: "Key = "a"b"" holds three quotes and fails. A line starting with " = " does not
    // look like an entry, so it passes.
    return !looksLikeEntry || HoldsTwoQuotes(line);
}

OverrideLineKind ClassifyOverrideLine(std::u16string_view line) {
    if (!PassesLineCheck(line)) return OverrideLineKind::Malformed;
    // A comment with two quotes passes the check but is skipped.
    if (!line.starts_with(u';') && HoldsTwoQuotes(line)) return OverrideLineKind::Accepted;
    return OverrideLineKind::Skipped;
}

std::optional<LanguageEntry> ParseEntryLine(std::u16string_view line) {
    const std::size_t equals = core::Find(line, kEquals);
    if (equals == core::npos || equals == 0) return std::nullopt;
    const std::u16string_view key = line.substr(0, equals);
    // A key holding a blank or quote, such as "My Key", rejects the line.
    if (key.find_first_of(u" \"") != std::u16string_view::npos) return std::nullopt;
    std::u16string_view rest = line.substr(equals + kEquals.size());
    // Both ends must be quotes. "Key = """ gives an empty text; a single quote is too short.
    if (rest.size() < 2 || !rest.starts_with(u'"') || !rest.ends_with(u'"')) return std::nullopt;
    rest = rest.substr(1, rest.size() - 2);
    // A quote inside the text makes the line no entry, keeping the one-quote-pair rule.
    if (rest.find(u'"') != std::u16string_view::npos) return std::nullopt;
    return LanguageEntry{std::u16string(key), std::u16string(rest)};
}

std::u16string EntryLine(std::u16string_view key, std::u16string_view text) {
    std::u16string line(key);
    line.append(kEquals).append(u"\"");
    // CR LF is replaced before quotes are removed, so a text read back gets the same line breaks.
    line.append(core::ReplaceAll(core::ReplaceAll(text, u"\r\n", u"^"), u"\"", u""));
    line.append(u"\"");
    return line;
}

std::u16string SectionLine(std::u16string_view name) {
    std::u16string line(u"[");
    line.append(name).append(u"]");
    return line;
}

std::optional<std::u16string> ParseSectionLine(std::u16string_view line) {
    // Needs at least three characters, so "[]" is not a section.
    if (line.size() < 3 || !line.starts_with(u'[') || !line.ends_with(u']')) return std::nullopt;
    return std::u16string(line.substr(1, line.size() - 2));
}

std::u16string VersionLine(std::int64_t build) {
    return u"; Language File Version: " + core::NumberToText(build);
}

std::u16string LanguageIdLine(std::u16string_view languageId) {
    std::u16string line(u"; Language ID: \"");
    line.append(languageId).append(u"\"");
    return line;
}

std::u16string DecodeLanguageText(std::u16string_view text) {
    // Quotes go before "^" is expanded. The result can hold CR LF but no double quote.
    return core::ReplaceAll(core::ReplaceAll(text, u"\"", u""), u"^", u"\r\n");
}

}  // namespace localization
