#include "road_harness.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>
#include <thread>

#include "announce/process_midi_data.h"
#include "core/diagnostics.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/speech_thread.h"
#include "core/text.h"
#include "localization/command_templates.h"
#include "localization/language_load.h"
#include "platform/folders.h"
#include "platform/host/gui_host.h"
#include "platform/host/host_root.h"
#include "platform/host/midi_host.h"
#include "platform/host/speech_host.h"
#include "vdjlink/command_table.h"
#include "vdjlink/link_services.h"
#include "vdjlink/midi_input.h"
#include "vdjlink/sysex.h"
#include "wiring/services.h"

namespace roadbench {
namespace {

using Clock = std::chrono::steady_clock;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The ids of the process's threads.
std::vector<long> ProcessThreads() {
    std::vector<long> threads;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        threads.push_back(std::strtol(it->path().filename().c_str(), nullptr, 10));
    }
    return threads;
}

// The processor time a thread of the process has taken, in nanoseconds (the
// first field of its schedstat: time on a processor).
std::int64_t ThreadProcessorNs(long thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/schedstat");
    long long ns = 0;
    stat >> ns;
    return ns;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "road harness: %s\n", what.c_str());
    std::abort();
}

// ---- Messages as VirtualDJ puts them on the cable --------------------------------

// F0, the five header bytes, the text padded with blanks to `size`, F7.
std::vector<unsigned char> Text(std::initializer_list<unsigned char> header, std::string_view text, std::size_t size) {
    std::vector<unsigned char> bytes;
    bytes.reserve(header.size() + std::max(text.size(), size) + 2);
    bytes.push_back(0xF0);
    for (const unsigned char b : header) bytes.push_back(b);
    for (const char c : text) bytes.push_back(static_cast<unsigned char>(c));
    for (std::size_t n = text.size(); n < size; ++n) bytes.push_back(' ');
    bytes.push_back(0xF7);
    return bytes;
}

}  // namespace

// A command's value message as VirtualDJ makes it from the command's device
// line: the header, the value over the reserved blanks, F7. (Outside the
// unnamed namespace: the traffic's state holds it.)
struct ValueOutput {
    std::vector<unsigned char> header;  // six bytes
    std::size_t size = 5;
};

namespace {

ValueOutput Output(std::u16string_view name) {
    const auto table = vdjlink::CommandData();
    const vdjlink::VDJDataEntry* command = vdjlink::FindCommandByName(*table, name);
    if (command == nullptr) Fail("no command " + core::ToUtf8(name));
    ValueOutput output;
    for (std::size_t i = 0; i + 1 < command->SysEx.size(); i += 2) {
        output.header.push_back(
            static_cast<unsigned char>(std::stoi(core::ToUtf8(command->SysEx.substr(i, 2)), nullptr, 16)));
    }
    output.size = static_cast<std::size_t>(std::max<std::int64_t>(1, core::TextToNumber(command->TotalChars)));
    return output;
}

std::vector<unsigned char> Value(const ValueOutput& output, std::string_view value) {
    std::vector<unsigned char> bytes;
    bytes.reserve(output.header.size() + std::max(value.size(), output.size) + 1);
    bytes = output.header;
    for (const char c : value) bytes.push_back(static_cast<unsigned char>(c));
    for (std::size_t n = value.size(); n < output.size; ++n) bytes.push_back(' ');
    bytes.push_back(0xF7);
    return bytes;
}

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Serial(std::uint64_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%06llu", static_cast<unsigned long long>(n));
    return text;
}

// The first effect sliders of the table: the knobs of one effect.
std::vector<std::u16string> EffectSliders() {
    std::vector<std::u16string> names;
    for (const vdjlink::VDJDataEntry& command : vdjlink::CommandData()->VDJData) {
        if (command.ShowTextCommand.ends_with(u"SliderValue@")) names.push_back(command.ShowTextCommand);
        if (names.size() == 3) break;
    }
    if (names.size() < 3) Fail("the table has no effect sliders");
    return names;
}

}  // namespace

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::Link: return "link";
    case Kind::Browser: return "browser";
    case Kind::Deck: return "deck";
    case Kind::Status: return "status";
    case Kind::Level: return "level";
    case Kind::Switch: return "switch";
    case Kind::Slider: return "slider";
    case Kind::Help: return "help";
    default: return "?";
    }
}

// ---- The traffic ----------------------------------------------------------------

