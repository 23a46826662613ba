// The bank manager and the pack commands driven through the headless
// windows: keys, answers to their dialogs, and what they leave on disk.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "content/pad_manager.h"
#include "content/services.h"
#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "sampler/bank_editor.h"
#include "sampler/bank_manager.h"
#include "sampler/bank_pack.h"
#include "sampler/bank_pack_commands.h"
#include "sampler/sample_header_editor.h"
#include "sampler/quick_select.h"
#include "sampler/sampler_docs.h"
#include "sampler/services.h"
#include "shell/main_menu.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "support/test_env.h"
#include "support/window_test.h"
#include "vdjlink/vdj_files.h"
#include "vdjsettings/services.h"
#include "vdjsettings/vdjsettings_fixture.h"

namespace {

using platform::host::DialogKind;
using platform::host::ShownDialog;
using namespace sampler;

std::string Bank(const std::string& samples, const std::string& attributes = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank" + attributes + ">\r\n" + samples +
           "</samplerbank>\r\n";
}

std::string Sample(const std::string& path) { return "\t<sample path=\"" + path + "\" />\r\n"; }

class BankManager : public testsupport::WindowTest {
protected:
    void SetUp() override {
        platform::host::ResetGui();
        core::ResetSettings();
        localization::SetNamedTexts(localization::EnglishNamedTexts());
        docs = folders.Documents() + u"\\VirtualDJ";
        root = samplertest::UseSamplerRoot(folders, docs);
        SampleExportFolder().clear();
        SampleImportFolder().clear();
        ASSERT_TRUE(platform::OpenWindow({.number = core::kMainWindow, .title = u"main", .width = 630, .height = 460}));
    }
    void TearDown() override {
        shell::EmptyAllSeams();
        vdjlink::SetMapperPlaceholderProcessor(nullptr);
        vdjlink::SetCustomKeyMapRefresher(nullptr);
        vdjlink::SetPadPageInstaller(nullptr);
        SetSampleBanksManagerList(nullptr);
        platform::host::ResetGui();
        core::ResetSettings();
        core::Identity().VDJDocsPath.clear();
    }

    // Runs `call`; each step runs when the code waits for the user.
    void Run(std::vector<Step> steps, const std::function<void()>& call) {
        WindowTest::Run(std::move(steps), call);
        EXPECT_FALSE(platform::IsWindowOpen(kBankManagerWindow));
    }
    std::int32_t RunManager(int mode, SampleBankEntry& entry, std::vector<Step> steps) {
        std::int32_t result = -1;
        Run(std::move(steps), [&] { result = SampleBanksManagerList(mode, entry, platform::WindowHandle(core::kMainWindow)); });
        return result;
    }
    static Step Select(int row) {
        return [=] { platform::host::SelectItem(kBankManagerList, row); };
    }
    static std::vector<std::u16string> Rows() {
        std::vector<std::u16string> rows;
        const auto info = platform::host::ControlInfo(kBankManagerList);
        if (info) rows = info->items;
        return rows;
    }
    bool Exists(const std::u16string& relative) const { return platform::FileSize(root + relative) != -1; }
    int RowOf(const std::u16string& prefix) const {
        const auto rows = Rows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].starts_with(prefix)) return static_cast<int>(i);
        }
        return -1;
    }

    std::u16string docs;
    std::u16string root;
};

