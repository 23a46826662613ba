/*
 * Reads custom command files into a command table being built. ImportCustomCommands splits a
 * file's raw bytes into lines and drops most of them with a cheap byte test. It decodes the lines
 * that are left and reads their attributes with ReadCustomCommandLine, then checks them with
 * CheckCustomCommandLine. A line naming a command the build already holds changes only the fields
 * it gives; any other name is appended as a new custom command. Every message box goes through
 * ShowOrKeepBox with the build's kept boxes. EnsureDefaultCustomCommandFile and
 * CustomMapperCommandFiles find the files to read and fix the order in which they are read.
 */
#include "vdjlink/custom_commands.h"

#include <algorithm>

#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/text.h"
#include "core/text_extraction.h"
#include "embedded/Data.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "vdjlink/command_build.h"

namespace vdjlink {
namespace {

constexpr bool kTraceImportCustomCommands = false;

// Compared without regard to case after the line is trimmed; the trailing blank means that
// "<corvalenX" and a bare "<corvalen" at the end of a line are no command lines.
constexpr std::u16string_view kCommandLineStart = u"<corvalen ";
// A longer line is no command line that anyone wrote: it is passed over.
constexpr std::size_t kLongestLine = 64 * 1024;

// Pairs a lower-case announce word with the AutoAnnounce rule it sets.
struct Word {
    std::u16string_view word;  // lower case
    std::u16string_view value;
};

// The lowered word must match a whole entry, so order does not matter and "auto" matches only the
// bare word; for example "AutoEQ" lowers to "autoeq" and gives "AutoEq".
constexpr Word kAnnounceModes[] = {
    {u"warning", u"WarningNotifications"}, {u"autobpm", u"AutoBPM"},
    {u"autoincrease", u"AutoIncrease"},    {u"autodecrease", u"AutoDecrease"},
    {u"autoon", u"AutoOn"},                {u"autooff", u"AutoOff"},
    {u"autovolume", u"AutoVolume"},        {u"autoparam", u"AutoParam"},
    {u"autofilterparam", u"AutoFilterParam"}, {u"autocrossfade", u"AutoCrossfade"},
    {u"autoloops", u"AutoLoops"},          {u"autoeq", u"AutoEq"},
    {u"auto", u"AutoChange"},
};

struct TypeWord {
    std::u16string_view word;  // lower case
    std::u16string_view dataType;
    std::u16string_view totalChars;
};

// A type fixes TotalChars itself, so a line with a Type has its Length ignored; "time" reserves 20
// characters and every other type reserves 5.
constexpr TypeWord kTypes[] = {
    {u"switch", u"DataType_Switch", u"5"},
    {u"key", u"DataType_Key", u"5"},
    {u"level", u"DataType_Level", u"5"},
    {u"leftright", u"DataType_LeftRight", u"5"},
    {u"minuspluscenter", u"DataType_MinusPlusCenter", u"5"},
    {u"time", u"DataType_Time", u"20"},
};

// Searches for `name="` with the exact name, so "command=" or a blank before the equals sign finds
// nothing. Because a value ends at its first quote, a script keeps its quotes as &quot;, the form
// VDJScript stores.
std::u16string Attribute(std::u16string_view line, std::u16string_view name) {
    return core::GetStringBetweenTwoStrings(line, std::u16string(name) + u"=\"", u"\"", 1);
}

// The size check comes first, so the start is never compared against a text shorter than itself.
bool StartsNoCase(std::u16string_view text, std::u16string_view start) {
    return text.size() >= start.size() && core::EqualsNoCase(text.substr(0, start.size()), start);
}

// The same test as ReadCustomCommandLine's on the raw bytes, so that the many
// other lines of a keyboard or controller map are never decoded.
bool MayBeCommandLine(std::string_view bytes) {
    // Skips blanks and then TABs, in the same order as the trim in ReadCustomCommandLine, so "
    // \t<Corvalen " passes.
    const std::size_t first = bytes.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    bytes.remove_prefix(first);
    const std::size_t text = bytes.find_first_not_of('\t');
    if (text == std::string_view::npos) return false;
    bytes.remove_prefix(text);
    constexpr std::string_view start = "<corvalen ";
    if (bytes.size() < start.size()) return false;
    // Lowers only ASCII letters; the prefix is all ASCII, so a byte of a multibyte UTF-8 character
    // never matches it.
    for (std::size_t i = 0; i < start.size(); ++i) {
        char c = bytes[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != start[i]) return false;
    }
    return true;
}

std::u16string FileNameOf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"\\/");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// The title ends with the file's name; the body names the command and then lists the line's
// errors.
void ShowLineErrors(KeptBoxes* kept, std::u16string_view file, std::u16string_view command,
                    std::u16string_view errors) {
    ShowOrKeepBox(kept, localization::LangCommandImportErrorTitle() + FileNameOf(file),
                  localization::LangCommandImportErrorWith() + std::u16string(command) + u"\r\n" +
                      std::u16string(errors),
                  platform::kIconError);
}

}  // namespace