struct Traffic::State {
    std::mt19937_64 random;
    Pace pace;
    std::uint64_t titles = 0;
    std::vector<ValueOutput> levels, crossfaders, switches, sliders;
    ValueOutput bpm, key, gain;
    std::vector<double> levelAt;
    std::vector<bool> switchOn;

    // A pause of the DJ's, scaled by the pace.
    std::int64_t Between(std::int64_t lowUs, std::int64_t highUs) {
        const std::int64_t us = std::uniform_int_distribution<std::int64_t>(lowUs, highUs)(random);
        return std::max<std::int64_t>(1, static_cast<std::int64_t>(static_cast<double>(us) * pace.humanScale));
    }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

    void Add(std::vector<Message>& out, Kind kind, std::int64_t gapUs, std::vector<unsigned char> bytes) {
        out.push_back(Message{kind, gapUs, std::move(bytes), 0});
    }

    // The DJ scrolls the songs list: one browser text per song passed.
    void Browse(std::vector<Message>& out) {
        const int songs = 3 + Pick(10);
        for (int i = 0; i < songs; ++i) {
            const std::string title = "Title " + Serial(++titles);
            const std::string text = "<SW:0:><FP:\\Music\\" + Serial(titles) + ".mp3:><PA:Songs List:><CT:250:>"
                                     "<TY:audio:><TI:" + title + ":><AR:Artist " + std::to_string(Pick(40)) + ":>";
            Add(out, Kind::Browser, Between(60'000, 250'000), Text({0x21, 0x3F, 0x11, 0x06, 0x00}, text, 400));
        }
    }

    // A song goes onto a deck: its text, then in the next cycle the values
    // that change with it.
    void Load(std::vector<Message>& out) {
        const int deck = 1 + Pick(2);
        const std::string text = "Deck " + std::to_string(deck) + " <AR:Artist " + std::to_string(Pick(40)) +
                                 ":><TI:Title " + Serial(++titles) + ":>";
        Add(out, Kind::Deck, Between(300'000, 900'000),
            Text({0x21, 0x3F, 0x11, 0x07, static_cast<unsigned char>(deck - 1)}, text, 200));
        Add(out, Kind::Level, pace.cycleUs, Value(bpm, Fixed(118 + Pick(20) + 0.5, 1)));
        Add(out, Kind::Level, 0, Value(key, Pick(2) ? "Am" : "C#m"));
        Add(out, Kind::Level, 0, Value(gain, Fixed(0.4 + Pick(20) / 100.0, 2)));
        Add(out, Kind::Status, 0, Text({0x21, 0x3F, 0x11, 0x04, 0x00}, "<TM:" + std::to_string(2 + Pick(4)) + ":30:> remaining", 60));
    }

    // A fader or the crossfader moved by hand.
    void Fader(std::vector<Message>& out, const std::vector<ValueOutput>& outputs) {
        const std::size_t which = static_cast<std::size_t>(Pick(static_cast<int>(outputs.size())));
        double& at = levelAt[which % levelAt.size()];
        const double step = (Pick(2) ? 1 : -1) * (0.005 + Pick(10) / 1000.0);
        const int moves = 10 + Pick(40);
        std::int64_t gap = Between(200'000, 700'000);
        for (int i = 0; i < moves; ++i) {
            at = std::clamp(at + step, 0.0, 1.0);
            Add(out, Kind::Level, gap, Value(outputs[which], Fixed(at, 3)));
            gap = pace.cycleUs;
        }
    }

