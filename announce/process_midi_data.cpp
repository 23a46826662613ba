#include "announce/process_midi_data.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "announce/engine_state.h"
#include "announce/saturating.h"
#include "announce/services.h"
#include "core/diagnostics.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/processes.h"
#include "vdjlink/link_services.h"

namespace announce {

namespace {

constexpr bool kTraceProcessMidiData = true;
constexpr bool kTrace = kTraceProcessMidiData;

// The previous message must have ended within this time for the repeat
// memory to count.
constexpr std::int64_t kRepeatMemoryMs = 2000;
// VirtualDJ needs a moment after it starts or stops the device.
constexpr std::int64_t kLinkSettleMs = 1000;
// JAWS takes longer before it speaks what was queued.
constexpr std::int64_t kJawsSettleMs = 2200;
// No stop of speech cuts off the connection announcement for this long.
constexpr std::int64_t kConnectionSpeechHoldMs = 8000;

// Adds the seconds of the session that ended at `endMs` to the usage counter,
// when a session really ran: a repeated or stray exit adds nothing.
void CountSessionTime(bool wasConnected, std::int64_t endMs) {
    const std::int64_t start = VDJSessionStart.load();
    if (!wasConnected || start <= 0) return;
    const std::int64_t seconds = std::max<std::int64_t>(0, endMs - start) / 1000;
    core::WithSettings([seconds](core::Settings& s) { s.TVDJCT = SaturatingAdd(s.TVDJCT, seconds); });
}

// VirtualDJ started the program's device.
void Connect() {
    // A second init without an exit between them: VirtualDJ was restarted
    // after it ended without stopping the device. The session that ran is
    // counted before the new one begins.
    CountSessionTime(VDJConnected.load() == 1, platform::NowMs());
    {
        // Work that writes VirtualDJ's files while the link is down holds the
        // link state to its end: the link goes up after it.
        const std::unique_lock<std::mutex> hold = vdjlink::HoldLinkState();
        VDJConnected = 1;
    }
    VDJWasConnected = 1;
    platform::SleepMs(kLinkSettleMs);
    core::StopSpeech(0, kConnectionSpeechHoldMs);
    core::Speak(localization::LangConnectedToVirtualDJ() + u". Using " + GetCurrentKeymapName() +
                    u" Keyboard Layout. ",
                1, u"WaitForNext");
    const std::intptr_t window = IsVDJRunning();
    VDJWindowHandle = window;
    if (window != 0) VDJProcessID = platform::WindowProcessId(window);
    if (core::ToLower(core::GetSpeechHandler()) == u"jaws") platform::SleepMs(kJawsSettleMs);
    DisableMenusAndControls();
    VDJSessionStart = platform::NowMs();
    core::WithSettings([](core::Settings& s) {
        if (s.TVDJTR < std::numeric_limits<std::int32_t>::max()) s.TVDJTR += 1;
    });
}

// VirtualDJ stopped the program's device.
void Disconnect(MessageContext& message) {
    // The session ends when VirtualDJ says so, not after the wait below.
    const std::int64_t sessionEnd = platform::NowMs();
    if (message.Table) {
        for (const vdjlink::VDJDataEntry& command : message.Table->VDJData) {
            if (command.ShowTextCommand.starts_with(u'@')) command.Value.Set(command.DefaultValue);
        }
    }
    const bool wasConnected = VDJConnected.load() == 1;
    VDJConnected = 0;
    Engine().VDJBuild = 0;
    VDJWindowHandle = 0;
    VDJProcessID = 0;
    platform::SleepMs(kLinkSettleMs);
    EnableMenusAndControls();
    CheckOCRWindow(0, 1);
    Check81SaveUpdateSetting(u"end", u"");
    CountSessionTime(wasConnected, sessionEnd);
    VDJSessionStart = 0;
    Engine().LastSysexCommand.clear();
    core::StopSpeech(0, 0);
    core::Speak(localization::LangDisconnectedFromVirtualDJ(), 1, u"");
}

// The build number: the leading decimal digits of the text, 0 without any,
// the largest 32-bit number for more than fit.
std::int32_t LeadingBuildNumber(std::u16string_view text) {
    std::int64_t number = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') break;
        number = std::min<std::int64_t>(number * 10 + (c - u'0'), std::numeric_limits<std::int32_t>::max());
    }
    return static_cast<std::int32_t>(number);
}

// What a message holds while VirtualDJ is connected: a browser, deck or
// status text, a display text (a program command or tokens to speak), or a
// command's value. Their conditions exclude each other, so at most one of
// them handles a message.
void RunConnectedStages(MessageContext& message) {
    if (HandleBrowserDeckOrStatusText(message)) return;
    if (message.SysExHeader == vdjlink::SPEECHOUT) {
        if (!HandleProgramCommand(message)) HandleTokens(message);
        return;
    }
    if (std::u16string_view(message.SysExHeader).starts_with(vdjlink::CommandValueMessage)) {
        HandleCommandValue(message);
    }
}

}  // namespace

