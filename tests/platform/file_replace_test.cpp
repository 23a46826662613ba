#include "platform/file_replace.h"

#include <gtest/gtest.h>

#include "platform/code_signature.h"
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace {

TEST(FileReplace, KeepsOneBackupOfThePreviousFile) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\s.bin";
    const std::u16string backup = path + u".bak";
    ASSERT_TRUE(platform::ReplaceFileContents(path, "first", backup));
    EXPECT_EQ(folders.Read(path), "first");
    EXPECT_EQ(platform::FileSize(backup), -1);  // nothing to back up yet
    ASSERT_TRUE(platform::ReplaceFileContents(path, "second, longer", backup));
    ASSERT_TRUE(platform::ReplaceFileContents(path, "3rd", backup));
    EXPECT_EQ(folders.Read(path), "3rd");
    EXPECT_EQ(folders.Read(backup), "second, longer");
    EXPECT_EQ(platform::FileSize(path + u".tmp"), -1);
    ASSERT_TRUE(platform::ReplaceFileContents(path, "", backup));
    EXPECT_EQ(platform::FileSize(path), 0);
}

TEST(FileReplace, FailureLeavesThePreviousFile) {
    testsupport::TestFolders folders;
    EXPECT_FALSE(platform::ReplaceFileContents(folders.Documents() + u"\\missing\\s.bin", "x"));
    // A folder in the file's place is not replaced.
    const std::u16string folder = folders.Documents() + u"\\taken";
    ASSERT_TRUE(platform::CreateFolder(folder));
    EXPECT_FALSE(platform::ReplaceFileContents(folder, "x"));
    EXPECT_EQ(platform::FileSize(folder), -2);
    EXPECT_EQ(platform::FileSize(folder + u".tmp"), -1);
}

TEST(FileReplace, WritableTestKeepsContentAndCreatesNothing) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\w.bin";
    EXPECT_TRUE(platform::EnsureWritableFile(path));
    EXPECT_EQ(platform::FileSize(path), -1);
    folders.Write(path, "keep");
    EXPECT_TRUE(platform::EnsureWritableFile(path));
    EXPECT_EQ(folders.Read(path), "keep");
    EXPECT_FALSE(platform::EnsureWritableFile(folders.Documents() + u"\\missing\\w.bin"));
    EXPECT_FALSE(platform::EnsureWritableFile(folders.Documents()));
}

TEST(FileReplace, MoveToAFreeNameOnly) {
    testsupport::TestFolders folders;
    const std::u16string from = folders.Program() + u"\\VDJvlt.exe";
    const std::u16string to = folders.Program() + u"\\VDJvlt.exe.old";
    EXPECT_FALSE(platform::MoveFileWriteThrough(from, to));  // nothing to move
    folders.Write(from, "program");
    folders.Write(to, "taken");
    EXPECT_FALSE(platform::MoveFileWriteThrough(from, to));  // an existing file is not replaced
    EXPECT_EQ(folders.Read(to), "taken");
    ASSERT_TRUE(platform::DeleteFileAt(to));
    {
        const platform::HeldFile held = platform::HoldFile(from);
        EXPECT_FALSE(platform::MoveFileWriteThrough(from, to));  // in use
    }
    EXPECT_TRUE(platform::MoveFileWriteThrough(from, to));
    EXPECT_EQ(platform::FileSize(from), -1);
    EXPECT_EQ(folders.Read(to), "program");
}

// Only a folder that is there can be flushed; what was done in it stands.
TEST(FileReplace, FlushesAFolderThatIsThere) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Documents() + u"\\Sampler";
    folders.Write(folder + u"\\bank.xml", "bank");
    ASSERT_TRUE(platform::DeleteFileForced(folder + u"\\bank.xml"));
    EXPECT_TRUE(platform::FlushFolder(folder));
    EXPECT_EQ(platform::FileSize(folder + u"\\bank.xml"), -1);
    EXPECT_EQ(platform::FileSize(folder), -2);
    EXPECT_FALSE(platform::FlushFolder(folders.Documents() + u"\\missing"));
    folders.Write(folder + u"\\a.wav", "RIFF");
    EXPECT_FALSE(platform::FlushFolder(folder + u"\\a.wav"));  // a file is no folder
    EXPECT_FALSE(platform::FlushFolder(u""));
}

