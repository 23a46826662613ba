// The program's whole message road on the stand-ins, measured end to end:
// the stand-in MIDI driver hands a buffer to the program's callback (time
// stamp), the buffer and engine threads take it on, ProcessMidiData handles
// it, the speech thread calls the NVDA stand-in (time stamp). The latency
// benchmark (road_latency_bench.cpp) and the soak run
// (tools/road_soak_tool.cpp, scripts/soak.sh) share it.
//
// The traffic is VirtualDJ's, written as scenes the way the scenarios write
// it: a DJ browsing, loading a deck, moving a fader, flicking a switch,
// turning an effect's knobs, asking the keyboard help, and VirtualDJ's own
// link messages, at their pace, with the groups of messages that VirtualDJ
// sends at once as bursts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace roadbench {

enum class Kind : std::uint8_t { Link, Browser, Deck, Status, Level, Switch, Slider, Help, Beat, Count };
const char* KindName(Kind kind);

// One message of VirtualDJ's traffic.
struct Message {
    Kind kind = Kind::Link;
    // Microseconds after the message before it; 0 in a burst.
    std::int64_t gapUs = 0;
    // The bytes on the cable (a System Exclusive message), or a short message.
    std::vector<unsigned char> bytes;
    std::uint32_t shortMessage = 0;
    bool IsShort() const { return bytes.empty(); }
};

// How fast the traffic goes. VirtualDJ refreshes its controller outputs in
// cycles: a knob turned by hand reports a new value every cycle, and the
// outputs that changed in one cycle leave together, one right after the
// other (taken as 10 ms). The DJ's own pauses (between songs browsed, before
// the next control is touched) are scaled by `humanScale`: a run may press a
// night into minutes.
struct Pace {
    double humanScale = 1.0;
    std::int64_t cycleUs = 10'000;
};

// Which scenes the traffic plays: the night's mix of them all, or one kind
// of work all along (the DJ scrolling the songs list; the DJ turning an
// effect's knobs, which report every cycle).
enum class Scenes : std::uint8_t { Night, Browsing, Knobs };

// VirtualDJ's traffic of a night, scene after scene, from a seed.
class Traffic {
public:
    explicit Traffic(std::uint64_t seed, Pace pace = {}, Scenes scenes = Scenes::Night);
    ~Traffic();
    // Appends messages until `out` holds `count` more.
    void Append(std::vector<Message>& out, std::size_t count);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Percentiles of a list of microseconds.
struct Spread {
    std::size_t count = 0;
    double p50 = 0, p99 = 0, p999 = 0, max = 0;
};

struct Measurement {
    std::size_t sent = 0;        // System Exclusive messages put on the cable
    std::size_t handled = 0;     // that reached ProcessMidiData
    std::size_t spoken = 0;      // that made the speech channel be called
    std::size_t lost = 0;        // sent and never handled (by the driver or the program)
    std::size_t noBuffer = 0;    // of those, lost by the driver for want of an input buffer queued again
    std::size_t outOfOrder = 0;  // handled, or spoken, after a later one
    // The songs' titles (browser and deck texts) sent, and heard.
    std::size_t titlesSent = 0, titlesSpoken = 0;
    // Driver's hand-over to the speech channel's call, for every spoken message.
    Spread total;
    // Where the time goes: the hand-over to the engine thread, the engine's
    // own work (ProcessMidiData), and the hand-over to the speech channel.
    Spread toEngine, inEngine, toSpeech;
    double seconds = 0;
};

// "p50 12.3 us, p99 ..." on one line.
std::string Describe(const Spread& spread);

// The program as VDJvlt runs it, on the stand-ins, in a private folder tree
// below `root`: every subsystem registered, English, the built-in command
// table, NVDA as the speech channel, the MIDI input open on "loopMIDI Port"
// and VirtualDJ connected.
class Road {
public:
    explicit Road(const std::filesystem::path& root);
    ~Road();
    Road(const Road&) = delete;
    Road& operator=(const Road&) = delete;

    // Plays the messages at their pace (a burst as fast as the driver takes
    // them) and measures them.
    Measurement Play(const std::vector<Message>& messages);

    // VirtualDJ starts or stops the program's device; returns once the
    // program has handled it (the engine waits a second each way).
    void Link(bool up);

    // VirtualDJ's documents folder, as the program knows it.
    std::u16string VDJDocs() const;

    // The processor time that the road's threads have taken since they
    // started, in nanoseconds: the speech thread, the MIDI engine thread
    // (known once it has handled a message), and the others that the road
    // started (the MIDI buffer thread and the stand-in driver's thread, which
    // runs the program's callback).
    struct ProcessorTime {
        std::int64_t speechNs = 0, engineNs = 0, othersNs = 0;
        std::int64_t TotalNs() const { return speechNs + engineNs + othersNs; }
    };
    ProcessorTime ThreadsProcessorTime() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Keeps every processor this process may use busy with threads of normal
// priority, for as long as it lives.
class CompetingLoad {
public:
    CompetingLoad();
    ~CompetingLoad();
    CompetingLoad(const CompetingLoad&) = delete;
    CompetingLoad& operator=(const CompetingLoad&) = delete;
    std::size_t Threads() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How many processors this process may use.
std::size_t UsableProcessors();

}  // namespace roadbench
