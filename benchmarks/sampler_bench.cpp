// The sampler's bank files and editor. Targets: reading and formatting a
// 64-sample bank (the write apart) under 200 us; rebuilding the editor's list
// over 64 .vdjsample files under 5 ms; the check of one Delete whether
// another bank names the file, over a root of 500 banks of 20 samples, under
// 100 ms. The bank manager's list of such a root (both layouts) under
// 100 ms; a pack of a 64-sample bank of 100 MB exported under 8 s and
// imported under 3 s, in blocks of 64 KB; saving the header of a 50 MB sample
// (copy, check, replace) under 1 s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "core/diagnostics.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "sampler/bank_editor.h"
#include "sampler/bank_manager.h"
#include "sampler/bank_pack.h"
#include "sampler/sample_header.h"
#include "sampler/bank_file.h"
#include "sampler/sample_rules.h"
#ifndef _WIN32
#include "platform/host/host_root.h"
#endif

namespace {

std::string Bank(int samples, const std::string& folder) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank locked=\"yes\">\r\n";
    for (int i = 0; i < samples; ++i) {
        const std::string n = std::to_string(i);
        text += "\t<sample path=\"" + folder + "sample " + n + ".vdjsample\" group=\"G&amp;" + n +
                "\" color=\"#FF00" + n + "\" filesize=\"12345" + n + "\" slot=\"" + n + "\" col=\"" + n + "\" />\r\n";
    }
    return text + "</samplerbank>\r\n";
}

// A root of 500 banks of 20 samples, half in each layout.
void WriteBanks(const std::u16string& root) {
    for (int b = 0; b < 500; ++b) {
        const std::string name = "Bank " + std::to_string(b);
        if (b % 2 == 0) {
            platform::WriteFileBytes(root + core::FromUtf8(name) + u".xml", Bank(20, name + "\\"));
        } else {
            const std::u16string bankFolder = root + core::FromUtf8(name) + u".bank";
            platform::CreateFolder(bankFolder);
            platform::WriteFileBytes(bankFolder + u"\\bank.xml", Bank(20, ""));
        }
    }
}

