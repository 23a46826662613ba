// The words of a keyboard-help token that VirtualDJ's display text carries
// ("%%" + a help key + "%%", values after it with "|" between two), as the
// engine speaks them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace announce {

// The text of a help key in the language in force; nothing where it has none.
using HelpTextOf = std::function<std::optional<std::u16string>(std::u16string_view key)>;

// What the token speaks: its key's text with the token's values in place.
// The confirmations of a quick-select sampler bank carry two values, the
// bank asked for and the bank VirtualDJ's sampler holds after the switch
// ("%%KBHCASqsrow_1%%Kit|Kit.bank"); they say that the bank is selected only
// when the sampler holds it (the same name without regard to case, a ".bank"
// ending on either side left out), and otherwise speak their not-found text
// with both names, or without the sampler's where VirtualDJ names no bank.
// Nothing when the text is no token or its key has no text.
std::optional<std::u16string> SpokenHelpToken(std::u16string_view token, const HelpTextOf& textOf);

}  // namespace announce
