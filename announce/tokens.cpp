// The keyboard-help and direct-speech tokens of VirtualDJ's display text: the
// keyboard map shows "%%" + a help key + "%%" to have that key's help read
// out (followed by values, "|" between two, where the text names what only
// the generated map knows), or "#" and words to have the words spoken. The
// page keys' help tokens also open the override window of the announcement
// rules.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "announce/saturating.h"
#include "core/speech.h"
#include "localization/help_tokens.h"
#include "localization/language_load.h"
#include "platform/clock.h"

namespace announce {

namespace {

// A spoken help text keeps other announcements back this long; direct speech
// a little less.
constexpr std::int64_t kHelpHoldMs = 200;
constexpr std::int64_t kDirectSpeechHoldMs = 100;

// The page keys switched to another group of controls: their values are
// heard for a while even with their family switched off.
struct PageKeyToken {
    std::u16string_view token;
    std::int64_t windowMs;
};
constexpr std::array<PageKeyToken, 5> kPageKeyTokens = {{
    {u"%%KBHSv_2%%", 4000},
    {u"%%KBHSg_2%%", 4000},
    {u"%%KBHSi_2%%", 4000},
    {u"%%KBHSk_2%%", 5000},
    {u"%%KBHSt_2%%", 5000},
}};

// The help text of the first key that `token` names, with the token's values
// in place.
std::optional<std::u16string> HelpText(std::u16string_view token) {
    const std::optional<localization::KeyboardHelpToken> read = localization::ReadKeyboardHelpToken(token);
    if (!read) return std::nullopt;
    // The list of the language in force when the message arrived, kept whole
    // while it is read even if another language is loaded meanwhile.
    const auto accessKeys = localization::AccessKeys.Get();
    for (const localization::LanguageTextEntry& entry : *accessKeys) {
        if (entry.Key == read->Key) return localization::SpokenHelp(entry.Text, *read);
    }
    return std::nullopt;
}

void KeyboardHelp(MessageContext& message) {
    AnnouncementState& engine = Engine();
    engine.LastSysexCommand.clear();
    for (const PageKeyToken& pageKey : kPageKeyTokens) {
        if (message.SysExText == pageKey.token) {
            engine.AutoTempTimer = SaturatingAdd(platform::NowMs(), pageKey.windowMs);
        }
    }
    if (const std::optional<std::u16string> help = HelpText(message.SysExText)) {
        // Heard at once, whatever holds or the mute switch say.
        core::Speak(*help, 1, u"");
        message.HoldTime = kHelpHoldMs;
    }
    message.SpeakText.clear();
    message.SysExHeader = NOSPEECHREQUIRED;
}

void DirectSpeech(MessageContext& message) {
    Engine().LastSysexCommand.clear();
    message.SpeakText = message.SysExText.substr(1);
    message.HoldTime = kDirectSpeechHoldMs;
}

}  // namespace

bool HandleTokens(MessageContext& message) {
    if (message.SysExHeader != vdjlink::SPEECHOUT || VDJConnected.load() != 1) return false;
    if (message.SysExText.starts_with(u"%%")) {
        KeyboardHelp(message);
        return true;
    }
    if (message.SysExText.starts_with(u'#')) {
        DirectSpeech(message);
        return true;
    }
    return false;
}

}  // namespace announce