    void Switch(std::vector<Message>& out) {
        const std::size_t which = static_cast<std::size_t>(Pick(static_cast<int>(switches.size())));
        switchOn[which] = !switchOn[which];
        Add(out, Kind::Switch, Between(200'000, 1'000'000), Value(switches[which], switchOn[which] ? "on" : "off"));
    }

    // The DJ turns an effect's knobs: every knob that moved reports in each
    // cycle, so two or three values leave together, cycle after cycle.
    void Effect(std::vector<Message>& out) {
        const int cycles = 20 + Pick(40);
        const int knobs = 2 + Pick(2);
        std::int64_t gap = Between(200'000, 600'000);
        double at = Pick(100) / 100.0;
        for (int c = 0; c < cycles; ++c) {
            at = std::clamp(at + 0.01, 0.0, 1.0);
            for (int k = 0; k < knobs; ++k) {
                Add(out, Kind::Slider, gap, Value(sliders[static_cast<std::size_t>(k)], Fixed(at, 2)));
                gap = 0;
            }
            gap = pace.cycleUs;
        }
    }

    void Help(std::vector<Message>& out) {
        static constexpr const char* kKeys[] = {"%%KBHf_2%%", "%%KBHa_2%%", "%%KBHs_2%%", "%%KBHAup_2%%",
                                                "%%KBHAdown_2%%", "%%KBHescape%%"};
        Add(out, Kind::Help, Between(300'000, 1'000'000),
            Text({0x21, 0x3F, 0x11, 0x03, 0x00}, kKeys[Pick(6)], 400));
    }

    // VirtualDJ's version, build and identity, which it repeats now and then.
    void LinkMessages(std::vector<Message>& out) {
        Add(out, Kind::Link, Between(500'000, 2'000'000), Text({0x21, 0x3F, 0x11, 0x05, 0x00}, "2024.8123", 20));
        Add(out, Kind::Link, 0, Text({0x21, 0x3F, 0x11, 0x05, 0x03}, "8123", 20));
        Add(out, Kind::Link, 0, Text({0x21, 0x3F, 0x11, 0x05, 0x02}, "132456", 20));
    }

    Scenes scenes = Scenes::Night;

    void Scene(std::vector<Message>& out) {
        if (scenes == Scenes::Browsing) return Browse(out);
        if (scenes == Scenes::Knobs) return Effect(out);
        const int roll = Pick(100);
        if (roll < 22) return Browse(out);
        if (roll < 32) return Load(out);
        if (roll < 50) return Fader(out, levels);
        if (roll < 56) return Fader(out, crossfaders);
        if (roll < 68) return Switch(out);
        if (roll < 84) return Effect(out);
        if (roll < 95) return Help(out);
        return LinkMessages(out);
    }
};

Traffic::Traffic(std::uint64_t seed, Pace pace, Scenes scenes) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.random.seed(seed);
    s.pace = pace;
    s.scenes = scenes;
    for (const char16_t* name : {u"@DeckOneVolume@", u"@DeckTwoVolume@", u"@MasterVolume@", u"@HeadphoneVolume@",
                                 u"@DeckTwoGain@"}) {
        s.levels.push_back(Output(name));
    }
    s.crossfaders.push_back(Output(u"@AudioCrossfade@"));
    for (const char16_t* name : {u"@PFL1@", u"@PFL2@", u"@SlipModeOne@", u"@FilterOne@", u"@FilterTwo@"}) {
        s.switches.push_back(Output(name));
    }
    for (const std::u16string& name : EffectSliders()) s.sliders.push_back(Output(name));
    s.bpm = Output(u"@DeckOneBpm@");
    s.key = Output(u"@DeckOneKey@");
    s.gain = Output(u"@DeckOneGain@");
    s.levelAt.assign(s.levels.size(), 0.5);
    s.switchOn.assign(s.switches.size(), false);
}

Traffic::~Traffic() = default;

void Traffic::Append(std::vector<Message>& out, std::size_t count) {
    const std::size_t end = out.size() + count;
    while (out.size() < end) state_->Scene(out);
    out.resize(end);
}

// ---- Measuring ------------------------------------------------------------------

namespace {

Spread SpreadOf(std::vector<double>& us) {
    Spread spread;
    spread.count = us.size();
    if (us.empty()) return spread;
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) {
        const std::size_t i = std::min(us.size() - 1, static_cast<std::size_t>(q * static_cast<double>(us.size())));
        return us[i];
    };
    spread.p50 = at(0.5);
    spread.p99 = at(0.99);
    spread.p999 = at(0.999);
    spread.max = us.back();
    return spread;
}

}  // namespace

std::string Describe(const Spread& spread) {
    char text[160];
    std::snprintf(text, sizeof text, "p50 %.1f us, p99 %.1f us, p99.9 %.1f us, max %.1f us (%zu)", spread.p50,
                  spread.p99, spread.p999, spread.max, spread.count);
    return text;
}

struct Road::State {
    std::filesystem::path root;
    std::u16string docs;
    // The process's threads before the road started its own.
    std::vector<long> threadsBefore;
    std::atomic<long> engineThread{0};

    // What one Play measures. The arrays are sized before the messages go
    // out and only written meanwhile, each by one thread.
    std::atomic<std::size_t> count{0};      // messages of this play; 0 between plays
    std::uint64_t firstNumber = 0;          // the stand-in's number of the first one
    std::uint64_t injected = 0;             // messages injected since the stand-in's reset
    std::vector<std::u16string> headers, texts;
    std::vector<std::int64_t> delivered, started, ended;
    std::vector<std::uint64_t> requestsBefore, requestsAfter;
    std::vector<std::uint8_t> handled;
    std::size_t cursor = 0;                 // engine thread: the next message expected
    std::size_t unexpected = 0;             // engine thread: handled out of order
    std::uint64_t requestBase = 0;
    std::uint64_t callBase = 0;
    std::vector<std::int64_t> called;       // speech thread
    std::atomic<std::uint64_t> calls{0};    // speech thread writes
    std::int64_t lastTitle = -1;            // speech thread
    std::size_t titlesOutOfOrder = 0;       // speech thread
    std::size_t titlesSpoken = 0;           // speech thread

    void OnDelivery(std::uint64_t number) {
        const std::size_t n = count.load();
        if (n == 0 || number < firstNumber || number - firstNumber >= n) return;
        delivered[number - firstNumber] = NowNs();
    }

    void OnMessage(std::u16string_view header, std::u16string_view text, std::int64_t length) {
        const auto process = [&] {
            announce::ProcessMidiData(header, text, static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX)));
        };
        engineThread.store(static_cast<long>(gettid()), std::memory_order_relaxed);
        const std::size_t n = count.load();
        if (n == 0) return process();
        const std::int64_t start = NowNs();
        std::size_t k = cursor;
        while (k < n && (headers[k] != header || texts[k] != text)) ++k;
        if (k == n) {
            ++unexpected;
            return process();
        }
        cursor = k + 1;
        const std::uint64_t before = core::speechthread::QueuedChannelRequests();
        process();
        requestsBefore[k] = before;
        requestsAfter[k] = core::speechthread::QueuedChannelRequests();
        started[k] = start;
        ended[k] = NowNs();
        handled[k] = 1;
    }

    void OnCall(const platform::host::SpeechEvent& event) {
        using platform::host::SpeechCall;
        if (event.call != SpeechCall::NvdaSpeak && event.call != SpeechCall::NvdaCancel) return;
        const std::uint64_t index = calls.load(std::memory_order_relaxed);
        if (count.load() > 0 && index >= callBase && index - callBase < called.size()) called[index - callBase] = NowNs();
        calls.store(index + 1, std::memory_order_release);
        if (event.call != SpeechCall::NvdaSpeak) return;
        // The songs' titles carry their number: they must be heard in order.
        const std::size_t at = event.text.find(u"Title ");
        if (at == std::u16string::npos) return;
        std::int64_t title = 0;
        for (std::size_t i = at + 6; i < event.text.size() && event.text[i] >= u'0' && event.text[i] <= u'9'; ++i) {
            title = title * 10 + (event.text[i] - u'0');
        }
        if (title < lastTitle) ++titlesOutOfOrder;
        if (title != lastTitle) ++titlesSpoken;
        lastTitle = title;
    }
};

Road::Road(const std::filesystem::path& root) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.threadsBefore = ProcessThreads();
    s.root = root;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    platform::host::SetRoot(root);
    const std::u16string profile = u"C:\\Users\\dj";
    const std::u16string program = u"C:\\Program Files\\Corvalen VDJ Vellisto";
    platform::host::SetProgramFilePath(program + u"\\VDJvlt.exe");
    const std::pair<platform::KnownFolder, std::u16string> folders[] = {
        {platform::KnownFolder::Documents, profile + u"\\Documents"},
        {platform::KnownFolder::AppData, profile + u"\\AppData\\Roaming"},
        {platform::KnownFolder::Downloads, profile + u"\\Downloads"},
        {platform::KnownFolder::Temp, profile + u"\\AppData\\Local\\Temp"},
        {platform::KnownFolder::Program, program},
        {platform::KnownFolder::ProgramFiles, u"C:\\Program Files"},
        {platform::KnownFolder::ProgramFilesX86, u"C:\\Program Files (x86)"},
        {platform::KnownFolder::Profile, profile},
        {platform::KnownFolder::Current, program},
        {platform::KnownFolder::Music, profile + u"\\Music"},
    };
    for (const auto& [id, path] : folders) {
        std::filesystem::create_directories(platform::host::MapPathAsSpelt(path));
        platform::OverrideKnownFolder(id, path);
    }
    s.docs = profile + u"\\Documents\\VirtualDJ";
    std::filesystem::create_directories(platform::host::MapPathAsSpelt(s.docs));
    std::ofstream(platform::host::MapPathAsSpelt(s.docs + u"\\settings.xml"), std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n</settings>\r\n";
    core::SetVDJDocsPathLookup([docs = s.docs] { return docs; });
    core::Identity().VDJDocsPath = s.docs;
    core::SetDebugMode(0);

    // As the program's entry: every subsystem fills its registrations,
    // lowest first.
    wiring::RegisterAllServices();

    core::ResetSettings();
    core::WithSettings([](core::Settings& settings) {
        // A DJ who hears the faders, the crossfader, the tempo and the
        // equalisers as they move.
        settings.AutoVolume = true;
        settings.AutoCrossfade = true;
        settings.AutoBpm = true;
        settings.AutoEq = true;
        settings.MidiLog = false;
    });
    core::InitSpeech();
    localization::LoadLanguage(u"en");
    if (!vdjlink::SetupCommandData()) Fail("the command table was not built");
    localization::LoadLanguageCommandData(u"en");

    // NVDA runs; its library lies beside the program.
    std::ofstream(platform::host::MapPathAsSpelt(program + u"\\nvdaControllerClient.dll"), std::ios::binary)
        << "NVDA client library";
    platform::host::SetScriptedWindows({{0x5000, u"NVDA", 4242, {}, 0}});
    platform::host::ScriptSpeechWorld([&s](platform::host::SpeechWorld& w) {
        w.nvdaRunningStatus = 0;
        w.keepRecord = false;
        w.onCall = [&s](const platform::host::SpeechEvent& event) { s.OnCall(event); };
    });
    if (core::SetSpeechHandler(u"nvda") != 0 || core::GetSpeechHandler() != u"NVDA") Fail("NVDA is not the channel");
    core::WaitForSpeechIdle();

    platform::host::ResetMidi();
    platform::host::ScriptMidiWorld([](platform::host::MidiWorld& w) {
        w.inputs = {u"loopMIDI Port"};
        w.outputs = {u"loopMIDI Port"};
    });
    platform::host::SetDeliveryObserver([&s](std::uint64_t number) { s.OnDelivery(number); });
    vdjlink::SetMidiMessageHandler([&s](std::u16string_view header, std::u16string_view text, std::int64_t length) {
        s.OnMessage(header, text, length);
    });
    if (vdjlink::OpenMidiInput(0) != 0) Fail("the MIDI input did not open");
    vdjlink::OpenMidiOutput(0);
    Link(true);
}

Road::~Road() {
    Link(false);
    vdjlink::CloseMidiPorts();
    vdjlink::SetMidiMessageHandler(nullptr);
    platform::host::SetDeliveryObserver(nullptr);
    core::ShutdownSpeech();
    platform::host::ResetSpeechWorld();
    platform::host::ResetMidi();
    core::SetVDJDocsPathLookup(nullptr);
    core::Identity().VDJDocsPath.clear();
    std::error_code ec;
    std::filesystem::remove_all(state_->root, ec);
}

std::u16string Road::VDJDocs() const { return state_->docs; }

Road::ProcessorTime Road::ThreadsProcessorTime() const {
    const State& s = *state_;
    const long speech = core::speechthread::Call<long>([] { return static_cast<long>(gettid()); }, 0);
    const long engine = s.engineThread.load(std::memory_order_relaxed);
    const long self = static_cast<long>(gettid());
    ProcessorTime time;
    for (const long thread : ProcessThreads()) {
        if (thread == self || std::find(s.threadsBefore.begin(), s.threadsBefore.end(), thread) != s.threadsBefore.end()) {
            continue;
        }
        const std::int64_t ns = ThreadProcessorNs(thread);
        if (thread == speech) {
            time.speechNs += ns;
        } else if (thread == engine) {
            time.engineNs += ns;
        } else {
            time.othersNs += ns;
        }
    }
    return time;
}

void Road::Link(bool up) {
    static const std::vector<unsigned char> kInit{0xF0, 0x21, 0x3F, 0x11, 0x01, 0xF7};
    static const std::vector<unsigned char> kExit{0xF0, 0x21, 0x3F, 0x11, 0x02, 0xF7};
    platform::host::InjectSysEx(up ? kInit : kExit);
    ++state_->injected;
    if (!platform::host::WaitMidiDriverIdle() || !vdjlink::WaitMidiInputIdle()) Fail("the link message stuck");
    core::WaitForSpeechIdle();
}

Measurement Road::Play(const std::vector<Message>& messages) {
    State& s = *state_;
    const std::size_t n = messages.size();
    core::WaitForSpeechIdle();
    // Afresh: a text kept from an earlier play would keep its room.
    s.headers.clear();
    s.texts.clear();
    s.headers.resize(n);
    s.texts.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (messages[i].IsShort()) Fail("the harness measures System Exclusive messages only");
        vdjlink::SysExMessage decoded = vdjlink::DecodeSysEx(messages[i].bytes);
        s.headers[i] = std::move(decoded.SysExHeader);
        s.texts[i] = std::move(decoded.SysExText);
    }
    s.delivered.assign(n, 0);
    s.started.assign(n, 0);
    s.ended.assign(n, 0);
    s.requestsBefore.assign(n, 0);
    s.requestsAfter.assign(n, 0);
    s.handled.assign(n, 0);
    s.called.assign(3 * n + 16, 0);
    s.cursor = 0;
    s.unexpected = 0;
    s.titlesOutOfOrder = 0;
    s.titlesSpoken = 0;
    s.lastTitle = -1;
    s.requestBase = core::speechthread::QueuedChannelRequests();
    s.callBase = s.calls.load(std::memory_order_acquire);
    const std::size_t lostBefore = platform::host::LostMidiMessages();
    s.firstNumber = s.injected;
    // The other threads read the arrays only after they see the count.
    s.count.store(n);

