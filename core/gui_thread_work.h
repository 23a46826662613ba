// Work that must run on the GUI thread at a quiet moment, queued by any
// thread or subsystem (a rebuild of the command table that must wait until
// VirtualDJ's link is down, for one). The main loop runs the queue once every
// turn, between two events, so the work never runs inside another handler.
//
// One other place runs it: start-up, before the main loop's first turn, when
// no handler runs yet. When the MIDI input cannot open there, the queue runs
// once before the program ends, so that what waits is seen (the box about a
// thread the system refused, which tells why the input did not open). An end
// of the program from inside a handler (a restart chosen from the menu)
// leaves the queue unrun: work that must be kept is saved before it is
// queued, and what the end drops the next start makes again.
#pragma once

#include <functional>

namespace core {

// Queues `work`. With a `ready` test, the work waits in the queue, keeping
// its place, until a turn finds the test true; the tests run on the GUI
// thread, once per turn.
void QueueGuiThreadWork(std::function<void()> work, std::function<bool()> ready = {});

// Runs, in the order they were queued, every queued work whose test is true
// (or that has none) and keeps the others. Work queued while this runs waits
// for the next turn. GUI thread only.
void RunQueuedGuiThreadWork();

// How many are waiting (tests).
std::size_t QueuedGuiThreadWork();

// Forgets every queued work (tests).
void ClearQueuedGuiThreadWork();

}  // namespace core
