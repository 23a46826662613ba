// The words by which the dialog watch knows VirtualDJ's pop-up dialogs, in
// the interface language that VirtualDJ's settings name.
//
// The table is built-in data (resources/screenreading/dialog_match_texts.txt):
// the words as the text recognition reads them from VirtualDJ's screens,
// upper-cased, misreadings included. VirtualDJ's launch loads the set of its
// language each time it starts VirtualDJ; the dialog watch reads it. Both run
// on the GUI thread; no lock is taken.
#pragma once

#include <string>
#include <string_view>

namespace screenreading {

struct OCRMatchTextSet {
    std::u16string Welcome;        // the login panel's greeting (with Connect)
    std::u16string Connect;        // the login panel's connect button (with Welcome)
    std::u16string Updated;        // the update message
    std::u16string Security;       // the security question's title
    std::u16string Tutorials;      // a word of the settings panel
    std::u16string Extensions;     // another word of the settings panel
    std::u16string DontShowAgain;  // removed from the recognised text before comparing
    std::u16string TagEditor;      // the tag editor's title
    std::u16string PlaylistName;   // the prompt for a playlist's name
    std::u16string Singer;         // a word of the singer editor

    bool operator==(const OCRMatchTextSet&) const = default;
};

// The set in force; every text is "" until a language was chosen, and an
// empty text matches nothing.
const OCRMatchTextSet& OCRMatchTexts();

// Takes the set of the language named by the value of VirtualDJ's option
// "language" (blanks at both ends removed, any case): spanish, english,
// german, french, portuguese, or port (which blanks the words of the login,
// update and security dialogs, the settings panel and the singer editor and
// keeps the others). True when the value names one; otherwise ("Not Set",
// "Not Available", another language) the set stays as it was.
bool SelectOCRMatchTexts(std::u16string_view language);

// Every text back to "" (tests).
void ResetOCRMatchTexts();

}  // namespace screenreading