// What a replacement left beside its file, settled before a reader takes the
// file as it finds it: the previous file of a replacement cut short comes
// back under the missing name; beside a file that stands it is a leftover and
// goes. Either way, once the user deletes the file nothing older comes back.
// A writer's own backup is kept for good: only the new content waiting
// beside it tells a replacement cut short, and beside a file that stands
// that new content is the leftover.
TEST(FileReplace, SettlesWhatAReplacementLeftBesideItsFile) {
    struct Case {
        const char* name;
        bool ownBackup;   // the writer keeps "<file>.bak"; else the layer's "<file>.replaced"
        bool fileStands;
        bool keptStands;  // the previous file under the kept name
        bool newStands;   // the new content under "<file>.tmp"
        bool putBack;
        bool keptAfter;
        bool newAfter;
    };
    const Case cases[] = {
        {"missing, the previous file kept", false, false, true, false, true, false, false},
        {"missing, the previous and the new file left", false, false, true, true, true, false, true},
        {"standing, the previous file left beside it", false, true, true, false, false, false, false},
        {"missing, nothing kept", false, false, false, false, false, false, false},
        {"own backup, missing, the new file waiting", true, false, true, true, true, false, true},
        {"own backup, missing, no new file", true, false, true, false, false, true, false},
        {"own backup, standing, the new file left beside it", true, true, true, true, false, true, false},
    };
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\kept.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string backup = c.ownBackup ? path + u".bak" : u"";
        const std::u16string kept = c.ownBackup ? backup : platform::KeptPreviousPath(path);
        const std::u16string fresh = path + u".tmp";
        if (c.fileStands) folders.Write(path, "standing");
        if (c.keptStands) folders.Write(kept, "previous");
        if (c.newStands) folders.Write(fresh, "new");

        EXPECT_EQ(platform::RestoreInterruptedReplacement(path, backup), c.putBack);
        EXPECT_EQ(platform::FileSize(path) >= 0, c.fileStands || c.putBack);
        if (c.fileStands || c.putBack) {
            EXPECT_EQ(folders.Read(path), c.putBack ? "previous" : "standing");
        }
        EXPECT_EQ(platform::FileSize(kept) >= 0, c.keptAfter);
        EXPECT_EQ(platform::FileSize(fresh) >= 0, c.newAfter);

        // The user deletes the file: it stays deleted.
        platform::DeleteFileForced(path);
        EXPECT_FALSE(platform::RestoreInterruptedReplacement(path, backup));
        EXPECT_EQ(platform::FileSize(path), -1);
        for (const std::u16string& left : {kept, fresh}) platform::DeleteFileForced(left);
    }
}

// A leftover that cannot be removed now (another program holds it) stays
// until the next look, which removes it.
TEST(FileReplace, ALeftoverThatCannotGoNowGoesAtTheNextLook) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\kept.xml";
    const std::u16string kept = platform::KeptPreviousPath(path);
    folders.Write(path, "standing");
    folders.Write(kept, "previous");
    {
        const platform::HeldFile held = platform::HoldFile(kept);
        ASSERT_TRUE(held.IsHeld());
        EXPECT_FALSE(platform::RestoreInterruptedReplacement(path));
        EXPECT_EQ(folders.Read(kept), "previous");
    }
    EXPECT_FALSE(platform::RestoreInterruptedReplacement(path));
    EXPECT_EQ(platform::FileSize(kept), -1);
    EXPECT_EQ(folders.Read(path), "standing");
}

