// Linux stand-in for starting programs: recorded and scripted, optionally
// really run with posix_spawn.
#include "platform/host/process_start_host.h"

#include <spawn.h>
#include <sys/wait.h>

#include <map>
#include <mutex>

#include "core/text.h"
#include "platform/clock.h"
#include "platform/host/host_root.h"
#include "platform/processes.h"

extern char** environ;

namespace platform {
namespace {

// One started process in the table: a scripted run ends by the clock or by the test, while a run
// with a nonzero pid ends only when the real child has been reaped.
struct Process {
    std::int64_t startedMs = 0;
    std::int64_t runsForMs = 0;
    std::uint32_t exitCode = 0;
    bool endedByTest = false;
    pid_t pid = 0;        // a real run
    bool reaped = false;
};

struct Starts {
    std::mutex lock;
    std::function<host::ScriptedProcessRun(const host::ProcessStartRecord&)> script;
    std::vector<host::ProcessStartRecord> record;
    std::map<std::uint32_t, Process> processes;
    // Ids climb from 40000 and ResetProcessStarts leaves this counter alone, so ids stay distinct
    // across resets.
    std::uint32_t nextId = 40000;
};

Starts& S() {
    static Starts starts;
    return starts;
}

// A missing file gives NotAtAll; an existing one starts directly when its lower-cased name ends in
// one of the four extensions, otherwise by association, with runsForMs 0 so it ends at once.
host::ScriptedProcessRun DefaultRun(const host::ProcessStartRecord& start) {
    host::ScriptedProcessRun run;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(host::MapPath(start.program), ec)) {
        run.start = host::ScriptedProcessRun::Start::NotAtAll;
        return run;
    }
    const std::u16string name = core::ToLower(start.program);
    bool program = false;
    for (const char16_t* extension : {u".exe", u".com", u".bat", u".cmd"}) {
        program = program || name.ends_with(extension);
    }
    run.start = program ? host::ScriptedProcessRun::Start::Directly : host::ScriptedProcessRun::Start::ByAssociation;
    return run;
}

// The parameter text split as Windows programs split their command line:
// at blanks outside double quotes; the quotes themselves go.
std::vector<std::string> SplitParameters(std::u16string_view parameters) {
    // Example: a "b c" "" gives a, b c and an empty argument, because a quote alone sets any.
    std::vector<std::string> result;
    std::u16string current;
    bool quoted = false, any = false;
    for (char16_t c : parameters) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if ((c == u' ' || c == u'\t') && !quoted) {
            if (any) result.push_back(core::ToUtf8(current));
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (any) result.push_back(core::ToUtf8(current));
    return result;
}

// argv[0] is the mapped program path; 0 is returned when posix_spawn fails, and StartProcess then
// treats the start as not started.
pid_t SpawnReally(const host::ProcessStartRecord& start) {
    const std::string file = host::MapPath(start.program).string();
    std::vector<std::string> arguments{file};
    for (std::string& a : SplitParameters(start.parameters)) arguments.push_back(std::move(a));
    std::vector<char*> argv;
    // argv points into the strings of arguments, so arguments must outlive the posix_spawn call.
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string folder;
    if (!start.workingFolder.empty()) {
        folder = host::MapPath(start.workingFolder).string();
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    }
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return failed ? 0 : pid;
}

// Reaps a real process that has ended. Called under the lock.
void Reap(Process& p) {
    // A scripted run (pid 0) has nothing to reap, and a reaped pid must not be waited on again.
    if (p.pid == 0 || p.reaped) return;
    int status = 0;
    // WNOHANG keeps this from blocking: a child still running leaves reaped false; an end by
    // signal gives exit code 1.
    if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
        p.reaped = true;
        p.exitCode = WIFEXITED(status) ? static_cast<std::uint32_t>(WEXITSTATUS(status)) : 1;
    }
}

// Example: started at 1000 with runsForMs 500, it runs while NowMs() is below 1500; runsForMs 0
// ends at once and -1 runs until EndScriptedProcess.
bool RunningLocked(Process& p) {
    if (p.pid != 0) {
        Reap(p);
        return !p.reaped;
    }
    if (p.endedByTest) return false;
    if (p.runsForMs < 0) return true;
    return NowMs() < p.startedMs + p.runsForMs;
}

}  // namespace

