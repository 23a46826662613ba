// What the VirtualDJ link calls in the subsystems above it. Each one fills
// its registration at start (its RegisterServices); until then the link does
// without: no handler means messages reach no one, no sound player means the
// program has no sounds, no connected state means not connected, and no
// restart means the program ends instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace vdjlink {

// The announcement engine's entry (ProcessMidiData): the message's header,
// its text and the text's length in characters. It runs on the MIDI engine
// thread, one message at a time in arrival order, and may take as long as it
// needs: the input keeps receiving meanwhile.
using MidiMessageHandler =
    std::function<void(std::u16string_view header, std::u16string_view text, std::int64_t length)>;
void SetMidiMessageHandler(MidiMessageHandler handler);

// Plays built-in notification sound 0 (first beat of a bar) or 1 (the other
// beats) once from its start, without waiting for its end. The application
// shell registers it only when the program's sounds work (SoundAvailable).
void SetNotificationSoundPlayer(std::function<void(int sound)> player);

// Whether VirtualDJ's link is connected now (the announcement engine's
// VDJConnected); read on the MIDI engine thread.
void SetConnectedQuery(std::function<bool()> connected);

// The application shell's RestartApplication: saves the settings, hands over
// to the updater in restart mode and ends the program.
void SetRestartApplication(std::function<void()> restart);

// ---- For the link itself ------------------------------------------------------

void HandMidiMessage(std::u16string_view header, std::u16string_view text, std::int64_t length);
bool SoundAvailable();
void PlayNotificationSound(int sound);
bool IsVDJConnected();

// The hold of the link state. The announcement engine puts the link up
// (VirtualDJ's init message) only while it holds it. Work that must not meet
// a connection half done, such as writing VirtualDJ's files from a rebuilt
// command table, holds it from its test that the link is down to its end: a
// connection that arrives meanwhile waits for that work, and work that finds
// the link up does nothing and waits for the link to go down again.
std::unique_lock<std::mutex> HoldLinkState();
// How many threads wait for the hold now (tests).
std::size_t LinkStateWaiters();

// Does not return: without a registration the program ends at once.
[[noreturn]] void RestartApplication();

// The number of the program's main window (the shell's MainWindow); it owns
// the link's windows once it exists.
constexpr int kMainWindowNumber = 100;

}  // namespace vdjlink