// A leftover whose removal failed at the look (another program held it) is
// tried again as the program ends, so that the user who deletes the file
// before the next start gets no older copy back. Beside a file that is
// missing by then it stays, as it may be the one copy left; one still held
// at the end stays too, is reported, and goes at a later try. One that a
// later look removed is no longer the end's to remove: a fresh copy under the
// same name by then belongs to a replacement of its own.
TEST(FileReplace, ALeftoverThatCannotGoAtTheLookGoesAsTheProgramEnds) {
    struct Case {
        const char* name;
        bool ownBackup;      // the writer keeps "<file>.bak"; the leftover is "<file>.tmp"
        bool heldAtTheEnd;   // the other program still holds the leftover
        bool fileDeleted;    // the user deleted the file during the run
        bool lookedAgain;    // a later look removed it, then a fresh copy took its name
        bool removedAtEnd;
    };
    const Case cases[] = {
        {"released before the end", false, false, false, false, true},
        {"own backup, released before the end", true, false, false, false, true},
        {"still held at the end", false, true, false, false, false},
        {"the file deleted during the run", false, false, true, false, false},
        {"removed at a later look, a fresh copy at the end", false, false, false, true, false},
    };
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\kept.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string backup = c.ownBackup ? path + u".bak" : u"";
        const std::u16string left = c.ownBackup ? path + u".tmp" : platform::KeptPreviousPath(path);
        folders.Write(path, "standing");
        folders.Write(left, "older");
        if (c.ownBackup) folders.Write(backup, "backup");
        platform::HeldFile held = platform::HoldFile(left);
        ASSERT_TRUE(held.IsHeld());
        EXPECT_FALSE(platform::RestoreInterruptedReplacement(path, backup));
        ASSERT_EQ(folders.Read(left), "older");
        if (!c.heldAtTheEnd) held.Release();
        if (c.fileDeleted) {
            ASSERT_TRUE(platform::DeleteFileForced(path));
        }
        if (c.lookedAgain) {
            EXPECT_FALSE(platform::RestoreInterruptedReplacement(path, backup));
            ASSERT_EQ(platform::FileSize(left), -1);
            folders.Write(left, "fresh");
        }

        const std::vector<std::u16string> remaining = platform::RemoveLeftoversOfThisRun();
        EXPECT_EQ(platform::FileSize(left) == -1, c.removedAtEnd);
        const bool listed = !c.removedAtEnd && !c.lookedAgain;
        EXPECT_EQ(remaining, listed ? std::vector<std::u16string>{left} : std::vector<std::u16string>{});
        if (c.ownBackup) {
            EXPECT_EQ(folders.Read(backup), "backup");
        }

        held.Release();
        if (c.removedAtEnd) {
            // The user deletes the file before the next start: it stays deleted.
            ASSERT_TRUE(platform::DeleteFileForced(path));
            EXPECT_FALSE(platform::RestoreInterruptedReplacement(path, backup));
            EXPECT_EQ(platform::FileSize(path), -1);
        } else if (c.lookedAgain) {
            EXPECT_EQ(folders.Read(left), "fresh");
        } else if (c.fileDeleted) {
            // The next look finds the older copy beside the missing file and
            // puts it back, as after a replacement cut short.
            EXPECT_TRUE(platform::RestoreInterruptedReplacement(path, backup));
            EXPECT_EQ(folders.Read(path), "older");
        } else {
            // Once free, a later try removes it.
            EXPECT_TRUE(platform::RemoveLeftoversOfThisRun().empty());
            EXPECT_EQ(platform::FileSize(left), -1);
        }
        // Nothing of this case is left for the next one's end.
        EXPECT_TRUE(platform::RemoveLeftoversOfThisRun().empty());
        for (const std::u16string& file : {path, left, path + u".bak"}) platform::DeleteFileForced(file);
    }
}

TEST(FileReplace, HiddenMark) {
    testsupport::TestFolders folders;
    const std::u16string path = folders.Documents() + u"\\h.prefs";
    EXPECT_FALSE(platform::SetFileHidden(path));
    folders.Write(path, "x");
    EXPECT_FALSE(platform::IsFileHidden(path));
    EXPECT_TRUE(platform::SetFileHidden(path));
    EXPECT_TRUE(platform::IsFileHidden(path));
}

}  // namespace

