// The Windows file layer's whole-file replacement (ReplaceFileW, MoveFileExW,
// FlushFileBuffers) under the writers of settings.xml, of the program's own
// settings file and of a sampler bank pack and its files: every step of a writer
// failed, and the process ended before it, in turn; and every ReplaceFileW of
// a writer failing in each of the ways its documentation tells, two of which
// leave the work half done. The test program carries the file
// layer compiled with its counted steps (platform/win32/file_steps_win32.h);
// this file is its gate.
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
#include "core/text.h"
#include "embedded/Data.h"
#include "embedded/Fixtures_faults.h"
#include "platform/file_replace.h"
#include "platform/win32/file_steps_win32.h"
#include "sampler/bank_file.h"
#include "sampler/bank_pack.h"
#include "shell/seams.h"
#include "support/test_env.h"
#include "vdjsettings/named_edits.h"
#include "vdjsettings/settings_text.h"
#include "wiring/services.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::FileStep;

// HalfDone: the ReplaceFileW at the fault step fails half way. CutShort: the
// process or the power ends inside that ReplaceFileW, between its two renames
// (the previous file under the backup name, the replacement under its own),
// and no later step is done.
enum class Fault { None, FailStep, EndBeforeStep, HalfDone, CutShort };

struct Gate {
    std::mutex lock;
    bool watched = false;
    Fault fault = Fault::None;
    int faultStep = 0;
    // With HalfDone: the error ReplaceFileW fails with, and whether the step
    // after it fails as well.
    DWORD replaceError = 0;
    bool nextFails = false;
    int count = 0;
    bool ended = false;
    std::vector<std::wstring> steps;
    // The step numbers of the ReplaceFileW calls.
    std::vector<int> replaces;
    int systemNames = 0;
    // Deletes of files whose names end so are refused, whether or not a
    // watch runs (another program holds them); empty for none.
    std::wstring refusedDeletes;
};

Gate& TheGate() {
    static Gate gate;
    return gate;
}

void Watch(Fault fault, int step, DWORD replaceError = 0, bool nextFails = false) {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    g.watched = true;
    g.fault = fault;
    g.faultStep = step;
    g.replaceError = replaceError;
    g.nextFails = nextFails;
    g.count = 0;
    g.ended = false;
    g.steps.clear();
    g.replaces.clear();
}

void RefuseDeletesOf(std::wstring ending) {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    g.refusedDeletes = std::move(ending);
}

