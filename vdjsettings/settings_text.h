// VirtualDJ's settings.xml held as one text, the settings store.
//
// The program never parses settings.xml as XML: it reads the whole file as
// one text, finds and replaces single options in it by plain text search
// (option_tags.h, list_options.h) and writes the whole text back. The file
// belongs to the user: it is only ever replaced whole (a temporary file that
// takes its name in one step), never while another program holds it, and
// only by a text that ends with "</settings>", so a read cut short is never
// written back.
//
// Reads and writes run on the GUI thread and on the MIDI callback thread.
// Each read or write takes the settings-file lock itself; a caller that reads,
// changes and writes holds LockVDJSettingsFile() across the three steps, so
// no other thread's change falls between them. The lock is never held while
// a question waits for the user.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace vdjsettings {

// The whole text of settings.xml: the file's lines, each followed by CR LF.
// Every caller keeps its own copy; an empty store means "not read yet".
using VDJSettingsStore = std::u16string;

// settings.xml files larger than this are not read.
inline constexpr std::int64_t kMaxSettingsFileBytes = 16 * 1024 * 1024;

// settings.xml in VirtualDJ's documents folder as a store. The file is read
// without sharing, up to 20 times 100 ms apart (on the program's clock, the
// pause after every try) until the text is longer than 100 characters; the
// last try's text is returned, possibly short or empty. Bytes that are not
// UTF-8 survive as U+DC80..U+DCFF; a byte-order mark is dropped. The first
// complete read is kept as settings.bak when that file is missing or empty.
// A missing or empty file (one that no other program holds) gives "" at once
// and nothing is written: VirtualDJ may be about to write its own.
VDJSettingsStore ReadVDJSettings();

// Start-up and the launch of VirtualDJ, on the GUI thread: a settings.xml
// left missing by a replacement that was cut short is first put back from
// the name its previous file was kept under; when settings.xml is still
// missing or empty (and no other program holds it), the built-in default
// is written; when it still is, the error is shown and the program ends. On
// any other thread it does nothing.
void EnsureVDJSettingsFile();

// Replaces settings.xml by the store (CR LF added only when it does not end
// with one). Nothing is written, and the result is 0, when the text is shorter
// than 200 characters, does not end with "</settings>" (white space after it
// allowed), another program holds the file or the replacement fails; the old
// file then stays as it was. Non-zero when written.
int WriteVDJSettings(std::u16string_view store);

// Applies `edit` to a fresh read of settings.xml under the settings-file
// lock and writes what it gives when that differs from the read. Non-zero
// when the file holds the edit (written, or nothing to change); 0 when the
// read gave 100 characters or fewer (the edit is not called) or the write
// failed. The edit runs while the lock is held: it asks the user nothing.
int EditVDJSettings(const std::function<VDJSettingsStore(const VDJSettingsStore&)>& edit);

// The path of settings.xml; "" when VirtualDJ's documents folder is unknown.
std::u16string VDJSettingsPath();

// Held across a read, change and write of settings.xml. Reentrant: the reads
// and writes inside take it again.
std::unique_lock<std::recursive_mutex> LockVDJSettingsFile();

// The thread on which EnsureVDJSettingsFile works: the thread that calls
// this (start-up calls it through RegisterServices on the GUI thread). Until
// it is called, no thread writes the default or ends the program.
void MarkGuiThread();

// Conversions between the file's bytes and a store, as the read and the
// write make them: the store has CR LF after every line; the bytes get CR LF
// at the end only when the store lacks it.
VDJSettingsStore StoreFromFileBytes(std::string_view bytes);
std::string FileBytesFromStore(std::u16string_view store);

// True when the text, after white space at its end, ends with "</settings>".
bool IsCompleteSettingsText(std::u16string_view text);

}  // namespace vdjsettings