namespace {

// The names in a folder, for seeing that no temporary file stayed.
std::vector<std::string> Names(const testsupport::TestFolders& folders, std::u16string_view folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folders.Native(folder))) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileCopy, StreamsTheWholeFileAndReplacesOnlyWhenAsked) {
    testsupport::TestFolders folders;
    const std::u16string from = folders.Documents() + u"\\song.mp3";
    const std::u16string folder = folders.Documents() + u"\\Target";
    const std::u16string to = folder + u"\\song.mp3";
    // Several times the copy's buffer, with a tail that is not a whole buffer.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    folders.Write(from, bytes);
    ASSERT_TRUE(platform::CreateFolder(folder));

    ASSERT_TRUE(platform::CopyFileWhole(from, to, false));
    EXPECT_EQ(folders.Read(to), bytes);
    EXPECT_EQ(Names(folders, folder), std::vector<std::string>{"song.mp3"});

    // A file in the place: kept without consent, replaced with it.
    folders.Write(to, "theirs");
    EXPECT_FALSE(platform::CopyFileWhole(from, to, false));
    EXPECT_EQ(folders.Read(to), "theirs");
    EXPECT_EQ(Names(folders, folder), std::vector<std::string>{"song.mp3"});
    ASSERT_TRUE(platform::CopyFileWhole(from, to, true));
    EXPECT_EQ(folders.Read(to), bytes);

    folders.Write(from, "short");
    const std::u16string other = folder + u"\\other.mp3";
    ASSERT_TRUE(platform::CopyFileWhole(from, other, false));
    EXPECT_EQ(folders.Read(other), "short");
    EXPECT_EQ(Names(folders, folder), (std::vector<std::string>{"other.mp3", "song.mp3"}));
}

TEST(FileCopy, FailuresLeaveTheTargetAndNoTemporaryFile) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Documents() + u"\\Target";
    ASSERT_TRUE(platform::CreateFolder(folder));
    const std::u16string from = folders.Documents() + u"\\song.mp3";
    folders.Write(from, "song");
    // A missing source, a folder as the source, a folder in the target's
    // place, a missing target folder.
    EXPECT_FALSE(platform::CopyFileWhole(folders.Documents() + u"\\missing.mp3", folder + u"\\a.mp3", true));
    EXPECT_FALSE(platform::CopyFileWhole(folders.Documents(), folder + u"\\a.mp3", true));
    ASSERT_TRUE(platform::CreateFolder(folder + u"\\taken.mp3"));
    EXPECT_FALSE(platform::CopyFileWhole(from, folder + u"\\taken.mp3", true));
    EXPECT_FALSE(platform::CopyFileWhole(from, folder + u"\\taken.mp3", false));
    EXPECT_FALSE(platform::CopyFileWhole(from, folder + u"\\missing\\a.mp3", true));
    EXPECT_EQ(Names(folders, folder), std::vector<std::string>{"taken.mp3"});
    EXPECT_EQ(platform::FileSize(folder + u"\\taken.mp3"), -2);
}

TEST(FileCopy, SameFileByIdentity) {
    testsupport::TestFolders folders;
    const std::u16string song = folders.Documents() + u"\\Music\\song.mp3";
    folders.Write(song, "song");
    folders.Write(folders.Documents() + u"\\Music\\copy.mp3", "song");
    ASSERT_TRUE(platform::CreateFolder(folders.Documents() + u"\\Other"));
    std::filesystem::create_hard_link(folders.Native(song), folders.Native(folders.Documents() + u"\\Other\\link.mp3"));

    EXPECT_TRUE(platform::IsSameFile(song, song));
    EXPECT_TRUE(platform::IsSameFile(song, folders.Documents() + u"\\MUSIC\\Song.MP3"));
    EXPECT_TRUE(platform::IsSameFile(song, folders.Documents() + u"\\Other\\..\\Music\\song.mp3"));
    EXPECT_TRUE(platform::IsSameFile(song, folders.Documents() + u"\\Other\\link.mp3"));
    EXPECT_FALSE(platform::IsSameFile(song, folders.Documents() + u"\\Music\\copy.mp3"));
    EXPECT_FALSE(platform::IsSameFile(song, folders.Documents() + u"\\Music\\missing.mp3"));
    EXPECT_FALSE(platform::IsSameFile(folders.Documents() + u"\\Music\\missing.mp3",
                                      folders.Documents() + u"\\Music\\missing.mp3"));
}

}  // namespace

