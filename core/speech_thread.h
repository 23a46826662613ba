// The speech thread: the one thread that owns and calls every speech channel
// object. Internal to the speech output service (core/speech.h, the screen
// reader channels and the Windows speech engine).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "core/sapi_engine.h"

namespace core::speechthread {

// Starts the thread: it opens COM and runs `first` before any request; when
// it ends (Stop, or the end of the process) it runs `cleanup`, which releases
// the channel objects, and then closes COM. A running thread is stopped first,
// and one that an earlier stop left behind is waited for.
void Start(std::function<void()> first, std::function<void()> cleanup);

// Runs `last` after every request queued so far, then ends the thread. The
// caller waits, for a few seconds at most: a thread stuck in a channel call is
// then left behind and ends by itself once the call returns. Requests made
// afterwards are dropped.
void Stop(std::function<void()> last);

bool IsRunning();
bool IsSpeechThread();

// Queues a request; false (and nothing queued) when the thread is not running.
// While the thread is stuck, the oldest of several thousand waiting requests
// are dropped.
bool Post(std::function<void()> request);

// A text to speak or a stop for a channel, with everything the caller decided
// when it asked. It is queued as it stands, in order with the requests
// above: handing it over allocates nothing beyond the text the caller made.
struct ChannelRequest {
    void (*run)(const ChannelRequest& request) = nullptr;
    std::u16string text;
    std::u16string channel;
    std::int32_t flags = 1;
    bool braille = false;
    std::int32_t pitch = 0;
    std::int32_t rate = 0;
    std::int32_t volume = 100;
    std::int32_t voiceIndex = 0;
    std::int32_t outputIndex = -2;
};
bool Post(ChannelRequest request);
// A request is likely to follow soon (a message from VirtualDJ has just
// arrived): a sleeping speech thread is woken now and looks for it a while,
// so that the request finds it awake instead of waiting for its wake-up
// behind the work that leads to it. Takes no lock, allocates nothing and
// never waits: the MIDI driver's callback calls it. True when it woke the
// thread: the thread then looks for its time on the program's clock before
// it sleeps again; false when the thread was awake (or none runs).
bool ExpectRequests();

// Whether the thread sleeps until woken (tests: it has stopped looking for
// requests).
bool IsAsleep();

// How many channel requests were queued since the process started
// (measurements: each is one call of the channel).
std::uint64_t QueuedChannelRequests();

// Returns when the queue is empty and no request is running, or when a stuck
// thread has kept it waiting for the time a call may take.
void WaitIdle();

// Calls `readyAfterBriefWait` (which waits a moment for a result) until it
// gives true or the time a call may take has passed on the program's clock.
// Meanwhile the messages that other threads send to the caller's windows are
// served.
bool AwaitCall(const std::function<bool()>& readyAfterBriefWait);

// Runs `request` on the speech thread after everything queued before it and
// gives its result; `fallback` when the thread is not running, or is stuck in
// a channel call for longer than a call may take (the request then still
// runs once the thread goes on). On the speech thread itself the request runs
// at once.
template <class R>
R Call(std::function<R()> request, R fallback) {
    if (IsSpeechThread()) return request();
    auto task = std::make_shared<std::packaged_task<R()>>(std::move(request));
    std::future<R> result = task->get_future();
    if (!Post([task] { (*task)(); })) return fallback;
    const bool ready = AwaitCall([&result] {
        return result.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready;
    });
    if (!ready) return fallback;
    try {
        return result.get();
    } catch (const std::future_error&) {
        return fallback;  // dropped unrun: the thread ended or its queue overflowed
    }
}

}  // namespace core::speechthread

namespace core {

// Which screen readers a top-level window's title names. The titles are read
// on the thread that asks for a detection, never on the speech thread: reading
// the title of one of the program's own windows sends a message to the thread
// that owns it, which is the one waiting for the speech thread.
struct ScreenReaderWindows {
    bool nvda = false;
    bool jaws = false;
};
ScreenReaderWindows LookForScreenReaderWindows();

// The screen reader channels as the speech thread calls them.
int DetectNvdaOnSpeechThread(bool nvdaWindow);
int DetectJawsOnSpeechThread(bool jawsWindow);
void CreateJawsObjectOnSpeechThread();
// False when the library is not bound or the object does not exist.
bool NvdaSayOnSpeechThread(std::u16string_view text, bool braille);
bool NvdaStopOnSpeechThread();
bool JawsSayOnSpeechThread(std::u16string_view text, bool flush);
// Releases NVDA's library and JAWS's object.
void ReleaseScreenReadersOnSpeechThread();

// Publishes a listing of the speech engine's voices (names and count) with
// voice 0 chosen; a count below 1 only sets the count. With `keepChoice` the
// voice that the program asked for last (SetSapiVoice) stays chosen when the
// listing has it: a listing that arrives after its caller gave up must not
// replace the voice that the settings set meanwhile.
void StoreSapiListing(const std::vector<SapiVoiceEntry>& voices, std::int32_t count, bool keepChoice = false);

}  // namespace core