TEST_F(BankManager, ListsEveryBankWithItsCountAndChoosesWithReturn) {
    folders.Write(root + u"Drums.xml", Bank(Sample("Drums\\a.wav") + Sample("Drums\\b.wav"), " stemswap=\"yes\""));
    folders.Write(root + u"Kit.bank\\bank.xml", Bank(Sample("k.wav"), " locked=\"yes\""));
    folders.Write(root + u"Kit.bank\\second.xml", Bank(""));
    folders.Write(root + u"Upper.XML", Bank(Sample("x.wav")));
    folders.Write(root + u"OneLine.xml", "<samplerbank><sample path=\"a.wav\" /><sample path=\"b.wav\" /></samplerbank>");
    folders.Write(root + u"notes.txt", "not a bank");
    std::filesystem::create_directory_symlink(folders.Native(docs), folders.Native(root + u"Linked"));

    SampleBankEntry entry;
    entry.Name = u"untouched";
    std::vector<std::u16string> rows;
    EXPECT_EQ(RunManager(2, entry,
                         {[&] {
                              rows = Rows();
                              EXPECT_EQ(platform::GetWindowTitle(kBankManagerWindow), u"Select Sample Bank.");
                              EXPECT_EQ(platform::FocusedControl(), kBankManagerList);
                          },
                          Key(platform::kKeyReturn),  // no row: nothing
                          Key(platform::kKeyEscape)}),
              0);
    EXPECT_EQ(entry.Name, u"untouched");
    std::vector<std::u16string> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    // The reader counts every sample element, also on a bank's single line.
    EXPECT_EQ(sorted, (std::vector<std::u16string>{u"Drums (Stem Swap SampleBank) : (2 Samples)", u"Kit : (0 Samples)",
                                                   u"Kit : (1 Samples)", u"OneLine : (2 Samples)"}));

    int kit = -1;
    EXPECT_EQ(RunManager(0, entry, {[&] { kit = RowOf(u"Kit : (1"); }, [&] { platform::host::SelectItem(kBankManagerList, kit); },
                                    Key(platform::kKeyReturn)}),
              1);
    EXPECT_EQ(entry.Name, u"Kit.bank");
    EXPECT_EQ(entry.BankFolder, u"Kit.bank\\");
    EXPECT_EQ(entry.SampleFolder, u"Kit.bank\\");
    EXPECT_EQ(entry.BankFile, u"bank.xml");
    EXPECT_EQ(entry.Locked, 1);
    EXPECT_EQ(entry.StemSwap, 0);
    EXPECT_EQ(entry.SampleCount, 1);

    // No root: nothing opens.
    folders.Write(docs + u"\\settings.xml",
                  vdjtest::SettingsFile("\t\t<samplerRootFolder>C:\\Missing\\Sampler</samplerRootFolder>\r\n"));
    std::filesystem::remove_all(folders.Native(root));
    EXPECT_EQ(RunManager(0, entry, {}), 0);
}

TEST_F(BankManager, DeleteRemovesTheBankItsOwnSamplesAndTheEmptiedFolder) {
    folders.Write(root + u"Kit.bank\\bank.xml", Bank(Sample("a.wav") + Sample("b.wav")));
    folders.Write(root + u"Kit.bank\\a.wav", "a");
    folders.Write(root + u"Kit.bank\\b.wav", "b");
    folders.Write(root + u"Drums.xml", Bank(Sample("Drums\\a.wav") + Sample("Drums/shared.wav")));
    folders.Write(root + u"Drums\\a.wav", "a");
    folders.Write(root + u"Drums\\shared.wav", "shared");
    folders.Write(root + u"Other.xml", Bank(Sample("Drums\\shared.wav")));
    folders.Write(root + u"Far.xml", Bank(Sample("C:\\Music\\hit.wav") + Sample("..\\..\\settings.xml")));

    SampleBankEntry entry;
    auto remove = [&](const std::u16string& prefix, int answer) {
        int row = -1;
        return RunManager(1, entry, {[&, prefix] { row = RowOf(prefix); },
                                     [&] { platform::host::SelectItem(kBankManagerList, row); },
                                     Answer(answer, platform::kKeyDelete), Key(platform::kKeyEscape)});
    };
    // No keeps everything.
    EXPECT_EQ(remove(u"Kit", 7), 0);
    EXPECT_TRUE(Exists(u"Kit.bank\\bank.xml") && Exists(u"Kit.bank\\a.wav"));

    platform::host::ClearShownDialogs();
    remove(u"Kit", platform::kAnswerYes);
    EXPECT_FALSE(Exists(u"Kit.bank"));
    EXPECT_EQ(BoxTexts().back(), u"sample bank Kit.bank deleted successfully");

    // A sample another bank names stays, so its folder stays too.
    remove(u"Drums", platform::kAnswerYes);
    EXPECT_FALSE(Exists(u"Drums.xml"));
    EXPECT_FALSE(Exists(u"Drums\\a.wav"));
    EXPECT_TRUE(Exists(u"Drums\\shared.wav"));
    EXPECT_EQ(BoxTexts().back(), u"sample bank Drums deleted successfully");

    // Samples outside the root are never deleted; the bank file goes.
    remove(u"Far", platform::kAnswerYes);
    EXPECT_FALSE(Exists(u"Far.xml"));
    EXPECT_TRUE(platform::FileSize(docs + u"\\settings.xml") > 0);
    EXPECT_EQ(BoxTexts().back(), u"sample bank Far deleted, but some samples could not be deleted.");
    EXPECT_EQ(platform::FileSize(root.substr(0, root.size() - 1)), -2);  // the root stays
    std::vector<std::u16string> rows;
    RunManager(1, entry, {[&] { rows = Rows(); }, Key(platform::kKeyEscape)});
    EXPECT_EQ(rows, std::vector<std::u16string>{u"Other : (1 Samples)"});
}

