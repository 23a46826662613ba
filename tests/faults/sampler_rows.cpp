// The writers of the sampler's files: bank files, bank packs and the
// headers of .vdjsample files.
#ifndef _WIN32

#include <cstring>
#include <string>

#include "core/main_window_controls.h"
#include "fault_bench.h"
#include "localization/named_texts.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "sampler/bank_editor.h"
#include "sampler/bank_manager.h"
#include "sampler/bank_pack.h"
#include "sampler/bank_pack_commands.h"
#include "sampler/sample_header_editor.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "support/sample_files.h"

namespace faults {
namespace {

namespace L = localization;
namespace host = platform::host;

std::u16string Root(Bench& b) { return b.Docs() + u"\\Sampler\\"; }

// settings.xml naming "Sampler" below VirtualDJ's folder as the sampler root.
void SamplerSettings(Bench& b) {
    UseSettings(b, UserSettingsXml("C:\\Users\\Zo\xC3\xAB\\Documents\\VirtualDJ\\Sampler", "Sampler"));
}

std::string Bank(const std::string& samples, const std::string& attributes = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank" + attributes + ">\r\n" + samples +
           "</samplerbank>\r\n";
}

// A legacy bank "Drums.xml" beside its folder of samples.
void Drums(Bench& b) {
    SamplerSettings(b);
    b.Write(Root(b) + u"Drums.xml",
            Bank("\t<sample path=\"Drums\\kick.wav\" slot=\"0\" col=\"0\" />\r\n"
                 "\t<sample path=\"Drums\\snare.wav\" slot=\"1\" col=\"1\" />\r\n"
                 "\t<sample path=\"Drums\\hat.wav\" slot=\"2\" col=\"2\" />\r\n",
                 " locked=\"yes\""));
    b.Write(Root(b) + u"Drums\\kick.wav", "RIFF kick");
    b.Write(Root(b) + u"Drums\\snare.wav", "RIFF snare");
    b.Write(Root(b) + u"Drums\\hat.wav", "RIFF hat");
}

// The folder of bank packs, made when missing.
std::u16string Packs(Bench& b) {
    const std::u16string packs = b.Folders().Documents() + u"\\Packs\\";
    std::filesystem::create_directories(b.Folders().Native(packs));
    return packs;
}

// The bank manager deletes the first bank it lists, after its question.
bool DeleteFirstBank(Bench&) {
    AnswerYesTo();
    sampler::SampleBankEntry entry;
    Bench::Play({Bench::Select(sampler::kBankManagerList, 0), Bench::Key(platform::kKeyDelete),
                 Bench::Key(platform::kKeyEscape)},
                [&] { sampler::SampleBanksManagerList(1, entry, platform::WindowHandle(core::kMainWindow)); });
    return true;
}

const Report kBankDeletionReport = {
    .byResult = false, .failure = {Literal(u"could not be deleted")}, .success = Literal(u"deleted successfully")};

std::vector<Writer> SamplerWriters() {
    return {
        {.name = "sampler bank editor",
         .prepare = Drums,
         .start = [](Bench&) { sampler::SampleEditorFolder().clear(); },
         .run =
             [](Bench&) {
                 Bench::Play({Bench::Key('O'), Bench::Select(sampler::kBankManagerList, 0),
                              Bench::Key(platform::kKeyReturn), Bench::Select(sampler::kSampleList, 2),
                              Bench::Key(platform::kKeyUp, platform::kShift), Bench::Key(platform::kKeyEscape)},
                             [] { sampler::OpenSamplerEditor(); });
                 return true;
             },
         .report = {.byResult = false, .failure = {L::LangSample_NoCreateSampleXML}}},
        {.name = "sampler bank manager",
         .prepare =
             [](Bench& b) {
                 SamplerSettings(b);
                 b.Write(Root(b) + u"Kit.bank\\bank.xml",
                         Bank("\t<sample path=\"a.wav\" />\r\n\t<sample path=\"b.wav\" />\r\n"));
                 b.Write(Root(b) + u"Kit.bank\\a.wav", "RIFF a");
                 b.Write(Root(b) + u"Kit.bank\\b.wav", "RIFF b");
             },
         .run = DeleteFirstBank,
         .report = kBankDeletionReport},
        // The bank file in the root, its samples in a folder beside it.
        {.name = "sampler bank manager, a legacy bank",
         .prepare = Drums,
         .run = DeleteFirstBank,
         .report = kBankDeletionReport},
        {.name = "bank pack export",
         .prepare =
             [](Bench& b) {
                 Drums(b);
                 b.Write(Packs(b) + u"Drums.msp", "an earlier pack");
             },
         .start = [](Bench&) { sampler::SampleExportFolder().clear(); },
         .run =
             [](Bench& b) {
                 AnswerYesTo();
                 const std::u16string packs = Packs(b);
                 Bench::Play({Bench::Select(sampler::kBankManagerList, 0),
                              [packs] {
                                  host::QueueAnswer(packs);
                                  host::PressKey(platform::kKeyReturn);
                              }},
                             [] { shell::RunMenuSeam(shell::ExportSampleBankItem); });
                 return true;
             },
         .report = {.byResult = false,
                    .failure = {L::LangWarningExportAddiingFiles},
                    .success = L::LangSamplerExportSaved}},
        {.name = "bank pack import",
         .prepare =
             [](Bench& b) {
                 Drums(b);
                 // The pack of a newer Drums, exported earlier.
                 b.Write(Root(b) + u"Drums\\kick.wav", "RIFF a harder kick");
                 b.Write(Root(b) + u"Drums\\clap.wav", "RIFF clap");
                 b.Write(Root(b) + u"Drums.xml", Bank("\t<sample path=\"Drums\\kick.wav\" />\r\n"
                                                      "\t<sample path=\"Drums\\clap.wav\" />\r\n"));
                 const sampler::SampleBankEntry bank{u"Drums", u"", u"Drums.xml", u"Drums\\", 0, 0, 0};
                 ASSERT_EQ(sampler::WriteSampleBankPack(Root(b), bank, sampler::PackSamplePaths(Root(b), bank),
                                                        Packs(b) + u"Drums.msp"),
                           sampler::PackWrite::Written);
                 std::filesystem::remove(b.Folders().Native(Root(b) + u"Drums\\clap.wav"));
                 Drums(b);
             },
         .start = [](Bench&) { sampler::SampleImportFolder().clear(); },
         .run =
             [](Bench& b) {
                 AnswerYesTo();
                 host::QueueAnswer(Packs(b) + u"Drums.msp");
                 shell::RunMenuSeam(shell::ImportSampleBankItem);
                 return true;
             },
         .report = {.byResult = false,
                    .failure = {L::LangSampleImportFailed},
                    .success = L::LangSampleImportSuccess},
         // The names under which replaced files wait until the last is in place.
         .temporaryEndings = {".replaced"}},
        {.name = "sample header",
         .prepare =
             [](Bench& b) {
                 SamplerSettings(b);
                 b.Write(Root(b) + u"Drums\\kick.vdjsample", testsupport::VdjSampleFile(852, 0, 3000));
             },
         .run =
             [](Bench& b) {
                 AnswerYesTo();
                 const std::u16string path = Root(b) + u"Drums\\kick.vdjsample";
                 Bench::Play({[] {
                                  platform::SetFocusedControl(sampler::kSampleStemsList);
                                  host::SelectItem(sampler::kSampleStemsList, 1);
                              },
                              Bench::Key(platform::kKeySpace), Bench::Key(platform::kKeyEscape)},
                             [&] {
                                 // The header editor opens over the bank editor.
                                 platform::OpenWindow({.number = sampler::kSamplerEditorWindow, .title = u"editor",
                                                       .width = 800, .height = 400, .ownerWindow = core::kMainWindow});
                                 sampler::EditVDJSampleFile(path);
                                 platform::CloseWindow(sampler::kSamplerEditorWindow);
                             });
                 return true;
             },
         .report = {.byResult = false, .failure = {L::LangSample_NoSaveSampleFile}}},
    };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Sampler, Bench, testing::ValuesIn(SamplerWriters()), RowName);

}  // namespace faults

#endif
