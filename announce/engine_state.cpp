#include "announce/engine_state.h"

#include "announce/tag_cleaner.h"

namespace announce {

std::atomic<std::uint8_t> VDJConnected{0};
std::atomic<std::uint8_t> VDJWasConnected{0};
std::atomic<std::intptr_t> VDJWindowHandle{0};
std::atomic<std::uint32_t> VDJProcessID{0};
std::atomic<std::int64_t> VDJSessionStart{0};
std::atomic<std::uint8_t> SpeechMute{0};
std::atomic<std::uint8_t> OCRDialogActive{0};
std::atomic<std::uint8_t> QuestionWaiting{0};

namespace {
AnnouncementState g_engine;
}  // namespace

AnnouncementState& Engine() { return g_engine; }

void ResetEngineState() {
    VDJConnected = 0;
    VDJWasConnected = 0;
    VDJWindowHandle = 0;
    VDJProcessID = 0;
    VDJSessionStart = 0;
    SpeechMute = 0;
    OCRDialogActive = 0;
    QuestionWaiting = 0;
    g_engine = AnnouncementState{};
    TagCleaner() = TagCleanerState{};
}

}  // namespace announce
