// The procedures of other subsystems that the shell's start-up, main window,
// main loop and exit call through seams (shell/seams.h). Each is filled by
// the RegisterServices of the subsystem that owns the procedure; the comment
// names that subsystem and what an empty seam leaves. What the announcement
// engine already reaches upward (whether VirtualDJ runs, the screen reading
// of its dialogs, the name of its keyboard map) the shell calls through the
// engine's own registrations (announce/services.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/gui.h"
#include "shell/seams.h"

namespace shell::seams {

// ---- VirtualDJ settings ----------------------------------------------------

// VirtualDJ's executable ("32": the 32-bit one). Empty: "".
inline Seam<std::u16string(std::u16string_view bits)> GetVDJexePath{u"GetVDJexePath"};
// The executables that start-up found, kept by the VirtualDJ settings for
// every subsystem. Empty: nothing kept, both read "".
inline Seam<void(std::u16string_view exe, std::u16string_view exe32)> SetVDJexePaths{u"SetVDJexePaths"};
inline Seam<std::u16string()> VDJexePath{u"VDJexePath"};
inline Seam<std::u16string()> VDJexePath32{u"VDJexePath32"};
// The whole text of VirtualDJ's settings.xml; "" when there is none. Empty: "".
inline Seam<std::u16string()> ReadVDJSettings{u"ReadVDJSettings"};
// Puts the built-in settings.xml in place when VirtualDJ has none (GUI
// thread; a folder where none can be written ends the program). Empty:
// nothing is written.
inline Seam<void()> EnsureVDJSettingsFile{u"EnsureVDJSettingsFile"};
// One named edit of VirtualDJ's options. Empty: nothing changes.
inline Seam<void(std::u16string_view action)> ChangeVDJSettings{u"ChangeVDJSettings"};
// Starts VirtualDJ ("64" or "32") with the program's files in place.
inline Seam<void(std::u16string_view mode)> LaunchVDJ{u"LaunchVDJ"};
// Removes the program's device definition and mapper from VirtualDJ's
// folders at exit.
inline Seam<void()> RemoveVDJMappingFiles{u"RemoveVDJMappingFiles"};
// Downloads and runs VirtualDJ's installer ("81" or "latest"): 1 when the
// installer ran. Empty: 0, which start-up reports as a failed download.
inline Seam<std::int32_t(std::u16string_view version)> DownloadVDJ{u"DownloadVDJ"};
// The list and tag operations on a settings.xml text ("" reads the file),
// which the main window's option shortcuts use so that what the user types is
// escaped as VirtualDJ's file needs. Empty: the store comes back unchanged,
// and "Not Available".
inline Seam<std::u16string(std::u16string_view store, std::u16string_view option, std::u16string_view item)>
    AddItemToVDJSettingsList{u"AddItemToVDJSettingsList"};
inline Seam<std::u16string(std::u16string_view store, std::u16string_view name)> GetValueFromTags{
    u"GetValueFromTags", u"Not Available"};
inline Seam<std::u16string(std::u16string_view store, std::u16string_view name, std::u16string_view value)>
    SetValueInTags{u"SetValueInTags"};
// Applies an edit to settings.xml as it stands, read afresh under the lock
// that every writer of the file holds, and writes the result when it changed:
// non-zero when the file holds the edit (written, or nothing to change). The
// edit asks the user nothing. Empty: 0, nothing read or written.
inline Seam<std::int32_t(const std::function<std::u16string(const std::u16string&)>& edit)> EditVDJSettings{
    u"EditVDJSettings"};

// ---- Hotkeys and screen reading --------------------------------------------

// True when the chain of parents and owners from `window` reaches
// `ancestor`. Empty: false, so the idle watch hands no window on.
inline Seam<bool(std::intptr_t window, std::intptr_t ancestor)> IsWindowChildOf{u"IsWindowChildOf"};
// The main window's callback: sees every window message first.
inline Seam<void(const platform::WindowMessage& message)> HotKeyCallBack{u"HotKeyCallBack"};

// ---- Controllers, mappers and pads -----------------------------------------

// Fills the quick-select pad page table with its built-in values.
inline Seam<void()> LoadQuickSelectPadPageTable{u"LoadQuickSelectPadPageTable"};
// Makes sure "CustomMappers" exists under VirtualDJ's documents folder.
inline Seam<void()> CustomMapperFolder{u"CustomMapperFolder"};
// Writes the built-in pad pages (every one when `force` is 1).
inline Seam<void(std::int32_t force)> ExtractPadPages{u"ExtractPadPages"};
// The identifier of the user's custom keyboard map. Empty: "No ID".
inline Seam<std::u16string()> GetIDFromCustomKeymap{u"GetIDFromCustomKeymap", u"No ID"};
inline Seam<void(std::u16string_view keymap)> UpdateCustomKeymapFromServer{u"UpdateCustomKeymapFromServer"};
inline Seam<void(std::u16string_view keymap)> InstallBuiltInCustomKeymap{u"InstallBuiltInCustomKeymap"};
// Regenerates the deployed custom keymap from its source, then the controller
// maps. Empty: nothing is deployed.
inline Seam<void()> CheckCustomKeyMapFile{u"CheckCustomKeyMapFile"};
// The custom keymap's title for the information text. Empty: "".
inline Seam<std::u16string()> GetInfoTagDataFromCustomKeymap{u"GetInfoTagDataFromCustomKeymap"};
// The first run of a newer build: the built-in performance keymap replaces an
// older copy of itself. Empty: the source stays as it is.
inline Seam<void()> ReinstallBuiltInKeymapIfNewer{u"ReinstallBuiltInKeymapIfNewer"};
// The quick-select editor of the pad pages. Empty: the menu item says that
// it is not in this build.
inline Seam<void()> QuickSelectPadPageManager{u"QuickSelectPadPageManager"};

// ---- Sampler -----------------------------------------------------------------

// Fills the quick-select sampler bank table with its built-in values.
inline Seam<void()> LoadQuickSelectSamplerBankTable{u"LoadQuickSelectSamplerBankTable"};
// The sampler root folder with a trailing "\" ("" when there is none), found
// without writing anything into VirtualDJ's options. Empty: "".
inline Seam<std::u16string()> FindSamplerRootFolder{u"FindSamplerRootFolder"};
// The quick-select editor of the sampler banks.
inline Seam<void()> QuickSelectSamplerManager{u"QuickSelectSamplerManager"};

// ---- Audio configuration ---------------------------------------------------

// Fills the channel and source tables of the sound setup editor.
inline Seam<void()> InitAudioTables{u"InitAudioTables"};
// Keeps the remembered audio devices in step with VirtualDJ's log.
inline Seam<void(std::u16string_view text)> UpdateStoredAudioDevicesFromDebugLog{
    u"UpdateStoredAudioDevicesFromDebugLog"};
// The sound setup editor; "REOPEN" when it asks to be opened once more.
inline Seam<std::u16string()> OpenVDJAudioConfig{u"OpenVDJAudioConfig"};

// ---- Broadcast, database and browser information -----------------------------

// The broadcast settings editor; "REOPEN" as above.
inline Seam<std::u16string()> OpenBroadcastSetting{u"OpenBroadcastSetting"};
// The editor of the announced browser fields: the edited field text.
inline Seam<std::u16string(std::u16string_view tags)> OpenBrowserInfoEditor{u"OpenBrowserInfoEditor"};
// Removes missing tracks from VirtualDJ's databases (asks first itself).
inline Seam<void()> VDJDatabaseToolsXML{u"VDJDatabaseToolsXML"};

}  // namespace shell::seams