CustomCommandLine ReadCustomCommandLine(std::u16string_view line) {
    CustomCommandLine read;
    // Blanks go first, then TABs: a TAB followed by blanks keeps the blanks.
    line = core::Trim(core::Trim(line, u" "), u"\t");
    // A line without the prefix comes back with isCommandLine false and every attribute empty.
    if (!StartsNoCase(line, kCommandLineStart)) return read;
    read.isCommandLine = true;
    read.Command = Attribute(line, u"Command");
    read.Script = Attribute(line, u"Script");
    read.Speech = Attribute(line, u"Speech");
    read.AnnounceMode = Attribute(line, u"AnnounceMode");
    read.Type = Attribute(line, u"Type");
    read.Length = Attribute(line, u"Length");
    read.Linked = Attribute(line, u"Linked");
    read.Delay = Attribute(line, u"Delay");
    read.Default = Attribute(line, u"Default");
    return read;
}

CustomCommandVerdict CheckCustomCommandLine(const CustomCommandLine& line, bool existing) {
    CustomCommandVerdict verdict;
    std::u16string& errors = verdict.errors;
    const std::u16string_view name = line.Command;
    // Both tests run, so a name such as "@a@" gets only the too-short error and "" gets both
    // errors.
    if (name.size() < 4) errors += localization::LangCommandImportTooShort() + u"\r\n";
    const bool framed = name.size() >= 2 && name.front() == u'@' && name.back() == u'@';
    if (!framed) errors += localization::LangCommandImportNeedsAtSigns() + u"\r\n";
    // A new name goes into VirtualDJ's device definition: a blank, quote, "<"
    // or "&" in it would make the whole definition unreadable.
    if (!existing && framed && !core::IsAlphaNumeric(name.substr(1, name.size() - 2)))
        errors += localization::LangCommandImportNameCharacters() + u"\r\n";
    // Only a new command must give a script and a template; an existing command keeps what the
    // line leaves empty.
    if (!existing && line.Script.size() < 5) errors += localization::LangCommandImportScriptProblem() + u"\r\n";
    if (!existing && !core::Contains(line.Speech, u"@@"))
        errors += localization::LangCommandImportNoPlaceholder() + u"\r\n";

    // Without a Type, Length is kept as written only from 5 to 500. Examples: "" or "3" gives
    // "50", "120" stays "120", and "900" gives "500".
    if (line.Type.empty()) {
        const std::int64_t length = core::TextToNumber(line.Length);
        verdict.TotalChars = length < 5 ? u"50" : length > 500 ? u"500" : line.Length;
    } else {
        const std::u16string type = core::ToLower(line.Type);
        const auto found = std::find_if(std::begin(kTypes), std::end(kTypes),
                                        [&](const TypeWord& t) { return t.word == type; });
        // An unknown type leaves DataType and TotalChars empty, but its error rejects the line
        // even for an existing command.
        if (found == std::end(kTypes)) {
            errors += localization::LangCommandImportInvalidType() + line.Type + u"\r\n";
        } else {
            verdict.DataType = found->dataType;
            verdict.TotalChars = found->totalChars;
        }
    }

    const std::u16string mode = core::ToLower(line.AnnounceMode);
    const auto found = std::find_if(std::begin(kAnnounceModes), std::end(kAnnounceModes),
                                    [&](const Word& w) { return w.word == mode; });
    if (found != std::end(kAnnounceModes)) {
        verdict.AutoAnnounce = found->value;
    } else {
        verdict.AutoAnnounce = line.AnnounceMode;
        if (!existing) errors += localization::LangCommandImportInvalidAnnounceMode() + line.AnnounceMode;
    }
    return verdict;
}

std::u16string EnsureDefaultCustomCommandFile(std::u16string_view vdjDocs) {
    const std::u16string folder = platform::JoinPath(vdjDocs, u"Corvalen");
    const std::u16string path = platform::JoinPath(folder, u"AccessibilityScripts.xml");
    // A file of 2 bytes or more is the user's, whatever it holds.
    if (platform::FileSize(path) < 2) {
        // Creates the folder only when it is missing, before the default text is written into it.
        if (!core::IsDirectory(folder)) platform::CreateFolder(folder);
        platform::ReplaceFileContents(path, embedded::DataText("vdjlink/AccessibilityScripts.xml"));
    }
    return path;
}

