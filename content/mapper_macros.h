// The placeholder and macro engine of the keyboard and controller maps.
//
// A map source may carry placeholders (a name between two "%%") and macros
// (a name between two "^^" as the quoted text of a show_text action) that
// stand for what is known only when the map is deployed: the last values of
// the keyboard map's script variables, the user's start script, the
// talk-over level and time, the quick-select pad pages and sampler banks,
// the custom keymap's title, and ready-made scripts for announcements and
// pauses. Anything else ("%%KeymapSwitcherHelp%%", "@Crossfade@", "#text")
// stays in the map for VirtualDJ to send back as a display text.
//
// The expansion runs as fixed steps over the raw text, each a replace-all
// that does not search again what it inserted (later steps do see it); the
// order of the steps is part of the result. The names the user typed (the
// custom keymap's title, the quick-select pad pages and sampler banks) go in
// last, together in one scan, so nothing in them is taken for a placeholder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace content {

// What one expansion reads, copied once at its start.
struct MapperMacroInputs {
    std::u16string swdeckselect = u"0", numrowmode = u"0", PageKeyMode = u"0", numpadmode = u"0", micmode = u"0",
                   metronome = u"0", altnavmode = u"0", harmonickeymode = u"0";
    std::u16string CorvalenDontAnnouncebrowserWhenUsingPrelisten = u"yes";
    std::u16string OnInitScript;
    std::u16string TalkoverLevel = u"30";
    std::u16string TalkoverTime = u"400";
    std::vector<core::QuickSelectEntry> QuickSelectPadPageList;
    std::vector<core::QuickSelectEntry> QuickSelectSamplerBankList;
    std::u16string VDJSettingsText;  // VirtualDJ's settings.xml
    std::u16string KeymapTitle = u"Custom Access Keys";
};

// The inputs as they stand now: the program's settings (one copy under the
// settings lock), VirtualDJ's settings text and the custom keymap's title.
MapperMacroInputs CurrentMapperMacroInputs();

// The script that restores the keyboard map's script variables when
// VirtualDJ loads a map (what "%%VARIBLES%%" becomes).
std::u16string BuildInitScript(const MapperMacroInputs& inputs);

// The announcement chain of one stem over the four decks ("bpmandkey",
// "remain", "info"), with one or two blanks before each final "0".
std::u16string DeckChain(std::u16string_view stem, std::u16string_view blanks);
// The browser knob's script: one step through the browser's panes.
std::u16string_view BrowserPanelScript();

// The expansion prepared for given inputs: the steps gathered into as few
// scans of the text as give the same result as the steps one after another.
struct MapperMacroPass;
struct MapperMacroPlan {
    std::vector<MapperMacroPass> passes;
    std::u16string TalkoverLevel, TalkoverTime;  // as numbers fit for the map
    MapperMacroPlan();
    MapperMacroPlan(MapperMacroPlan&&) noexcept;
    MapperMacroPlan& operator=(MapperMacroPlan&&) noexcept;
    ~MapperMacroPlan();
};
MapperMacroPlan PlanMapperMacros(const MapperMacroInputs& inputs);

// The expansion itself, with given inputs, or with a plan that serves many
// maps.
std::u16string ExpandMapperMacros(std::u16string_view mapText, const MapperMacroInputs& inputs);
std::u16string ExpandMapperMacros(std::u16string_view mapText, const MapperMacroPlan& plan);

// The expansion with the current inputs.
std::u16string ProcessMapperPlaceholders(std::u16string_view mapText);

// A value fit to stand in a map as a number: an optional "-", digits, and at
// most one "." between digits. Anything else gives `fallback`.
std::u16string PlainNumberOr(std::u16string_view value, std::u16string_view fallback);
// A text from outside fit to stand inside a quoted text of a map's script:
// entities decoded, then double and back quotes removed, then every
// character escaped for the attribute (vdjlink::QuotedScriptText).
std::u16string MapSafeText(std::u16string_view value);
// What the switch to the custom keymap called `title` shows for the program
// to say: the keyboard-help token of CustomKeymapTitleSelected with the title
// as its value, made safe for the map, each "|" written as a blank (a "|"
// would part the value in two). Being a keyboard-help token, it is heard
// like every other key confirmation, also while the announcements are muted,
// and in the language in force.
std::u16string KeymapSwitchToken(std::u16string_view title);

}  // namespace content
