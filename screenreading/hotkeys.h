// The program's system-wide hot keys.
//
// Hot keys exist only while the spoken yes/no question waits for its answer:
// it registers TAB and RETURN by name in group 101 for the main window, takes
// the name of each press with GetKeys, and removes its group at its end. A
// press reaches the registry through HotKeyCallBack, the window callback that
// the shell installs for all the program's windows once the main window is
// open. Everything here runs on the GUI thread and takes no lock; nothing is
// shown or spoken, except the box about a group below 100.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui.h"

namespace screenreading {

// The group of the spoken question's keys.
constexpr std::int32_t kPromptHotKeyGroup = 101;

// One registered hot key, and the request a caller fills in to register one.
struct HotKeyEntry {
    std::int64_t VirtualKey = 0;  // Windows virtual-key code; 0: no key
    std::int64_t Modifiers = 0;   // RegisterHotKey's flags (platform/hotkeys.h)
    std::intptr_t WindowHandle = 0;
    std::int64_t ID = 0;          // handed out by SetHotkey
    std::u16string FriendlyName;  // what GetKeys hands out for a press
    std::int32_t Group = 0;
};

// Registers the request's combination for its window under the next
// identifier (the last one handed out plus one), which it writes into the
// request once the request has a name and a key. With `testOnly` the
// registration is given up again at once and nothing is kept. Returns the
// identifier, or 0 when the request has no name or no key, the combination is
// in the list already (same modifiers and key), or the system refuses it.
// Only a kept entry uses up its identifier.
std::int64_t SetHotkey(HotKeyEntry& request, bool testOnly);

// True when an entry has the request's modifiers and key.
bool isDuplicateHotKey(const HotKeyEntry& request);

// The entry with that identifier (never for 0), as a copy.
std::optional<HotKeyEntry> DoesHotKeyExist(std::int64_t id);

// The entry's friendly name; "" for 0 or an identifier that no entry has.
std::u16string HotkeyFriendlyName(std::int64_t id);

// -1: every entry; 101: every entry of the prompt's group; another non-zero
// value: the entry with that identifier. Each goes from the system first
// (whatever the system answers) and then from the list. 0 does nothing.
void RemoveHotkey(std::int64_t selector);

// The name of the last press that nobody has taken yet, once; "" otherwise.
std::u16string GetKeys();

// The window callback: a hot key message stores the name of its key for
// GetKeys (an unknown identifier stores ""), unless the program's own
// keystroke caused it (platform::TakeOwnHotKeyPress). Every message, hot key
// or not, goes on to the toolkit unchanged.
void HotKeyCallBack(const platform::WindowMessage& message);

// ---- Names -------------------------------------------------------------------

// A key combination read from its friendly name.
struct FriendlyHotKey {
    std::int64_t VirtualKey = 0;
    std::int64_t Modifiers = 0;
    std::u16string FriendlyName;  // the canonical name
};

// Reads a friendly name: the prefixes "CTRL + ", "ALT + " and "SHIFT + "
// anywhere in it (exact case and blanks; each counts once), then the rest,
// without blanks at both ends, as one key word: BKSPC, TAB, DELETE, DOWN,
// UP, LEFT, RIGHT, BACKTICK, RETURN, PAGEUP, PAGEDOWN, END, HOME,
// LEFTBRACKET or "[", RIGHTBRACKET or "]", MINUS or "-", EQUAL or "=",
// F1 to F12, 0 to 9, A to Z. Any prefix adds the no-repeat flag. The
// canonical name lists the prefixes as CTRL, ALT, SHIFT and then the key word
// ("SHIFT + CTRL + [" gives "CTRL + SHIFT + LEFTBRACKET"). None when the rest
// names no key.
std::optional<FriendlyHotKey> ParseHotKeyFriendlyName(std::u16string_view name);

// Registers the named key for the toolkit window `window` in `group`:
// 1 when registered, else 0. A group below 100 is reported in a box first and
// still used. A window that is not open registers nothing.
std::int32_t SetHotKeyFromFriendlyName(int window, std::u16string_view name, std::int32_t group);

// ---- Tests ---------------------------------------------------------------------

// The registry as it stands: the entries in order, the last identifier handed
// out and the pending name.
std::vector<HotKeyEntry> HotKeys();
std::int64_t HotKeyIDCounter();
// Empties the list (without asking the system), the counter and the name.
void ResetHotKeyRegistry();

}  // namespace screenreading
