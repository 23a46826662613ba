/*
 * Writes every text of the current language into one editable language file. The header lines and
 * notes come first. Then come the named texts in their sections, the AccessKeys and device-mapper
 * lists, the command templates under "LangVDJData", the option help and the closing notes. The
 * lists and templates come from the latest load, so export after LoadLanguage and
 * LoadLanguageCommandData have run. The file is built in memory and committed on close.
 */
#include "localization/language_export.h"

#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/command_templates.h"
#include "localization/help_tables.h"
#include "localization/language_file.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/keyvalue_file.h"

namespace localization {
namespace {

constexpr bool kTraceSaveCurrentLanguageFile = false;

// The notes at the top of the file, after the two header lines.
constexpr std::u16string_view kNotes[] = {
    u"",
    u"Notes.",
    u"Please Edit text between quotes.",
    u"Do not use quotes in the translation text.",
    u"if you find a '^' symbol, This is for formating the text, and is where a new line is inserted into the text.",
    u"if you find two @ symbols in the text, this is a placeholder for a virtual dj value.",
    u"for example 'Left BPM @@', will become 'Left BPM 120'",
    u"",
    u"If you need help, or information on context of text,",
    u"Please Contact me.",
    u"",
    u"",
};

// Written after every section, as the last lines of the file.
constexpr std::u16string_view kClosingNotes[] = {
    u"",
    u"Congratulations!. It Looks Like You're done.",
    u"Thank you, for your hard work and help.",
    u"",
};

// Opens the table's section and writes the list in its published order.
void WriteList(platform::KeyValueFile& file, HelpTable table, const std::vector<LanguageTextEntry>& list) {
    platform::SelectKeyValueGroup(file, HelpTableSection(table));
    for (const LanguageTextEntry& entry : list) WriteLanguageKey(file, entry.Key, entry.Text);
}

// The export's content, written into a file started empty.
void WriteAllTexts(platform::KeyValueFile& file, std::u16string_view languageId) {
    // The header lines without their leading "; ", which the comment adds.
    platform::AddKeyValueComment(file, VersionLine(core::Identity().CurrentBuild).substr(2));
    // Strips the "; " prefix, as on the version line above.
    platform::AddKeyValueComment(file, LanguageIdLine(languageId).substr(2));
    for (const std::u16string_view note : kNotes) platform::AddKeyValueComment(file, note);

    // Starts empty, so the first row with a named section opens a group.
    std::u16string_view section;
    for (const LangKeyRow& row : LangKeyTable()) {
        // A group is opened only when the section changes. LangKeyTable rows of one section must
        // therefore be adjacent, or that section is written twice.
        if (row.section != section) platform::SelectKeyValueGroup(file, section = row.section);
        WriteLanguageKey(file, row.key, NamedText(row.slot));
    }
    // Get gives the list as last published, so the export holds the texts of the latest load.
    WriteList(file, HelpTable::AccessKeys, *AccessKeys.Get());
    WriteList(file, HelpTable::DeviceMapper, *LangDeviceMapper.Get());

    platform::SelectKeyValueGroup(file, u"LangVDJData");
    // The visitor always returns nothing, so this walk reads templates and never replaces one.
    WalkCommandTemplates([&file](const CommandTemplate& command) -> std::optional<std::u16string> {
        // Templates of two characters or fewer are left out of the export.
        if (command.current.size() > 2) WriteLanguageKey(file, command.name, command.current);
        return std::nullopt;
    });
    WriteList(file, HelpTable::OptionsHelp, *LangOptionsHelp.Get());
    for (const std::u16string_view note : kClosingNotes) platform::AddKeyValueComment(file, note);
}

}  // namespace

// Example: with LanguageID "fr" the name is "VDJ Language File (fr).txt". A backslash is added
// only after the Documents folder.
std::u16string LanguageExportPath() {
    std::u16string folder = core::GetVDJAppFolder();
    if (folder.empty()) folder = platform::GetKnownFolder(platform::KnownFolder::Documents) + u"\\";
    const std::u16string id = core::WithSettings([](const core::Settings& s) { return s.LanguageID; });
    return folder + u"VDJ Language File (" + id + u").txt";
}

void WriteLanguageKey(platform::KeyValueFile& file, std::u16string_view key, std::u16string_view text) {
    // CR LF becomes "^" so each text stays on one line, as the import expects.
    platform::WriteKeyValue(file, key, u"\"" + core::ReplaceAll(text, u"\r\n", u"^") + u"\"");
}

void SaveCurrentLanguageFile() {
    const core::ProcedureTrace trace(kTraceSaveCurrentLanguageFile, u"SaveCurrentLanguageFile");
    // The id is read once here for the header. LanguageExportPath reads the setting again for the
    // file name.
    const std::u16string languageId = core::WithSettings([](const core::Settings& s) { return s.LanguageID; });
    core::DebugLog(kTraceSaveCurrentLanguageFile, [&] { return u"    LanguageID: " + languageId; });
    const std::u16string path = LanguageExportPath();
    // The file is made whole in memory and put in the place of an earlier
    // export in one step, so a failed write leaves the earlier one.
    platform::KeyValueFile file;
    bool written = platform::CreateKeyValueFile(file, path, true);
    if (written) {
        WriteAllTexts(file, languageId);
        // The result of the close decides success, since the file is committed then.
        written = platform::CloseKeyValueFile(file);
    }
    if (written)
        platform::ShowMessageBox(u"Language File Saved.", u"The Language file has been saved to " + path);
    else
        platform::ShowMessageBox(LangError(), u"The Language file could not be saved to " + path);
}

}  // namespace localization
