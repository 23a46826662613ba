/*
 * Loads the interface language. LoadLanguage opens the language data and the override file, looks
 * up every named text and every help-table row, and publishes the results. It clears the language
 * data when done, and only the override data stays. The English help tables are read from embedded
 * resources once and are the keys and defaults of every load.
 */
#include "localization/language_load.h"

#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/help_tables.h"
#include "localization/language_data.h"
#include "localization/named_texts.h"
#include "localization/override_file.h"
#include "platform/dialogs.h"

namespace localization {

// Each list is rebuilt whole by every LoadLanguage call and published in one Set.
core::Published<LanguageTextList> AccessKeys;
core::Published<LanguageTextList> LangDeviceMapper;
core::Published<LanguageTextList> LangOptionsHelp;
core::Published<std::u16string> GeneratedFileNote;

namespace {

constexpr bool kTraceLoadLanguage = false;

constexpr std::u16string_view kNewLanguageVersions =
    u"You are currently using a test Language.^^Please be aware, that this new version of the "
    u"speech software,^has some new language strings.^Please import your latest edited version of "
    u"your language file,^by pressing CTRL + ALT + SHIFT + L', and restarting this software.^and "
    u"then re-export it by pressing,^'CTRL + ALT + SHIFT + C' to create a new version for "
    u"editing.^Thank you.";

// The English tables are built into the program and never change: read once.
const std::vector<HelpTableRow>& EnglishTable(HelpTable table) {
    // A function-local static is initialised once, and thread-safely, on first use. The array
    // order must match the enum order, since the enum indexes it.
    static const std::vector<HelpTableRow> tables[] = {ReadHelpTable(HelpTable::AccessKeys),
                                                       ReadHelpTable(HelpTable::DeviceMapper),
                                                       ReadHelpTable(HelpTable::OptionsHelp)};
    return tables[static_cast<int>(table)];
}

void BuildList(core::Published<LanguageTextList>& list, HelpTable table) {
    LanguageTextList built;
    // One list entry per English row, so duplicate keys give duplicate entries.
    built.reserve(EnglishTable(table).size());
    for (const HelpTableRow& row : EnglishTable(table))
        built.push_back({row.Key, ReadLanguageData(row.Key, row.Text)});
    // The list is published only once complete, so a reader never sees a partial list.
    list.Set(std::move(built));
}

}  // namespace

bool LoadLanguage(std::u16string_view languageId) {
    const core::ProcedureTrace trace(kTraceLoadLanguage, u"LoadLanguage");
    const std::u16string id = core::ToLower(languageId);
    core::DebugLog(kTraceLoadLanguage, [&] { return u"    Country ID: " + id; });
    core::DebugLog(kTraceLoadLanguage, [&] { return u"    CountryID: " + id; });
    bool result = true;
    // English opens no language data, so the texts then come only from overrides and English
    // defaults.
    if (id != u"en") {
        const std::int64_t lastVersion = core::WithSettings([](const core::Settings& s) { return s.LastVersion; });
        // Shown only for the test language when the running build is newer than LastVersion. Here
        // "^" becomes a bare CR, not CR LF.
        if (id == u"test" && core::Identity().CurrentBuild > lastVersion)
            platform::ShowMessageBox(u"New Language Versions", core::ReplaceAll(kNewLanguageVersions, u"^", u"\r"));
        result = OpenLanguageData(id);
        if (result)
            core::DebugLog(kTraceLoadLanguage, [&] { return u"    Internal " + id + u" Language Data Read Successfully."; });
    }
    // Opened after the language data, because the lookups below consult both.
    OpenExternalOverideFile();
    GeneratedFileNote.Set(std::u16string(kGeneratedFileNote));
    // Indexed by each row's slot. A slot that no table row names stays an empty string.
    std::vector<std::u16string> texts(kNamedTextCount);
    for (const LangKeyRow& row : LangKeyTable())
        texts[static_cast<std::size_t>(row.slot)] = ReadLanguageData(row.key, row.english);
    SetNamedTexts(std::move(texts));
    BuildList(AccessKeys, HelpTable::AccessKeys);
    BuildList(LangDeviceMapper, HelpTable::DeviceMapper);
    BuildList(LangOptionsHelp, HelpTable::OptionsHelp);
    // Cleared only after every lookup. The override data is kept, and later lookups answer from it
    // alone.
    Languagefiledata.Clear();
    core::DebugLog(kTraceLoadLanguage, [&] { return u"    Return Result: " + core::NumberToText(result ? 1 : 0); });
    return result;
}

}  // namespace localization
