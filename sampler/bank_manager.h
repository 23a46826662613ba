// The sampler bank manager: a small window listing every bank under the
// sampler root with its sample count, where the user picks a bank (Return)
// or deletes one with its samples (Delete, after a question). The bank
// editor, the pack export and the quick-select banks choose through it.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sampler/bank_file.h"

namespace sampler {

constexpr int kBankManagerWindow = 1004;
constexpr int kBankManagerList = 1005;

constexpr int kManagerReturnEvent = 13;
constexpr int kManagerEscapeEvent = 27;
constexpr int kManagerDeleteEvent = 46;

// Mode 0 opens a bank, 1 deletes, 2 selects; the mode chooses the title only.
std::u16string BankManagerTitle(std::int32_t mode);

// The banks as the manager lists them, in listing order, each with its two
// flags and sample count from its bank file; a bank file that cannot be read
// is left out, and so are folder links in the root.
std::vector<SampleBankEntry> ListManagerBanks(std::u16string_view root);
// "Drums : (12 Samples)", "Vocals (Stem Swap SampleBank) : (4 Samples)"; a
// bank folder's ".bank" is not shown.
std::u16string BankManagerRowText(const SampleBankEntry& bank);

struct BankDeletion {
    bool BankFileRead = false;
    bool BankFileDeleted = false;
    bool SampleFailed = false;  // a sample could not be deleted or lies outside the root
    bool FolderRemoved = false;
};

// Deletes the bank file and its samples: only files below the root, reached
// through no folder link; a sample that another bank names stays. The
// folder of the last sample goes when it is left empty (never the root).
// Every folder it deleted from is flushed to the disk before it returns, so
// what it reports deleted stays deleted after a power cut.
BankDeletion DeleteSampleBank(std::u16string_view root, const SampleBankEntry& bank);

// Opens the manager over the window `owner` (a platform handle) and returns 1
// with `entry` filled when the user chose a bank, else 0 (entry unchanged).
std::int32_t SampleBanksManagerList(std::int32_t mode, SampleBankEntry& entry, std::intptr_t owner);

}  // namespace sampler
