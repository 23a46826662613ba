#include "sampler/bank_manager.h"

#include <set>

#include "core/file_helpers.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/gui.h"
#include "sampler/sample_rules.h"
#include "sampler/sampler_root.h"

namespace sampler {

std::u16string BankManagerTitle(std::int32_t mode) {
    switch (mode) {
        case 1: return localization::LangSampleBanktoDelete();
        case 2: return localization::LangSampleBanktoSelect();
        default: return localization::LangSampleBanktoOpen();
    }
}

std::vector<SampleBankEntry> ListManagerBanks(std::u16string_view root) {
    std::vector<SampleBankEntry> banks;
    for (SampleBankEntry& bank : ListBanks(root)) {
        const auto file = ReadSamplerBankFile(BankFilePath(root, bank));
        if (!file) continue;
        bank.StemSwap = file->StemSwap ? 1 : 0;
        bank.Locked = file->Locked ? 1 : 0;
        bank.SampleCount = static_cast<std::int32_t>(file->Samples.size());
        banks.push_back(std::move(bank));
    }
    return banks;
}

std::u16string BankManagerRowText(const SampleBankEntry& bank) {
    std::u16string text = IsBankFolderBank(bank) ? core::ReplaceAll(bank.Name, u".bank", u"") : bank.Name;
    if (bank.StemSwap) text += u" (" + localization::LangSampleStemSwapSampleBank() + u")";
    text += u" : (" + core::NumberToText(bank.SampleCount) + u" Samples)";
    return text;
}

BankDeletion DeleteSampleBank(std::u16string_view root, const SampleBankEntry& bank) {
    BankDeletion result;
    const std::u16string bankPath = BankFilePath(root, bank);
    const auto file = ReadSamplerBankFile(bankPath);
    if (!file || bank.BankFile.empty() || !IsDeletableSampleFile(root, bankPath)) return result;
    result.BankFileRead = true;

    const auto folderOf = [](const std::u16string& path) { return path.substr(0, path.rfind(u'\\')); };
    std::set<std::u16string> done;
    std::set<std::u16string> sampleFolders;  // those a sample was deleted from
    std::u16string lastTarget;
    for (const SampleEntry& sample : file->Samples) {
        const std::u16string path = NormalizeSamplePath(sample.Folder + sample.FileName);
        if (path.empty() || path[0] == u'\\' || path.find(u':') != std::u16string::npos) {
            result.SampleFailed = true;
            continue;
        }
        const std::u16string target =
            std::u16string(root) + (IsBankFolderBank(bank) ? bank.SampleFolder : std::u16string()) + path;
        lastTarget = target;
        // The same file twice in one bank is deleted once.
        if (!done.insert(core::ToLower(target)).second) continue;
        if (!IsDeletableSampleFile(root, target)) {
            result.SampleFailed = true;
            continue;
        }
        // A sample another bank still names stays for that bank.
        if (IsSampleFileShared(root, bank, {}, -1, target)) continue;
        if (platform::DeleteFileForced(target)) {
            sampleFolders.insert(folderOf(target));
        } else {
            result.SampleFailed = true;
        }
    }
    // Each delete is flushed to the disk, so that a deleted bank does not
    // come back after a power cut; the samples' before the bank file's, so
    // that a power cut between the two leaves the bank naming what is left
    // of its samples (which the next deletion takes), never samples that no
    // bank names.
    const std::u16string bankFolder = folderOf(bankPath);
    for (const std::u16string& folder : sampleFolders) {
        if (folder != bankFolder) platform::FlushFolder(folder);
    }
    result.BankFileDeleted = platform::DeleteFileForced(bankPath);
    if (result.BankFileDeleted || sampleFolders.count(bankFolder)) platform::FlushFolder(bankFolder);
    if (result.BankFileDeleted && !result.SampleFailed && !lastTarget.empty()) {
        const std::u16string folder = lastTarget.substr(0, lastTarget.rfind(u'\\') + 1);
        // Only an emptied folder below the root goes, never the root itself.
        if (folder.size() > root.size() && core::IsFolderEmpty(folder)) {
            const std::u16string removed = folder.substr(0, folder.size() - 1);
            result.FolderRemoved = platform::DeleteEmptyFolder(removed);
            if (result.FolderRemoved) platform::FlushFolder(folderOf(removed));
        }
    }
    return result;
}

namespace {

void Fill(const std::u16string& root, std::vector<SampleBankEntry>& banks) {
    platform::ClearItems(kBankManagerList);
    banks = ListManagerBanks(root);
    for (const SampleBankEntry& bank : banks) platform::AddItem(kBankManagerList, BankManagerRowText(bank));
}

int SelectedRow(const std::vector<SampleBankEntry>& banks) {
    const int row = platform::GetControlState(kBankManagerList);
    return row >= 0 && row < static_cast<int>(banks.size()) ? row : -1;
}

void Box(std::u16string_view text, unsigned flags = platform::kBoxOk) {
    platform::ShowMessageBox(u"", text, flags, platform::WindowHandle(kBankManagerWindow));
}

void DeleteSelected(const std::u16string& root, std::vector<SampleBankEntry>& banks) {
    const int row = SelectedRow(banks);
    if (row < 0) return;
    const SampleBankEntry bank = banks[row];
    const std::u16string question =
        core::ReplaceAll(localization::LangSamplerEditorRUSureUWantToDeleteSampleBank(), u"@@", bank.Name);
    if (platform::ShowMessageBox(u"", question, platform::kBoxYesNo, platform::WindowHandle(kBankManagerWindow)) !=
        platform::kAnswerYes) {
        return;
    }
    const BankDeletion deletion = DeleteSampleBank(root, bank);
    if (deletion.BankFileDeleted) {
        Box(deletion.SampleFailed
                ? u"sample bank " + bank.Name + u" deleted, but some samples could not be deleted."
                : u"sample bank " + bank.Name + u" deleted successfully");
    } else if (deletion.BankFileRead) {
        Box(u"sample bank " + bank.Name + u" could not be deleted.");
    }
    Fill(root, banks);
    platform::SetFocusedControl(kBankManagerList);
}

}  // namespace

std::int32_t SampleBanksManagerList(std::int32_t mode, SampleBankEntry& entry, std::intptr_t owner) {
    const std::u16string root = GetSamplerRootFolder();
    if (root.empty()) return 0;
    platform::WindowLayout layout;
    layout.number = kBankManagerWindow;
    layout.title = BankManagerTitle(mode);
    layout.width = 600;
    layout.height = 300;
    layout.flags = platform::kWindowTool | platform::kWindowSystemMenu | platform::kWindowCentred;
    layout.ownerHandle = owner;
    if (!platform::OpenWindow(layout)) return 0;
    platform::CreateControl(kBankManagerWindow, {.number = kBankManagerList, .kind = platform::ControlKind::ListBox,
                                                 .x = 10, .y = 10, .width = 580, .height = 290, .text = {},
                                                 .name = layout.title});
    platform::AddShortcut(kBankManagerWindow, platform::kKeyReturn, 0, kManagerReturnEvent);
    platform::AddShortcut(kBankManagerWindow, platform::kKeyEscape, 0, kManagerEscapeEvent);
    platform::AddShortcut(kBankManagerWindow, platform::kKeyDelete, 0, kManagerDeleteEvent);
    std::vector<SampleBankEntry> banks;
    Fill(root, banks);
    platform::SetFocusedControl(kBankManagerList);

    std::int32_t result = 0;
    for (bool leave = false; !leave;) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != kBankManagerWindow) continue;
        if (event.kind == platform::EventKind::CloseWindow) break;
        if (event.kind != platform::EventKind::Menu) continue;
        switch (event.object) {
            case kManagerReturnEvent:
                if (const int row = SelectedRow(banks); row >= 0) {
                    entry = banks[row];
                    result = 1;
                    leave = true;
                }
                break;
            case kManagerEscapeEvent: leave = true; break;
            case kManagerDeleteEvent: DeleteSelected(root, banks); break;
            default: break;
        }
    }
    platform::CloseWindow(kBankManagerWindow);
    return result;
}

}  // namespace sampler
