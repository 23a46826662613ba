// The stand-in's counted steps of the file layer and the faults a test arms
// on them: a step that fails, and an end of the process before a step.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/host/file_faults_host.h"
#include "platform/host/host_root.h"
#include "support/test_env.h"

namespace {

using platform::host::FileFault;
using platform::host::FileStep;

struct Watch {
    explicit Watch(FileFault fault = FileFault::None, int step = 0) { platform::host::WatchFileSteps(fault, step); }
    ~Watch() { platform::host::StopWatchingFileSteps(); }
};

// "open settings.xml.tmp" and so on, names below the folder of the test.
std::vector<std::string> Steps(const std::u16string& folder) {
    const std::filesystem::path base = platform::host::MapPath(folder);
    std::vector<std::string> steps;
    for (const auto& record : platform::host::WatchedFileSteps()) {
        steps.push_back(std::string(platform::host::FileStepName(record.step)) + " " +
                        record.path.lexically_relative(base).generic_string() + (record.refused ? " refused" : ""));
    }
    return steps;
}

TEST(FileFaults, EveryStepOfAReplacementIsCountedAndEachFailureKeepsTheOldFile) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    const std::u16string path = docs + u"\\settings.xml";
    folders.Write(path, "old settings");
    {
        Watch watch;
        ASSERT_TRUE(platform::ReplaceFileContents(path, "new settings"));
    }
    EXPECT_EQ(Steps(docs), (std::vector<std::string>{"open settings.xml.tmp", "write settings.xml.tmp",
                                                      "sync settings.xml.tmp", "close settings.xml.tmp",
                                                      "rename settings.xml", "sync ."}));
    for (int step = 1; step <= 5; ++step) {
        folders.Write(path, "old settings");
        {
            Watch watch(FileFault::FailStep, step);
            EXPECT_FALSE(platform::ReplaceFileContents(path, "new settings")) << step;
        }
        EXPECT_EQ(folders.Read(path), "old settings") << step;
        EXPECT_EQ(platform::FileSize(path + u".tmp"), -1) << step;  // the failed one cleaned up after itself
    }
}

TEST(FileFaults, AfterTheEndNothingMoreReachesTheDisk) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    folders.Write(docs + u"\\kept.txt", "kept");
    {
        Watch watch(FileFault::EndBeforeStep, 3);
        EXPECT_TRUE(platform::WriteFileBytes(docs + u"\\a.txt", ""));  // open and close
        EXPECT_FALSE(platform::host::FileStepsEnded());
        EXPECT_FALSE(platform::CreateFolder(docs + u"\\new"));
        EXPECT_TRUE(platform::host::FileStepsEnded());
        EXPECT_FALSE(platform::DeleteFileForced(docs + u"\\kept.txt"));
        EXPECT_FALSE(platform::RenamePath(docs + u"\\kept.txt", docs + u"\\moved.txt"));
        EXPECT_FALSE(platform::CopyFileTo(docs + u"\\kept.txt", docs + u"\\copy.txt"));
        platform::File file(docs + u"\\b.txt", platform::File::Mode::Create);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(Steps(docs), (std::vector<std::string>{"open a.txt", "close a.txt", "create folder new refused",
                                                      "delete kept.txt refused", "rename moved.txt refused",
                                                      "copy copy.txt refused", "open b.txt refused"}));
    EXPECT_EQ(folders.Read(docs + u"\\kept.txt"), "kept");
    for (const char16_t* gone : {u"\\new", u"\\moved.txt", u"\\copy.txt", u"\\b.txt"}) {
        EXPECT_EQ(platform::FileSize(docs + gone), -1);
    }
}

TEST(FileFaults, AnOpenFileWritesThroughTheStepsAndAFailedWriteLeavesPartOfItsBytes) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    {
        Watch watch(FileFault::FailStep, 3);
        platform::File file(docs + u"\\log.txt", platform::File::Mode::Create);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("first line\r\n"));
        EXPECT_FALSE(file.Write("12345678"));
        file.Close();
    }
    EXPECT_EQ(Steps(docs), (std::vector<std::string>{"open log.txt", "write log.txt", "write log.txt refused",
                                                      "close log.txt"}));
    EXPECT_EQ(folders.Read(docs + u"\\log.txt"), "first line\r\n1234");
    // Unwatched, a file is the C runtime's own and no step is recorded.
    platform::File file(docs + u"\\log.txt", platform::File::Mode::Open);
    EXPECT_TRUE(file.Write("x"));
    EXPECT_EQ(Steps(docs).size(), 4u);
}

