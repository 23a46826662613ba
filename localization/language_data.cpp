/*
 * Answers text lookups by key from two shared texts: the override file's accepted lines and the
 * data of the language being loaded. OpenLanguageData fills the language data from an embedded
 * built-in language or from the translator's test file. ReadLanguageData then prefers an override
 * entry, then a language entry, then the caller's default, and always decodes the result. Loaders
 * open the data, run their lookups and clear the data afterwards.
 */
#include "localization/language_data.h"

#include <span>

#include "core/diagnostics.h"
#include "core/program_end.h"
#include "core/text.h"
#include "embedded/Data.h"
#include "localization/build_settings.h"
#include "localization/language_file.h"
#include "localization/override_file.h"
#include "localization/test_language.h"
#include "platform/dialogs.h"
#include "platform/files.h"

namespace localization {

// Set by OpenLanguageData and cleared by the loaders once their lookups finish.
LanguageData Languagefiledata;
// Kept between loads, so it answers lookups even when no language data is open.
LanguageData LanguageOverrideData;

namespace {
constexpr std::u16string_view kEntrySeparator = u" = \"";
constexpr bool kTraceReadLanguageData = false;
constexpr bool kTraceOpenLanguageData = false;
}  // namespace

std::u16string ReadLanguageData(std::u16string_view key, std::u16string_view defaultText) {
    const core::ProcedureTrace trace(kTraceReadLanguageData, u"ReadLanguageData");
    core::DebugLog(kTraceReadLanguageData, u"    ** Received Data ***");
    core::DebugLog(kTraceReadLanguageData, [&] { return u"    Key: " + std::u16string(key); });
    core::DebugLog(kTraceReadLanguageData, [&] { return u"    Value: " + std::u16string(defaultText); });
    std::u16string result(defaultText);
    // An empty key is treated as a program fault, not a lookup miss.
    if (key.empty()) {
        platform::ShowMessageBox(u"Internal Error.", u"Error. Supplyed key for Language is empty.");
        core::EndProgram();
    }
    if (key.size() > 1 && Languagefiledata.Empty() && LanguageOverrideData.Empty())
        core::DebugLog(kTraceReadLanguageData, u"    Languagefiledata is empty");
    // A one-character key returns the default, decoded. With both texts empty, every key does.
    if (key.size() > 1 && !(Languagefiledata.Empty() && LanguageOverrideData.Empty())) {
        // With no language data open (English, or an open that failed), any non-empty override
        // entry wins, even a one-character one.
        if (Languagefiledata.Size() < 2) {
            const std::u16string_view found = LanguageOverrideData.Find(key);
            if (!found.empty()) result = found;
        } else if (const std::u16string_view own = LanguageOverrideData.Find(key); own.size() >= 2) {
            result = own;
        } else if (const std::u16string_view text = Languagefiledata.Find(key); text.size() >= 2) {
            result = text;
        } else if (TranslatorTestModeOn() && !defaultText.empty() && defaultText != u"@@") {
            std::u16string line(key);
            line += kEntrySeparator;
            line += defaultText;
            line += u'"';
            // Only lines longer than 15 characters are logged.
            if (line.size() > 15) AppendToErrorLog(line + u"\r\n");
        }
    }
    // The default is decoded too, so "^" in an English default also becomes CR LF.
    return DecodeLanguageText(result);
}

bool OpenLanguageData(std::u16string_view languageId) {
    const core::ProcedureTrace trace(kTraceOpenLanguageData, u"OpenLanguageData");
    core::DebugLog(kTraceOpenLanguageData, [&] { return u"    Passed Country ID: " + std::u16string(languageId); });
    // The comparison is exact and case-sensitive; the loaders lower the id before calling.
    for (const std::u16string_view id : kBuiltInLanguages) {
        if (languageId != id) continue;
        // The built-in texts name the build's addresses through markers.
        Languagefiledata.Set(
            ExpandBuildSettings(core::FromUtf8(embedded::DataText("lang/" + core::ToUtf8(id) + ".lang"))));
        // A build that does not carry this language yet has no text for it.
        return !Languagefiledata.Empty();
    }
    if (languageId != u"test") return false;

    const std::optional<std::string> bytes = platform::ReadFileBytes(TestLanguagePath());
    if (!bytes) return false;
    // The test lines are appended to whatever the data already holds, which is empty outside a
    // load.
    Languagefiledata.Set(Languagefiledata.Text() + AcceptedTestLanguageLines(core::FromUtf8(*bytes)));
    // The test language counts as opened only if the data is at least 20 characters long.
    const bool opened = Languagefiledata.Size() >= 20;
    core::DebugLog(kTraceOpenLanguageData, opened ? u"    `File Opened, and Data Read Successfully."
                                                  : u"    File Opened, but failed to read any data.");
    return opened;
}

}  // namespace localization
