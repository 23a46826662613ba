// How the dialog watch reads a recognised text: the text as it compares it,
// whether it is the text handled last, and which of VirtualDJ's dialogs it
// shows. Plain text work, without the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "screenreading/dialog_match_texts.h"

namespace screenreading {

// The dialogs the watch tells apart, in the order it looks for them.
enum class DialogKind {
    None,           // nothing to do: no text, a window seen last, or VirtualDJ 8.1
    SettingsPanel,  // Tutorials or Extensions: left alone
    TagEditor,      // left alone
    SingerEditor,   // left alone
    PlaylistName,   // left alone
    Update,         // Updated: answered after a question
    Login,          // Welcome and Connect: answered
    Security,       // answered after a question
    Untrapped,      // a text that no dialog has, in another window than the last
};

// The recognised text as the watch compares it: upper case, without the
// words of DontShowAgain (none removed while that text is empty).
std::u16string ProcessDialogText(std::u16string_view raw, const OCRMatchTextSet& texts);

// The dialog that a processed text shows: the first of DialogKind's order
// whose words it contains (an empty word is never contained). With
// `isVDJ81` no dialog is answered: None.
DialogKind ChooseDialog(std::u16string_view processed, const OCRMatchTextSet& texts, bool isVDJ81,
                        std::intptr_t window, std::intptr_t lastUntrappedWindow);

// One recognised text as the watch reads it before it acts.
struct DialogMatch {
    std::u16string processed;
    bool sameAsLast = false;  // equal to the text handled last: nothing is done
    DialogKind dialog = DialogKind::None;
};
DialogMatch MatchDialogText(std::u16string_view raw, const OCRMatchTextSet& texts, std::u16string_view lastOCRText,
                            bool isVDJ81, std::intptr_t window, std::intptr_t lastUntrappedWindow);

}  // namespace screenreading
