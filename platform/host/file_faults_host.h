// Linux stand-in: the steps of the file layer, counted and, for tests, made
// to fail.
//
// Every step through which the stand-in changes the disk passes one gate:
// opening a file for writing, a write, a flush to the disk (of a file, or of
// a folder after a rename or delete in it), the close of a written file, a
// rename (a replacement, a second name, a move), a delete, the creation of a
// folder and a copy. While nobody watches, the gate is one test
// of a flag. A test that watches has the steps counted from 1 and recorded,
// and may arm one fault:
//   - FailStep: the numbered step fails as a full disk or a refused access
//     would (a write then puts only part of its bytes on the disk); every
//     other step works.
//   - EndBeforeStep: the process ends before the numbered step: from that
//     step on every step is refused and nothing more reaches the disk, while
//     the code runs on to its end. What was written before stays, flushed or
//     not, as after a crash of the program.
// Steps of every thread are counted, in the order they reach the gate.
//
// A watch also keeps what has been flushed to the disk, so that a test can
// cut the power after a run (CutPower): the disk then goes back to what a
// power cut leaves. A file keeps the bytes of its last flush (those it had
// when the watch first met it, when it was never flushed since; none, for a
// file the watch saw created), and a name in a folder keeps the file it
// named at the folder's last flush: a rename, a second name, a new file or a
// delete whose folder was not flushed after it is undone. The creation of a
// folder counts as flushed at once.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::host {

enum class FileStep { OpenForWriting, Write, Sync, Close, Rename, Delete, CreateFolder, Copy };

// "open", "write", "sync", "close", "rename", "delete", "create folder", "copy".
const char* FileStepName(FileStep step);

enum class FileFault { None, FailStep, EndBeforeStep };

struct FileStepRecord {
    FileStep step = FileStep::Write;
    std::filesystem::path path;
    bool refused = false;
};

// Starts counting from 1 and recording, forgetting earlier records; `fault`
// at step `step` (1 for the first).
void WatchFileSteps(FileFault fault = FileFault::None, int step = 0);
// Ends the watch (the records stay until the next watch).
void StopWatchingFileSteps();
std::vector<FileStepRecord> WatchedFileSteps();
// True once an armed EndBeforeStep has been reached during this watch.
bool FileStepsEnded();
// Runs at every step while watched, before the step is counted, with the
// step before it (the first step has none): a test may look at the disk
// between two steps. It runs on the thread of the step; empty to remove.
void SetFileStepObserver(std::function<void(const FileStepRecord& previous)> observer);

// What a refused write does: nothing at all, or part of the bytes.
enum class Refusal { Allowed, Failed, Ended };

// Puts every file and name that the last watch changed back to what was
// flushed to the disk, as a power cut at this moment would leave them. Call
// it once the watch has ended.
void CutPower();

// The gate: whether the step may go ahead. Used by the stand-in's file code.
// `from` is the file a rename or second name starts from.
Refusal PassWatchedFileStep(FileStep step, const std::filesystem::path& path, const std::filesystem::path& from);
inline std::atomic<bool> g_fileStepsWatched{false};
inline Refusal PassFileStep(FileStep step, const std::filesystem::path& path, const std::filesystem::path& from = {}) {
    if (!g_fileStepsWatched.load(std::memory_order_relaxed)) return Refusal::Allowed;
    return PassWatchedFileStep(step, path, from);
}
inline bool FileStepAllowed(FileStep step, const std::filesystem::path& path, const std::filesystem::path& from = {}) {
    return PassFileStep(step, path, from) == Refusal::Allowed;
}
// What the stand-in's file code tells a watch after a step: a file that it
// created (a new file, not one emptied), a file's bytes and a folder's
// entries flushed to the disk. Nothing while nobody watches.
void NoteFileCreated(const std::filesystem::path& path);
void NoteFileFlushed(int fd, const std::filesystem::path& path);
void NoteFolderFlushed(const std::filesystem::path& folder);

// The counted steps on a descriptor: a write of all the bytes (a failed one
// writes the first half of them; a write of no bytes is no step), a flush to
// the disk, a close (the descriptor is closed whatever the gate says). Each
// false on failure.
bool WriteAllCounted(int fd, const std::filesystem::path& path, const char* bytes, std::size_t size);
bool SyncCounted(int fd, const std::filesystem::path& path);
bool CloseCounted(int fd, const std::filesystem::path& path);
// Opens for writing with ::open's flags and mode; -1 when refused.
int OpenCounted(const std::filesystem::path& path, int flags, int mode);

}  // namespace platform::host
