// The rules of the bank editor that need no window: where a bank and its
// samples lie, which entry is current, which names a new bank may take, and
// when a sample's file may be deleted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sampler/bank_file.h"

namespace sampler {

// ---- Banks --------------------------------------------------------------

// A bank-folder bank keeps its samples beside its file.
bool IsBankFolderBank(const SampleBankEntry& bank);
// root + BankFolder + BankFile.
std::u16string BankFilePath(std::u16string_view root, const SampleBankEntry& bank);
// True when new banks get the legacy layout (the program setting
// CorvalenCreateSampleBankAs is exactly "legacy (V1)").
bool NewBanksAreLegacy();
// The record of a new bank named `name` in either layout.
SampleBankEntry NewBankEntry(std::u16string_view name, bool legacy);
// True when `name` (already trimmed) can name a bank on every Windows file
// system: not empty, not "." or "..", none of \ / : * ? " < > | or a control
// character, not ending in ".", and no device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, also with an extension).
bool IsAcceptableBankName(std::u16string_view name);

// ---- Samples --------------------------------------------------------------

// The file of a sample of the open bank: beside a bank-folder bank's file
// when the entry names no folder; the entry's own folder when it is absolute;
// else below the root.
std::u16string SampleFilePath(std::u16string_view root, const SampleBankEntry& bank, const SampleEntry& sample);

// The list is the order of VirtualDJ's pads: the places of the samples
// (their slot, col and row), taken in list order, are the bank's layout, and
// the sample on row n sits on its n-th place. Inserting, removing and moving
// a sample keep the layout and hand its places on in the new order; every
// other attribute stays with its sample. A sample that came without a place
// first gets the one a save would give it (PlaceNewSamples).
//
// The current entry of the sample list is an index, -1 for none.
// The entry after a walk over the whole list: the last one, or none.
int CurrentAfterWalk(const std::vector<SampleEntry>& samples);
// Inserts directly after the current entry (first when there is none); the
// new entry's index, which becomes current. The new sample takes the place
// of its row and every later sample moves one place on, the last of them to
// the first free place of the layout.
int InsertSample(std::vector<SampleEntry>& samples, int current, SampleEntry sample);
// Removes entry `index`; the entry before it becomes current (none for the
// first). Every later sample moves one place back and the last place falls
// free. An index outside the list removes nothing and gives -1.
int RemoveSample(std::vector<SampleEntry>& samples, int index);
// Exchanges entry `row` with its neighbour one place up (delta -1) or down
// (+1): the two exchange their places on the pads. False, and nothing
// changes, when either lies outside the list.
bool MoveSample(std::vector<SampleEntry>& samples, int row, int delta);

// The file name without its extension (the text up to the last ".").
std::u16string WithoutExtension(std::u16string_view fileName);
// The text after the last ".", "" when there is none.
std::u16string ExtensionOf(std::u16string_view fileName);

// ---- Deleting a sample's file -----------------------------------------------

// True when the sample file may be deleted: it lies below the root, its path
// holds no "." or ".." part, and none of the folders between the root and the
// file is a folder link.
bool IsDeletableSampleFile(std::u16string_view root, std::u16string_view path);

// A sample file as another bank names it, resolved as the bank manager does:
// root + SampleFolder + path for a bank-folder bank, else root + path.
std::u16string ResolveBankSamplePath(std::u16string_view root, const SampleBankEntry& bank,
                                     const SampleEntry& sample);

// Every bank under the root as the bank manager lists it: each "*.xml" file
// of the root, and each "*.xml" file of each sub-folder.
std::vector<SampleBankEntry> ListBanks(std::u16string_view root);

// True when another entry of the open bank (other than `except`) or a sample
// of another bank under the root names the file `path` (compared without
// regard to case).
bool IsSampleFileShared(std::u16string_view root, const SampleBankEntry& openBank,
                        const std::vector<SampleEntry>& samples, int except, std::u16string_view path);

}  // namespace sampler
