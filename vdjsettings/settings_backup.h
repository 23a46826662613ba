// Backup and restore of two blocks of VirtualDJ's settings.xml (the sound
// setups and the broadcast settings) inside the program's own settings, and
// the reset of settings.xml to the built-in default.
//
// A block is the text between the first start marker and the next end
// marker. Its backup is stored escaped: double quotes as "¬¬" and CR LF as
// "^^", so it fits one settings value. A backup made by this program starts
// with kBackupVersionMarker and also escapes "¬" and "^" themselves, so every
// block comes back byte for byte; a backup without the marker is read by the
// older rule, which cannot tell an escaped "¬¬" from a stored one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "vdjsettings/settings_text.h"

namespace vdjsettings {

inline constexpr std::u16string_view kBackupVersionMarker = u"¬v2¬";

// The escaped form of a block, marker included, and its reverse (either form).
std::u16string EscapeSettingsBlock(std::u16string_view block);
std::u16string UnescapeSettingsBlock(std::u16string_view stored);

// Where the content of a block lies: from `start` for `length` characters.
struct BlockSpan {
    std::size_t start = std::u16string_view::npos;
    std::size_t length = 0;
    bool Found() const { return start != std::u16string_view::npos; }
};
// The text between the first `startMarker` and the next `endMarker`; not
// found when either is missing or the block is empty.
BlockSpan FindSettingsBlock(std::u16string_view text, std::u16string_view startMarker,
                            std::u16string_view endMarker);

// The backups ask before storing (Yes/No) and store the escaped block in the
// settings AudiosettingsBackup or BroadcastSettingsBackup, saving the program's
// settings at once. A save that fails says "Backup failed." and keeps the
// earlier backup. An empty store is read from settings.xml.
void AudioSettingsBackup(VDJSettingsStore store);
void BroadcastSettingsBackup(VDJSettingsStore store);

// The restores ask before writing and put the stored block back in place of
// the store's first block. 1 when settings.xml was written, else 0; a write
// that fails shows "Restore failed.". A store passed in is written as it is
// with the block replaced; an empty store is read again from settings.xml
// after the question, under the settings-file lock, so a change made while
// the question waited is kept.
int AudioSettingsRestore(VDJSettingsStore store);
int BroadcastSettingsRestore(VDJSettingsStore store);

// Puts settings.xml back to the built-in default after asking; on request
// keeps the sound setups, broadcast and controller blocks; then applies the
// start-up option edits again. 1 when settings.xml was written; 0 when it
// stopped before, or when the write failed ("Restore failed.", and no option
// edit follows). The
// controller-notification block of the current settings is found in its
// plain form or with modified="yes".
int ResetVDJSettings(VDJSettingsStore store);

}  // namespace vdjsettings
