// The Windows file layer's whole-file replacement (ReplaceFileW, MoveFileExW,
// FlushFileBuffers) under the writers of settings.xml and of the program's
// own settings file: every step of a writer failed, and the process ended
// before it, in turn. The test program carries the file layer compiled with
// its counted steps (platform/win32/file_steps_win32.h); this file is its
// gate.
#ifdef _WIN32

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "announce/services.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "embedded/Fixtures_faults.h"
#include "platform/win32/file_steps_win32.h"
#include "shell/seams.h"
#include "support/test_env.h"
#include "vdjsettings/named_edits.h"
#include "vdjsettings/settings_text.h"
#include "wiring/services.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::FileStep;

enum class Fault { None, FailStep, EndBeforeStep };

struct Gate {
    std::mutex lock;
    bool watched = false;
    Fault fault = Fault::None;
    int faultStep = 0;
    int count = 0;
    bool ended = false;
    std::vector<std::wstring> steps;
};

Gate& TheGate() {
    static Gate gate;
    return gate;
}

void Watch(Fault fault, int step) {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    g.watched = true;
    g.fault = fault;
    g.faultStep = step;
    g.count = 0;
    g.ended = false;
    g.steps.clear();
}

std::vector<std::wstring> StopWatching() {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    g.watched = false;
    return g.steps;
}

const wchar_t* StepName(FileStep step) {
    switch (step) {
        case FileStep::OpenForWriting: return L"open ";
        case FileStep::Write: return L"write ";
        case FileStep::Sync: return L"flush ";
        case FileStep::Close: return L"close ";
        case FileStep::Rename: return L"rename ";
        case FileStep::Delete: return L"delete ";
        case FileStep::CreateFolder: return L"create folder ";
        case FileStep::Copy: return L"copy ";
    }
    return L"? ";
}

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The files below a folder: relative path to bytes.
using Tree = std::map<std::string, std::string>;

Tree TakeTree(const fs::path& root) {
    Tree tree;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec)) tree[it->path().lexically_relative(root).generic_string()] = ReadWhole(it->path());
    }
    return tree;
}

