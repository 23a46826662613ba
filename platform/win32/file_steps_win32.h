// Windows side: the steps through which the file layer changes the disk
// (opening a file for writing, a write, a flush, a close, a rename or
// replacement, a delete, a copy), each passing one gate.
//
// In the program the gate lets every step go: it is a constant, and the
// compiler leaves nothing of it. The fault test of the writers compiles the
// file layer's sources once more with VDJ_COUNTED_FILE_STEPS, into the test
// program alone; there every step asks the test's gate, which counts it and
// may refuse it (a full disk, a refused access, or the end of the process).
#pragma once

namespace platform::win32 {

enum class FileStep { OpenForWriting, Write, Sync, Close, Rename, Delete, CreateFolder, Copy };

#ifdef VDJ_COUNTED_FILE_STEPS
// The test's gate: false refuses the step, which then fails with
// ERROR_WRITE_FAULT and changes nothing. `path` names the file the step
// changes (the target of a rename).
bool PassFileStep(FileStep step, const wchar_t* path);
#else
constexpr bool PassFileStep(FileStep, const wchar_t*) { return true; }
#endif

}  // namespace platform::win32
