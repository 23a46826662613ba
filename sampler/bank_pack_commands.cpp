#include "sampler/bank_pack_commands.h"

#include "core/main_window_controls.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "sampler/bank_manager.h"
#include "sampler/bank_pack.h"
#include "sampler/sampler_root.h"

namespace sampler {
namespace {

std::intptr_t Main() { return platform::WindowHandle(core::kMainWindow); }

void StartInDocuments(std::u16string& folder) {
    if (!folder.empty()) return;
    const std::u16string documents = platform::GetKnownFolder(platform::KnownFolder::Documents);
    if (!documents.empty()) folder = documents + u"\\";
}

}  // namespace

std::u16string& SampleExportFolder() {
    static std::u16string folder;
    return folder;
}

std::u16string& SampleImportFolder() {
    static std::u16string folder;
    return folder;
}

void ExportSampleBank() {
    StartInDocuments(SampleExportFolder());
    SampleBankEntry bank;
    if (SampleBanksManagerList(0, bank, Main()) == 0) return;
    const std::u16string root = GetSamplerRootFolder();
    if (root.empty()) return;
    const std::vector<std::u16string> samples = PackSamplePaths(root, bank);
    // A bank without samples is not exported.
    if (samples.empty()) return;
    const std::u16string folder = platform::FolderChooser(localization::LangSamplerExportSaveTo(), SampleExportFolder());
    SampleExportFolder() = folder;
    if (folder.size() < 2) return;
    const std::u16string packPath = folder + bank.Name + u".msp";
    const std::int64_t size = platform::FileSize(packPath);
    if (size == -2) return;
    if (size >= 0 && platform::ShowMessageBox(u"Info", localization::LangSampleExportFileAlreadyExists(),
                                              platform::kBoxYesNo, Main()) != platform::kAnswerYes) {
        return;
    }
    // The earlier pack is replaced only by a complete one.
    switch (WriteSampleBankPack(root, bank, samples, packPath)) {
        case PackWrite::Written:
            platform::ShowMessageBox(u"", localization::LangSamplerExportSaved() + u" " + packPath, platform::kBoxOk,
                                     Main());
            break;
        case PackWrite::Failed:
        case PackWrite::NotCreated:
            platform::ShowMessageBox(localization::LangError(), localization::LangWarningExportAddiingFiles(),
                                     platform::kBoxOk, Main());
            break;
    }
}

void ImportSampleBank() {
    StartInDocuments(SampleImportFolder());
    const std::u16string chosen = platform::OpenFileChooser(localization::LangSampleImportBankFile(), SampleImportFolder(),
                                                            u"Sample Banks (*.msp)|*.zip;*.msp", 0);
    if (chosen.empty()) return;
    SampleImportFolder() = chosen.substr(0, chosen.rfind(u'\\') + 1);
    // The root VirtualDJ and the bank editor use.
    const std::u16string root = GetSamplerRootFolder();
    const PackImport result = ImportSampleBankPack(chosen, root, PackLimits{}, [] {
        return platform::ShowMessageBox(u"", localization::LangSample_BankAlreadyExists(), platform::kBoxYesNo,
                                        Main()) == platform::kAnswerYes;
    });
    switch (result) {
        case PackImport::Imported:
            platform::ShowMessageBox(u"", localization::LangSampleImportSuccess(), platform::kBoxOk, Main());
            break;
        case PackImport::Failed:
            platform::ShowMessageBox(u"", localization::LangSampleImportFailed(), platform::kBoxOk, Main());
            break;
        case PackImport::Declined: break;
    }
}

}  // namespace sampler
