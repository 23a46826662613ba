// The fields of the browsed song that the program announces while the user
// moves through VirtualDJ's song lists, and the script that makes VirtualDJ
// send them.
//
// The user's choice is the setting BrowserTags: the chosen fields' tags one
// after another in announcement order ("<TY><TI><AR><BP><LE><YR>"). Whenever
// the VirtualDJ link writes the device mapper it puts the script for that
// text in place of the mapper's browser placeholder; VirtualDJ then sends
// "<TI:" + title + ":>" and so on, which the announcement engine speaks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace broadcast {

// One announceable field.
struct BrowserInfoItem {
    std::u16string Tag;     // "<", two upper-case letters, ">"
    std::u16string Label;   // the field's name as the editor lists it
    std::u16string Script;  // "<TI:`get_browsed_song 'title'`:>"
};

// The thirteen fields in table order, read once from the program's data
// (resources/broadcast/browser_info_table.txt) up to its end marker.
const std::vector<BrowserInfoItem>& BrowserInfoTable();

// Reads a table: its texts one a line, three a row (tag, label, script), up
// to the line "***end***" standing where a row's tag would. Without the
// marker it ends with the last whole row.
std::vector<BrowserInfoItem> ReadBrowserInfoTable(std::string_view text);

// `tags` with every occurrence of every row's tag replaced by that row's
// script, row by row in table order (case-sensitive, inserted text not
// searched again). Anything else in `tags` is copied unchanged.
std::u16string BuildBrowserInfoScript(std::u16string_view tags);

// The browser script as the device mapper takes it, inside the quoted text of
// a get_text: double quotes dropped from `browserTags`, whatever is not a tag
// of the table made safe as vdjlink::QuotedScriptText makes it (entities
// decoded, quotes of either kind dropped, everything escaped), then built.
std::u16string BrowserInfoScriptForMapper(std::u16string_view browserTags);

}  // namespace broadcast
