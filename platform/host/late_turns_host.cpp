// Linux side of the late turns (platform/late_turns.h).
#include "platform/late_turns.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/host/gui_model_host.h"

namespace platform {
namespace {

// The pause that the environment variable `name` asks for, read once.
long PauseFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) {
        std::fprintf(stderr, "Stand-in: %s=%s is not a pause in milliseconds\n", name, text);
        std::abort();
    }
    return ms;
}

long GuiPauseMs() {
    static const long pauseMs = PauseFromEnvironment("VDJ_TEST_LATE_GUI_MS");
    return pauseMs;
}

long ThreadsPauseMs() {
    static const long pauseMs = PauseFromEnvironment("VDJ_TEST_LATE_THREADS_MS");
    return pauseMs;
}

void Pause(long ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void LateGuiTurn() { Pause(GuiPauseMs()); }

void LateThreadTurn() { Pause(ThreadsPauseMs()); }

void hostgui::LateBeforeChange(const std::function<kept::Where()>& where) {
    if (GuiPauseMs() > 0 && where() == kept::Where::Here) LateGuiTurn();
}

}  // namespace platform