void PutBackTree(const fs::path& root, const Tree& tree) {
    std::error_code ec;
    for (const auto& [path, bytes] : TakeTree(root)) {
        if (!tree.count(path)) fs::remove(root / path, ec);
    }
    for (const auto& [path, bytes] : tree) {
        fs::create_directories((root / path).parent_path(), ec);
        std::ofstream(root / path, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The names the file layer gives its temporary files.
bool IsTemporary(const std::string& path) {
    if (EndsWith(path, ".tmp") || EndsWith(path, ".part") || EndsWith(path, ".copying")) return true;
    return false;
}

using Version = std::optional<std::string>;

Version VersionIn(const Tree& tree, const std::string& path) {
    const auto found = tree.find(path);
    return found == tree.end() ? std::nullopt : Version(found->second);
}

struct WindowsWriter {
    std::string name;
    std::function<void(testsupport::TestFolders&)> prepare;
    std::function<bool()> run;
    // The writer's result tells a change that was not stored.
    bool byResult = true;
    // Files (relative to the documents folder) that keep an earlier version.
    std::set<std::string> backups;
};

void PrintTo(const WindowsWriter& writer, std::ostream* out) { *out << writer.name; }

class WindowsFileLayer : public testing::TestWithParam<WindowsWriter> {
protected:
    testsupport::TestFolders folders;

    std::u16string Docs() const { return folders.Documents() + u"\\VirtualDJ"; }

    void SetUp() override {
        core::Identity().VDJDocsPath = Docs();
        core::SetVDJDocsPathLookup([docs = Docs()] { return docs; });
        shell::EmptyAllSeams();
        announce::ResetServices();
        wiring::RegisterAllServices();
        vdjsettings::MarkGuiThread();
        folders.Write(Docs() + u"\\Languages\\english.xml", "<language/>");
    }
    void TearDown() override {
        StopWatching();
        core::SetVDJDocsPathLookup(nullptr);
        shell::EmptyAllSeams();
        announce::ResetServices();
    }
};

TEST_P(WindowsFileLayer, EveryStepFailedOrEndedLeavesWholeFiles) {
    const WindowsWriter& writer = GetParam();
    const fs::path root = folders.Native(Docs());
    writer.prepare(folders);
    const Tree before = TakeTree(root);

    Watch(Fault::None, 0);
    ASSERT_TRUE(writer.run()) << "the fault-free run says it did not store";
    const std::vector<std::wstring> steps = StopWatching();
    const Tree after = TakeTree(root);
    ASSERT_NE(before, after) << "the fault-free run changed no file";
    const int count = static_cast<int>(steps.size());
    ASSERT_GT(count, 0);
    std::cout << "[ windows  ] " << writer.name << ": " << count << " steps\n";

    std::set<std::string> paths;
    for (const Tree* tree : {&before, &after}) {
        for (const auto& [path, bytes] : *tree) paths.insert(path);
    }
    std::set<Version> anyVersion;
    for (const std::string& path : paths) {
        anyVersion.insert(VersionIn(before, path));
        anyVersion.insert(VersionIn(after, path));
    }
    const auto checkFiles = [&](const Tree& now, const std::string& when) {
        for (const auto& [path, bytes] : now) {
            if (!paths.count(path)) {
                EXPECT_TRUE(IsTemporary(path)) << when << ": a file no fault-free run leaves: " << path;
            }
        }
        for (const std::string& path : paths) {
            const Version have = VersionIn(now, path);
            if (writer.backups.count(path)) {
                EXPECT_TRUE(anyVersion.count(have)) << when << ": backup " << path << " holds an unknown version";
            } else {
                EXPECT_TRUE(have == VersionIn(before, path) || have == VersionIn(after, path))
                    << when << ": " << path << " holds neither its old nor its new version";
            }
        }
    };

    for (int step = 1; step <= count; ++step) {
        for (Fault fault : {Fault::FailStep, Fault::EndBeforeStep}) {
            std::wstring stepName = steps[static_cast<std::size_t>(step - 1)];
            const std::string when = writer.name +
                                     (fault == Fault::FailStep ? ", step failing: " : ", process ended before step ") +
                                     std::to_string(step) + " (" + fs::path(stepName).string() + ")";
            PutBackTree(root, before);
            Watch(fault, step);
            const bool stored = writer.run();
            StopWatching();
            const Tree now = TakeTree(root);
            checkFiles(now, when);
            if (fault == Fault::FailStep) {
                const bool unchanged = std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
                    return !writer.backups.count(path) && VersionIn(before, path) != VersionIn(after, path) &&
                           VersionIn(now, path) == VersionIn(before, path);
                });
                if (unchanged && writer.byResult) {
                    EXPECT_FALSE(stored) << when << ": not stored, but the writer's result says stored";
                }
                continue;
            }
            // The next start runs the writer again, and it stores the change.
            Watch(Fault::None, 0);
            writer.run();
            StopWatching();
            const Tree next = TakeTree(root);
            for (const std::string& path : paths) {
                if (writer.backups.count(path)) continue;
                EXPECT_TRUE(VersionIn(next, path) == VersionIn(after, path))
                    << when << ", then run again: " << path << " does not hold its new version";
            }
        }
    }
}

std::string SettingsXml() { return std::string(embedded::Fixtures_faultsText("settings.xml")); }

std::vector<WindowsWriter> Writers() {
    return {
        {.name = "settings.xml named edit",
         .prepare =
             [](testsupport::TestFolders& f) {
                 f.Write(f.Documents() + u"\\VirtualDJ\\settings.xml", SettingsXml());
             },
         .run =
             [] {
                 vdjsettings::ChangeVDJSettings(u"CheckUpdatesOff");
                 return true;
             },
         .byResult = false,
         .backups = {"settings.bak"}},
        {.name = "own settings file",
         .prepare =
             [](testsupport::TestFolders& f) {
                 f.Write(f.Documents() + u"\\VirtualDJ\\Corvalen\\Speech.Corvalen", "");
                 core::ResetSettings();
                 core::WithSettings([](core::Settings& s) { s.MidiInPort = u"LoopBe Internal MIDI"; });
                 ASSERT_TRUE(core::SaveSettings());
                 core::WithSettings([](core::Settings& s) { s.MidiInPort = u"loopMIDI Port"; });
             },
         .run = [] { return core::SaveSettings(); },
         .backups = {"Corvalen/VDJvlt.bin.bak"}},
    };
}

std::string RowName(const testing::TestParamInfo<WindowsWriter>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsFileLayer, testing::ValuesIn(Writers()), RowName);

}  // namespace

namespace platform::win32 {

bool PassFileStep(FileStep step, const wchar_t* path) {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    if (!g.watched) return true;
    const int number = ++g.count;
    g.steps.push_back(std::wstring(StepName(step)) + fs::path(path).filename().wstring());
    if (g.ended || (g.fault == Fault::EndBeforeStep && number >= g.faultStep)) {
        g.ended = true;
        return false;
    }
    return !(g.fault == Fault::FailStep && number == g.faultStep);
}

}  // namespace platform::win32

#endif