std::vector<std::u16string> CustomMapperCommandFiles(std::u16string_view vdjDocs) {
    const std::u16string folder = platform::JoinPath(vdjDocs, u"CustomMappers");
    std::vector<std::u16string> names;
    platform::FolderListing listing(folder, u"*.xml");
    platform::FolderEntry entry;
    while (listing.Next(entry)) {
        // Only entries listed as files that match the pattern are kept, so folders are left out.
        if (entry.kind == platform::EntryKind::File && platform::MatchesPattern(entry.name, u"*.xml"))
            names.push_back(entry.name);
    }
    // Names are sorted on their lower-case form, and ties fall back to the exact comparison; for
    // example "b.xml", "a.xml", "A.xml" becomes "A.xml", "a.xml", "b.xml".
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
        const std::u16string la = core::ToLower(a), lb = core::ToLower(b);
        return la != lb ? la < lb : a < b;
    });
    // Paths are joined only after sorting, so the order depends on the names alone.
    for (std::u16string& name : names) name = platform::JoinPath(folder, name);
    return names;
}

void ImportCustomCommands(CommandBuild& build, std::u16string_view file) {
    const core::ProcedureTrace trace(kTraceImportCustomCommands, u"ImportCustomCommands");
    const std::optional<std::string> bytes = platform::ReadFileBytes(file);
    if (!bytes) return;
    core::DebugLog(kTraceImportCustomCommands, [&] { return u"    File: " + std::u16string(file); });
    // The BOM is stripped so that a command on the first line still matches the prefix.
    std::string_view rest = core::StripUtf8Bom(*bytes);
    while (!rest.empty()) {
        // CR LF counts as one line end, and a lone CR or LF counts as one each; "a\r\r\nb" gives
        // the lines "a", "" and "b".
        const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
        const std::string_view raw = rest.substr(0, end);
        std::size_t next = end;
        if (next < rest.size()) next += rest[next] == '\r' && next + 1 < rest.size() && rest[next + 1] == '\n' ? 2 : 1;
        rest.remove_prefix(next);
        // Overlong lines and non-command lines are skipped before they are decoded.
        if (raw.size() > kLongestLine || !MayBeCommandLine(raw)) continue;

        const CustomCommandLine line = ReadCustomCommandLine(core::FromUtf8(raw));
        if (!line.isCommandLine) continue;
        // The search covers everything the build holds so far, earlier lines of this file
        // included, so a repeated name edits the command added first.
        VDJDataEntry* existing = build.Find(line.Command);
        const CustomCommandVerdict verdict = CheckCustomCommandLine(line, existing != nullptr);
        // A line with any error changes nothing in the table.
        if (!verdict.errors.empty()) {
            ShowLineErrors(build.kept, file, line.Command, verdict.errors);
            continue;
        }
        if (existing) {
            // Only what the line gives changes; the header stays, so
            // VirtualDJ's files stay as they were.
            if (!line.Speech.empty()) {
                existing->SpeakTextString.Set(line.Speech);
                // A translated command is translated from this template now.
                if (!existing->BuiltInSpeakTextString.empty()) existing->BuiltInSpeakTextString = line.Speech;
            }
            // Empty verdict values leave the fields alone. Linked, Delay, Default and Length never
            // change an existing command.
            if (!verdict.AutoAnnounce.empty()) existing->AutoAnnounce = verdict.AutoAnnounce;
            if (!verdict.DataType.empty()) existing->DataType = verdict.DataType;
            if (!line.Script.empty()) existing->VDJScript = line.Script;
            continue;
        }
        // The value starts empty even with a default: the default becomes the
        // value when the link ends.
        const bool added = build.Append({.ShowTextCommand = line.Command,
                                         .LinkedData = line.Linked,
                                         .DataType = verdict.DataType,
                                         .AutoAnnounce = verdict.AutoAnnounce,
                                         .SpeakTextString = line.Speech,
                                         .TotalChars = verdict.TotalChars,
                                         .VDJScript = line.Script,
                                         .DefaultValue = line.Default,
                                         .DelaySpec = line.Delay,
                                         .SkipTranslation = 1,
                                         .IsCustomCommand = 1});
        // Stops reading the whole file, not just this line.
        if (!added) {
            ShowMaximumCommandsReached(build.kept);
            return;
        }
    }
}

}  // namespace vdjlink