bool HandleLinkMessage(MessageContext& message) {
    const std::u16string_view header = message.SysExHeader;
    if (header == vdjlink::InitSysEx) {
        Connect();
    } else if (header == vdjlink::IdentityRequest) {
        // VirtualDJ asks who the device is; nothing to do.
    } else if (header == vdjlink::ExitSysEx) {
        Disconnect(message);
    } else if (header == vdjlink::SPEECHVERSION) {
        Engine().VDJVersionText = message.SysExText;
    } else if (header == vdjlink::SPEECHVDJHWND) {
        // VirtualDJ's window handle: the program finds the window itself.
    } else if (header == vdjlink::SPEECHBUILD) {
        Engine().VDJBuild = LeadingBuildNumber(message.SysExText);
    } else {
        return false;
    }
    message.SysExHeader = NOSPEECHREQUIRED;
    return true;
}

void FinalAnnouncementStep(MessageContext& message) {
    AnnouncementState& engine = Engine();

    // A microphone switched on while VirtualDJ is not broadcasting gets a
    // warning, when the user asked for it.
    if (message.Command != nullptr && message.Command->ShowTextCommand == u"@Microphone@" &&
        message.SysExHeader == message.Command->SysEx && !message.SpeakText.empty() && message.Table) {
        const bool warn = core::WithSettings(
            [](const core::Settings& s) { return s.CorvalenCheckBroadcastwithMicActivate == u"yes"; });
        const std::u16string on = localization::LangOn();
        if (warn && message.Command->Value.Get() == on) {
            for (const vdjlink::VDJDataEntry& command : message.Table->VDJData) {
                if (command.ShowTextCommand == u"@Broadcast@" && command.Value.Get() != on) {
                    message.SpeakText += u", " + localization::LangNotBroadcasting();
                }
            }
        }
    }

    const bool marked = message.SysExHeader == NOSPEECHREQUIRED || message.SysExText == DONTSPEAK ||
                        core::Contains(message.SpeakText, DONTSPEAK) ||
                        core::Contains(message.SpeakText, NOSPEECHREQUIRED);
    if (marked) {
        core::DebugLog(kTrace, u"    Not Spoken. I've been told not to.");
    } else if (!core::Trim(message.SpeakText).empty() && SpeechMute.load() == 0 &&
               engine.DontSpeakYet < platform::NowMs()) {
        // A blank announcement counts as none: it neither stops the current
        // speech nor speaks.
        core::DebugLog(kTrace, [&] { return u"    Main Speaking: " + message.SpeakText; });
        if (OCRDialogActive.load() == 1) {
            // A dialog is being answered: its prompt is not cut off, and the
            // announcement is heard in front of the next text spoken.
            core::Speak(message.SpeakText, 1, u"WaitForNext");
        } else {
            core::StopSpeech(0, 0);
            core::Speak(message.SpeakText, 1, u"");
        }
    } else {
        core::DebugLog(kTrace, [&] {
            return u"    Not Spoken\r\n    SpeakText: " + message.SpeakText + u"\r\n    SpeechMute: " +
                   core::NumberToText(SpeechMute.load()) + u"\r\n    DontSpeakYet timer: " +
                   core::NumberToText(engine.DontSpeakYet) + u"\r\n    Current Time: " +
                   core::NumberToText(platform::NowMs());
        });
    }

    if (message.HoldTime > 0) {
        engine.DontSpeakYet = SaturatingAdd(platform::NowMs(), message.HoldTime);
        core::DebugLog(kTrace, [&] {
            return u"    Stop Speech Timer Activated: " + core::NumberToText(engine.DontSpeakYet);
        });
    }
    engine.LastMidiCommandTime = platform::NowMs();
    engine.LastMidiHeader = message.SysExHeader;
    engine.LastMidiText = message.SysExText;
}

void ProcessMidiData(std::u16string_view header, std::u16string_view text, std::int32_t length) {
    core::ProcedureTrace trace(kTrace, u"ProcessMidiData");
    core::DebugLog(kTrace, [&] {
        return u"    Header: " + std::u16string(header) + u"  Text: " + std::u16string(text) + u"  Length: " +
               core::NumberToText(length);
    });
    MessageContext message;
    message.SysExHeader = std::u16string(header);
    message.SysExText = std::u16string(text);
    message.Length = length;
    // The table in force now serves the whole message, even when the GUI
    // thread publishes a new one meanwhile.
    message.Table = vdjlink::CommandData();

    AnnouncementState& engine = Engine();
    if (engine.LastMidiCommandTime < SaturatingAdd(platform::NowMs(), -kRepeatMemoryMs)) {
        engine.LastSysexCommand.clear();
    }
    if (!HandleLinkMessage(message) && VDJConnected.load() == 1) RunConnectedStages(message);
    FinalAnnouncementStep(message);
}

}  // namespace announce