std::vector<int> WatchedReplaces() {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    return g.replaces;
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

// The names the file layer gives its temporary files (".replaced" holds the
// previous file while ReplaceFileW works, when the writer keeps no backup),
// and the writer's own.
bool IsTemporary(const std::string& path, const std::vector<std::string>& writersOwn) {
    for (const char* end : {".tmp", ".part", ".copying", ".replaced"}) {
        if (EndsWith(path, end)) return true;
    }
    return std::any_of(writersOwn.begin(), writersOwn.end(),
                       [&](const std::string& end) { return EndsWith(path, end); });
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
    std::set<std::string> backups = {};
    // Name endings of temporary files of the writer's own.
    std::vector<std::string> temporaryEndings = {};
    // What the next start does with the files, where it would make a missing
    // one anew.
    std::function<void()> start = {};
};

void PrintTo(const WindowsWriter& writer, std::ostream* out) { *out << writer.name; }

// VirtualDJ's documents folder in the test's folders.
std::u16string WritersDocs(const testsupport::TestFolders& folders) { return folders.Documents() + u"\\VirtualDJ"; }

// The program's services as its entry registers them, with VirtualDJ's
// documents folder in the test's folders.
void SetUpWritersWorld(testsupport::TestFolders& folders) {
    const std::u16string docs = WritersDocs(folders);
    core::Identity().VDJDocsPath = docs;
    core::SetVDJDocsPathLookup([docs] { return docs; });
    shell::EmptyAllSeams();
    announce::ResetServices();
    wiring::RegisterAllServices();
    vdjsettings::MarkGuiThread();
    folders.Write(docs + u"\\Languages\\english.xml", "<language/>");
}

void TearDownWritersWorld() {
    StopWatching();
    RefuseDeletesOf(L"");
    core::SetVDJDocsPathLookup(nullptr);
    shell::EmptyAllSeams();
    announce::ResetServices();
}

class WindowsFileLayer : public testing::TestWithParam<WindowsWriter> {
protected:
    testsupport::TestFolders folders;

    // What the writer's fault-free run did, from its starting files below
    // VirtualDJ's documents folder (`root`).
    fs::path root;
    Tree before;
    Tree after;
    std::vector<std::wstring> steps;
    std::vector<int> replaces;     // its ReplaceFileW steps (WatchedReplaces)
    std::set<std::string> paths;   // every file before or after it
    std::set<Version> anyVersion;  // every version of those

    std::u16string Docs() const { return WritersDocs(folders); }

    void SetUp() override { SetUpWritersWorld(folders); }
    void TearDown() override { TearDownWritersWorld(); }

    // Makes the writer's starting files and runs it once without a fault.
    void RunFaultFree(const WindowsWriter& writer) {
        root = folders.Native(Docs());
        writer.prepare(folders);
        before = TakeTree(root);
        Watch(Fault::None, 0);
        ASSERT_TRUE(writer.run()) << "the fault-free run says it did not store";
        replaces = WatchedReplaces();
        steps = StopWatching();
        after = TakeTree(root);
        ASSERT_NE(before, after) << "the fault-free run changed no file";
        ASSERT_FALSE(steps.empty());
        for (const Tree* tree : {&before, &after}) {
            for (const auto& [path, bytes] : *tree) paths.insert(path);
        }
        for (const std::string& path : paths) {
            anyVersion.insert(VersionIn(before, path));
            anyVersion.insert(VersionIn(after, path));
        }
    }

    // Runs the writer again from its starting files with the fault armed;
    // its result, and the files it leaves in `now`.
    bool RunWith(const WindowsWriter& writer, Tree& now, Fault fault, int step, DWORD replaceError = 0,
                 bool nextFails = false) {
        PutBackTree(root, before);
        Watch(fault, step, replaceError, nextFails);
        const bool stored = writer.run();
        StopWatching();
        now = TakeTree(root);
        return stored;
    }

    // Every file that no fault-free run leaves bears a temporary name (never
    // one that ReplaceFileW chose, which the program could not know), and
    // every backup holds a known version.
    void CheckLeftoversAndBackups(const WindowsWriter& writer, const Tree& now, const std::string& when) {
        for (const auto& [path, bytes] : now) {
            if (!paths.count(path)) {
                EXPECT_TRUE(IsTemporary(path, writer.temporaryEndings))
                    << when << ": a file no fault-free run leaves: " << path;
            }
        }
        for (const std::string& path : writer.backups) {
            EXPECT_TRUE(anyVersion.count(VersionIn(now, path)))
                << when << ": backup " << path << " holds an unknown version";
        }
    }
};

TEST_P(WindowsFileLayer, EveryStepFailedOrEndedLeavesWholeFiles) {
    const WindowsWriter& writer = GetParam();
    ASSERT_NO_FATAL_FAILURE(RunFaultFree(writer));
    const int count = static_cast<int>(steps.size());
    std::cout << "[ windows  ] " << writer.name << ": " << count << " steps\n";

    for (int step = 1; step <= count; ++step) {
        for (Fault fault : {Fault::FailStep, Fault::EndBeforeStep}) {
            std::wstring stepName = steps[static_cast<std::size_t>(step - 1)];
            const std::string when = writer.name +
                                     (fault == Fault::FailStep ? ", step failing: " : ", process ended before step ") +
                                     std::to_string(step) + " (" + fs::path(stepName).string() + ")";
            Tree now;
            const bool stored = RunWith(writer, now, fault, step);
            CheckLeftoversAndBackups(writer, now, when);
            for (const std::string& path : paths) {
                if (writer.backups.count(path)) continue;
                const Version have = VersionIn(now, path);
                EXPECT_TRUE(have == VersionIn(before, path) || have == VersionIn(after, path))
                    << when << ": " << path << " holds neither its old nor its new version";
            }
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

// ReplaceFileW's documented failures. Two of them can leave the work half
// done: the replaced file has left its name while the replacement has not
// taken it.
struct ReplaceFailure {
    const char* name;
    DWORD error;
};

const ReplaceFailure kReplaceFailures[] = {
    {"ERROR_UNABLE_TO_REMOVE_REPLACED", ERROR_UNABLE_TO_REMOVE_REPLACED},
    {"ERROR_UNABLE_TO_MOVE_REPLACEMENT", ERROR_UNABLE_TO_MOVE_REPLACEMENT},
    {"ERROR_UNABLE_TO_MOVE_REPLACEMENT_2", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
};

// Every ReplaceFileW of the writer fails in each documented way, alone and
// with the step after it failing too (after a half-done failure, the file
// layer's own move that finishes the work). Each file the writer changes then
// holds its old or its new version, never nothing, also where the writer
// keeps no backup; and the writer's result says whether all hold the new.
TEST_P(WindowsFileLayer, ReplaceFileWFailingHalfWayLeavesTheFileOldOrNew) {
    const WindowsWriter& writer = GetParam();
    ASSERT_NO_FATAL_FAILURE(RunFaultFree(writer));
    ASSERT_FALSE(replaces.empty()) << "the writer replaced no file with ReplaceFileW";

    for (const int step : replaces) {
        const std::string replaced = fs::path(steps[static_cast<std::size_t>(step - 1)]).string();
        for (const ReplaceFailure& failure : kReplaceFailures) {
            for (const bool nextFails : {false, true}) {
                const std::string when = writer.name + ", " + replaced + " failing with " + failure.name +
                                         (nextFails ? " and the step after it failing" : "");
                Tree now;
                const bool stored = RunWith(writer, now, Fault::HalfDone, step, failure.error, nextFails);
                CheckLeftoversAndBackups(writer, now, when);
                bool holdsNew = true;
                for (const std::string& path : paths) {
                    if (writer.backups.count(path)) continue;
                    const Version have = VersionIn(now, path);
                    const Version changed = VersionIn(after, path);
                    if (have != changed) holdsNew = false;
                    if (have == VersionIn(before, path) || have == changed) continue;
                    ADD_FAILURE() << when << ": " << path << " holds neither its old nor its new version"
                                  << (have ? "" : " (it is missing)");
                }
                if (writer.byResult) {
                    EXPECT_EQ(stored, holdsNew)
                        << when << ": the writer's result says " << (stored ? "stored" : "not stored");
                }
            }
        }
    }
}

// A replacement ended between ReplaceFileW's two renames leaves the file
// missing, its previous version under the backup name: the next start, which
// would make the missing file anew, puts the previous version back instead.
TEST_P(WindowsFileLayer, AReplacementCutShortIsPutBackAtTheNextStart) {
    const WindowsWriter& writer = GetParam();
    if (!writer.start) GTEST_SKIP() << "the start makes none of this writer's files anew";
    ASSERT_NO_FATAL_FAILURE(RunFaultFree(writer));
    ASSERT_FALSE(replaces.empty()) << "the writer replaced no file with ReplaceFileW";

    for (const int step : replaces) {
        const std::string replaced = fs::path(steps[static_cast<std::size_t>(step - 1)]).string();
        const std::string when = writer.name + ", ended inside the ReplaceFileW of " + replaced;
        Tree now;
        RunWith(writer, now, Fault::CutShort, step, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
        const bool leftMissing = std::any_of(paths.begin(), paths.end(), [&](const std::string& path) {
            return VersionIn(before, path) && !VersionIn(now, path);
        });
        ASSERT_TRUE(leftMissing) << when << ": no file was left missing";

        writer.start();
        const Tree started = TakeTree(root);
        for (const std::string& path : paths) {
            if (writer.backups.count(path) || !VersionIn(before, path)) continue;
            EXPECT_TRUE(VersionIn(started, path) == VersionIn(before, path))
                << when << ", then started: " << path << " does not hold its previous version"
                << (VersionIn(started, path) ? "" : " (it is missing)");
        }
    }
}

// Whatever a fault left beside the writer's files (the previous file under
// the name that held it while ReplaceFileW worked, after its removal failed
// or the process ended before it; the new content beside a backup), the
// next start leaves nothing there that would come back once the user
// deletes the files: the start, the user's removal and another start give
// what they give from the same files without the temporary ones.
TEST_P(WindowsFileLayer, NothingOlderComesBackWhenTheUserDeletesTheFilesAfterAStart) {
    const WindowsWriter& writer = GetParam();
    if (!writer.start) GTEST_SKIP() << "the start looks at none of this writer's files";
    ASSERT_NO_FATAL_FAILURE(RunFaultFree(writer));
    std::vector<std::string> changed;
    for (const std::string& path : paths) {
        if (!writer.backups.count(path) && VersionIn(before, path) != VersionIn(after, path)) changed.push_back(path);
    }

    // Every state a fault leaves, and the first fault that left it. The
    // start changes what the program holds in memory, so it runs only once
    // every faulty run is done.
    std::map<Tree, std::string> states;
    const auto leave = [&](const std::string& when, Fault fault, int step, DWORD replaceError = 0,
                           bool nextFails = false) {
        Tree now;
        RunWith(writer, now, fault, step, replaceError, nextFails);
        states.emplace(now, writer.name + ", " + when);
    };
    for (int step = 1; step <= static_cast<int>(steps.size()); ++step) {
        const std::string name = fs::path(steps[static_cast<std::size_t>(step - 1)]).string();
        leave("step failing: " + name, Fault::FailStep, step);
        leave("process ended before step: " + name, Fault::EndBeforeStep, step);
    }
    for (const int step : replaces) {
        const std::string name = fs::path(steps[static_cast<std::size_t>(step - 1)]).string();
        for (const ReplaceFailure& failure : kReplaceFailures) {
            for (const bool nextFails : {false, true}) {
                leave(name + " failing with " + failure.name + (nextFails ? " and the step after it" : ""),
                      Fault::HalfDone, step, failure.error, nextFails);
            }
        }
        leave("ended inside " + name, Fault::CutShort, step, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2);
    }

    const auto startRemoveAndStartAgain = [&](const Tree& from) {
        PutBackTree(root, from);
        writer.start();
        std::error_code ec;
        for (const std::string& path : changed) fs::remove(root / path, ec);
        writer.start();
        return TakeTree(root);
    };
    for (const auto& [now, when] : states) {
        Tree without = now;
        std::erase_if(without, [&](const auto& file) { return IsTemporary(file.first, writer.temporaryEndings); });
        const Tree expected = startRemoveAndStartAgain(without);
        const Tree removed = startRemoveAndStartAgain(now);
        for (const std::string& path : changed) {
            EXPECT_TRUE(VersionIn(removed, path) == VersionIn(expected, path))
                << when << ", then started, removed by the user and started again: " << path
                << " holds another version than where nothing was left beside it";
        }
    }
}

// A file under the name that holds the previous file while ReplaceFileW
// works, left by a replacement that the process or the power ended half way:
// the next replacement without a backup name, whole or streamed, puts the new
// file in place as if it were not there, and removes it.
TEST(WindowsFileLayerKeptName, ALeftoverNeitherStopsNorOutlivesTheNextReplacement) {
    struct Case {
        const char* name;
        std::function<bool(const std::u16string& path)> replace;
    };
    const Case cases[] = {
        {"whole", [](const std::u16string& path) { return platform::ReplaceFileContents(path, "new"); }},
        {"streamed",
         [](const std::u16string& path) {
             platform::StreamedReplacement out(path);
             return out.Write("new") && out.Commit();
         }},
    };
    testsupport::TestFolders folders;
    for (const Case& c : cases) {
        const std::u16string path = folders.Documents() + u"\\" + core::FromUtf8(c.name) + u".xml";
        folders.Write(path, "old");
        folders.Write(path + u".replaced", "older, left by a power cut");
        EXPECT_TRUE(c.replace(path)) << c.name;
        EXPECT_EQ(folders.Read(path), "new") << c.name;
        EXPECT_FALSE(fs::exists(folders.Native(path + u".replaced"))) << c.name;
        EXPECT_FALSE(fs::exists(folders.Native(path + u".tmp"))) << c.name;
    }
}

void WriteUserSettingsXml(testsupport::TestFolders& f) {
    f.Write(f.Documents() + u"\\VirtualDJ\\settings.xml", embedded::Fixtures_faultsText("settings.xml"));
}

// The previous copy of settings.xml that a replacement kept beside it, whose
// removal failed during a run (another program held it): the end of the run
// removes it once it is free, so that the user who deletes settings.xml
// before the next start gets VirtualDJ's defaults from that start, not the
// older copy. Only a copy that cannot be removed at the end either outlives
// the run; the next start's look removes it while settings.xml stands, but a
// settings.xml deleted before then gives way to it.
class WindowsKeptCopy : public testing::Test {
protected:
    testsupport::TestFolders folders;
    void SetUp() override { SetUpWritersWorld(folders); }
    void TearDown() override { TearDownWritersWorld(); }
};

TEST_F(WindowsKeptCopy, ACopyWhoseRemovalFailedDuringTheRunGoesAtItsEnd) {
    struct Case {
        const char* name;
        bool olderBeside;  // a copy older than settings.xml lies beside it at the start
        bool edited;       // the run replaces settings.xml, keeping its previous copy beside it
        bool refusedAtTheEnd;
    };
    const Case cases[] = {
        {"the start's removal fails, the end's works", true, false, false},
        {"the replacement's own removal fails, the end's works", false, true, false},
        {"the start's and the end's removal fail", true, false, true},
    };
    const std::u16string xml = WritersDocs(folders) + u"\\settings.xml";
    const std::u16string kept = platform::KeptPreviousPath(xml);
    const std::string older = "<settings>\r\n<checkUpdates>older</checkUpdates>\r\n</settings>\r\n";
    const std::string defaults(embedded::DataText("vdjsettings/DefaultVDJSettings.xml"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUserSettingsXml(folders);
        const std::string user = folders.Read(xml);
        if (c.olderBeside) folders.Write(kept, older);

        // The run: start, and the edit; every removal of the copy refused.
        RefuseDeletesOf(L".replaced");
        vdjsettings::EnsureVDJSettingsFile();
        if (c.edited) vdjsettings::ChangeVDJSettings(u"CheckUpdatesOff");
        const std::string left = folders.Read(kept);
        ASSERT_EQ(left, c.edited ? user : older) << "the copy stays through the run";
        ASSERT_NE(folders.Read(xml), left);

        // The end.
        if (!c.refusedAtTheEnd) RefuseDeletesOf(L"");
        const std::vector<std::u16string> remaining = platform::RemoveLeftoversOfThisRun();
        RefuseDeletesOf(L"");
        EXPECT_EQ(fs::exists(folders.Native(kept)), c.refusedAtTheEnd);
        EXPECT_EQ(remaining, c.refusedAtTheEnd ? std::vector<std::u16string>{kept} : std::vector<std::u16string>{});

        // The user deletes settings.xml; the next start.
        ASSERT_TRUE(DeleteFileW(folders.Native(xml).c_str()));
        vdjsettings::EnsureVDJSettingsFile();
        EXPECT_EQ(folders.Read(xml), c.refusedAtTheEnd ? left : defaults);
        EXPECT_FALSE(fs::exists(folders.Native(kept)));
        EXPECT_TRUE(platform::RemoveLeftoversOfThisRun().empty());
        fs::remove(folders.Native(WritersDocs(folders) + u"\\settings.bak"));
    }
}

// The sampler's root folder, below VirtualDJ's, and a bank pack kept there.
std::u16string SamplerRoot() { return core::Identity().VDJDocsPath + u"\\Sampler\\"; }
std::u16string DrumsPack() { return core::Identity().VDJDocsPath + u"\\Packs\\Drums.msp"; }

sampler::SampleBankEntry DrumsBank() { return {u"Drums", u"", u"Drums.xml", u"Drums\\", 0, 0, 0}; }

sampler::PackWrite ExportDrums() {
    return sampler::WriteSampleBankPack(SamplerRoot(), DrumsBank(),
                                        sampler::PackSamplePaths(SamplerRoot(), DrumsBank()), DrumsPack());
}

// A legacy sampler bank "Drums.xml" beside its folder of samples, and the
// pack of a newer Drums exported earlier.
void DrumsAndNewerPack(testsupport::TestFolders& f) {
    const std::u16string root = SamplerRoot();
    const auto bank = [](const std::string& samples) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank>\r\n" + samples + "</samplerbank>\r\n";
    };
    f.Write(root + u"Drums.xml",
            bank("\t<sample path=\"Drums\\kick.wav\" />\r\n\t<sample path=\"Drums\\clap.wav\" />\r\n"));
    f.Write(root + u"Drums\\kick.wav", "RIFF a harder kick");
    f.Write(root + u"Drums\\clap.wav", "RIFF clap");
    f.Write(DrumsPack(), "");
    ASSERT_EQ(ExportDrums(), sampler::PackWrite::Written);
    fs::remove(f.Native(root + u"Drums\\clap.wav"));
    f.Write(root + u"Drums.xml",
            bank("\t<sample path=\"Drums\\kick.wav\" />\r\n\t<sample path=\"Drums\\snare.wav\" />\r\n"));
    f.Write(root + u"Drums\\kick.wav", "RIFF kick");
    f.Write(root + u"Drums\\snare.wav", "RIFF snare");
}

std::vector<WindowsWriter> Writers() {
    return {
        {.name = "settings.xml named edit",
         .prepare = WriteUserSettingsXml,
         .run =
             [] {
                 vdjsettings::ChangeVDJSettings(u"CheckUpdatesOff");
                 return true;
             },
         .byResult = false,
         .backups = {"settings.bak"},
         .start = vdjsettings::EnsureVDJSettingsFile},
        // The same change through the edit that tells whether it stored it.
        {.name = "settings.xml edit",
         .prepare = WriteUserSettingsXml,
         .run =
             [] {
                 return vdjsettings::EditVDJSettings([](const vdjsettings::VDJSettingsStore& store) {
                            return core::ReplaceAll(store, u"<checkUpdates>yes", u"<checkUpdates>no");
                        }) == 1;
             },
         .backups = {"settings.bak"},
         .start = vdjsettings::EnsureVDJSettingsFile},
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
         .backups = {"Corvalen/VDJvlt.bin.bak"},
         .start = [] { core::LoadSettings(); }},
        // A streamed replacement that keeps no backup of the pack it replaces.
        {.name = "bank pack export",
         .prepare = DrumsAndNewerPack,
         .run = [] { return ExportDrums() == sampler::PackWrite::Written; }},
        // Streamed replacements, each keeping the file it replaces until the
        // last is in place.
        {.name = "bank pack import",
         .prepare = DrumsAndNewerPack,
         .run =
             [] {
                 return sampler::ImportSampleBankPack(DrumsPack(), SamplerRoot(), {}, [] { return true; }) ==
                        sampler::PackImport::Imported;
             },
         .temporaryEndings = {".replaced"}},
    };
}

std::string RowName(const testing::TestParamInfo<WindowsWriter>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowsFileLayer, testing::ValuesIn(Writers()), RowName);

// Counts and records a step of a watch; whether it may go ahead, unless a
// ReplaceFileW fails half way there.
bool CountStep(Gate& g, const wchar_t* name, const wchar_t* path) {
    const int number = ++g.count;
    g.steps.push_back(name + fs::path(path).filename().wstring());
    if (g.ended || (g.fault == Fault::EndBeforeStep && number >= g.faultStep)) {
        g.ended = true;
        return false;
    }
    if (g.fault == Fault::HalfDone && g.nextFails && number == g.faultStep + 1) return false;
    return !(g.fault == Fault::FailStep && number == g.faultStep);
}

// Leaves the files as ReplaceFileW leaves them when it fails with `error`,
// by its documentation.
void LeaveAsReplaceFileWFailed(Gate& g, DWORD error, const wchar_t* replaced, const wchar_t* replacement,
                               const wchar_t* backup) {
    switch (error) {
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
            // The replacement could not be renamed. With a backup both files
            // keep their names; without one the replaced file is gone.
            if (!backup) {
                EXPECT_TRUE(DeleteFileW(replaced));
            }
            break;
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2: {
            // The replacement could not be moved: it is still under its own
            // name with the replaced file's attributes, and the replaced file
            // is under the backup name, or without one, under a name the
            // system chose.
            EXPECT_TRUE(SetFileAttributesW(replacement, GetFileAttributesW(replaced)));
            std::wstring elsewhere;
            if (backup) {
                elsewhere = backup;
            } else {
                elsewhere = (fs::path(replaced).parent_path() / (L"~RF" + std::to_wstring(++g.systemNames) + L".TMP"))
                                .wstring();
            }
            EXPECT_TRUE(MoveFileExW(replaced, elsewhere.c_str(), MOVEFILE_REPLACE_EXISTING));
            break;
        }
        default:
            // ERROR_UNABLE_TO_REMOVE_REPLACED: both files keep their names.
            break;
    }
}

}  // namespace

namespace platform::win32 {

bool PassFileStep(FileStep step, const wchar_t* path) {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    if (step == FileStep::Delete && !g.refusedDeletes.empty() && std::wstring_view(path).ends_with(g.refusedDeletes)) {
        return false;
    }
    if (!g.watched) return true;
    return CountStep(g, StepName(step), path);
}

unsigned long PassReplaceStep(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup) {
    Gate& g = TheGate();
    std::lock_guard<std::mutex> guard(g.lock);
    if (!g.watched) return 0;
    const bool allowed = CountStep(g, L"replace ", replaced);
    g.replaces.push_back(g.count);
    if ((g.fault == Fault::HalfDone || g.fault == Fault::CutShort) && g.count == g.faultStep) {
        LeaveAsReplaceFileWFailed(g, g.replaceError, replaced, replacement, backup);
        if (g.fault == Fault::CutShort) g.ended = true;
        return g.replaceError;
    }
    return allowed ? 0 : ERROR_WRITE_FAULT;
}

}  // namespace platform::win32

#endif
