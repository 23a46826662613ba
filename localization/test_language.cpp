#include "localization/test_language.h"

#include <utility>

#include "core/diagnostics.h"
#include "core/file_helpers.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/language_file.h"
#include "localization/language_text.h"
#include "localization/named_texts.h"
#include "localization/override_file.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/local_time.h"

namespace localization {
namespace {

constexpr bool kTraceExtractLanguageFiles = false;

constexpr std::u16string_view kSectionMark = u"[AccessKeys]";

// The language files that the program itself ever kept in its "Languages"
// folder; the clean-up removes these and nothing else found there.
constexpr std::u16string_view kOwnLanguageFiles[] = {u"test.lang", u"es.lang", u"de.lang",
                                                     u"bz.lang",   u"fr.lang", u"pl.lang"};
constexpr std::u16string_view kRetiredLanguageFiles[] = {u"es.lang", u"de.lang", u"bz.lang"};

// A language file is a few hundred kilobytes; a far larger file is not one,
// and is not read whole into memory.
constexpr std::int64_t kMaxLanguageFileBytes = 64 * 1024 * 1024;

std::u16string InLanguagesFolder(std::u16string_view name) {
    return LanguagesFolder() + u"\\" + std::u16string(name);
}

bool Import() {
    const std::u16string chosen =
        platform::OpenFileChooser(u"Please choose language file to import",
                                  platform::GetKnownFolder(platform::KnownFolder::Documents) + u"\\",
                                  u"Text (*.txt)|*.txt|Language File (*.lang)|*.lang|All files (*.*)|*.*", 0);
    if (chosen.empty()) return false;

    // The chosen file is opened for reading only and stays open to others
    // meanwhile; it is read whole before anything is written.
    platform::File file;
    if (platform::FileSize(chosen) >= 0) file = platform::File(chosen, platform::File::Mode::Read);
    if (!file.IsOpen() || file.Size() > kMaxLanguageFileBytes) {
        platform::ShowMessageBox(LangError(), u"Cannot open language file.");
        return false;
    }

    std::u16string imported;
    std::u16string errors;
    while (!file.AtEnd()) {
        const std::u16string line = file.ReadLine();
        if (!PassesLineCheck(line)) {
            errors += kMalformedLinePrefix;
            errors += line;
            errors += u"\r\n";
        }
        imported += line;
        imported += u"\r\n";
    }
    file.Close();

    bool result = false;
    if (!core::Contains(imported, kSectionMark)) {
        platform::ShowMessageBox(LangError(), u"This does not appear to be a language file.");
    } else {
        imported = RenameOldSections(std::move(imported));
        const std::u16string folder = LanguagesFolder();
        if (!core::IsDirectory(folder)) platform::CreateFolder(folder);
        // The earlier test language is replaced only by a complete new one.
        if (errors.empty())
            result = platform::ReplaceFileContents(TestLanguagePath(), core::ToUtf8(imported + u"\r\n"));
        if (result) {
            core::DebugLog(kTraceExtractLanguageFiles, u"    Writing of test language file ok.");
        } else {
            platform::ShowMessageBox(u"error Importing Language File",
                                     u"Cannot Create test Language File. Or Language File Contains Errors.\""
                                     u"Find the error log at " + ErrorLogPath());
        }
    }

    if (errors.size() > 5) {
        AppendToErrorLog(u"** Language File Import Errors **\r\n" + errors + u"\r\n\r\n\r\n");
        platform::ShowMessageBox(u"Language File Read Error",
                                 u"There were errors importing the Language File \r\nPlease find the log file at " +
                                     ErrorLogPath());
    }
    return result;
}

void CleanUp() {
    const std::int64_t testModeEnd = core::WithSettings([](const core::Settings& s) { return s.TM; });
    if (platform::FileSize(TestLanguagePath()) > 0 && testModeEnd < platform::LocalSecondsNow()) {
        for (const std::u16string_view name : kOwnLanguageFiles)
            platform::DeleteFileForced(InLanguagesFolder(name));
        platform::DeleteEmptyFolder(LanguagesFolder());
    }
    if (core::IsDirectory(LanguagesFolder())) {
        for (const std::u16string_view name : kRetiredLanguageFiles)
            platform::DeleteFileForced(InLanguagesFolder(name));
    }
}

}  // namespace

std::u16string LanguagesFolder() { return core::ProgramFolder() + u"Languages"; }

std::u16string TestLanguagePath() { return InLanguagesFolder(u"test.lang"); }

bool TranslatorTestModeOn() {
    return core::WithSettings([](const core::Settings& s) { return s.TM; }) > platform::LocalSecondsNow();
}

bool ExtractLanguageFiles(int mode, int import) {
    const core::ProcedureTrace trace(kTraceExtractLanguageFiles, u"ExtractLanguageFiles");
    // The error log's place is worked out first; that makes the program
    // data folder when it is missing.
    ErrorLogPath();
    if (import == 1 && TranslatorTestModeOn()) return Import();
    CleanUp();
    return false;
}

}  // namespace localization
