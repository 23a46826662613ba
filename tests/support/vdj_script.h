// VirtualDJ's scripts as the tests read and run them: the actions of a
// keyboard map, entities decoded; a script cut at its "&", "?" and ":"; the
// tree of a script; a small stand-in of VirtualDJ that runs one, key presses
// and double presses included; and the English keyboard-help text of a token
// that a script shows.
//
// How VirtualDJ runs a script: commands joined by "&" run one after the
// other; a test ("test ? then : else") ends its chain, its "else" running on
// to the end of the branch the chain stands in, so "a & b ? c : d & e" runs
// a, then c, or d and e. A test with no ":" does nothing when it fails.
// Quoted texts ("...", '...') and back-quoted scripts (`...`) are kept whole.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport::vdjscript {

// ---- Reading ------------------------------------------------------------------

// A stored script (an attribute value) as VirtualDJ reads it: the named
// entities and the character references decoded.
std::string Decoded(std::string_view stored);

// One "<map value=... action=... />" entry of a keyboard or device map, its
// action decoded.
struct MapEntry {
    std::string key;
    std::string script;
};

// The entries of a map text, in file order (ONINIT included): each
// "<map value=" whose value is followed by " action=", but for the examples
// inside comments.
std::vector<MapEntry> MapEntries(std::string_view mapText);

// The entries of the built-in AccessKeys map.
const std::vector<MapEntry>& BuiltInMap();

// The script of a key of the built-in map; empty when the map has no such key.
std::string KeyScript(std::string_view key);

// ---- Words --------------------------------------------------------------------

// The text without the blanks at either end.
std::string Trim(std::string_view text);

std::string Lower(std::string_view text);

// The words of a command, split at every white space.
std::vector<std::string> Words(std::string_view command);

// The words of a command, split at blanks, a quoted text or a back-quoted
// script kept as one word with its quotes.
std::vector<std::string> QuotedWords(std::string_view command);

// A word without the quotes or back quotes around it.
std::string Unquoted(std::string_view word);

// The text between the quotes of a "show_text" command ("%%KBHa_1%%",
// "#Loop on.", "@MasterVolume@"); nothing for another command.
std::optional<std::string> Shown(std::string_view command);

// ---- Cutting and the tree -------------------------------------------------------

// A command, trimmed, with the operator that follows it ('&', '?', ':', or 0
// after the last).
struct Piece {
    std::string text;
    char after;
};

// The script cut at its "&", "?" and ":", quoted texts and back-quoted
// scripts kept whole.
std::vector<Piece> Cut(std::string_view script);

// One step of a script: a command, or the test of a condition with the
// chain that runs when it holds and the one that runs when it does not.
struct Node {
    std::string command;
    bool test = false;
    std::vector<Node> then = {};
    std::vector<Node> otherwise = {};
};
using Chain = std::vector<Node>;

// The tree of a script. A ":" that closes no test ends the script.
Chain Parse(std::string_view script);

// A command or test on the way to another; for a test, whether the way takes
// the branch in which it holds.
struct Step {
    std::string command;
    bool test = false;
    bool holds = false;
};
using Way = std::vector<Step>;

// Calls `visit` with every node of the chain, tests included, in script
// order, and the way that leads to it.
void EachStep(const Chain& chain, const std::function<void(const Node&, const Way&)>& visit);

// Runs a chain as VirtualDJ does: `ask` answers each test on the way, `act`
// runs each other command.
void Run(const Chain& chain, const std::function<bool(const std::string&)>& ask,
         const std::function<void(const std::string&)>& act);

// ---- A stand-in of VirtualDJ ------------------------------------------------------

// VirtualDJ as far as the keys touch it: script variables, switches that a
// command flips (and some that do not come on), other tests that hold, and
// what a press showed and ran.
class StandIn {
public:
    std::map<std::string, int> variables;  // "$rkeymode" -> 4; one never set reads 0
    // By the command that throws it ("record", "deck 1 keylock"): on or off.
    // The bare command switches it over, with "on" or "off" after it sets it;
    // the same text as a test reads it.
    std::map<std::string, bool> switches;
    std::set<std::string> stuck;      // switches that do not come on when thrown
    // Switches that their command sent with values after it switches on
    // ("mic_talkover 30% 400ms" for "mic_talkover").
    std::set<std::string> onWithValues;
    std::set<std::string> trueTests;  // other tests that hold ("browser_window 'sideview'")
    // A test the stand-in cannot answer fails the test that runs it; unset,
    // such a test is false.
    bool unknownTestsFail = true;
    bool doubleclick = false;
    // The sampler's banks, by the names VirtualDJ reports ("Kit" or
    // "Kit.bank"), and the one it holds: `sampler_bank "Kit"` takes a bank
    // named so, with or without ".bank", and "`get_sampler_bank`" in a shown
    // text reads the bank held.
    std::set<std::string> samplerBanks;
    std::string samplerBank;

    // The map whose keys Press presses: the built-in one, or a written one.
    const std::vector<MapEntry>* map = &BuiltInMap();

    std::vector<std::string> shown;  // the texts the press showed, in order
    std::vector<std::string> verbs;  // every other command it ran but "set" and "repeat_start", as written
    // The variables as they stood at each "repeat_start" of the press: what
    // VirtualDJ's outputs read while the press waits there (a pulse's value).
    std::vector<std::map<std::string, int>> paused;

    bool Ask(const std::string& test);
    // "set $x N" sets a variable; "repeat_start" only waits, which the
    // stand-in does not: it notes the variables and runs the rest of the
    // chain at once.
    void Do(const std::string& command);
    void Run(const Chain& script);
    void Run(std::string_view script);

    // One press of a key of the map, or a double press: VirtualDJ
    // runs the first press of a double press as a single press, then the
    // double-press branch. Forgets what an earlier press showed, ran and
    // paused at; gives the texts the last run showed.
    std::vector<std::string> Press(std::string_view key, bool twice = false);

    // The text VirtualDJ sends once the press has run: the last one shown.
    std::string Said() const;
};

// ---- Help texts -------------------------------------------------------------------

// The English keyboard-help texts by name ("KBHa_1").
using HelpTexts = std::map<std::string, std::string>;
const HelpTexts& EnglishHelp();

// The keyboard-help texts that no built-in map sends any more, kept in every
// language for the maps that still may: a user's own keyboard map, or an
// alternative map fetched by the keymap update.
inline const std::vector<std::string> kHelpKeysForOtherMaps = {
    "KBHCAplus_1", "KBHCAminus_1", "KBHCf5_1", "KBHAf5_1", "KBHSdelete_2", "KBHpadsenable_h",
    "KBHw_h",      "KBHCw_h",      "KBHAw_h",  "KBHCSw_1", "KBHASw_1"};

// The name of the keyboard-help text a shown token speaks: "KBHa_1" of
// "%%KBHa_1%%", and of a token with values ("%%KBHCASqsrow_h%%loop|FAMOUS")
// the name before them; nothing for any other text.
std::optional<std::string> HelpName(std::string_view shown);

// The words a shown text speaks: its own ("#...") or a keyboard-help text
// ("%%name%%", empty when `help` has none; with values after it, the text
// with the values in its markers, as the program speaks it); nothing for a
// program command or a value query.
std::optional<std::string> Said(std::string_view shown, const HelpTexts& help);

// The English of a shown token: the help text of "%%name%%" with the token's
// values in place ("<no text for %%name%%>" where the list has none), the
// text of "#...", else the token.
std::string English(std::string_view token);

}  // namespace testsupport::vdjscript
