// Work that must run on the GUI thread at a quiet moment, queued by any
// thread or subsystem (a rebuild of the command table that must wait until
// VirtualDJ's link is down, for one). The main loop runs the queue once every
// turn, between two events, so the work never runs inside another handler.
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
