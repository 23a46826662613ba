// Windows side: the steps through which the file layer changes the disk
// (opening a file for writing, a write, a flush, a close, a rename or
// replacement, a delete, a copy), each passing one gate.
//
// In the program the gate lets every step go: it is a constant, and the
// compiler leaves nothing of it. The fault test of the writers compiles the
// file layer's sources once more with VDJ_COUNTED_FILE_STEPS, into the test
// program alone; there every step asks the test's gate, which counts it and
// may refuse it (a full disk, a refused access, or the end of the process).
// A replacement by ReplaceFileW may also be made to fail half way, as that
// call can: the gate then leaves the files as Windows leaves them.
#pragma once

namespace platform::win32 {

enum class FileStep { OpenForWriting, Write, Sync, Close, Rename, Delete, CreateFolder, Copy };

#ifdef VDJ_COUNTED_FILE_STEPS
// The test's gate: false refuses the step, which then fails with
// ERROR_WRITE_FAULT and changes nothing. `path` names the file the step
// changes (the target of a rename).
bool PassFileStep(FileStep step, const wchar_t* path);
// The test's gate of a ReplaceFileW, a Rename step of `replaced` (`backup` is
// null when no backup is asked for): 0 lets the call go. Otherwise the call
// fails with that error code, and the gate has left the three files as
// ReplaceFileW documents for it: for ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, say,
// the replaced file is already under another name and the replacement still
// under its own.
unsigned long PassReplaceStep(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup);
#else
constexpr bool PassFileStep(FileStep, const wchar_t*) { return true; }
constexpr unsigned long PassReplaceStep(const wchar_t*, const wchar_t*, const wchar_t*) { return 0; }
#endif

}  // namespace platform::win32
