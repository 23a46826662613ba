// The chooser of a new value for one row of the broadcast editor: a small
// list window of the allowed values, or an input box for typed values.
//
// It speaks nothing (its title is the prompt). Every result is XML text as
// the settings file holds it ("&", "<", ">" and the double quote escaped),
// so a value shown decoded and typed again is stored as it was. Its only
// effect on the model: the list of server configurations can delete one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "broadcast/broadcast_model.h"

namespace broadcast {

inline constexpr int kBroadcastValueWindow = 576;
inline constexpr int kBroadcastValueList = 577;

// What the chooser asks for a mode and field.
enum class BroadcastQuestion { List, Text, Number, Port };
BroadcastQuestion QuestionForField(std::u16string_view mode, std::u16string_view field);

// The list items offered (empty for an input-box field or a field the mode
// does not offer). A list whose option VirtualDJ can hold empty (the direct
// table's lists, the video quality) offers that empty value first, shown as
// the row shows it: "Not Set".
std::vector<std::u16string> BroadcastChoiceItems(const BroadcastState& state, std::u16string_view mode,
                                                 std::u16string_view field);

// The message of the input box for a typed field.
std::u16string BroadcastInputPrompt(std::u16string_view mode, std::u16string_view field);

// The name that the preset list shows for provider number 6.
std::u16string_view ProviderSixDisplayName();

// Asks for the row's new value. Nothing when the user cancels (Escape or the
// close box of the list, Return on a list with no item selected, Cancel of
// the input box); "" for an empty answer given with OK or for the "Not Set"
// item. A typed NUMERIC table entry out of range (an empty one too) gives its
// default, a port out of range its old value. `value` is the starting text
// of an input box; a password or stream key never starts one.
std::optional<std::u16string> OpenBroadcastSettingsValueSelectionPanel(BroadcastState& state,
                                                                       std::u16string_view mode,
                                                                       std::u16string_view field,
                                                                       std::u16string_view value, int ownerWindow);

}  // namespace broadcast
