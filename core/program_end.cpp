#include "core/program_end.h"

#include <cstdlib>
#include <mutex>

namespace core {
namespace {
std::mutex g_lock;
std::function<void()> g_handler;
}  // namespace

void EndProgram() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        handler = g_handler;
    }
    if (handler) handler();
    std::exit(0);
}

void SetEndProgramHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_handler = std::move(handler);
}

}  // namespace core
