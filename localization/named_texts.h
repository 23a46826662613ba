// The named texts: every text that the program shows or speaks, one per key
// of the key table (such as LangError), each with an English default.
//
// The keys, their sections and English defaults come from the English
// language file "lang/en_named.txt" below resources/; the build generates
// from it the key table and one accessor per key, so that code reads a text
// as
//     core::Speak(localization::LangConnectedToVirtualDJ());
//
// Reading and replacing. A named text is read by value: the accessor returns
// a copy of the current text. All texts change together when a language is
// loaded (SetNamedTexts, on the GUI thread); the swap happens under a lock
// that a reader holds only while it copies one text, so the MIDI thread may
// read texts at any time and sees each either before or after a load, never
// a half-written one. Texts hold their English defaults until the first
// language is loaded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "localization/named_text_ids.h"  // generated: NamedTextId, the accessors

namespace localization {

// One row of the key table: its section, its key, the text slot that the row
// sets, and the English default in the form of a language file ("^" for a
// line break, "@@" for a value), with the build settings filled in. A key in
// two sections (LangRemoved) has two rows and one slot.
struct LangKeyRow {
    std::u16string_view section;
    std::u16string_view key;
    NamedTextId slot;
    std::u16string english;
};

// All rows in table order: the 24 sections in the order of every language
// file, each with its keys in order.
const std::vector<LangKeyRow>& LangKeyTable();

// The English default of every slot, as the program uses it ("^" already
// turned into line breaks); indexed by slot.
std::vector<std::u16string> EnglishNamedTexts();

// Replaces every named text at once; `texts` is indexed by slot and must hold
// kNamedTextCount texts, else nothing changes and the result is false.
bool SetNamedTexts(std::vector<std::u16string> texts);

}  // namespace localization
