// The pad page manager: one list window that hides and unhides VirtualDJ's
// own pad pages ("manage") or lets the user pick any pad page ("select"), and
// the quick-select manager, in which the user assigns a pad page (or, for the
// sampler's instance, a sampler bank) to each of the ten quick-select keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace content {

// VirtualDJ's own pad pages.
inline constexpr std::array<std::u16string_view, 16> VDJPadPageTable = {
    u"stems",   u"hotcues",  u"slicer",   u"sampler",     u"keycue",      u"dmx",
    u"custom",  u"loop roll", u"scratch", u"cueloop",     u"beatjump",    u"loop",
    u"saved loops", u"manual loop", u"remix points", u"scratchbank"};

// The VirtualDJ option that lists the hidden pages.
inline constexpr std::u16string_view kHiddenPagesOption = u"padsPagesHidden";

// Window and controls of the pad page manager, and its shortcuts' events.
inline constexpr int kPadManagerWindow = 562;
inline constexpr int kPadManagerList = 563;
inline constexpr int kPadManagerDone = 564;
inline constexpr int kPadManagerReturnEvent = 13;
inline constexpr int kPadManagerEscapeEvent = 27;
inline constexpr int kPadManagerHelpEvent = 112;
// A is taken so that it does not move the list's selection; it does nothing.
inline constexpr int kPadManagerLetterAEvent = 72;

// The candidate names of the last opening: the page files of "Pads" (when
// asked for) in the folder's order, then VirtualDJ's own pages not yet named.
std::vector<std::u16string>& PadPageNames();
std::vector<std::u16string> CollectPadPageNames(bool includePadFiles);

// The modal manager. `mode` "manage": hide and unhide VirtualDJ's own pages;
// the hide and unhide steps are applied, in order, at closing to a fresh
// read of settings.xml under its lock, so a change made meanwhile survives;
// a write that fails is shown in a box.
// `mode` "select": the chosen name is the result. "" in every other case, and
// when the window cannot be opened.
std::u16string PadPagesManagerList(std::int32_t includePadFiles, std::u16string_view mode, std::intptr_t parent);

// ---- Quick-select manager ---------------------------------------------------

inline constexpr int kQuickSelectWindow = 1130;
inline constexpr int kQuickSelectLabel = 1131;
inline constexpr int kQuickSelectList = 1132;
inline constexpr int kQuickSelectReturnEvent = 13;
inline constexpr int kQuickSelectEscapeEvent = 27;
inline constexpr int kQuickSelectHelpEvent = 112;

// One instance of the quick-select manager: the list it edits, its titles,
// its help and its chooser (given the manager window's handle, the chosen
// name or "" for none).
struct QuickSelectManagerInstance {
    std::vector<core::QuickSelectEntry> core::Settings::*list = nullptr;
    std::u16string windowTitle;
    std::u16string secondColumn;
    std::u16string helpText;
    std::function<std::u16string(std::intptr_t owner)> chooser;
};

// The modal manager window over the main window; it changes only the
// entries' values, in memory. Returns at once when the window cannot open.
void RunQuickSelectManager(const QuickSelectManagerInstance& instance);

// The pad pages' instance, with the pad page manager as its chooser.
void QuickSelectPadPageManager();

}  // namespace content
