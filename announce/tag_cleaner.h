// The tag cleaner: a browser, deck or status text of VirtualDJ turned into the
// sentence that is spoken.
//
// VirtualDJ's texts mix words with tags: "<", a two-letter code, ":", a value
// and ":>" ("<TI:Song Title:>"). The value may be empty and may hold ":"; it
// ends at the first ":>". The cleaner replaces the tags it knows by words of
// the user's language, drops those that only steer it, and keeps a few
// between calls so that the browser position is spoken without repeating
// what the user has just heard: the panel only when it changes, the folder
// level only when it changes, the track count only on entering a panel, and
// nothing when the songs list reports the same song again.
//
// It runs on the engine thread only; what it keeps lives there and is never
// reset while the program runs.
#pragma once

#include <string>
#include <string_view>

namespace announce {

// Mode 0 drops a text equal to the previous one (unless it begins with "@");
// any other mode cleans every text. The result as a rule ends in ", "; it is
// empty when the text was dropped or the songs list repeats its song.
std::u16string CleanStringsWithTags(std::u16string_view text, int mode);

// What the cleaner keeps between calls.
struct TagCleanerState {
    std::u16string PreviousString;  // the last text accepted, trimmed
    std::u16string PreviousPA, PreviousTB, PreviousCT;  // of the last text with a panel
    std::u16string PreviousSongsFP, PreviousSongsTI, PreviousSongsAR;  // of the last songs-list text
    // "PA:" and the panel of the last panel tag met.
    std::u16string BrowserPanel;
    // "FP:" and the path of the last file path tag holding a "\", or "ONLINE"
    // when the last file path tag held none.
    std::u16string BrowserFilePath;
};

// The engine thread's cleaner state; the file-copy command reads and changes
// BrowserPanel and BrowserFilePath on the same thread.
TagCleanerState& TagCleaner();

}  // namespace announce
