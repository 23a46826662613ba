// The editor of the announced browser fields: which fields of the browsed
// song the program announces, and in which order (the setting BrowserTags),
// with the chooser of a field to add. Both run their own event loops on the
// GUI thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace broadcast {

constexpr int kBrowserInfoWindow = 3400;
constexpr int kBrowserInfoList = 3401;
constexpr int kBrowserInfoDone = 3402;
constexpr int kBrowserInfoChooserWindow = 3405;
constexpr int kBrowserInfoChooserList = 3406;
constexpr int kBrowserInfoChooserDone = 3407;

// The table row's label of a tag, and the tag of a label ("" when the table
// has no such row); exact, case-sensitive comparisons.
std::u16string BrowserInfoLabelOfTag(std::u16string_view tag);
std::u16string BrowserInfoTagOfLabel(std::u16string_view label);

// The labels that a tags text lists: the text split at every ">" (the first
// 19 pieces), each piece with its ">" that is exactly a tag of the table.
std::vector<std::u16string> BrowserInfoLabelsOfTags(std::u16string_view tags);

// The tags of labels, one after another in order (labels not in the table
// give nothing).
std::u16string BrowserInfoTagsOfLabels(const std::vector<std::u16string>& labels);

// Runs the editor on `tags` and returns the tags of its list when it closes
// (never empty: closing with an empty list is refused); `tags` unchanged when
// its window cannot open.
std::u16string OpenBrowserInfoEditor(std::u16string_view tags);

// Runs the chooser of a field not yet in `chosen` (a tags text); the chosen
// field's label, or "" when the user cancels or nothing is selected.
std::u16string SelectBrowserInfoItem(std::u16string_view chosen);

}  // namespace broadcast