TEST_F(BankManager, MenuCommandsExportAndImportThroughTheManagerAndChoosers) {
    sampler::RegisterServices();
    folders.Write(root + u"Drums.xml", Bank(Sample("Drums\\a.wav")));
    folders.Write(root + u"Drums\\a.wav", "a sample");
    const std::u16string out = folders.Documents() + u"\\Out";
    platform::CreateFolder(out);
    platform::host::SetDialogObserver([&](const ShownDialog& d) {
        if (d.kind == DialogKind::Folder) {
            EXPECT_EQ(d.title, localization::LangSamplerExportSaveTo());
        }
    });
    Run({Select(0), [&] {
             platform::host::QueueAnswer(out + u"\\");
             platform::host::PressKey(platform::kKeyReturn);
         }},
        [] { shell::RunMenuSeam(shell::ExportSampleBankItem); });
    EXPECT_EQ(BoxTexts().back(), localization::LangSamplerExportSaved() + u" " + out + u"\\Drums.msp");
    EXPECT_EQ(SampleExportFolder(), out + u"\\");

    // Overwrite: No keeps the earlier pack and says nothing more.
    const std::size_t boxes = BoxTexts().size();
    Run({Select(0), [&] {
             platform::host::QueueAnswer(out + u"\\");
             platform::host::QueueAnswer(7);
             platform::host::PressKey(platform::kKeyReturn);
         }},
        [] { shell::RunMenuSeam(shell::ExportSampleBankItem); });
    EXPECT_EQ(BoxTexts().size(), boxes + 1);
    EXPECT_EQ(BoxTexts().back(), localization::LangSampleExportFileAlreadyExists());

    // Import into an emptied root, then again: the question comes once.
    std::filesystem::remove_all(folders.Native(root));
    platform::CreateFolder(docs + u"\\Sampler");
    platform::host::QueueAnswer(out + u"\\Drums.msp");
    shell::RunMenuSeam(shell::ImportSampleBankItem);
    EXPECT_EQ(BoxTexts().back(), localization::LangSampleImportSuccess());
    EXPECT_EQ(folders.Read(root + u"Drums\\a.wav"), "a sample");
    EXPECT_EQ(SampleImportFolder(), out + u"\\");
    platform::host::QueueAnswer(out + u"\\Drums.msp");
    platform::host::QueueAnswer(platform::kAnswerYes);
    shell::RunMenuSeam(shell::ImportSampleBankItem);
    const auto texts = BoxTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], localization::LangSample_BankAlreadyExists());
    EXPECT_EQ(texts.back(), localization::LangSampleImportSuccess());

    // Noise named ".msp" fails with the message and writes nothing.
    folders.Write(out + u"\\noise.msp", "PK\x03\x04 not really");
    platform::host::QueueAnswer(out + u"\\noise.msp");
    shell::RunMenuSeam(shell::ImportSampleBankItem);
    EXPECT_EQ(BoxTexts().back(), localization::LangSampleImportFailed());
}

