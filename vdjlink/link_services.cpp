#include "vdjlink/link_services.h"

#include <atomic>
#include <memory>
#include <mutex>

#include "core/diagnostics.h"
#include "core/program_end.h"
#include "core/published.h"

namespace vdjlink {
namespace {

constexpr bool kTraceLinkServices = true;

// The handler runs for every message: it is published whole, so the engine
// thread takes it for the message without waiting for a change.
core::Published<MidiMessageHandler>& Handler() {
    static auto* handler = new core::Published<MidiMessageHandler>();
    return *handler;
}

struct Others {
    std::mutex lock;
    std::function<void(int)> player;
    std::function<bool()> connected;
    std::function<void()> restart;
};

Others& O() {
    static auto* others = new Others;
    return *others;
}

struct LinkState {
    std::mutex hold;
    std::atomic<std::size_t> waiters{0};
};

LinkState& L() {
    static auto* state = new LinkState;
    return *state;
}

template <class F>
F Copy(F& f) {
    std::lock_guard<std::mutex> hold(O().lock);
    return f;
}

}  // namespace

void SetMidiMessageHandler(MidiMessageHandler handler) {
    Handler().Set(std::move(handler));
}

void SetNotificationSoundPlayer(std::function<void(int sound)> player) {
    std::lock_guard<std::mutex> hold(O().lock);
    O().player = std::move(player);
}

void SetConnectedQuery(std::function<bool()> connected) {
    std::lock_guard<std::mutex> hold(O().lock);
    O().connected = std::move(connected);
}

void SetRestartApplication(std::function<void()> restart) {
    std::lock_guard<std::mutex> hold(O().lock);
    O().restart = std::move(restart);
}

void HandMidiMessage(std::u16string_view header, std::u16string_view text, std::int64_t length) {
    const std::shared_ptr<const MidiMessageHandler> handler = Handler().Get();
    if (!*handler) {
        core::DebugLog(kTraceLinkServices, [&] { return u"    No message handler: " + std::u16string(header); });
        return;
    }
    (*handler)(header, text, length);
}

bool SoundAvailable() { return static_cast<bool>(Copy(O().player)); }

void PlayNotificationSound(int sound) {
    const auto player = Copy(O().player);
    if (player) player(sound);
}

bool IsVDJConnected() {
    const auto connected = Copy(O().connected);
    return connected && connected();
}

std::unique_lock<std::mutex> HoldLinkState() {
    std::unique_lock<std::mutex> hold(L().hold, std::try_to_lock);
    if (!hold.owns_lock()) {
        ++L().waiters;
        hold.lock();
        --L().waiters;
    }
    return hold;
}

std::size_t LinkStateWaiters() { return L().waiters.load(); }

void RestartApplication() {
    const auto restart = Copy(O().restart);
    if (restart) {
        restart();
    } else {
        core::DebugLog(kTraceLinkServices, u"    No restart in this build: the program ends.");
    }
    core::EndProgram();
}

}  // namespace vdjlink
