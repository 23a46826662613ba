// The state of the announcement engine: the link with VirtualDJ and the
// memories and quiet deadlines that decide what is spoken.
//
// The link state is shared with the GUI thread (main loop, screen reading,
// exit sequence): each value is an atomic that the engine thread writes and
// any thread reads. The announcement state belongs to the engine thread
// alone; other code reads it only while no message is being handled (tests,
// once the engine is idle).
//
// Every time here is a reading of the program's one monotonic millisecond
// clock (platform/clock.h); every quiet period is an absolute deadline on it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace announce {

// ---- Link state, shared with the GUI thread -----------------------------

// 1 from VirtualDJ's init message to its exit message.
extern std::atomic<std::uint8_t> VDJConnected;
// 1 once any init message arrived in this run; never cleared.
extern std::atomic<std::uint8_t> VDJWasConnected;
// VirtualDJ's main window while connected (0 when it was not found).
extern std::atomic<std::intptr_t> VDJWindowHandle;
// The process that owns VDJWindowHandle; 0 after every disconnection.
extern std::atomic<std::uint32_t> VDJProcessID;
// When the current session began (the init message, or the launch of
// VirtualDJ); 0 when no session runs.
extern std::atomic<std::int64_t> VDJSessionStart;
// 1 while the user has muted the announcements.
extern std::atomic<std::uint8_t> SpeechMute;
// 1 while the screen reading answers a VirtualDJ dialog: announcements are
// then queued in front of the next spoken text instead of interrupting.
extern std::atomic<std::uint8_t> OCRDialogActive;
// 1 while the screen reading's spoken yes/no question waits for the user's TAB
// and RETURN, which are then system-wide hot keys: a key the program typed
// would reach the question instead of VirtualDJ, so the context-menu commands
// type none meanwhile.
extern std::atomic<std::uint8_t> QuestionWaiting;

// True while VirtualDJ is connected; what the MIDI input's beat clicks read.
inline bool IsVDJConnected() { return VDJConnected.load() == 1; }

// ---- Announcement state, engine thread only ---------------------------

struct AnnouncementState {
    // VirtualDJ's version text and build number as it reported them.
    std::u16string VDJVersionText;
    std::int32_t VDJBuild = 0;

    // Repeat memory: the header of the last command whose value reached an
    // announcement rule.
    std::u16string LastSysexCommand;
    // When the previous message ended, and its header and text as the stages
    // left them.
    std::int64_t LastMidiCommandTime = 0;
    std::u16string LastMidiHeader;
    std::u16string LastMidiText;

    // The final step speaks nothing until this deadline has passed.
    std::int64_t DontSpeakYet = 0;
    // Quiet deadlines of the announcement rules.
    std::int64_t DontSpeakParamsYet = 0;
    std::int64_t DontSpeakCrossfadesYet = 0;
    std::int64_t DontSpeakChangesYet = 0;
    // Override window: while it is open, values of the controls the user just
    // picked are announced even with their family switched off.
    std::int64_t AutoTempTimer = 0;
    // The slider flood guard: the last slider let through and the end of its
    // window.
    std::u16string PreviousSliderCommand;
    std::int64_t PreviousSliderTimer = 0;
    // Set once the connected controllers have been announced in this run.
    bool ControllersAnnounced = false;
};

// The engine thread's state.
AnnouncementState& Engine();

// Every value of the link and announcement state, and what the tag cleaner
// keeps, back to its start value (tests, between runs of the engine).
void ResetEngineState();

}  // namespace announce
