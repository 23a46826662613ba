// LoadSettings plus SaveSettings of a full settings file: 20 user speech
// commands and two option-block backups of 50 KB each. The target is under
// 20 ms for both together on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "content/quick_select.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/speech.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "sampler/quick_select.h"
#ifndef _WIN32
#include "platform/host/host_root.h"
#endif

namespace {

// An option block of VirtualDJ as the backups keep it: quotes as "¬¬", line
// breaks as "^^".
std::u16string OptionBlock(std::size_t units) {
    std::u16string block = u"<audioConfig>";
    for (int n = 0; block.size() < units; ++n) {
        block += u"^^  <device name=¬¬Speakers " + core::NumberToText(n) + u"¬¬ channels=¬¬2¬¬ latency=¬¬256¬¬ />";
    }
    block.resize(units);
    return block;
}

void BM_LoadAndSaveSettings(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vdjvlt-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
#ifndef _WIN32
    platform::host::SetRoot(root);
    const std::u16string base = u"C:\\Users\\bench";
    std::filesystem::create_directories(platform::host::MapPath(base));
#else
    const std::wstring native = root.wstring();
    const std::u16string base(native.begin(), native.end());
#endif
    const std::u16string docs = base + u"\\Documents\\VirtualDJ";
    for (const std::u16string& folder : {base, base + u"\\Documents", docs, docs + u"\\Corvalen", base + u"\\Program",
                                         base + u"\\Temp"}) {
        platform::CreateFolder(folder);
    }
    platform::OverrideKnownFolder(platform::KnownFolder::Program, base + u"\\Program");
    platform::OverrideKnownFolder(platform::KnownFolder::Documents, base + u"\\Documents");
    platform::OverrideKnownFolder(platform::KnownFolder::Temp, base + u"\\Temp");
    core::SetVDJDocsPathLookup([docs] { return docs; });
    core::SetupProgramIdentity();
    core::Identity().VDJDocsPath = docs;
    core::InitSpeech();
    content::LoadQuickSelectPadPageTable();
    sampler::LoadQuickSelectSamplerBankTable();
    core::WithSettings([](core::Settings& s) {
        s.AudiosettingsBackup = OptionBlock(50 * 1024);
        s.BroadcastSettingsBackup = OptionBlock(50 * 1024);
        for (int n = 1; n <= 20; ++n) {
            const std::u16string id = core::NumberToText(n);
            s.UserSpeechCommands.push_back({u"@UserCommand" + id + u"@", u"Numeric", u"Always",
                                            u"Command " + id + u" is @@", u"16",
                                            u"deck " + id + u" get_bpm & param_multiply 100"});
        }
    });
    if (!core::SaveSettings()) state.SkipWithError("the settings file cannot be written");

    for (auto _ : state) {
        core::LoadSettings();
        benchmark::DoNotOptimize(core::SaveSettings());
    }

    core::ShutdownSpeech();
    core::SetVDJDocsPathLookup(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
BENCHMARK(BM_LoadAndSaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace
