#include "sampler/bank_editor.h"

#include <algorithm>
#include <mutex>

#include "core/file_helpers.h"
#include "core/main_window_controls.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "sampler/sample_rules.h"
#include "sampler/sampler_root.h"

namespace sampler {

namespace {

std::mutex g_registrationLock;
BanksManagerList g_banksManagerList;
SampleHeaderEditor g_editSampleFile;

BanksManagerList BanksChooser() {
    std::lock_guard<std::mutex> hold(g_registrationLock);
    return g_banksManagerList;
}

SampleHeaderEditor HeaderEditor() {
    std::lock_guard<std::mutex> hold(g_registrationLock);
    return g_editSampleFile;
}

void SpeakNotice(std::u16string_view text) { core::Speak(text, 1, u""); }

void Box(std::u16string_view title, std::u16string_view text, unsigned flags = platform::kBoxOk) {
    platform::ShowMessageBox(title, text, flags, platform::WindowHandle(kSamplerEditorWindow));
}

std::u16string WindowTitle() { return localization::LangSamplerEditorWindowTitle(); }

int SelectedRow() { return platform::GetControlState(kSampleList); }

bool BankOpen(const SamplerEditorState& e) { return !e.CurrentBank.Name.empty(); }

// The entry of the selected row becomes current; -1 when no row is selected.
int TakeSelectedEntry(SamplerEditorState& e) {
    const int row = SelectedRow();
    e.Current = row >= 0 && row < static_cast<int>(e.Samples.size()) ? row : -1;
    return e.Current;
}

// ---- Commands ---------------------------------------------------------------

void NewBank(SamplerEditorState& e) {
    const std::u16string answer = platform::InputBox(u"", localization::LangSampleEditorEnterNameText(), u"");
    if (answer.empty()) {
        e.NewBankName.clear();
        Box(u"", localization::LangSamplerEditorSamplerBankCreationCanceled());
        return;
    }
    const std::u16string name(core::Trim(answer, u" \t"));
    if (!IsAcceptableBankName(name)) {
        e.NewBankName.clear();
        Box(u"", localization::LangSamplerEditorCreationFailed());
        return;
    }
    e.NewBankName = name;
    const std::u16string& root = e.SamplerRoot;
    if (core::FileExists(root + name + u".xml") || core::IsDirectory(root + name) ||
        core::IsDirectory(root + name + u".bank")) {
        Box(u"", localization::LangSampleEditorAllreadyExists());
        e.CurrentBank.Name.clear();
        e.NewBankName.clear();
        return;
    }
    const bool legacy = NewBanksAreLegacy();
    SampleBankEntry bank = NewBankEntry(name, legacy);
    const std::u16string folder = root + (legacy ? name : bank.BankFolder.substr(0, bank.BankFolder.size() - 1));
    if (!platform::CreateFolder(folder)) {
        e.NewBankName.clear();
        Box(u"", localization::LangSamplerEditorCreationFailed());
        return;
    }
    if (!legacy) e.NewBankName = bank.Name;
    e.CurrentBank = bank;
    e.Kept = SamplerBankFile();
    Box(u"", localization::LangSamplerEditorCreatedSuccessfully());
    platform::SetWindowTitle(kSamplerEditorWindow, WindowTitle() + u": " + core::ReplaceAll(bank.Name, u".bank", u""));
    e.Samples.clear();
    e.Current = -1;
    platform::ClearItems(kSampleList);
    platform::SetControlState(kStemSwapBox, 0);
    platform::SetControlState(kLockedBox, 0);
    platform::EnableControl(kStemSwapBox, true);
}

void OpenBank(SamplerEditorState& e) {
    const BanksManagerList chooser = BanksChooser();
    if (!chooser) {
        Box(u"", localization::LangNotInThisBuild());
        return;
    }
    SampleBankEntry chosen = e.CurrentBank;
    if (chooser(0, chosen, platform::WindowHandle(kSamplerEditorWindow)) != 0) {
        e.CurrentBank = chosen;
        std::optional<SamplerBankFile> file = ReadSamplerBankFile(BankFilePath(e.SamplerRoot, e.CurrentBank));
        if (!file) {
            // Nothing may be saved into a bank whose file could not be read.
            e.CurrentBank = SampleBankEntry();
            e.Samples.clear();
            e.Current = -1;
            e.Kept = SamplerBankFile();
            e.NewBankName.clear();
            platform::ClearItems(kSampleList);
            platform::SetWindowTitle(kSamplerEditorWindow, WindowTitle() + u" ");
            Box(localization::LangError(), localization::LangSample_NoSamplesFound());
            return;
        }
        e.CurrentBank.StemSwap = file->StemSwap ? 1 : 0;
        e.CurrentBank.Locked = file->Locked ? 1 : 0;
        e.Samples = std::move(file->Samples);
        file->Samples.clear();
        e.Kept = std::move(*file);
        e.Current = CurrentAfterWalk(e.Samples);
        platform::EnableControl(kStemSwapBox, true);
        platform::SetControlState(kStemSwapBox, e.CurrentBank.StemSwap ? 1 : 0);
        platform::SetControlState(kLockedBox, e.CurrentBank.Locked ? 1 : 0);
    }
    platform::SetWindowTitle(kSamplerEditorWindow, WindowTitle() + u" " + e.CurrentBank.Name);
    if (!e.Samples.empty()) {
        platform::SetControlState(kStemSwapBox, e.CurrentBank.StemSwap ? 1 : 0);
        FillSampleList(e);
    } else {
        platform::ClearItems(kSampleList);
        e.NewBankName.clear();
    }
}

void AddSample(SamplerEditorState& e) {
    if (!BankOpen(e)) {
        SpeakNotice(localization::LangSampleEditorCreateNewSampleBankFirst());
        return;
    }
    if (e.Samples.size() >= kMaxSamplesPerBank) {
        SpeakNotice(localization::LangSampleEditorMaximumBankSizeReached());
        return;
    }
    const std::u16string_view patterns =
        e.CurrentBank.StemSwap ? std::u16string_view(u"Samples (*.vdjsample)|*.vdjsample")
                               : std::u16string_view(u"Samples (*.wav)((*.mp3)(*.ogg)(*.flac)(*.vdjsample)(*.mp4)|"
                                                     u"*.mp3;*.wav;*.ogg;*.flac;*.vdjsample;*.mp4");
    const std::u16string chosen =
        platform::OpenFileChooser(localization::LangSampleEditorImportFile(), SampleEditorFolder(), patterns, 0);
    if (chosen.empty()) return;
    const std::size_t slash = chosen.rfind(u'\\');
    SampleEditorFolder() = slash == std::u16string::npos ? u"" : chosen.substr(0, slash + 1);
    const std::u16string name = slash == std::u16string::npos ? chosen : chosen.substr(slash + 1);
    if (e.CurrentBank.StemSwap && ExtensionOf(name) != u"vdjsample") {
        Box(localization::LangError(), localization::LangSampleOnlyVDJSample(), platform::kIconError);
        return;
    }
    const std::u16string target = e.SamplerRoot + e.CurrentBank.SampleFolder + name;
    if (name.empty() || core::FileExists(target)) {
        Box(u"", localization::LangSamplerFileExists());
        return;
    }
    // The copy goes to a temporary name first and takes the sample's name
    // without replacing anything, so a failed copy leaves no sample behind.
    if (!platform::CopyFileWhole(chosen, target, false)) {
        Box(u"", localization::LangSampleEditorFailedtoCopyFile());
        return;
    }
    SampleEntry sample;
    sample.FileName = name;
    if (!IsBankFolderBank(e.CurrentBank)) sample.Folder = e.CurrentBank.SampleFolder;
    e.Current = InsertSample(e.Samples, e.Current, std::move(sample));
    FillSampleList(e);
    SaveSampleBank(e);
}

void DeleteSample(SamplerEditorState& e) {
    if (!BankOpen(e) || e.Samples.empty()) return;
    const int index = TakeSelectedEntry(e);
    if (index < 0) return;
    const SampleEntry& sample = e.Samples[index];
    const std::u16string question =
        core::ReplaceAll(localization::LangSampleeditorRUSure2DeleteSample(), u"@@", sample.FileName);
    if (platform::ShowMessageBox(u"", question, platform::kBoxYesNo, platform::WindowHandle(kSamplerEditorWindow)) !=
        platform::kAnswerYes) {
        return;
    }
    // The file goes only when it lies below the sampler root and nothing else
    // names it; otherwise the sample only leaves the bank.
    const std::u16string path = SampleFilePath(e.SamplerRoot, e.CurrentBank, sample);
    if (IsDeletableSampleFile(e.SamplerRoot, path) &&
        !IsSampleFileShared(e.SamplerRoot, e.CurrentBank, e.Samples, index, path)) {
        platform::DeleteFileForced(path);
    }
    e.Current = RemoveSample(e.Samples, index);
    FillSampleList(e);
    SaveSampleBank(e);
}

void EditSample(SamplerEditorState& e) {
    if (!BankOpen(e) || e.Samples.empty()) return;
    const int index = TakeSelectedEntry(e);
    if (index < 0) return;
    const SampleEntry& sample = e.Samples[index];
    if (!core::Contains(sample.FileName, u".vdjsample")) return;
    const SampleHeaderEditor editor = HeaderEditor();
    if (editor) editor(SampleFilePath(e.SamplerRoot, e.CurrentBank, sample));
}

void MoveSelected(SamplerEditorState& e, int delta) {
    const int row = SelectedRow();
    if (delta < 0 && row == 0) {
        SpeakNotice(localization::LangTopOfList());
        return;
    }
    if (delta > 0 && row == platform::CountItems(kSampleList) - 1) {
        SpeakNotice(localization::LangBottomOfList());
        return;
    }
    MoveSample(e.Samples, row, delta);
    FillSampleList(e);
    const int target = row + delta;
    platform::SetControlState(kSampleList, target >= 0 && target < platform::CountItems(kSampleList) ? target : -1);
    SaveSampleBank(e);
}

void ShowVersion(SamplerEditorState& e) {
    if (!BankOpen(e) || e.Samples.empty()) return;
    const int index = TakeSelectedEntry(e);
    if (index < 0 || ExtensionOf(e.Samples[index].FileName) != u"vdjsample") return;
    Box(u"Info", u"VDJsample file version: " + core::NumberToText(e.Samples[index].Version));
}

void ShowHelp() { Box(u"Help", core::ReplaceAll(localization::LangSamplerEditorHelp(), u"^", u"\r")); }

void LeaveEditor(SamplerEditorState& e) {
    // Only a bank that this opening created, that is still the open bank and
    // holds no sample, is taken away again: its file, then its folder when
    // nothing else lies in it.
    if (!e.NewBankName.empty() && e.NewBankName == e.CurrentBank.Name && e.Samples.empty() &&
        !e.CurrentBank.BankFile.empty()) {
        const std::u16string bankFile = BankFilePath(e.SamplerRoot, e.CurrentBank);
        if (core::FileExists(bankFile)) platform::DeleteFileForced(bankFile);
        const std::u16string& folder = e.CurrentBank.SampleFolder;
        if (!folder.empty()) platform::DeleteEmptyFolder(e.SamplerRoot + folder.substr(0, folder.size() - 1));
    }
    e.Leave = true;
}

void BoxChanged(SamplerEditorState& e, int control) {
    const std::uint8_t on = platform::GetControlState(control) == 1 ? 1 : 0;
    if (control == kStemSwapBox) {
        e.CurrentBank.StemSwap = on;
    } else {
        e.CurrentBank.Locked = on;
    }
    SaveSampleBank(e);
}

bool OpenEditorWindow() {
    platform::WindowLayout layout;
    layout.number = kSamplerEditorWindow;
    layout.title = WindowTitle();
    layout.width = 800;
    layout.height = 400;
    layout.flags = platform::kWindowTool | platform::kWindowSystemMenu | platform::kWindowCentred;
    layout.ownerWindow = core::kMainWindow;
    if (!platform::OpenWindow(layout)) return false;
    using platform::ControlKind;
    platform::CreateControl(kSamplerEditorWindow, {.number = kSamplerHintLabel, .kind = ControlKind::Label, .x = 10,
                                                   .y = 10, .width = 780, .height = 40,
                                                   .text = localization::LangPressF1forKeyboardcommandList(),
                                                   .flags = platform::kLabelCentred});
    platform::CreateControl(kSamplerEditorWindow,
                            {.number = kSampleList, .kind = ControlKind::ReportList, .x = 10, .y = 60, .width = 780,
                             .height = 270, .text = localization::LangSlot(),
                             .flags = platform::kFullRowSelect | platform::kAlwaysShowSelection,
                             .firstColumnWidth = 60});
    platform::AddColumn(kSampleList, localization::LangSampleName(), 576);
    platform::AddColumn(kSampleList, localization::LangSampleStatus(), 150);
    platform::CreateControl(kSamplerEditorWindow, {.number = kStemSwapBox, .kind = ControlKind::CheckBox, .x = 100,
                                                   .y = 340, .width = 600, .height = 40,
                                                   .text = localization::LangSampleEnableStemSwap()});
    platform::CreateControl(kSamplerEditorWindow, {.number = kLockedBox, .kind = ControlKind::CheckBox, .x = 100,
                                                   .y = 385, .width = 600, .height = 40,
                                                   .text = localization::LangSampleEnableLocked()});
    platform::EnableControl(kStemSwapBox, false);
    using platform::kShift;
    const struct {
        int key;
        unsigned modifiers;
        int event;
    } shortcuts[] = {
        {platform::kKeyEscape, 0, kEditorEscapeEvent}, {platform::kKeyF1, 0, kEditorHelpEvent},
        {'N', 0, kEditorNewEvent},                     {'O', 0, kEditorOpenEvent},
        {'A', 0, kEditorAddEvent},                     {platform::kKeyReturn, 0, kEditorEditEvent},
        {platform::kKeyDelete, 0, kEditorDeleteEvent}, {platform::kKeyUp, kShift, kEditorUpEvent},
        {platform::kKeyDown, kShift, kEditorDownEvent}, {'V', kShift, kEditorVersionEvent},
        {'P', 0, kEditorSelectEvent},
    };
    for (const auto& s : shortcuts) platform::AddShortcut(kSamplerEditorWindow, s.key, s.modifiers, s.event);
    platform::SetFocusedControl(kSampleList);
    return true;
}

}  // namespace

std::u16string& SampleEditorFolder() {
    static std::u16string folder;
    return folder;
}

void SetSampleBanksManagerList(BanksManagerList chooser) {
    std::lock_guard<std::mutex> hold(g_registrationLock);
    g_banksManagerList = std::move(chooser);
}

void SetEditVDJSampleFile(SampleHeaderEditor editor) {
    std::lock_guard<std::mutex> hold(g_registrationLock);
    g_editSampleFile = std::move(editor);
}

bool ReadSampleFileVersion(std::u16string_view path, std::array<char, 10>& buffer, std::int32_t& version) {
    platform::File file(path, platform::File::Mode::Read);
    if (!file.IsOpen()) return false;
    const std::size_t got = file.Read(buffer.data(), buffer.size());
    if (got < 6 || buffer[0] != 'V' || buffer[1] != 'D' || buffer[2] != 'J') return false;
    const auto low = static_cast<std::uint8_t>(buffer[4]);
    const auto high = static_cast<std::uint8_t>(buffer[5]);
    version = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    return true;
}

void FillSampleList(SamplerEditorState& e) {
    platform::ClearItems(kSampleList);
    if (e.Samples.empty()) return;
    platform::EnableControl(kStemSwapBox, false);
    bool stems = false;
    int n = 0;
    for (SampleEntry& sample : e.Samples) {
        ++n;
        std::u16string path;
        bool found = false;
        if (IsBankFolderBank(e.CurrentBank)) {
            path = e.SamplerRoot + e.CurrentBank.SampleFolder + sample.FileName;
            found = platform::FileSize(path) > 0;
        }
        if (!found) {
            path = core::Contains(sample.Folder, u":\\") ? sample.Folder + sample.FileName
                                                         : e.SamplerRoot + sample.Folder + sample.FileName;
            found = platform::FileSize(path) > 0;
        }
        if (found && ExtensionOf(sample.FileName) == u"vdjsample" &&
            ReadSampleFileVersion(path, e.HeaderBuffer, sample.Version) && sample.Version >= kStemSwapVersion) {
            stems = true;
        }
        const std::u16string status = found ? localization::LangAvailable() : localization::LangMissing();
        platform::AddItem(kSampleList,
                          core::NumberToText(n) + u"\n" + WithoutExtension(sample.FileName) + u"\n" + status);
    }
    if (stems) platform::EnableControl(kStemSwapBox, true);
    platform::SetControlState(kSampleList, -1);
    e.Current = CurrentAfterWalk(e.Samples);
}

void SaveSampleBank(SamplerEditorState& e) {
    if (e.CurrentBank.BankFile.empty()) return;
    const std::u16string path = BankFilePath(e.SamplerRoot, e.CurrentBank);
    if (e.Samples.empty()) {
        // An emptied bank is written without samples, so its file never names
        // a deleted sample; a new bank gets its file with its first sample.
        if (platform::FileSize(path) < 0) return;
    } else {
        std::int32_t highest = 0;
        for (const SampleEntry& s : e.Samples) highest = std::max(highest, s.Version);
        if (highest < kStemSwapVersion) {
            platform::SetControlState(kStemSwapBox, 0);
            e.CurrentBank.StemSwap = 0;
            platform::EnableControl(kStemSwapBox, false);
        }
    }
    // A sample read without a place on the pads takes one with the first
    // save; the list commands hand the places on from then.
    PlaceNewSamples(e.Samples);
    SamplerBankFile bank = e.Kept;
    bank.Locked = e.CurrentBank.Locked != 0;
    bank.StemSwap = e.CurrentBank.StemSwap != 0;
    bank.Samples = e.Samples;
    if (WriteSamplerBankFile(path, bank) == BankWrite::Failed) {
        Box(localization::LangError(), localization::LangSample_NoCreateSampleXML());
    }
    e.Current = CurrentAfterWalk(e.Samples);
}

void RunEditorCommand(SamplerEditorState& e, int event) {
    switch (event) {
        case kEditorEscapeEvent: LeaveEditor(e); break;
        case kEditorHelpEvent: ShowHelp(); break;
        case kEditorNewEvent: NewBank(e); break;
        case kEditorOpenEvent: OpenBank(e); break;
        case kEditorAddEvent: AddSample(e); break;
        case kEditorEditEvent: EditSample(e); break;
        case kEditorDeleteEvent: DeleteSample(e); break;
        case kEditorUpEvent: MoveSelected(e, -1); break;
        case kEditorDownEvent: MoveSelected(e, +1); break;
        case kEditorVersionEvent: ShowVersion(e); break;
        case kEditorSelectEvent:
            if (BankOpen(e) && !e.Samples.empty()) TakeSelectedEntry(e);
            break;
        default: break;
    }
}

void OpenSamplerEditor() {
    SamplerEditorState e;
    e.SamplerRoot = GetSamplerRootFolder();
    if (SampleEditorFolder().empty()) {
        const std::u16string documents = platform::GetKnownFolder(platform::KnownFolder::Documents);
        if (!documents.empty()) SampleEditorFolder() = documents + u"\\";
    }
    if (e.SamplerRoot.empty()) return;
    if (!OpenEditorWindow()) return;
    while (!e.Leave) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window != kSamplerEditorWindow) continue;
        switch (event.kind) {
            case platform::EventKind::Control:
                if ((event.object == kStemSwapBox || event.object == kLockedBox) &&
                    (event.type == platform::kEventLeftClick || event.type == platform::kEventChange)) {
                    BoxChanged(e, event.object);
                }
                break;
            case platform::EventKind::Menu: RunEditorCommand(e, event.object); break;
            case platform::EventKind::CloseWindow: e.Leave = true; break;
            default: break;
        }
    }
    platform::CloseWindow(kSamplerEditorWindow);
}

}  // namespace sampler
