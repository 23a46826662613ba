// The keyboard-help and direct-speech tokens of VirtualDJ's display text: the
// keyboard map shows "%%" + a help key + "%%" to have that key's help read
// out (followed by values, "|" between two, where the text names what only
// the generated map knows), or "#" and words to have the words spoken. The
// page keys' help tokens also open the override window of the announcement
// rules.

#include "announce/tokens.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "announce/engine_state.h"
#include "announce/process_midi_data.h"
#include "announce/saturating.h"
#include "core/speech.h"
#include "core/text.h"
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

// The confirmations of a quick-select sampler bank, which carry after the
// bank asked for the bank that VirtualDJ's sampler holds once the switch has
// run, and the keys that speak when the sampler does not hold the one asked
// for: one naming the bank the sampler holds, one for a sampler that names
// none.
struct BankReadBackToken {
    std::u16string_view key;
    std::u16string_view notFoundKey;
    std::u16string_view noBankKey;
};
constexpr std::array<BankReadBackToken, 2> kBankReadBackTokens = {{
    {u"KBHCASqsrow_1", u"KBHCASqsrow_nf", u"KBHCASqsrow_nb"},
    {u"KBHCASqspad_1", u"KBHCASqspad_nf", u"KBHCASqspad_nb"},
}};

// A bank's name as the comparison sees it: lower case, without ".bank".
std::u16string ComparedBankName(std::u16string_view name) {
    std::u16string lower = core::ToLower(name);
    constexpr std::u16string_view kEnding = u".bank";
    if (lower.ends_with(kEnding)) lower.resize(lower.size() - kEnding.size());
    return lower;
}

// Whether VirtualDJ's sampler holds the bank asked for, given the name it
// reports: the same name without regard to case, a ".bank" ending on either
// side left out (a bank of the bank folder is the file "Kit.bank", which
// VirtualDJ may name with or without its ending). An empty report holds no
// bank.
bool SamplerHoldsBank(std::u16string_view asked, std::u16string_view reported) {
    const std::u16string held = ComparedBankName(reported);
    return !held.empty() && held == ComparedBankName(asked);
}

// The help text of the first key that `token` names, with the token's values
// in place, from the list of the language in force.
std::optional<std::u16string> HelpText(std::u16string_view token) {
    // The list of the language in force when the message arrived, kept whole
    // while it is read even if another language is loaded meanwhile.
    const auto accessKeys = localization::AccessKeys.Get();
    return SpokenHelpToken(token, [&accessKeys](std::u16string_view key) -> std::optional<std::u16string> {
        for (const localization::LanguageTextEntry& entry : *accessKeys) {
            if (entry.Key == key) return entry.Text;
        }
        return std::nullopt;
    });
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

std::optional<std::u16string> SpokenHelpToken(std::u16string_view token, const HelpTextOf& textOf) {
    const std::optional<localization::KeyboardHelpToken> read = localization::ReadKeyboardHelpToken(token);
    if (!read) return std::nullopt;
    for (const BankReadBackToken& bank : kBankReadBackTokens) {
        if (read->Key != bank.key || read->Values.size() < 2) continue;
        // The reported bank follows the last "|": a bank's name, being a file
        // name, holds none; all between the key and it is the bank asked for.
        const std::size_t valuesAt = read->Key.size() + 4;  // after "%%", the key and "%%"
        const std::size_t bar = token.rfind(u'|');
        const std::u16string_view asked = token.substr(valuesAt, bar - valuesAt);
        const std::u16string_view reported = token.substr(bar + 1);
        const std::u16string_view key = SamplerHoldsBank(asked, reported) ? bank.key
                                        : reported.empty()                ? bank.noBankKey
                                                                          : bank.notFoundKey;
        const std::optional<std::u16string> text = textOf(key);
        if (!text) return std::nullopt;
        const localization::KeyboardHelpToken names{read->Key, {asked, reported}};
        return localization::SpokenHelp(*text, names);
    }
    const std::optional<std::u16string> text = textOf(read->Key);
    if (!text) return std::nullopt;
    return localization::SpokenHelp(*text, *read);
}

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
