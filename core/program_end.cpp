#include "core/program_end.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace core {
namespace {
std::mutex g_lock;
std::function<void()> g_handler;
std::atomic<int> g_exitCode{0};
}  // namespace

void EndProgram(int exitCode) {
    g_exitCode = exitCode;
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        handler = g_handler;
    }
    if (handler) handler();
    std::exit(exitCode);
}

int EndProgramExitCode() { return g_exitCode.load(); }

void SetEndProgramHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_handler = std::move(handler);
}

}  // namespace core
