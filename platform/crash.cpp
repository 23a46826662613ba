#include "platform/crash.h"

namespace platform {
namespace {
thread_local int t_line = 0;
thread_local const char* t_file = "";
}  // namespace

SourcePosition MarkSourcePosition(int line, const char* file) {
    const SourcePosition enclosing{t_line, t_file};
    t_line = line;
    t_file = file ? file : "";
    return enclosing;
}

// Read by each side's hook on the faulting thread.
void FillSourcePosition(CrashRecord& record) {
    record.hasSourcePosition = t_line > 0;
    record.sourceLine = t_line;
    record.sourceFile = t_file;
}

}  // namespace platform
