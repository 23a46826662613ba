#include "sampler/sample_header_editor.h"

#include "localization/named_texts.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "sampler/bank_editor.h"
#include "sampler/sample_header.h"

namespace sampler {

const char16_t* const kSampleKeyTexts[25] = {
    u"Not Set",       u"A minor",     u"A sharp minor", u"B minor",       u"C minor",      u"C sharp minor",
    u"D minor",       u"E flat minor", u"E minor",      u"F minor",       u"F sharp minor", u"G minor",
    u"G sharp minor", u"A major",     u"A Sharp major", u"B major",       u"C major",      u"C sharp major",
    u"D major",       u"E flat major", u"E major",      u"F major",       u"F Sharp major", u"G major",
    u"G sharp major",
};

namespace {

// The labels of the rows and of the stems list.
constexpr int kFirstLabel = 4230;

void Row(int row, std::u16string_view label, int field, platform::ControlKind kind) {
    const int y = 5 + 50 * row;
    platform::CreateControl(kSampleHeaderWindow, {.number = kFirstLabel + row, .kind = platform::ControlKind::Label,
                                                  .x = 5, .y = y, .width = 220, .height = 40, .text = std::u16string(label)});
    platform::CreateControl(kSampleHeaderWindow, {.number = field, .kind = kind, .x = 250, .y = y, .width = 300, .height = 40});
}

void Fill(int list, std::initializer_list<std::u16string> texts) {
    for (const std::u16string& text : texts) platform::AddItem(list, text);
}

// A field the sample's header does not hold: its one "Not Set" entry,
// selected, and the list disabled, so it can be read but not changed.
void NotAvailable(int list) {
    platform::AddItem(list, kSampleKeyTexts[0]);
    platform::EnableControl(list, false);
}

bool OpenDialog(const VDJSampleHeader& header, const SampleHeaderChoices& shown) {
    using platform::ControlKind;
    platform::WindowLayout layout;
    layout.number = kSampleHeaderWindow;
    layout.title = std::u16string(kSampleOptionsTitle);
    layout.width = header.Version >= 850 ? 800 : 560;
    layout.height = 300;
    layout.flags = platform::kWindowCentred;
    layout.ownerWindow = kSamplerEditorWindow;
    if (!platform::OpenWindow(layout)) return false;

    Row(0, localization::LangSample_VDJSamplePlayMode(), kSamplePlayModeList, ControlKind::DropDown);
    Fill(kSamplePlayModeList,
         {localization::LangSample_VDJSamplePlayMode_Drop(), localization::LangSample_VDJSamplePlayMode_Loop()});
    Row(1, localization::LangSample_VDJSampleKey(), kSampleKeyList, ControlKind::DropDown);
    if (header.HasKey) {
        for (const char16_t* key : kSampleKeyTexts) platform::AddItem(kSampleKeyList, key);
    } else {
        NotAvailable(kSampleKeyList);
    }
    Row(2, localization::LangSample_VDJSampleBPM(), kSampleTempoField, ControlKind::Edit);
    Row(3, localization::LangSample_VDJSample_KeyMatchMode(), kSampleKeyMatchList, ControlKind::DropDown);
    if (header.HasKeyMatchMode) {
        Fill(kSampleKeyMatchList, {localization::LangSample_VDJSample_KeyMatchMode_DoNotMatch(),
                                   localization::LangSample_VDJSample_KeyMatchMode_CompatibleKey(),
                                   localization::LangSample_VDJSample_KeyMatchMode_ExactKey()});
        if (KeyMatchChoiceCount(header.Version) > 3) {
            platform::AddItem(kSampleKeyMatchList, localization::LangSample_VDJSample_KeyMatchMode_CompatibleKeySemi());
        }
    } else {
        NotAvailable(kSampleKeyMatchList);
    }
    Row(4, localization::LangSample_VDJSample_TempoSyncMode(), kSampleTempoSyncList, ControlKind::DropDown);
    Fill(kSampleTempoSyncList, {localization::LangSample_VDJSample_TempoSyncMode_Flat(),
                                localization::LangSample_VDJSample_TempoSyncMode_Pitched(),
                                localization::LangSample_VDJSample_TempoSyncMode_SyncStart(),
                                localization::LangSample_VDJSample_TempoSyncMode_SyncLock()});
    if (header.Version >= 850) {
        platform::CreateControl(kSampleHeaderWindow,
                                {.number = kFirstLabel + 5, .kind = ControlKind::Label, .x = 560, .y = 5, .width = 230,
                                 .height = 40, .text = localization::LangSample_VDJSample_StemsToSwap(),
                                 .flags = platform::kLabelCentred});
        platform::CreateControl(kSampleHeaderWindow,
                                {.number = kSampleStemsList, .kind = ControlKind::ReportList, .x = 560, .y = 50,
                                 .width = 230, .height = 200, .text = localization::LangSample_VDJSample_StemsToSwap(),
                                 .flags = platform::kCheckBoxes | platform::kFullRowSelect | platform::kAlwaysShowSelection,
                                 .firstColumnWidth = 228});
        const std::u16string stems[5] = {
            localization::LangSample_VDJSample_StemsToSwap_Vocal(), localization::LangSample_VDJSample_StemsToSwap_Instruments(),
            localization::LangSample_VDJSample_StemsToSwap_Bass(), localization::LangSample_VDJSample_StemsToSwap_HiHats(),
            localization::LangSample_VDJSample_StemsToSwap_Kick()};
        if (header.HasStems) {
            for (int i = 0; i < 5; ++i) {
                platform::AddItem(kSampleStemsList, stems[i]);
                platform::SetItemChecked(kSampleStemsList, i, (shown.StemTicks & kStemBits[i]) != 0);
            }
        } else {
            NotAvailable(kSampleStemsList);
        }
        platform::SetControlState(kSampleStemsList, 0);
    }
    platform::SetControlState(kSamplePlayModeList, shown.PlayMode);
    platform::SetControlState(kSampleKeyList, shown.Key);
    platform::SetControlText(kSampleTempoField, shown.Tempo);
    platform::SetControlState(kSampleKeyMatchList, shown.KeyMatchMode);
    platform::SetControlState(kSampleTempoSyncList, shown.TempoSyncMode);
    platform::AddShortcut(kSampleHeaderWindow, platform::kKeyReturn, 0, kHeaderReturnEvent);
    platform::AddShortcut(kSampleHeaderWindow, platform::kKeyEscape, 0, kHeaderEscapeEvent);
    platform::SetFocusedControl(kSamplePlayModeList);
    return true;
}

SampleHeaderChoices ChoicesNow(const VDJSampleHeader& header) {
    SampleHeaderChoices now;
    now.PlayMode = platform::GetControlState(kSamplePlayModeList);
    now.Key = platform::GetControlState(kSampleKeyList);
    now.Tempo = platform::GetControlText(kSampleTempoField);
    now.KeyMatchMode = platform::GetControlState(kSampleKeyMatchList);
    now.TempoSyncMode = platform::GetControlState(kSampleTempoSyncList);
    if (header.HasStems) {
        for (int i = 0; i < 5; ++i) {
            if (platform::IsItemChecked(kSampleStemsList, i)) now.StemTicks |= kStemBits[i];
        }
    }
    return now;
}

}  // namespace

void EditVDJSampleFile(std::u16string_view path) {
    if (platform::FileSize(path) <= 0) return;
    // Held from the read until the file is replaced or the dialog ends, so
    // VirtualDJ neither reads a half-saved sample nor changes it meanwhile.
    platform::ExclusiveFile held;
    if (!held.Open(path)) return;
    std::string headerBytes;
    const auto header = ReadHeldSampleHeader(held, headerBytes);
    if (!header) return;
    const SampleHeaderChoices shown = ShownSampleHeaderChoices(*header);
    if (!OpenDialog(*header, shown)) return;
    for (;;) {
        const platform::Event event = platform::WaitEvent(-1);
        if (event.window == kSampleHeaderWindow && event.kind == platform::EventKind::Menu &&
            event.object == kHeaderEscapeEvent) {
            break;
        }
    }
    const SampleHeaderChanges changes = SampleHeaderChangesOnLeaving(*header, shown, ChoicesNow(*header));
    if (changes.Any() &&
        platform::ShowMessageBox(localization::LangSample_SaveSample(), localization::LangSample_SaveSampleHasChanged(),
                                 platform::kBoxYesNo, platform::WindowHandle(kSampleHeaderWindow)) == platform::kAnswerYes) {
        PatchSampleHeader(headerBytes, changes, *header);
        if (!SaveSampleHeader(path, held, headerBytes, ChangedSampleBytes(changes, *header))) {
            platform::ShowMessageBox(localization::LangError(), localization::LangSample_NoSaveSampleFile(),
                                     platform::kBoxOk, platform::WindowHandle(kSampleHeaderWindow));
        }
    }
    platform::CloseWindow(kSampleHeaderWindow);
}

}  // namespace sampler
