// Command value messages: VirtualDJ reports the new text result of one
// command's script. The command is looked up by the message's header, a few
// commands are treated specially, the value is formatted by the command's
// data type and stored, and the announcement rules decide what is said.

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "announce/value_formatters.h"
#include "core/diagnostics.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"

namespace announce {

namespace {

constexpr bool kTrace = true;  // lines of ProcessMidiData's trace

// How long a connected controller's announcement keeps others back.
constexpr std::int64_t kControllerHoldMs = 5000;
// How long the announcement of a deck choice, the number of decks or a
// sampler slot keeps others back; a microphone change a little longer.
constexpr std::int64_t kSelectionHoldMs = 1000;
constexpr std::int64_t kMicrophoneHoldMs = 1200;

// The program's own virtual device as VirtualDJ lists it among the
// controllers, longest forms first.
constexpr std::array<std::u16string_view, 4> kOwnDeviceNames = {
    u"Corvalen Vellisto+Corvalen Vellisto+",
    u"Corvalen Vellisto+Corvalen Vellisto",
    u"Corvalen Vellisto+",
    u"Corvalen Vellisto",
};

std::u16string RemoveAllNoCase(std::u16string text, std::u16string_view what) {
    for (std::size_t at = core::FindNoCase(text, what); at != core::npos; at = core::FindNoCase(text, what, at)) {
        text.erase(at, what.size());
    }
    return text;
}

// The script variables whose last value the settings keep, by command name.
using ScriptVariableSetting = std::u16string core::Settings::*;
constexpr std::array<std::pair<std::u16string_view, ScriptVariableSetting>, 8> kScriptVariables = {{
    {u"swdeckselect", &core::Settings::swdeckselect},
    {u"numrowmode", &core::Settings::numrowmode},
    {u"numpadmode", &core::Settings::numpadmode},
    {u"PageKeyMode", &core::Settings::PageKeyMode},
    {u"micmode", &core::Settings::micmode},
    {u"metronome", &core::Settings::metronome},
    {u"altnavmode", &core::Settings::altnavmode},
    {u"harmonickeymode", &core::Settings::harmonickeymode},
}};

void StoreScriptVariable(std::u16string_view name, const std::u16string& value) {
    for (const auto& [variable, setting] : kScriptVariables) {
        if (variable == name) {
            core::WithSettings([&value, setting = setting](core::Settings& s) { s.*setting = value; });
            return;
        }
    }
}

std::u16string FormatByDataType(std::u16string_view dataType, std::u16string_view value) {
    if (dataType == vdjlink::DataType_Level) return ReformatNumeric(value);
    if (dataType == vdjlink::DataType_LeftRight) return ReformatLeftRight(value);
    if (dataType == vdjlink::DataType_Switch) return ReformatSwitch(value);
    if (dataType == vdjlink::DataType_MinusPlusCenter) return ReformatMinusPlusCenter(value);
    if (dataType == vdjlink::DataType_Key) return ReformatKey(value);
    if (dataType == vdjlink::DataType_Time) return ReformatTime(value);
    return std::u16string(value);
}

// The commands that send the name of a deck's pad while a key asks for it:
// one per deck for the number row of the keyboard map, and one for all decks
// for each other way of asking (the number pad, the performance keymap, any
// other map), whose template names the key that switches the names off.
constexpr std::array<std::u16string_view, 7> kDeckPadNameCommands = {
    u"@PPN1@", u"@PPN2@", u"@PPN3@", u"@PPN4@", u"@PPNNumPad@", u"@PPNPerformance@", u"@PPNOther@"};

bool IsDeckPadName(std::u16string_view name) {
    for (std::u16string_view command : kDeckPadNameCommands) {
        if (name == command) return true;
    }
    return false;
}

// The connected controllers, announced once per run. False when the message
// takes the ordinary path.
bool HandleConnectedControllers(MessageContext& message, const vdjlink::VDJDataEntry& command) {
    AnnouncementState& engine = Engine();
    if (command.ShowTextCommand != u"@ConnectedControllers@" || engine.ControllersAnnounced) return false;
    for (std::u16string_view own : kOwnDeviceNames) message.SysExText = RemoveAllNoCase(message.SysExText, own);
    // What is left of a list that named only the program's own device (its
    // separators) names no controller.
    if (core::Trim(message.SysExText, u"+ ").empty()) {
        command.Value.Set(u"");
        return true;
    }
    message.SpeakText = message.SysExText + u" " + localization::LangConnectedController();
    engine.ControllersAnnounced = true;
    command.Value.Set(message.SysExText);
    engine.DontSpeakYet = 0;
    message.HoldTime = kControllerHoldMs;
    return true;
}

}  // namespace

void HandleCommandValue(MessageContext& message) {
    if (!message.Table) return;
    const vdjlink::VDJDataEntry* found = vdjlink::FindCommandBySysEx(*message.Table, message.SysExHeader);
    if (found == nullptr) return;
    message.Command = found;
    const vdjlink::VDJDataEntry& command = *found;
    const std::u16string_view name = command.ShowTextCommand;
    AnnouncementState& engine = Engine();

    if (HandleConnectedControllers(message, command)) return;

    if (name == u"@SPN@") {
        // A sampler slot without a sample ends in ":".
        if (message.SysExText.ends_with(u':')) {
            message.SpeakText = localization::LangSamplerSlotIsEmpty();
            return;
        }
        if (message.SysExText == DONTSPEAK) {
            message.SpeakText.clear();
            return;
        }
    }
    if (IsDeckPadName(name)) {
        // An empty text keeps the name stored; the marker between two names says nothing.
        if (message.SysExText.empty()) return;
        if (message.SysExText == DONTSPEAK) {
            message.SpeakText.clear();
            return;
        }
    }

    if (!message.SysExText.empty()) message.SysExText = FormatByDataType(command.DataType, message.SysExText);
    if (command.DataType == vdjlink::DataType_VDJScriptVarible && !message.SysExText.empty()) {
        StoreScriptVariable(name, message.SysExText);
    }

    // Warnings are spoken in full whenever they change, while they are on.
    if (ApplyWarningShortcut(message)) return;

    const std::u16string stored = command.Value.Get();
    if (stored.empty() || message.SysExText.empty()) {
        // A first value, or an empty one, is stored without a word.
        core::DebugLog(kTrace, [&] {
            return u"    VDJ does not have any data yet. setting VDJData list to " + message.SysExText;
        });
        command.Value.Set(message.SysExText);
        message.SpeakText.clear();
        return;
    }
    message.SpeakText.clear();
    message.OldValue = stored;
    command.Value.Set(message.SysExText);

    if (name == u"@Microphone@") {
        message.HoldTime = kMicrophoneHoldMs;
    } else if (name == u"@SelectedDeck@") {
        message.HoldTime = kSelectionHoldMs;
    } else if (name == u"@TotalDecks@" || name == u"@SPN@") {
        // Heard at once, through an earlier hold, and then kept clear of
        // other announcements for a moment.
        engine.DontSpeakYet = 0;
        message.HoldTime = kSelectionHoldMs;
    }

    ApplyAnnouncementRules(message);
}

}  // namespace announce