// The menu item opens the sampler's quick-select window; Return on a row
// chooses a bank in the manager and only that row's entry takes its name,
// and the menu item then puts the name into the keyboard map.
TEST_F(BankManager, QuickSelectMenuItemAssignsTheChosenBankToTheSelectedKey) {
    content::RegisterServices();
    sampler::RegisterServices();
    LoadQuickSelectSamplerBankTable();
    folders.Write(root + u"Kit.bank\\bank.xml", Bank(Sample("k.wav")));
    auto entries = [] { return core::WithSettings([](core::Settings& s) { return s.QuickSelectSamplerBankList; }); };
    const std::vector<core::QuickSelectEntry> before = entries();
    auto quickRows = [] {
        const auto info = platform::host::ControlInfo(content::kQuickSelectList);
        return info ? info->items : std::vector<std::u16string>{};
    };
    auto chooserIsOpenToSelect = [] {
        EXPECT_EQ(platform::GetWindowTitle(kBankManagerWindow), u"Select Sample Bank.");
    };
    Run({[&] {
             EXPECT_EQ(platform::GetWindowTitle(content::kQuickSelectWindow), u"Quick Select Sampler Bank Manager");
             const auto list = platform::host::ControlInfo(content::kQuickSelectList);
             ASSERT_TRUE(list);
             EXPECT_EQ(list->columnTitles, (std::vector<std::u16string>{u"Key", u"Sampler Bank"}));
             const std::vector<std::u16string> rows = quickRows();
             ASSERT_EQ(rows.size(), 10u);
             EXPECT_EQ(rows[0], u"1\nAUDIO FX");
             EXPECT_EQ(rows[3], u"4\nVIDEO & SCRATCH");
             EXPECT_EQ(rows[9], u"10\nFAMOUS");
             EXPECT_EQ(platform::FocusedControl(), content::kQuickSelectList);
             EXPECT_EQ(platform::GetControlState(content::kQuickSelectList), -1);
         },
         // Return without a row: the manager opens and its choice is dropped.
         Key(platform::kKeyReturn), chooserIsOpenToSelect, Select(0), Key(platform::kKeyReturn),
         // Row 10, the manager left with Escape: nothing changes.
         [] { platform::host::SelectItem(content::kQuickSelectList, 9); }, Key(platform::kKeyReturn),
         Key(platform::kKeyEscape),
         [&] { EXPECT_EQ(quickRows()[9], u"10\nFAMOUS"); },
         // Row 10, a bank chosen: the row shows it and stays selected.
         Key(platform::kKeyReturn), chooserIsOpenToSelect, Select(0), Key(platform::kKeyReturn),
         [&] {
             EXPECT_EQ(quickRows()[9], u"10\nKit.bank");
             EXPECT_EQ(platform::GetControlState(content::kQuickSelectList), 9);
         },
         Key(platform::kKeyEscape)},
        [] {
            bool quit = false;
            EXPECT_TRUE(shell::RunMenuEvent(shell::SampleBankQuickSelectItem, quit));
        });
    EXPECT_FALSE(platform::IsWindowOpen(content::kQuickSelectWindow));
    std::vector<core::QuickSelectEntry> expected = before;
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(expected[9].SettingName, u"SamplerBankQS0");
    expected[9].Value = u"Kit.bank";
    const std::vector<core::QuickSelectEntry> after = entries();
    ASSERT_EQ(after.size(), expected.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].SettingName, expected[i].SettingName) << i;
        EXPECT_EQ(after[i].Value, expected[i].Value) << i;
    }
    const std::string map = folders.Read(docs + u"\\Mappers\\KEYBOARD - AccessKeys.xml");
    const std::size_t line = map.find("<map value=\"CTRL+ALT+SHIFT+NUM0\"");
    ASSERT_NE(line, std::string::npos);
    const std::string text = map.substr(line, map.find('\n', line) - line);
    EXPECT_NE(text.find("sampler_bank &quot;Kit.bank&quot;"), std::string::npos) << text;
}

TEST_F(BankManager, TheEditorOpensABankAndEditsASampleThroughTheRealWindows) {
    sampler::RegisterServices();
    std::string header(200, '\0');
    header.replace(0, 6, std::string("VDJS\x52\x03", 6));  // version 850
    header[8] = 121;                                       // the header's length
    folders.Write(root + u"Kit.bank\\bank.xml", Bank(Sample("k.vdjsample")));
    folders.Write(root + u"Kit.bank\\k.vdjsample", header);
    WindowTest::Run({[] { platform::host::PressKey('O'); },
                     [] {
                         EXPECT_TRUE(platform::IsWindowOpen(kBankManagerWindow));
                         platform::host::SelectItem(kBankManagerList, 0);
                     },
                     [] { platform::host::PressKey(platform::kKeyReturn); },
                     [] { platform::host::SelectItem(kSampleList, 0); },
                     [] { platform::host::PressKey(platform::kKeyReturn); },
                     [] {
                         EXPECT_TRUE(platform::IsWindowOpen(kSampleHeaderWindow));
                         platform::host::PressKey(platform::kKeyEscape);
                     },
                     [] { platform::host::PressKey(platform::kKeyEscape); }},
                    [] { OpenSamplerEditor(); });
    EXPECT_EQ(folders.Read(root + u"Kit.bank\\k.vdjsample"), header);
}

}  // namespace

#endif
