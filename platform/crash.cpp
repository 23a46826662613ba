#include "platform/crash.h"

namespace platform {
namespace {
thread_local int t_line = 0;
thread_local const char* t_file = "";
}  // namespace

void MarkSourcePosition(int line, const char* file) {
    t_line = line;
    t_file = file ? file : "";
}

// Read by each side's hook on the faulting thread.
void FillSourcePosition(CrashRecord& record) {
    record.hasSourcePosition = t_line > 0;
    record.sourceLine = t_line;
    record.sourceFile = t_file;
}

}  // namespace platform