    const Clock::time_point start = Clock::now();
    Clock::time_point due = start;
    for (const Message& message : messages) {
        due += std::chrono::microseconds(message.gapUs);
        if (message.gapUs > 0) {
            if (due - Clock::now() > std::chrono::microseconds(300)) {
                std::this_thread::sleep_until(due - std::chrono::microseconds(200));
            }
            while (Clock::now() < due) std::this_thread::yield();
        }
        platform::host::InjectSysEx(message.bytes);
        ++s.injected;
    }
    if (!platform::host::WaitMidiDriverIdle() || !vdjlink::WaitMidiInputIdle()) Fail("the road stuck");
    core::WaitForSpeechIdle();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    s.count.store(0);

    Measurement m;
    m.seconds = seconds;
    m.sent = n;
    m.noBuffer = platform::host::LostMidiMessages() - lostBefore;
    std::vector<double> total, toEngine, inEngine, toSpeech;
    total.reserve(n);
    toEngine.reserve(n);
    inEngine.reserve(n);
    toSpeech.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!s.handled[i]) continue;
        ++m.handled;
        toEngine.push_back(static_cast<double>(s.started[i] - s.delivered[i]) / 1000.0);
        inEngine.push_back(static_cast<double>(s.ended[i] - s.started[i]) / 1000.0);
        if (s.requestsAfter[i] == s.requestsBefore[i]) continue;
        const std::uint64_t call = s.requestsAfter[i] - 1 - s.requestBase;
        if (call >= s.called.size() || s.called[call] == 0) Fail("a speech request made no channel call");
        ++m.spoken;
        total.push_back(static_cast<double>(s.called[call] - s.delivered[i]) / 1000.0);
        toSpeech.push_back(static_cast<double>(s.called[call] - s.ended[i]) / 1000.0);
    }
    m.lost = n - m.handled;
    m.titlesSpoken = s.titlesSpoken;
    for (std::size_t i = 0; i < n; ++i) {
        if (s.texts[i].find(u"<TI:Title ") != std::u16string::npos) ++m.titlesSent;
    }
    m.outOfOrder = s.unexpected + s.titlesOutOfOrder;
    m.total = SpreadOf(total);
    m.toEngine = SpreadOf(toEngine);
    m.inEngine = SpreadOf(inEngine);
    m.toSpeech = SpreadOf(toSpeech);
    // The stand-in's record of calls would grow with every buffer queued again.
    platform::host::ClearMidiCalls();
    return m;
}

// ---- Competing load ---------------------------------------------------------------

std::size_t UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
    return static_cast<std::size_t>(CPU_COUNT(&set));
}

struct CompetingLoad::State {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
};

CompetingLoad::CompetingLoad() : state_(std::make_unique<State>()) {
    for (std::size_t i = 0; i < UsableProcessors(); ++i) {
        state_->threads.emplace_back([this] {
            volatile double x = 1.0;
            while (!state_->stop.load(std::memory_order_relaxed)) {
                for (int k = 0; k < 1000; ++k) x = x * 1.0000001 + 0.0000001;
            }
        });
    }
}

CompetingLoad::~CompetingLoad() {
    state_->stop = true;
    for (std::thread& thread : state_->threads) thread.join();
}

std::size_t CompetingLoad::Threads() const { return state_->threads.size(); }

}  // namespace roadbench
