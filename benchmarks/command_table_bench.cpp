// The command table: a whole build with the 918 built-in commands, the
// default custom command file and three 200 KB keyboard maps in
// "CustomMappers" (budget: 30 ms), and the lookup of a value message's header
// that the engine makes for every message (budget: 100 ns, for any command).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/program_identity.h"
#include "platform/host/host_root.h"
#include "vdjlink/command_table.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A keyboard map of about 200 KB: map lines of the usual kind, with a few
// command lines among them.
std::string KeyboardMap(int number) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<mapper device=\"KEYBOARD\" version=\"800\">\r\n";
    for (int i = 0; text.size() < 200 * 1024; ++i) {
        text += "\t<map value=\"CTRL+ALT+" + std::to_string(i) +
                "\" action=\"var $helpmode ? show_text &quot;%%KBHkey" + std::to_string(i) +
                "%%&quot; 40ms : deck active play_pause &amp; show_text &quot;@MasterVolume@&quot; 40ms\" />\r\n";
        if (i % 500 == 0)
            text += "\t<corvalen Command=\"@Map" + std::to_string(number) + "x" + std::to_string(i) +
                    "@\" AnnounceMode=\"auto\" Type=\"switch\" Speech=\"map @@\" Script=\"get_text &quot;`play`&quot;\" />\r\n";
    }
    return text + "</mapper>\r\n";
}

struct Documents {
    std::filesystem::path root = std::filesystem::temp_directory_path() / "vdjvlt-bench-commands";
    Documents() {
        std::filesystem::remove_all(root);
        platform::host::SetRoot(root);
        for (int n = 1; n <= 3; ++n)
            WriteFile(platform::host::MapPath(u"C:\\VirtualDJ\\CustomMappers\\KEYBOARD - Map " +
                                              std::u16string(1, static_cast<char16_t>(u'0' + n)) + u".xml"),
                      KeyboardMap(n));
        core::SetVDJDocsPathLookup([] { return std::u16string(u"C:\\VirtualDJ"); });
    }
    ~Documents() {
        core::SetVDJDocsPathLookup(nullptr);
        std::filesystem::remove_all(root);
    }
};

void BM_SetupCommandData(benchmark::State& state) {
    const Documents docs;
    for (auto _ : state) {
        if (!vdjlink::SetupCommandData()) state.SkipWithError("the table was not built");
    }
    state.counters["commands"] = static_cast<double>(vdjlink::CommandData()->VDJData.size());
}
BENCHMARK(BM_SetupCommandData)->Unit(benchmark::kMillisecond);

// The lookup of the n-th command's header in the table in force.
void BM_FindCommandBySysEx(benchmark::State& state) {
    const Documents docs;
    vdjlink::SetupCommandData();
    const auto table = vdjlink::CommandData();
    const std::u16string header = table->VDJData[static_cast<std::size_t>(state.range(0)) - 1].SysEx;
    for (auto _ : state) benchmark::DoNotOptimize(vdjlink::FindCommandBySysEx(*table, header));
}
BENCHMARK(BM_FindCommandBySysEx)->Arg(1)->Arg(128)->Arg(918);

// What the engine does per value message: take the table in force, then look
// the header up.
void BM_TableInForceAndLookup(benchmark::State& state) {
    const Documents docs;
    vdjlink::SetupCommandData();
    const std::u16string header = vdjlink::CommandData()->VDJData[914].SysEx;
    for (auto _ : state) {
        const auto table = vdjlink::CommandData();
        benchmark::DoNotOptimize(vdjlink::FindCommandBySysEx(*table, header));
    }
}
BENCHMARK(BM_TableInForceAndLookup);

}  // namespace
