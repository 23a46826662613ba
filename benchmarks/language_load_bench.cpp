// Loading a whole language with a large override file: every named text and
// help list entry looked up once (about 1,600 lookups). Budget: 30 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/text.h"
#include "embedded/Data.h"
#include "localization/help_tables.h"
#include "localization/language_load.h"
#include "localization/named_texts.h"
#include "core/program_identity.h"
#include "localization/test_language.h"
#include "platform/folders.h"
#include "platform/host/host_root.h"

namespace {

void WriteLanguageFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A complete language text in the form of the built-in ones, for builds that
// do not carry a built-in language yet.
std::string FullLanguageText() {
    std::u16string text = u"\uFEFF; Language File Version: 2601281\r\n; Language ID: \"test\"\r\n";
    std::u16string_view section;
    for (const auto& row : localization::LangKeyTable()) {
        if (row.section != section) text += u"[" + std::u16string(section = row.section) + u"]\r\n";
        text += std::u16string(row.key) + u" = \"" + row.english + u" (translated)\"\r\n";
    }
    for (auto table : {localization::HelpTable::AccessKeys, localization::HelpTable::DeviceMapper,
                       localization::HelpTable::OptionsHelp}) {
        text += u"[" + std::u16string(localization::HelpTableSection(table)) + u"]\r\n";
        for (const auto& row : localization::ReadHelpTable(table))
            text += row.Key + u" = \"" + row.Text + u" (translated)\"\r\n";
    }
    text += u"[LangVDJData]\r\n";
    for (int i = 0; i < 166; ++i) text += u"@Command" + core::NumberToText(i) + u"@ = \"Command @@\"\r\n";
    return core::ToUtf8(text);
}

// About 50 KB of override entries, for keys spread over the whole table.
std::string OverrideText() {
    std::string text;
    const auto rows = localization::ReadHelpTable(localization::HelpTable::OptionsHelp);
    for (std::size_t i = 0; text.size() < 50 * 1024; ++i)
        text += core::ToUtf8(rows[i % rows.size()].Key) + " = \"My own help text number " +
                std::to_string(i) + " for this option\"\r\n";
    return text;
}

void BM_LoadLanguageWithOverrideFile(benchmark::State& state) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vdjvlt-bench-language";
    std::filesystem::remove_all(root);
    platform::host::SetRoot(root);
    platform::OverrideKnownFolder(platform::KnownFolder::Program, u"C:\\Program");
    platform::OverrideKnownFolder(platform::KnownFolder::Documents, u"C:\\Documents");
    core::SetVDJDocsPathLookup([] { return std::u16string(u"C:\\Documents\\VirtualDJ"); });
    WriteLanguageFile(platform::host::MapPath(u"C:\\Documents\\VirtualDJ\\Corvalen\\Speech.Corvalen"), OverrideText());

    std::u16string language = u"es";
    if (embedded::Data("lang/es.lang").empty()) {
        WriteLanguageFile(platform::host::MapPath(localization::TestLanguagePath()), FullLanguageText());
        language = u"test";
    }
    for (auto _ : state) {
        if (!localization::LoadLanguage(language)) state.SkipWithError("the language did not load");
        benchmark::DoNotOptimize(localization::AccessKeys.Get()->data());
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadLanguageWithOverrideFile)->Unit(benchmark::kMillisecond);

}  // namespace
