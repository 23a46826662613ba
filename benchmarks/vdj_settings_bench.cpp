// Options of VirtualDJ's settings.xml, on the realistic file of about 300
// options that the tests use. Targets: GetValueFromTags under 20 us;
// ChangeVDJSettings under 15 ms with its atomic write (the 100 ms pause of
// the read taken out by the manual clock); the text work of an edit alone
// (decode, ten sets, encode) under 1 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "embedded/BenchFixtures.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "vdjsettings/named_edits.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"
#ifndef _WIN32
#include "platform/host/host_root.h"
#endif

namespace {

// The fixture, and a run without diagnostics, as users run the program.
std::string_view SettingsFixture() {
    core::SetDebugMode(0);
    return embedded::BenchFixturesText("settings_full.xml");
}

void BM_GetValueFromTags(benchmark::State& state) {
    const vdjsettings::VDJSettingsStore store = vdjsettings::StoreFromFileBytes(SettingsFixture());
    // Early, late, in the modified form (every plain start is looked for
    // first), and absent (the whole text is searched three times).
    const std::u16string_view names[] = {u"autoGain", u"checkUpdates", u"coverFlow", u"showTipOfTheDay", u"noSuchOption"};
    std::size_t n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(vdjsettings::GetValueFromTags(store, names[n++ % std::size(names)]));
}
BENCHMARK(BM_GetValueFromTags);

void BM_EditTextWork(benchmark::State& state) {
    const std::u16string_view options[] = {u"createMidiLog", u"loadSecurity", u"checkUpdates", u"coverFlow",
                                           u"browserSearchByFirstLetter", u"showTutorials", u"showTipOfTheDay",
                                           u"exclusiveAudioAccess", u"dontLogin", u"tooltip"};
    for (auto _ : state) {
        vdjsettings::VDJSettingsStore store = vdjsettings::StoreFromFileBytes(SettingsFixture());
        for (std::u16string_view option : options) store = vdjsettings::SetValueInTags(store, option, u"no");
        benchmark::DoNotOptimize(vdjsettings::FileBytesFromStore(store));
    }
}
BENCHMARK(BM_EditTextWork)->Unit(benchmark::kMicrosecond);

void BM_ChangeVDJSettings(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vdjvlt-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
#ifndef _WIN32
    platform::host::SetRoot(root);
    const std::u16string docs = u"C:\\Users\\bench\\Documents\\VirtualDJ";
    std::filesystem::create_directories(platform::host::MapPath(docs));
#else
    const std::wstring native = root.wstring();
    const std::u16string docs(native.begin(), native.end());
#endif
    core::Identity().VDJDocsPath = docs;
    platform::WriteFileBytes(docs + u"\\settings.xml", SettingsFixture());
    platform::SetManualClock(true);

    // Each request changes the file, so each one writes it.
    bool off = true;
    for (auto _ : state) {
        vdjsettings::ChangeVDJSettings(off ? u"CheckUpdatesOff" : u"CheckUpdatesOn");
        off = !off;
    }

    platform::SetManualClock(false);
    core::Identity().VDJDocsPath.clear();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_ChangeVDJSettings)->Unit(benchmark::kMillisecond);

}  // namespace