// A private folder tree for the run; its Windows path.
class SamplerFolder {
public:
    SamplerFolder() {
        native_ = std::filesystem::temp_directory_path() / ("vdjvlt-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(native_);
#ifndef _WIN32
        platform::host::SetRoot(native_);
        path_ = u"C:\\Bench\\Sampler\\";
        std::filesystem::create_directories(platform::host::MapPath(path_));
#else
        const std::wstring native = native_.wstring();
        path_ = std::u16string(native.begin(), native.end()) + u"\\";
#endif
    }
    ~SamplerFolder() {
        std::error_code ec;
        std::filesystem::remove_all(native_, ec);
    }
    const std::u16string& Path() const { return path_; }

private:
    std::filesystem::path native_;
    std::u16string path_;
};

void BM_ReadAndFormatBank64(benchmark::State& state) {
    core::SetDebugMode(0);
    const std::u16string text = core::FromUtf8KeepBytes(Bank(64, "Drums\\"));
    for (auto _ : state) {
        const sampler::SamplerBankFile bank = sampler::ParseSamplerBankFile(text);
        benchmark::DoNotOptimize(sampler::SamplerBankFileBytes(bank));
    }
}
BENCHMARK(BM_ReadAndFormatBank64)->Unit(benchmark::kMicrosecond);

void BM_FillSampleList64(benchmark::State& state) {
    core::SetDebugMode(0);
    SamplerFolder folder;
    sampler::SamplerEditorState editor;
    editor.SamplerRoot = folder.Path();
    editor.CurrentBank = sampler::NewBankEntry(u"Drums", true);
    platform::CreateFolder(folder.Path() + u"Drums");
    std::string header = "VDJS";
    header += static_cast<char>(0x53);
    header += static_cast<char>(0x03);
    header += std::string(200, 'x');
    for (int i = 0; i < 64; ++i) {
        sampler::SampleEntry sample;
        sample.Folder = u"Drums\\";
        sample.FileName = u"sample " + core::NumberToText(i) + u".vdjsample";
        platform::WriteFileBytes(folder.Path() + sample.Folder + sample.FileName, header);
        editor.Samples.push_back(sample);
    }
    platform::OpenWindow({.number = sampler::kSamplerEditorWindow, .title = u"bench", .width = 800, .height = 400});
    platform::CreateControl(sampler::kSamplerEditorWindow,
                            {.number = sampler::kSampleList, .kind = platform::ControlKind::ReportList, .width = 780,
                             .height = 270, .text = u"Slot"});
    platform::CreateControl(sampler::kSamplerEditorWindow,
                            {.number = sampler::kStemSwapBox, .kind = platform::ControlKind::CheckBox});
    for (auto _ : state) sampler::FillSampleList(editor);
    platform::CloseWindow(sampler::kSamplerEditorWindow);
}
BENCHMARK(BM_FillSampleList64)->Unit(benchmark::kMillisecond);

void BM_SharedFileCheckOfOneDelete(benchmark::State& state) {
    core::SetDebugMode(0);
    SamplerFolder folder;
    WriteBanks(folder.Path());
    const sampler::SampleBankEntry open = sampler::NewBankEntry(u"Open", true);
    std::vector<sampler::SampleEntry> samples(20);
    for (int i = 0; i < 20; ++i) {
        samples[i].Folder = u"Open\\";
        samples[i].FileName = u"own " + core::NumberToText(i) + u".wav";
    }
    // A file that nothing else names: every bank is read.
    const std::u16string path = folder.Path() + u"Open\\own 3.wav";
    for (auto _ : state) benchmark::DoNotOptimize(sampler::IsSampleFileShared(folder.Path(), open, samples, 3, path));
}
BENCHMARK(BM_SharedFileCheckOfOneDelete)->Unit(benchmark::kMillisecond);

void BM_ListManagerBanks500(benchmark::State& state) {
    core::SetDebugMode(0);
    SamplerFolder folder;
    WriteBanks(folder.Path());
    for (auto _ : state) benchmark::DoNotOptimize(sampler::ListManagerBanks(folder.Path()));
}
BENCHMARK(BM_ListManagerBanks500)->Unit(benchmark::kMillisecond);

// A bank of 64 samples of about 1.6 MB each (100 MB in all), of bytes that
// deflate can barely shrink, as audio.
void WriteLargeBank(const std::u16string& root) {
    platform::CreateFolder(root + u"Big");
    std::mt19937 random(7);
    std::string bytes(100 * 1024 * 1024 / 64, '\0');
    std::string samples;
    for (int i = 0; i < 64; ++i) {
        for (char& c : bytes) c = static_cast<char>(random());
        const std::string name = "Big\\s" + std::to_string(i) + ".wav";
        platform::WriteFileBytes(root + core::FromUtf8(name), bytes);
        samples += "\t<sample path=\"" + name + "\" />\r\n";
    }
    platform::WriteFileBytes(root + u"Big.xml", "<samplerbank>\r\n" + samples + "</samplerbank>\r\n");
}

void BM_ExportBank100MB(benchmark::State& state) {
    core::SetDebugMode(0);
    SamplerFolder folder;
    WriteLargeBank(folder.Path());
    const sampler::SampleBankEntry bank = sampler::NewBankEntry(u"Big", true);
    const auto paths = sampler::PackSamplePaths(folder.Path(), bank);
    for (auto _ : state) {
        benchmark::DoNotOptimize(sampler::WriteSampleBankPack(folder.Path(), bank, paths, folder.Path() + u"Big.msp"));
    }
}
BENCHMARK(BM_ExportBank100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ImportBank100MB(benchmark::State& state) {
    core::SetDebugMode(0);
    SamplerFolder folder;
    WriteLargeBank(folder.Path());
    const sampler::SampleBankEntry bank = sampler::NewBankEntry(u"Big", true);
    sampler::WriteSampleBankPack(folder.Path(), bank, sampler::PackSamplePaths(folder.Path(), bank),
                                 folder.Path() + u"Big.msp");
    const std::u16string target = folder.Path() + u"Target\\";
    platform::CreateFolder(target);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            sampler::ImportSampleBankPack(folder.Path() + u"Big.msp", target, {}, [] { return true; }));
    }
}
BENCHMARK(BM_ImportBank100MB)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SaveHeaderOf50MBSample(benchmark::State& state) {
    core::SetDebugMode(0);
    SamplerFolder folder;
    std::string bytes(50 * 1024 * 1024, 'x');
    bytes.replace(0, 6, std::string("VDJS\x54\x03", 6));
    bytes.replace(8, 4, std::string("\x79\0\0\0", 4));  // a 121-byte header
    bytes.replace(92, 8, std::string(8, '\0'));          // no stored text
    const std::u16string path = folder.Path() + u"kick.vdjsample";
    platform::WriteFileBytes(path, bytes);
    for (auto _ : state) {
        platform::ExclusiveFile held;
        held.Open(path);
        std::string header;
        const auto read = sampler::ReadHeldSampleHeader(held, header);
        if (!read) {
            state.SkipWithError("the sample's header was not read");
            break;
        }
        sampler::SampleHeaderChanges changes;
        changes.Key = static_cast<std::int8_t>(read->Key == 3 ? 4 : 3);
        sampler::PatchSampleHeader(header, changes, *read);
        benchmark::DoNotOptimize(
            sampler::SaveSampleHeader(path, held, header, sampler::ChangedSampleBytes(changes, *read)));
    }
}
BENCHMARK(BM_SaveHeaderOf50MBSample)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
