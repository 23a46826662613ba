// The language file format shared by every language text of the program: the
// built-in languages, the translator's test language, the user's override
// file and the export for translators.
//
// A language text is UTF-8 with a byte-order mark and CR LF line ends:
//     ; Language File Version: 2601281        (the build that wrote it)
//     ; Language ID: "en"
//     ; any comment lines and blank lines
//     [Section]
//     Key = "Text"
// An entry line is the key, " = ", and the text between two double quotes,
// with nothing after it; so a text never holds a double quote. Keys are
// case-sensitive and hold neither blanks nor double quotes. Inside a text "^"
// stands for a line break and "@@" for the place where the program puts a
// value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace localization {

// The line check of the readers of the override file and of the test
// language: a line in which " = " first occurs after its first character and
// which does not hold exactly two double quotes fails. Section lines,
// comments without " = ", blank lines and well-formed entries pass.
bool PassesLineCheck(std::u16string_view line);

// How the reader of the override file treats a line, tested in this order:
// a line failing the line check is malformed (and reported); a line that does
// not begin with ";" and holds exactly two double quotes is accepted; every
// other line is passed over.
enum class OverrideLineKind { Malformed, Accepted, Skipped };
OverrideLineKind ClassifyOverrideLine(std::u16string_view line);

struct LanguageEntry {
    std::u16string key;
    std::u16string text;
};

// The key and text of an entry line, or nothing when the line is not exactly
// an entry (comment, section, blank, a key with blanks or quotes, a missing
// quote, anything after the closing quote). The text is returned as it
// stands, "^" and "@@" included.
std::optional<LanguageEntry> ParseEntryLine(std::u16string_view line);

// The entry line for a key and a text as the program holds it: each CR LF of
// the text becomes "^", and double quotes are left out so that the line
// stays an entry. An empty text gives the key, " = " and two double quotes.
std::u16string EntryLine(std::u16string_view key, std::u16string_view text);

// "[" + name + "]", and its reverse (nothing for any other line).
std::u16string SectionLine(std::u16string_view name);
std::optional<std::u16string> ParseSectionLine(std::u16string_view line);

// The two header lines: "; Language File Version: " + build number, and
// "; Language ID: " + the id between double quotes.
std::u16string VersionLine(std::int64_t build);
std::u16string LanguageIdLine(std::u16string_view languageId);

// A text as the program uses it: double quotes removed, then every "^"
// turned into CR LF.
std::u16string DecodeLanguageText(std::u16string_view text);

}  // namespace localization