// The stand-in's processes stay in its table until ResetProcessStarts.
void StartedProcess::Close() { handle_ = 0; }

bool StartedProcess::Running() const {
    // The handle is the table id; a closed or unkept start has handle 0 and reads as ended.
    if (!handle_) return false;
    Starts& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    auto it = s.processes.find(static_cast<std::uint32_t>(handle_));
    return it != s.processes.end() && RunningLocked(it->second);
}

std::optional<std::uint32_t> StartedProcess::ExitCode() const {
    if (!handle_) return std::nullopt;
    Starts& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    auto it = s.processes.find(static_cast<std::uint32_t>(handle_));
    // No exit code while the process runs or when its id is not in the table.
    if (it == s.processes.end() || RunningLocked(it->second)) return std::nullopt;
    return it->second.exitCode;
}

StartedProcess StartProcess(std::u16string_view program, std::u16string_view parameters,
                            std::u16string_view workingFolder) {
    host::ProcessStartRecord start{std::u16string(program), std::u16string(parameters),
                                   std::u16string(workingFolder), false, 0};
    // The script is copied under the lock and called outside it, so a script that calls the host
    // functions (which take the same non-recursive mutex) does not deadlock.
    std::function<host::ScriptedProcessRun(const host::ProcessStartRecord&)> script;
    {
        std::lock_guard<std::mutex> lock(S().lock);
        script = S().script;
    }
    // An empty program never starts, whatever the script says.
    const host::ScriptedProcessRun run = program.empty() ? host::ScriptedProcessRun{
                                                               host::ScriptedProcessRun::Start::NotAtAll}
                                         : script       ? script(start)
                                                        : DefaultRun(start);
    Process process;
    process.startedMs = NowMs();
    process.runsForMs = run.runsForMs;
    process.exitCode = run.exitCode;
    bool started = run.start != host::ScriptedProcessRun::Start::NotAtAll;
    if (started && run.reallyRun) {
        process.pid = SpawnReally(start);
        // A failed real spawn turns the start into one that did not start.
        started = process.pid != 0;
    }
    start.byAssociation = started && run.start == host::ScriptedProcessRun::Start::ByAssociation;

    Starts& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    // Only a start gets an id; a failed one is still recorded, with id 0 and byAssociation false.
    if (started) start.processId = s.nextId++;
    s.record.push_back(start);
    if (!started) return {};
    s.processes[start.processId] = process;
    // A direct start always hands back a watchable handle; a start by association does so only
    // when the run is kept, otherwise handle and id are 0.
    const bool kept = run.kept || run.start != host::ScriptedProcessRun::Start::ByAssociation;
    return StartedProcess({kept ? static_cast<std::intptr_t>(start.processId) : 0, kept ? start.processId : 0, true});
}

namespace host {

void SetProcessStartScript(std::function<ScriptedProcessRun(const ProcessStartRecord&)> script) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().script = std::move(script);
}

std::vector<ProcessStartRecord> StartedProcesses() {
    std::lock_guard<std::mutex> lock(S().lock);
    return S().record;
}

void EndScriptedProcess(std::uint32_t processId, std::uint32_t exitCode) {
    std::lock_guard<std::mutex> lock(S().lock);
    auto it = S().processes.find(processId);
    // Unknown ids and real runs are ignored; only scripted processes can be ended this way.
    if (it == S().processes.end() || it->second.pid != 0) return;
    it->second.endedByTest = true;
    it->second.exitCode = exitCode;
}

void ResetProcessStarts() {
    Starts& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    // Ended real children are reaped before the table is dropped; children still running leave the
    // table unreaped.
    for (auto& [id, p] : s.processes) Reap(p);  // a real run that ended unwatched
    s.script = nullptr;
    s.record.clear();
    s.processes.clear();
}

}  // namespace host
}  // namespace platform