// A power cut after a run keeps only what was flushed: a replacement stands
// once the folder of its rename is flushed, and a file written or renamed
// without a flush goes back to what it was.
TEST(FileFaults, APowerCutKeepsOnlyWhatWasFlushed) {
    testsupport::TestFolders folders;
    const std::u16string docs = folders.Documents();
    const std::u16string path = docs + u"\\settings.xml";
    // The replacement's steps: open, write, flush and close the temporary
    // file, rename it, flush the folder; the power goes before each, and after
    // the last.
    for (int step = 1; step <= 7; ++step) {
        folders.Write(path, "old settings");
        {
            Watch watch(FileFault::EndBeforeStep, step);
            platform::ReplaceFileContents(path, "new settings");
        }
        platform::host::CutPower();
        EXPECT_EQ(folders.Read(path), step == 7 ? "new settings" : "old settings") << step;
        EXPECT_EQ(platform::FileSize(path + u".tmp"), -1) << step;
    }

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    folders.Write(docs + u"\\kept.txt", "kept");
    const Case unflushed[] = {
        {"a file written in place", [&] { platform::WriteFileBytes(docs + u"\\kept.txt", "changed"); }},
        {"a new file", [&] { platform::WriteFileBytes(docs + u"\\new.txt", "new"); }},
        {"a rename", [&] { platform::RenamePath(docs + u"\\kept.txt", docs + u"\\moved.txt"); }},
        {"a delete", [&] { platform::DeleteFileForced(docs + u"\\kept.txt"); }},
        {"a copy", [&] { platform::CopyFileTo(docs + u"\\kept.txt", docs + u"\\copy.txt"); }},
        {"a new file whose folder is flushed after it",
         [&] {
             platform::WriteFileBytes(docs + u"\\new.txt", "new");
             platform::ReplaceFileContents(path, "new settings");
         }},
    };
    for (const Case& c : unflushed) {
        folders.Write(path, "old settings");
        {
            Watch watch;
            c.change();
        }
        platform::host::CutPower();
        EXPECT_EQ(folders.Read(docs + u"\\kept.txt"), "kept") << c.name;
        for (const char16_t* gone : {u"\\moved.txt", u"\\copy.txt"}) EXPECT_EQ(platform::FileSize(docs + gone), -1) << c.name;
        // Its name survives the flush of the folder, its bytes do not.
        EXPECT_EQ(platform::FileSize(docs + u"\\new.txt"), std::string(c.name).ends_with("after it") ? 0 : -1) << c.name;
    }

    // A delete whose folder is flushed after it stands.
    {
        Watch watch;
        ASSERT_TRUE(platform::DeleteFileForced(docs + u"\\kept.txt"));
        ASSERT_TRUE(platform::FlushFolder(docs));
    }
    platform::host::CutPower();
    EXPECT_EQ(platform::FileSize(docs + u"\\kept.txt"), -1);

    // An open file's flush is a step of its own, and keeps the bytes written
    // before it.
    {
        Watch watch;
        platform::File file(docs + u"\\log.txt", platform::File::Mode::Create);
        ASSERT_TRUE(file.Write("flushed"));
        ASSERT_TRUE(file.Flush());
        ASSERT_TRUE(file.Write(", then lost"));
        file.Close();
        ASSERT_TRUE(platform::FlushFolder(docs));
    }
    EXPECT_EQ(Steps(docs), (std::vector<std::string>{"open log.txt", "write log.txt", "sync log.txt", "write log.txt",
                                                      "close log.txt", "sync ."}));
    platform::host::CutPower();
    EXPECT_EQ(folders.Read(docs + u"\\log.txt"), "flushed");
}

}  // namespace

#endif