namespace {

TEST(StreamedReplacement, WritesInBlocksAndReplacesInOneStep) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Documents() + u"\\Packs";
    const std::u16string path = folder + u"\\bank.msp";
    folders.Write(path, "earlier pack");
    {
        platform::StreamedReplacement out(path);
        ASSERT_TRUE(out.IsOpen());
        ASSERT_TRUE(out.Write("new "));
        ASSERT_TRUE(out.Write(std::string(100000, 'x')));
        // Nothing reaches the file before the commit.
        EXPECT_EQ(folders.Read(path), "earlier pack");
        ASSERT_TRUE(out.Finish());
        EXPECT_EQ(folders.Read(out.TemporaryPath()).size(), 100004u);
        ASSERT_TRUE(out.Commit(path + u".kept"));
    }
    EXPECT_EQ(folders.Read(path), "new " + std::string(100000, 'x'));
    EXPECT_EQ(folders.Read(path + u".kept"), "earlier pack");
    ASSERT_TRUE(platform::PutBackFile(path + u".kept", path));
    EXPECT_EQ(folders.Read(path), "earlier pack");
    EXPECT_EQ(Names(folders, folder), std::vector<std::string>{"bank.msp"});

    // A new file; an empty one.
    {
        platform::StreamedReplacement out(folder + u"\\empty.bin");
        ASSERT_TRUE(out.Commit(folder + u"\\unused.kept"));
    }
    EXPECT_EQ(platform::FileSize(folder + u"\\empty.bin"), 0);
    EXPECT_EQ(Names(folders, folder), (std::vector<std::string>{"bank.msp", "empty.bin"}));
}

TEST(StreamedReplacement, UncommittedOrFailedLeavesThePreviousFileAndNoTemporaryFile) {
    testsupport::TestFolders folders;
    const std::u16string folder = folders.Documents() + u"\\Packs";
    const std::u16string path = folder + u"\\bank.msp";
    folders.Write(path, "earlier pack");
    {
        platform::StreamedReplacement out(path);
        ASSERT_TRUE(out.Write("half"));
    }
    {
        platform::StreamedReplacement out(path);
        ASSERT_TRUE(out.Write("half"));
        out.Abandon();
        EXPECT_FALSE(out.Write("more"));
        EXPECT_FALSE(out.Commit());
    }
    // The name to keep the previous file under is taken: nothing changes.
    folders.Write(path + u".kept", "taken");
    {
        platform::StreamedReplacement out(path);
        ASSERT_TRUE(out.Write("new"));
        EXPECT_FALSE(out.Commit(path + u".kept"));
    }
    EXPECT_EQ(folders.Read(path), "earlier pack");
    EXPECT_EQ(folders.Read(path + u".kept"), "taken");
    EXPECT_EQ(Names(folders, folder), (std::vector<std::string>{"bank.msp", "bank.msp.kept"}));
    // A missing folder or a folder in the file's place.
    platform::StreamedReplacement missing(folder + u"\\none\\x.bin");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Commit());
    ASSERT_TRUE(platform::CreateFolder(folder + u"\\taken"));
    {
        platform::StreamedReplacement out(folder + u"\\taken");
        out.Write("x");
        EXPECT_FALSE(out.Commit());
    }
    EXPECT_EQ(platform::FileSize(folder + u"\\taken"), -2);
    EXPECT_EQ(Names(folders, folder), (std::vector<std::string>{"bank.msp", "bank.msp.kept", "taken"}));
}

}  // namespace
