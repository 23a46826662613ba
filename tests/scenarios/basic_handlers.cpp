// Handlers of the scenario runner that need no announcement engine.
#ifndef _WIN32
#include <string>

#include "core/speech.h"
#include "core/text.h"
#include "platform/clock.h"
#include "scenario_runner.h"
#include "vdjlink/link_services.h"

namespace {

// "echo": speaks the header, and after a blank the text when there is one.
const bool kEcho = scenarios::RegisterHandler("echo", [] {
    vdjlink::SetMidiMessageHandler([](std::u16string_view header, std::u16string_view text, std::int64_t) {
        std::u16string spoken(header);
        if (!text.empty()) spoken.append(u" ").append(text);
        core::Speak(spoken, 1, u"");
    });
});

// "clock": speaks, for every message, the milliseconds that the program's
// clock has moved since the handler was installed, then the header.
const bool kClock = scenarios::RegisterHandler("clock", [] {
    const std::int64_t start = platform::NowMs();
    vdjlink::SetMidiMessageHandler([start](std::u16string_view header, std::u16string_view, std::int64_t) {
        core::Speak(core::NumberToText(platform::NowMs() - start) + u" " + std::u16string(header), 1, u"");
    });
});

}  // namespace
#endif
