// ProcessMidiData: the entry of the announcement engine.
//
// The MIDI input hands every System Exclusive message from VirtualDJ to the
// engine thread, which calls ProcessMidiData once per message, in arrival
// order, each to completion. One call passes the message through its stages
// in a fixed order:
//
//   - the repeat memory is forgotten when the previous message ended more
//     than two seconds ago;
//   - link messages (VirtualDJ connects or disconnects, reports its version
//     or build), in every link state;
//   - while VirtualDJ is not connected nothing else is looked at;
//   - browser, deck and status texts;
//   - program commands and stored-value queries ("@" tokens of the display
//     text);
//   - keyboard-help ("%%") and direct-speech ("#") tokens;
//   - command values, with the announcement rules;
//   - the final step, which ends every message: it speaks the announcement
//     unless a marker, the mute switch or a quiet period forbids it, starts
//     the message's quiet period and remembers its time and text.
//
// A message that no stage handles reaches the final step with nothing to say.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vdjlink/command_table.h"
#include "vdjlink/sysex.h"

namespace announce {

// The markers that silence a message: the header of a message that a stage
// has fully handled, and a text or value that must never be spoken.
inline constexpr std::u16string_view NOSPEECHREQUIRED = u"NOSPEECHREQUIRED";
inline constexpr std::u16string_view DONTSPEAK = u"DONTSPEAK";

// What one message carries through the stages.
struct MessageContext {
    // The header as received; a stage that has done all that the message
    // needs replaces it by NOSPEECHREQUIRED.
    std::u16string SysExHeader;
    // The message text; the stages may replace it by its formatted form.
    std::u16string SysExText;
    // Length of the text as received, for the diagnostics log only.
    std::int32_t Length = 0;
    // The announcement the final step speaks; empty: nothing to say.
    std::u16string SpeakText;
    // Quiet time this message asks for; above 0 at the end, the final step
    // keeps every later announcement back for that long.
    std::int64_t HoldTime = 0;
    // The matched command's value before this message replaced it.
    std::u16string OldValue;
    // The command table in force when the message arrived, kept to its end,
    // and the command that a value message matched in it (or none).
    std::shared_ptr<const vdjlink::CommandTable> Table;
    const vdjlink::VDJDataEntry* Command = nullptr;
};

// Handles one message from VirtualDJ completely; called on the engine thread
// only. May wait on the clock (a second at connection and disconnection,
// longer with JAWS).
void ProcessMidiData(std::u16string_view header, std::u16string_view text, std::int32_t length);

// The stages, each on the context of the current message.
// Link messages: true when the header was one of them.
bool HandleLinkMessage(MessageContext& message);
// Browser, deck and status texts: true when the header was one of them.
bool HandleBrowserDeckOrStatusText(MessageContext& message);
// Program commands and stored-value queries ("@" tokens of the display
// text): true when the message was one of them.
bool HandleProgramCommand(MessageContext& message);
// Keyboard-help ("%%") and direct-speech ("#") tokens of the display text:
// true when the message was one of them.
bool HandleTokens(MessageContext& message);
// Command value messages (the header begins with CommandValueMessage).
void HandleCommandValue(MessageContext& message);
// The warning notifications, after formatting: true when the command is a
// warning and warnings are on, which ends the handling of the value.
bool ApplyWarningShortcut(MessageContext& message);
// The announcement rules, on the matched command after its value was stored.
void ApplyAnnouncementRules(MessageContext& message);
// The final step.
void FinalAnnouncementStep(MessageContext& message);

}  // namespace announce
