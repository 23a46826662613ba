// What the announcement engine asks of the subsystems above it.
//
// The engine lies below the shell, the VirtualDJ settings, the screen reading
// and the keyboard maps, so it reaches them through functions that those
// subsystems register at start (each from its RegisterServices). Until one is
// registered the engine does without it: the menus are left as they are, no
// VirtualDJ window is known, no setting of VirtualDJ is restored, the screen
// reading keeps its state and finds no menu entry, and the keyboard map reads
// "Not Set".
//
// A registration may be made or replaced at any time; the engine takes the
// function in force when it calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace announce {

// The shell: disables the main window's menus and speech controls while
// VirtualDJ is connected, and enables them again when it disconnects (the
// shell queues the enabling for the GUI thread).
void SetDisableMenusAndControls(std::function<void()> disable);
void SetEnableMenusAndControls(std::function<void()> enable);

// The VirtualDJ settings: VirtualDJ's main window, or 0 when it is not
// running; and the restore of VirtualDJ 8.1's update option (mode "end" and
// an empty executable path at disconnection).
void SetIsVDJRunning(std::function<std::intptr_t()> lookup);
void SetCheck81SaveUpdateSetting(
    std::function<void(std::u16string_view mode, std::u16string_view executablePath)> check);

// The screen reading: with clear not 0 it forgets its remembered dialog.
void SetCheckOCRWindow(std::function<void(std::intptr_t window, std::int32_t clear)> check);

// The screen reading: the number (from 1) of the first recognised line of
// the foreground window that names a menu entry, or 0. The first text holds
// the entry's names separated by "||"; four more texts are passed on.
using MenuEntrySearch = std::function<std::int32_t(std::u16string_view, std::u16string_view, std::u16string_view,
                                                   std::u16string_view, std::u16string_view)>;
void SetGetPositionOfTextInOCRList(MenuEntrySearch search);

// The keyboard maps: the name of the keyboard map VirtualDJ uses.
void SetGetCurrentKeymapName(std::function<std::u16string()> lookup);

// The calls themselves, each through its registration or with its default.
void DisableMenusAndControls();
void EnableMenusAndControls();
std::intptr_t IsVDJRunning();
void Check81SaveUpdateSetting(std::u16string_view mode, std::u16string_view executablePath);
void CheckOCRWindow(std::intptr_t window, std::int32_t clear);
std::int32_t GetPositionOfTextInOCRList(std::u16string_view text1, std::u16string_view text2,
                                        std::u16string_view text3, std::u16string_view text4,
                                        std::u16string_view text5);
std::u16string GetCurrentKeymapName();

// Forgets every registration (tests).
void ResetServices();

// Fills the registrations of the VirtualDJ link that the engine answers:
// ProcessMidiData as the handler of every message from VirtualDJ, and the
// connected state that the beat clicks read. The program's start calls it
// once, before the MIDI ports open.
void RegisterServices();

}  // namespace announce
