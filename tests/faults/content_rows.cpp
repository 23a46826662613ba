// The writers of VirtualDJ's map and pad files: the three files VirtualDJ
// reads from the program, the keyboard and controller maps, the pad pages.
#ifndef _WIN32

#include <string>

#include "content/controller_editor.h"
#include "content/controller_maps.h"
#include "content/custom_keymap.h"
#include "content/custom_pad_editor.h"
#include "content/keymap_sources.h"
#include "content/pad_manager.h"
#include "content/pad_pages.h"
#include "core/text.h"
#include "fault_bench.h"
#include "localization/named_texts.h"
#include "platform/host/gui_host.h"
#include "vdjlink/command_table.h"
#include "vdjlink/vdj_files.h"

namespace faults {
namespace {

namespace L = localization;
namespace host = platform::host;

std::u16string CustomMappers(Bench& b) { return b.Docs() + u"\\CustomMappers"; }
std::u16string Mappers(Bench& b) { return b.Docs() + u"\\Mappers"; }

const std::string kKeymap =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<mapper device=\"KEYBOARD\" author=\"Zo\xC3\xAB\" version=\"800\" date=\"2024\">\r\n"
    "  <info title=\"My Keys\" id=\"mykeys\" version=\"1.2\" />\r\n"
    "  <map value=\"SPACE\" action=\"play_pause\" />\r\n"
    "  <map value=\"CTRL+L\" action=\"load\" />\r\n"
    "</mapper>\r\n";

const std::string kControllerMap =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<mapper device=\"DDJ-400\" author=\"Zo\xC3\xAB\" version=\"800\">\r\n"
    "  <map value=\"PLAY\" action=\"play_pause\" />\r\n"
    "  <map value=\"CUE\" action=\"cue_stop\" />\r\n"
    "  <map value=\"PAD1\" action=\"pad_page 1\" />\r\n"
    "</mapper>\r\n";

// The program's files as an earlier start left them.
void ProgramsFiles(Bench& b) {
    UseSettings(b, UserSettingsXml());
    b.Write(b.Docs() + u"\\Devices\\Corvalen.xml", "<device name=\"CorvalenVellisto\" />\r\n");
    b.Write(Mappers(b) + u"\\Corvalen.xml", "<mapper device=\"CorvalenVellisto\" />\r\n");
    b.Write(Mappers(b) + u"\\KEYBOARD - AccessKeys.xml", "<mapper device=\"KEYBOARD\" />\r\n");
}

// Those, and the user's keyboard and controller maps.
void InstalledFiles(Bench& b) {
    ProgramsFiles(b);
    b.Write(CustomMappers(b) + u"\\KEYBOARD - CustomAccessKeys.xml", kKeymap);
    b.Write(CustomMappers(b) + u"\\DDJ-400 custom.xml", kControllerMap);
}

const std::string kCustomPage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<page>\r\n"
    "\t<pad1 name=\"Echo &amp; Out\">effect_active &apos;echo&apos;</pad1>\r\n"
    "\t<pad2 name=\"Loop\">loop 4</pad2>\r\n"
    "</page>\r\n";

std::vector<Writer> ContentWriters() {
    return {
        {.name = "VirtualDJ files",
         .prepare =
             [](Bench& b) {
                 ProgramsFiles(b);
                 // The user's own keyboard map and custom keymap, so the
                 // run writes the one and deploys the other.
                 b.Write(CustomMappers(b) + u"\\KEYBOARD - AccessKeys.xml", kKeymap);
                 b.Write(CustomMappers(b) + u"\\KEYBOARD - CustomAccessKeys.xml", kKeymap);
                 ASSERT_TRUE(vdjlink::SetupCommandData());
             },
         .run = [](Bench&) { return vdjlink::XtractVDJFiles(true, false); },
         .report = {.failure = {L::LangErrorCreatingDeviceFIle, L::LangErrorCreatingDeviceMapperFIle,
                                L::LangErrorCreatingAccessKeysFile}},
         // The custom keymap's copy in Mappers is made again from its source
         // at every start.
         .reported = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\Devices\\Corvalen.xml",
                      u"C:\\Users\\tester\\Documents\\VirtualDJ\\Mappers\\Corvalen.xml",
                      u"C:\\Users\\tester\\Documents\\VirtualDJ\\Mappers\\KEYBOARD - AccessKeys.xml"}},
        {.name = "VirtualDJ files with the custom keymap set aside",
         .prepare =
             [](Bench& b) {
                 ProgramsFiles(b);
                 b.Write(CustomMappers(b) + u"\\KEYBOARD - CustomAccessKeys.xml", kKeymap);
                 b.Write(CustomMappers(b) + u"\\KEYBOARD - CustomAccessKeys.xml.bak", "an older keymap\r\n");
                 b.Write(Mappers(b) + u"\\KEYBOARD - CustomAccessKeys.xml", "its deployed copy\r\n");
                 ASSERT_TRUE(vdjlink::SetupCommandData());
             },
         .run = [](Bench&) { return vdjlink::XtractVDJFiles(true, true); },
         // The next start writes the files again and deploys whichever keymap
         // the source holds; a reset that ended before the default took the
         // source's place is asked for again.
         .next =
             [](Bench& b) {
                 const bool written = vdjlink::XtractVDJFiles(true, false);
                 if (b.Read(CustomMappers(b) + u"\\KEYBOARD - CustomAccessKeys.xml") != kKeymap) return written;
                 return vdjlink::XtractVDJFiles(true, true);
             },
         .report = {.failure = {L::LangErrorCreatingDeviceFIle, L::LangErrorCreatingDeviceMapperFIle,
                                L::LangErrorCreatingAccessKeysFile}},
         // The copy in Mappers is made again from the source at every start.
         .reported = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\Devices\\Corvalen.xml",
                      u"C:\\Users\\tester\\Documents\\VirtualDJ\\Mappers\\Corvalen.xml",
                      u"C:\\Users\\tester\\Documents\\VirtualDJ\\Mappers\\KEYBOARD - AccessKeys.xml",
                      u"C:\\Users\\tester\\Documents\\VirtualDJ\\CustomMappers\\KEYBOARD - CustomAccessKeys.xml"}},
        {.name = "keymap deployment",
         .prepare = InstalledFiles,
         .run =
             [](Bench&) {
                 content::CheckCustomKeyMapFile();
                 return true;
             },
         .report = {.byResult = false,
                    .quiet = "the copies in Mappers are made again from their sources at every start and after "
                             "every import; a failed copy leaves the earlier one"}},
        {.name = "custom keymap import",
         .prepare =
             [](Bench& b) {
                 InstalledFiles(b);
                 std::string imported = kKeymap;
                 imported.replace(imported.find("load"), 4, "unload");
                 b.Write(b.Folders().Documents() + u"\\Keys\\Better Keys.xml", imported);
                 b.Write(b.Folders().Documents() + u"\\Keys\\Better Keys.html", "<html>help</html>\r\n");
             },
         .run =
             [](Bench& b) {
                 AnswerYesTo({L::LangRUSureUwantToImportCustomAccessKeysFile()});
                 // The file is chosen once the question is answered.
                 host::SetDialogObserver([file = b.Folders().Documents() + u"\\Keys\\Better Keys.xml"](
                                             const host::ShownDialog& d) {
                     if (d.text == L::LangRUSureUwantToImportCustomAccessKeysFile()) host::QueueAnswer(file);
                 });
                 content::ImportCustomKeymap();
                 return true;
             },
         .report = {.byResult = false,
                    .failure = {L::LangVDJDocsWriteError},
                    .success = L::LangImportCustomKeymapOK},
         .reported = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\CustomMappers\\KEYBOARD - CustomAccessKeys.xml"},
         .backups = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\CustomMappers\\KEYBOARD - CustomAccessKeys.xml.bak"}},
        {.name = "performance keymap",
         .prepare = InstalledFiles,
         .run =
             [](Bench&) {
                 AnswerYesTo();
                 content::UsePerformanceKeymap();
                 return true;
             },
         .report = {.byResult = false, .failure = {L::LangVDJDocsWriteError}, .success = L::LangCustomKeymapInfo},
         .reported = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\CustomMappers\\KEYBOARD - CustomAccessKeys.xml"},
         .backups = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\CustomMappers\\KEYBOARD - CustomAccessKeys.xml.bak"}},
        {.name = "controller map import",
         .prepare =
             [](Bench& b) {
                 InstalledFiles(b);
                 std::string map = kControllerMap;
                 map.replace(map.find("DDJ-400"), 7, "DDJ-800");
                 b.Write(b.Folders().Documents() + u"\\Maps\\DDJ-800 mine.xml", map);
             },
         .run =
             [](Bench& b) {
                 host::QueueAnswer(b.Folders().Documents() + u"\\Maps\\DDJ-800 mine.xml");
                 content::ImportCustomControllerMap();
                 return true;
             },
         .report = {.byResult = false,
                    .failure = {L::LangControllerMapNotSaved, L::LangVDJDocsWriteError},
                    .success = L::LangControllerMapSaved},
         .nextRunDiffers = "importing a map whose source is in place already adds its device to VirtualDJ's list of "
                           "controllers to notify, as every import over an earlier one does",
         .changeStored =
             [](Bench& b) {
                 std::string map = kControllerMap;
                 map.replace(map.find("DDJ-400"), 7, "DDJ-800");
                 const std::string registered = core::ToUtf8(content::ControllerSettingsLine(u"DDJ-800", u"DDJ-800 mine"));
                 return b.Read(CustomMappers(b) + u"\\DDJ-800 mine.xml") == map &&
                        b.Read(b.Docs() + u"\\settings.xml").find(registered) != std::string::npos;
             }},
        {.name = "controller editor",
         .prepare = InstalledFiles,
         .run =
             [](Bench&) {
                 AnswerYesTo({L::LangControllerAddHelpMode(), L::LangSaveControllerConfigFile()});
                 Bench::Play({Bench::Select(content::kControllerChooserList, 0), Bench::Key(platform::kKeyReturn),
                              Bench::Key('H'), Bench::Key(platform::kKeyEscape)},
                             [] { content::OpenControllerEditor(); });
                 return true;
             },
         .report = {.byResult = false,
                    .failure = {L::LangControllerMapNotSaved},
                    .success = L::LangControllerConfigUpdated}},
        {.name = "built-in pad pages",
         .prepare =
             [](Bench& b) {
                 for (std::u16string_view page : content::BuiltInPadPages) {
                     b.Write(content::PadsFolderPath() + u"\\" + std::u16string(page),
                             content::BuiltInPadPageBytes(page));
                 }
                 // One page lost, one cut short.
                 std::filesystem::remove(b.Folders().Native(content::PadsFolderPath() + u"\\hotcues.xml"));
                 b.Write(content::PadsFolderPath() + u"\\equalizer.xml", "<page>\r\n");
             },
         .run =
             [](Bench&) {
                 content::ExtractPadPages(0);
                 return true;
             },
         .report = {.byResult = false,
                    .quiet = "written at every start while missing or damaged: a failed page stays as it was and is "
                             "written again at the next start"},
         .backups = {u"C:\\Users\\tester\\Documents\\VirtualDJ\\Pads\\equalizer.xml.bak"}},
        {.name = "custom pad page editor",
         .prepare = [](Bench& b) { b.Write(content::PadsFolderPath() + u"\\custom.xml", kCustomPage); },
         .run =
             [](Bench&) {
                 Bench::Play({Bench::Select(content::kPadEditorList, 0), Bench::Key(platform::kKeyReturn),
                              Bench::Type(content::kPadDialogName, u"Echo \"Out\""), Bench::Key(platform::kKeyReturn),
                              Bench::Key(platform::kKeyReturn), Bench::Key(platform::kKeyEscape)},
                             [] { content::OpenCustomPadPageEditor(); });
                 return true;
             },
         .report = {.byResult = false, .failure = {L::LangPadPageFileError}}},
        {.name = "pad page manager",
         .prepare =
             [](Bench& b) {
                 UseSettings(b, UserSettingsXml("<options>\r\n", "<options>\r\n\t\t<padsPagesHidden>slicer</padsPagesHidden>\r\n"));
             },
         .run =
             [](Bench&) {
                 Bench::Play({Bench::Select(content::kPadManagerList, 11), Bench::Key(platform::kKeyReturn),
                              Bench::Key(platform::kKeyEscape)},
                             [] { content::PadPagesManagerList(0, u"manage", 0); });
                 return true;
             },
         .report = {.byResult = false, .failure = {L::LangVDJDocsWriteError}}},
    };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Content, Bench, testing::ValuesIn(ContentWriters()), RowName);

}  // namespace faults

#endif
