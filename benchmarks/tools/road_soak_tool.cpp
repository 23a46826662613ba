// A whole night of VirtualDJ pressed into minutes: the program's real message
// road on the stand-ins (benchmarks/road_harness.h) fed a million messages of
// VirtualDJ's traffic. After every stretch of 100,000 messages the settings
// are saved and read again, the language changes (German and English by
// turns), the user's custom command file changes, and VirtualDJ disconnects,
// the waiting rebuild of the command table runs, and VirtualDJ connects again.
// Every stretch prints the process's resident memory, its threads, its open
// file descriptors, the messages lost and out of order, and the latency
// percentiles of the stretch; scripts/soak_judge.py judges those lines, as it
// judges the soak run under Wine. Exits 1 only when the waiting rebuild did
// not run once VirtualDJ was gone.
//
//     road_soak [messages [stretch]]      (scripts/soak.sh builds, runs and judges it)
//     road_soak --syx <file> [messages [stretch]]
//
// The second form writes the same traffic as a file of VirtualDJ's messages
// (the program's traffic log form: each from F0 to F7, back to back) for the
// soak run under Wine (scripts/vdjvlt-soak.sh): VirtualDJ connects first,
// disconnects and connects again between the stretches, and disconnects at
// the end.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../road_harness.h"
#include "core/gui_thread_work.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/text.h"
#include "localization/command_templates.h"
#include "localization/language_load.h"
#include "platform/host/host_root.h"
#include "vdjlink/command_table.h"
#include "vdjlink/speech_commands.h"

namespace {

struct Sample {
    long rssKb = 0;
    long threads = 0;
    long fds = 0;
};

Sample TakeSample() {
    Sample sample;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) sample.rssKb = std::strtol(line.c_str() + 6, nullptr, 10);
        if (line.rfind("Threads:", 0) == 0) sample.threads = std::strtol(line.c_str() + 8, nullptr, 10);
    }
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++sample.fds;
    }
    return sample;
}

// The user's custom command file, which changes with every stretch: one or
// two commands of its own.
void WriteCustomCommandFile(const std::u16string& vdjDocs, int stretch) {
    const std::filesystem::path path = platform::host::MapPath(vdjDocs + u"\\CustomMappers\\Soak Commands.xml");
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "<Corvalen Command=\"@SoakAutomix@\" AnnounceMode=\"Auto\" Type=\"Switch\" Speech=\"Automix @@\" "
            "Script=\"get_text &quot;`automix`&quot;\" />\r\n";
    if (stretch % 2 == 1) {
        file << "<Corvalen Command=\"@SoakLoop@\" AnnounceMode=\"Auto\" Type=\"Switch\" Speech=\"Loop @@\" "
                "Script=\"get_text &quot;`loop`&quot;\" />\r\n";
    }
}

int WriteTraffic(const std::string& path, std::size_t total, std::size_t stretch) {
    static const std::vector<unsigned char> kInit{0xF0, 0x21, 0x3F, 0x11, 0x01, 0xF7};
    static const std::vector<unsigned char> kExit{0xF0, 0x21, 0x3F, 0x11, 0x02, 0xF7};
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const auto write = [&file](const std::vector<unsigned char>& bytes) {
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    roadbench::Traffic traffic(19700101);
    std::vector<roadbench::Message> messages;
    for (std::size_t done = 0; done < total; done += stretch) {
        if (done > 0) write(kExit);
        write(kInit);
        messages.clear();
        traffic.Append(messages, std::min(stretch, total - done));
        for (const roadbench::Message& message : messages) write(message.bytes);
    }
    write(kExit);
    return file ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string syx;
    if (argc > 2 && std::string(argv[1]) == "--syx") {
        syx = argv[2];
        argc -= 2;
        argv += 2;
    }
    const std::size_t total = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::size_t stretch = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100'000;
    if (total == 0 || stretch == 0 || total < stretch) {
        std::fprintf(stderr, "usage: road_soak [--syx <file>] [messages [stretch]]\n");
        return 2;
    }

    roadbench::Road road(std::filesystem::temp_directory_path() / "vdjvlt-soak-road");
    if (!syx.empty()) return WriteTraffic(syx, total, stretch);
    // A night pressed hard: the DJ's pauses at a two-hundredth, VirtualDJ's
    // cycle at a quarter of a millisecond.
    roadbench::Traffic traffic(19700101, roadbench::Pace{0.005, 250});
    std::vector<roadbench::Message> messages;
    messages.reserve(stretch + 512);

    std::printf("%10s %9s %7s %4s %5s %9s %12s %9s %9s %9s %9s %7s\n", "messages", "rss_kb", "threads", "fds", "lost",
                "no_buffer", "out_of_order", "p50_us", "p99_us", "p99.9_us", "max_us", "spoken");
    const char* languages[] = {"de", "en"};
    for (std::size_t done = 0, n = 0; done < total; done += stretch, ++n) {
        messages.clear();
        traffic.Append(messages, std::min(stretch, total - done));
        const roadbench::Measurement m = road.Play(messages);

        // What the GUI thread does meanwhile on a long night.
        core::SaveSettings();
        core::LoadSettings();
        const std::u16string language = core::FromUtf8(languages[n % 2]);
        localization::LoadLanguage(language);
        localization::LoadLanguageCommandData(language);
        WriteCustomCommandFile(road.VDJDocs(), static_cast<int>(n));
        vdjlink::ApplyUserCommandChanges();  // VirtualDJ is connected: the rebuild waits
        road.Link(false);
        core::RunQueuedGuiThreadWork();
        if (core::QueuedGuiThreadWork() != 0) {
            std::fprintf(stderr, "the rebuild did not run once VirtualDJ was gone\n");
            return 1;
        }
        road.Link(true);

        const Sample sample = TakeSample();
        std::printf("%10zu %9ld %7ld %4ld %5zu %9zu %12zu %9.1f %9.1f %9.1f %9.1f %7zu\n", done + messages.size(),
                    sample.rssKb, sample.threads, sample.fds, m.lost, m.noBuffer, m.outOfOrder, m.total.p50,
                    m.total.p99, m.total.p999, m.total.max, m.spoken);
        std::fflush(stdout);
    }
    return 0;
}
