// Linux stand-in: how tests see and script the programs that the code starts
// (platform::StartProcess).
//
// Every start is recorded. Without a script a file that exists starts (an
// ".exe", ".com", ".bat" or ".cmd" directly, any other file through its
// association) and ends at once with exit code 0; a missing file does not
// start. A script decides each start instead: how it starts, how long it runs
// on the program's clock, its exit code, or that the file (its Linux path)
// really runs with posix_spawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform::host {

struct ProcessStartRecord {
    std::u16string program;        // as given (a Windows path)
    std::u16string parameters;
    std::u16string workingFolder;  // "" when inherited
    bool byAssociation = false;    // opened through the shell, not created directly
    std::uint32_t processId = 0;   // 0 when it did not start
};

struct ScriptedProcessRun {
    enum class Start { Directly, ByAssociation, NotAtAll };
    Start start = Start::Directly;
    bool kept = true;              // false: a document went to a program already running
    std::uint32_t exitCode = 0;
    std::int64_t runsForMs = 0;    // on the program's clock; -1: until EndScriptedProcess
    bool reallyRun = false;        // posix_spawn the file; its own end and exit code count
};

// The script for every later start; an empty function restores the default.
void SetProcessStartScript(std::function<ScriptedProcessRun(const ProcessStartRecord&)> script);
// Every start so far, in order.
std::vector<ProcessStartRecord> StartedProcesses();
// Ends a scripted process that runs until told (or before its time).
void EndScriptedProcess(std::uint32_t processId, std::uint32_t exitCode);
// Forgets the record, the script and the processes.
void ResetProcessStarts();

}  // namespace platform::host
