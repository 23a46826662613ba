// Writing VirtualDJ's three files from the full command table (the built-in
// commands and the default command file), with the language's device-mapper
// words, the browser fields and the built-in keyboard map, into a local
// folder. Budget: 50 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "broadcast/services.h"
#include "core/program_identity.h"
#include "localization/language_load.h"
#include "platform/folders.h"
#include "platform/host/host_root.h"
#include "vdjlink/command_table.h"
#include "vdjlink/vdj_files.h"

namespace {

void BM_XtractVDJFiles(benchmark::State& state) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "vdjvlt-bench-vdjfiles";
    std::filesystem::remove_all(root);
    platform::host::SetRoot(root);
    platform::OverrideKnownFolder(platform::KnownFolder::Documents, u"C:\\Documents");
    const std::u16string docs = u"C:\\Documents\\VirtualDJ";
    const std::filesystem::path settings = platform::host::MapPath(docs + u"\\settings.xml");
    std::filesystem::create_directories(settings.parent_path());
    std::ofstream(settings, std::ios::binary) << "";
    core::SetVDJDocsPathLookup([docs] { return docs; });
    core::Identity().VDJDocsPath = docs;
    localization::LoadLanguage(u"en");
    broadcast::RegisterServices();
    if (!vdjlink::SetupCommandData()) state.SkipWithError("the command table was not built");

    for (auto _ : state) {
        if (!vdjlink::XtractVDJFiles(true, false)) state.SkipWithError("the files were not written");
    }
    vdjlink::SetBrowserInfoScriptBuilder(nullptr);
    core::Identity().VDJDocsPath.clear();
    core::SetVDJDocsPathLookup(nullptr);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_XtractVDJFiles)->Unit(benchmark::kMillisecond);

}  // namespace
