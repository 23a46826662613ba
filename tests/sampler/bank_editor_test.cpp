// The bank editor driven through the headless windows: keys, answers to its
// dialogs, and what it leaves on disk.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/file_helpers.h"
#include "core/main_window_controls.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "embedded/Fixtures_sampler.h"
#include "localization/named_texts.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "platform/host/speech_host.h"
#include "sampler/bank_editor.h"
#include "sampler/sampler_docs.h"
#include "sampler/services.h"
#include "shell/menu_events.h"
#include "shell/seams.h"
#include "shell/shell_seams.h"
#include "support/window_test.h"
#include "vdjsettings/services.h"
#include "vdjsettings/vdjsettings_fixture.h"

namespace {

using namespace sampler;

// A .vdjsample file's first bytes with the given header version.
std::string VdjSample(int version) {
    // The layout is a four-byte signature, then the version as two bytes with the low byte first,
    // then filler. For 851 (0x353) the two version bytes are 0x53 then 0x03.
    std::string bytes = "VDJS";
    bytes += static_cast<char>(version & 0xFF);
    bytes += static_cast<char>((version >> 8) & 0xFF);
    bytes += "rest of the header";
    return bytes;
}

// SetUp clears the editor's remembered folder and both hooks, so each test starts without them. A
// null bank-manager hook is how the tests model a build without that function. TearDown clears the
// hooks again.
class BankEditor : public testsupport::WindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWithNvda());
        docs = folders.Documents() + u"\\VirtualDJ";
        // The joins below, such as root + u"Drums.xml", show that root ends with a backslash.
        root = samplertest::UseSamplerRoot(folders, docs);
        SampleEditorFolder().clear();
        SetSampleBanksManagerList(nullptr);
        SetEditVDJSampleFile(nullptr);
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow());
    }
    void TearDown() override {
        SetSampleBanksManagerList(nullptr);
        SetEditVDJSampleFile(nullptr);
        EndWithNvda();
    }

    // Runs the editor; each step runs when the editor waits for the user.
    // The editor must be closed by the last step.
    void Run(std::vector<Step> steps) {
        // The base Run opens the editor through the lambda and feeds the steps. Afterwards the
        // editor must be closed, so every step list ends with Escape or a close request.
        WindowTest::Run(std::move(steps), [] { OpenSamplerEditor(); });
        EXPECT_FALSE(platform::IsWindowOpen(kSamplerEditorWindow));
    }
    static Step Select(int row) {
        // Rows are zero-based, so Select(0) makes the first sample current.
        return [=] { platform::host::SelectItem(kSampleList, row); };
    }
    static std::vector<std::u16string> Rows() {
        // Each item's raw text joins its columns with newlines, such as "1\nkick\nAvailable" for
        // slot, name and status.
        std::vector<std::u16string> rows;
        for (int i = 0; i < platform::CountItems(kSampleList); ++i) {
            rows.push_back(platform::host::ControlInfo(kSampleList)->items[static_cast<std::size_t>(i)]);
        }
        return rows;
    }
    // A size of -1 is taken as no file at that path.
    bool Exists(std::u16string_view path) const { return platform::FileSize(path) != -1; }
    std::string Read(std::u16string_view path) const { return folders.Read(path); }

    // A legacy bank "Drums" with the given sample lines, its files present.
    void LegacyBank(const std::vector<std::u16string>& names, std::string flags = "") {
        // The flags text goes straight after the element name, so it must begin with a blank, as
        // in " locked=\"yes\"".
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank" + flags + ">\r\n";
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string n = core::ToUtf8(names[i]);
            // Each sample gets slot and col equal to its index. Its file is written as a
            // version-851 header for .vdjsample names, and as "RIFF" otherwise.
            text += "\t<sample path=\"Drums\\" + n + "\" slot=\"" + std::to_string(i) + "\" col=\"" +
                    std::to_string(i) + "\" />\r\n";
            folders.Write(root + u"Drums\\" + names[i],
                          core::Contains(names[i], u".vdjsample") ? VdjSample(851) : std::string("RIFF"));
        }
        text += "</samplerbank>\r\n";
        folders.Write(root + u"Drums.xml", text);
    }
    // The bank manager chooses the legacy bank Drums.
    void ChooseDrums(int* calls = nullptr) {
        // The hook expects mode 0 with the editor window as owner, and counts its calls when
        // asked. It fills the entry for the legacy bank Drums (file Drums.xml, folder Drums\) and
        // returns 1.
        SetSampleBanksManagerList([calls](std::int32_t mode, SampleBankEntry& entry, std::intptr_t owner) {
            EXPECT_EQ(mode, 0);
            EXPECT_EQ(owner, platform::WindowHandle(kSamplerEditorWindow));
            if (calls) ++*calls;
            entry = SampleBankEntry{u"Drums", u"", u"Drums.xml", u"Drums\\", 0, 0, 0};
            return 1;
        });
    }
    std::vector<std::u16string> SamplePaths() const {
        std::vector<std::u16string> paths;
        // The bank is read back from disk with folder and file name joined, such as
        // "Drums\\kick.wav". An unreadable bank gives an empty list.
        auto bank = ReadSamplerBankFile(root + u"Drums.xml");
        if (bank) {
            for (const auto& s : bank->Samples) paths.push_back(s.Folder + s.FileName);
        }
        return paths;
    }

    testsupport::ManualClock clock;
    std::u16string docs, root;
};

TEST_F(BankEditor, OpensNothingWithoutASamplerRoot) {
    // Without the Sampler folder there is no root, so the editor creates no list and shows no
    // dialog.
    platform::DeleteEmptyFolder(docs + u"\\Sampler");
    OpenSamplerEditor();
    EXPECT_EQ(platform::host::ControlInfo(kSampleList), std::nullopt);
    EXPECT_TRUE(platform::host::ShownDialogs().empty());
}

TEST_F(BankEditor, ShowsItsWindowWithItsControlsAndShortcuts) {
    // A Check step runs while the editor waits. Here F1 then opens the help box and Escape closes
    // the still empty editor.
    Run({Check([] {
             const auto window = platform::host::WindowInfo(kSamplerEditorWindow);
             ASSERT_TRUE(window);
             EXPECT_EQ(window->layout.title, u"Samplebank Editor");
             EXPECT_EQ(window->layout.width, 800);
             EXPECT_EQ(window->layout.height, 400);
             EXPECT_EQ(window->layout.ownerWindow, core::kMainWindow);
             EXPECT_TRUE(window->layout.flags & platform::kWindowTool);
             EXPECT_EQ(platform::host::ControlsOf(kSamplerEditorWindow),
                       (std::vector<int>{kSamplerHintLabel, kSampleList, kStemSwapBox, kLockedBox}));
             const auto list = platform::host::ControlInfo(kSampleList);
             EXPECT_EQ(list->columnTitles, (std::vector<std::u16string>{u"Slot", u"Sample name", u"Status"}));
             EXPECT_EQ(list->columnWidths, (std::vector<int>{60, 576, 150}));
             EXPECT_EQ(platform::FocusedControl(), kSampleList);
             EXPECT_FALSE(platform::IsControlEnabled(kStemSwapBox));
             EXPECT_TRUE(platform::IsControlEnabled(kLockedBox));
             std::vector<int> events;
             // Shortcuts are compared in registration order. A lookup by key and modifiers gives
             // the event, so Shift+Up gives 38 and Return gives 83.
             for (const auto& s : platform::host::ShortcutsOf(kSamplerEditorWindow)) events.push_back(s.event);
             EXPECT_EQ(events, (std::vector<int>{27, 112, 78, 79, 65, 83, 46, 38, 40, 86, 80}));
             EXPECT_EQ(platform::ShortcutEvent(kSamplerEditorWindow, platform::kKeyUp, platform::kShift), 38);
             EXPECT_EQ(platform::ShortcutEvent(kSamplerEditorWindow, platform::kKeyReturn, 0), 83);
         }),
         Key(platform::kKeyF1), Key(platform::kKeyEscape)});
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, u"Help");
    EXPECT_TRUE(boxes[0].text.starts_with(u"Sampler Editor Keyboard Commands.\r"));
    EXPECT_FALSE(core::Contains(boxes[0].text, u"^"));
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(BankEditor, CreatesABankInEitherLayoutAndEscapeTakesItAwayWhileEmpty) {
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy" : "bank folder");
        // The setting chooses the layout. Legacy makes a Drums folder beside a future Drums.xml;
        // otherwise a Drums.bank folder holds bank.xml. Either way the answer "  Drums " is
        // trimmed.
        core::WithSettings([&](core::Settings& s) { s.CorvalenCreateSampleBankAs = legacy ? u"legacy (V1)" : u"SampleBank V2"; });
        platform::host::ClearShownDialogs();
        const std::u16string folder = root + (legacy ? u"Drums" : u"Drums.bank");
        Run({Answer(u"  Drums ", 'N'), Check([&] {
                 // Creating a bank writes its folder but no bank file until a sample is added.
                 EXPECT_TRUE(core::IsDirectory(folder));
                 EXPECT_FALSE(Exists(root + u"Drums.xml"));
                 EXPECT_FALSE(Exists(folder + u"\\bank.xml"));
                 EXPECT_EQ(platform::GetWindowTitle(kSamplerEditorWindow), u"Samplebank Editor: Drums");
                 EXPECT_TRUE(platform::IsControlEnabled(kStemSwapBox));
             }),
             Key(platform::kKeyEscape)});
        EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{
                                  u"Sample bank created successfully, now start adding samples by pressing 'A'."}));
        // Escape while the new bank holds no sample removes its folder again.
        EXPECT_FALSE(Exists(folder));
    }
}

// Each answer leads to exactly one box. An empty answer cancels. A name taken by a legacy xml, a
// plain folder or a .bank folder already exists. Blanks, a slash, "..", a reserved device name and
// a trailing dot fail.
TEST_F(BankEditor, RefusesNamesThatExistOrCannotBeFolders) {
    const struct {
        std::u16string answer;
        std::u16string box;
    } cases[] = {
        {u"", u"Sample bank creation was cancelled."},
        {u"Taken", u"Error. Sample bank already exists."},
        {u"Folder", u"Error. Sample bank already exists."},
        {u"Stems", u"Error. Sample bank already exists."},
        {u"   ", u"Error. Sample bank creation failed."},
        {u"a/b", u"Error. Sample bank creation failed."},
        {u"..", u"Error. Sample bank creation failed."},
        {u"NUL.txt", u"Error. Sample bank creation failed."},
        {u"end.", u"Error. Sample bank creation failed."},
    };
    folders.Write(root + u"Taken.xml", "<samplerbank>\r\n</samplerbank>\r\n");
    platform::CreateFolder(root + u"Folder");
    platform::CreateFolder(root + u"Stems.bank");
    for (const auto& c : cases) {
        platform::host::ClearShownDialogs();
        Run({Answer(c.answer, 'N'), Check([] {
                 // The title staying unchanged shows no bank is open. So A only speaks the request
                 // to create or open a bank, once per case.
                 EXPECT_EQ(platform::GetWindowTitle(kSamplerEditorWindow), u"Samplebank Editor");
             }),
             Key('A'), Key(platform::kKeyEscape)});
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{c.box}) << core::ToUtf8(c.answer);
    }
    // Nothing was created, nothing taken away; A asked for a bank each time.
    std::vector<std::u16string> names;
    for (const auto& e : platform::ListFolderTree(root)) names.push_back(e.name);
    // The three entries are Taken.xml, Folder and Stems.bank from before the loop.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(Spoken().size(), std::size(cases));
    EXPECT_EQ(Spoken()[0], u"You Need to Create or Open a sample bank first.");
}

TEST_F(BankEditor, AddsSamplesIntoTheBanksFolder) {
    folders.Write(docs + u"\\Loops\\kick.wav", "kick bytes");
    folders.Write(docs + u"\\Loops\\snare.wav", "snare bytes");
    folders.Write(docs + u"\\Loops\\vox.vdjsample", VdjSample(851));
    for (const bool legacy : {true, false}) {
        SCOPED_TRACE(legacy ? "legacy" : "bank folder");
        core::WithSettings([&](core::Settings& s) { s.CorvalenCreateSampleBankAs = legacy ? u"legacy (V1)" : u"SampleBank V2"; });
        platform::host::ClearShownDialogs();
        const std::u16string name = legacy ? u"Drums" : u"Kit";
        const std::u16string folder = root + (legacy ? u"Drums\\" : u"Kit.bank\\");
        const std::u16string bankFile = legacy ? root + u"Drums.xml" : folder + u"bank.xml";
        // Samples are copied into the bank's folder. A legacy bank prefixes each path in its file
        // with Drums\; a bank-folder bank stores the bare file name.
        Run({Answer(name, 'N'), Answer(docs + u"\\Loops\\kick.wav", 'A'), Answer(docs + u"\\Loops\\snare.wav", 'A'),
             Check([&] {
                 EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"1\nkick\nAvailable", u"2\nsnare\nAvailable"}));
                 EXPECT_EQ(platform::GetControlState(kSampleList), -1);
             }),
             // Row 1 (kick) current through P: the next addition goes after it.
             Select(0), Key('P'), Answer(docs + u"\\Loops\\vox.vdjsample", 'A'),
             // The same name again: refused, even picked from the bank's folder.
             Answer(folder + u"kick.wav", 'A'), Key(platform::kKeyEscape)});
        EXPECT_EQ(Read(folder + u"kick.wav"), "kick bytes");
        const std::u16string prefix = legacy ? u"Drums\\" : u"";
        EXPECT_EQ(core::FromUtf8(Read(bankFile)),
                  u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank>\r\n"
                  u"\t<sample path=\"" + prefix + u"kick.wav\" slot=\"0\" col=\"0\" />\r\n"
                  u"\t<sample path=\"" + prefix + u"vox.vdjsample\" slot=\"1\" col=\"1\" />\r\n"
                  u"\t<sample path=\"" + prefix + u"snare.wav\" slot=\"2\" col=\"2\" />\r\n</samplerbank>\r\n");
        // Because an identical file name already sits in the bank's folder, picking kick.wav from
        // that folder is refused.
        EXPECT_EQ(BoxTexts().back(), u"Sorry, This sample already exists in this sample bank folder.");
        // The editor remembers the folder of the last picked file, here the bank's own folder from
        // the refused pick.
        EXPECT_EQ(SampleEditorFolder(), folder);
        // The bank holds samples: Escape left it.
        EXPECT_TRUE(Exists(bankFile));
    }
}

TEST_F(BankEditor, RefusesAdditionsItCannotMake) {
    std::vector<std::u16string> names;
    // The 64 samples s0.wav to s63.wav fill the bank. A then only speaks the limit, opens no
    // dialog and leaves Drums.xml byte for byte unchanged.
    for (int i = 0; i < 64; ++i) names.push_back(u"s" + core::NumberToText(i) + u".wav");
    LegacyBank(names);
    ChooseDrums();
    folders.Write(docs + u"\\Loops\\kick.wav", "kick");
    const std::string before = Read(root + u"Drums.xml");
    Run({Key('O'), Key('A'), Key(platform::kKeyEscape)});
    EXPECT_EQ(Spoken(), std::vector<std::u16string>{u"You have reached the maximum samples for this sample bank."});
    EXPECT_TRUE(platform::host::ShownDialogs().empty());
    EXPECT_EQ(Read(root + u"Drums.xml"), before);

    // A stem-swap bank takes only .vdjsample files (compared with case).
    LegacyBank({u"a.vdjsample"}, " stemswap=\"yes\"");
    platform::host::ClearShownDialogs();
    // The preset folder is replaced by the folder of each pick, even a refused one. So the third
    // file dialog defaults to the Loops folder, not to C:\Start\.
    SampleEditorFolder() = u"C:\\Start\\";
    // The Check clears the dialogs after the two refused picks. The list below then holds only the
    // third pick's file dialog and its error box.
    Run({Key('O'), Answer(docs + u"\\Loops\\kick.wav", 'A'), Answer(docs + u"\\Loops\\LOUD.VDJSAMPLE", 'A'),
         Check([] { platform::host::ClearShownDialogs(); }), Answer(docs + u"\\Loops\\gone.vdjsample", 'A'),
         Key(platform::kKeyEscape)});
    const auto dialogs = platform::host::ShownDialogs();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].patterns, u"Samples (*.vdjsample)|*.vdjsample");
    EXPECT_EQ(dialogs[0].defaultText, docs + u"\\Loops\\");
    // A failed copy (no such file) leaves no file of the sample's name.
    EXPECT_EQ(dialogs[1].text, u"failed to copy file.");
    EXPECT_FALSE(Exists(root + u"Drums\\gone.vdjsample"));
    EXPECT_FALSE(Exists(root + u"Drums\\kick.wav"));
    // Only the bank's original sample remains in its file.
    EXPECT_EQ(SamplePaths(), std::vector<std::u16string>{u"Drums\\a.vdjsample"});
}

TEST_F(BankEditor, OpensABankThroughTheBankManager) {
    // The bank file carries both flags, and gone.wav is deleted so its row shows Missing.
    LegacyBank({u"kick.wav", u"vox.vdjsample", u"gone.wav"}, " locked=\"yes\" stemswap=\"yes\"");
    platform::DeleteFileAt(root + u"Drums\\gone.wav");
    // Without the bank manager in this build: said so, nothing changes.
    Run({Key('O'), Key(platform::kKeyEscape)});
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"This function is not part of this build yet."});

    int calls = 0;
    ChooseDrums(&calls);
    platform::host::ClearShownDialogs();
    Run({Key('O'), Check([] {
             EXPECT_EQ(platform::GetWindowTitle(kSamplerEditorWindow), u"Samplebank Editor Drums");
             EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"1\nkick\nAvailable", u"2\nvox\nAvailable",
                                                            u"3\ngone\nMissing"}));
             EXPECT_EQ(platform::GetControlState(kStemSwapBox), 1);
             EXPECT_EQ(platform::GetControlState(kLockedBox), 1);
             EXPECT_TRUE(platform::IsControlEnabled(kStemSwapBox));  // version 851
         }),
         Select(1), Key('V', platform::kShift), Select(0), Key('V', platform::kShift), Key(platform::kKeyEscape)});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"VDJsample file version: 851"});
}

TEST_F(BankEditor, ABankThatCannotBeReadIsNotOpened) {
    LegacyBank({u"kick.wav"});
    int step = 0;
    // The first O opens Drums. The second gets Broken, whose file does not exist; that failed open
    // empties the list and shows the Error box.
    SetSampleBanksManagerList([&step](std::int32_t, SampleBankEntry& entry, std::intptr_t) {
        entry = step++ == 0 ? SampleBankEntry{u"Drums", u"", u"Drums.xml", u"Drums\\", 0, 0, 0}
                            : SampleBankEntry{u"Broken", u"", u"Broken.xml", u"Broken\\", 0, 0, 0};
        return 1;
    });
    Run({Key('O'), Key('O'), Check([] { EXPECT_TRUE(Rows().empty()); }), Key(platform::kKeyUp, platform::kShift),
         Key(platform::kKeyDown, platform::kShift), Key('A'), Key(platform::kKeyEscape)});
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{u"No Samples Found."});
    EXPECT_EQ(Boxes()[0].title, u"Error");
    EXPECT_FALSE(Exists(root + u"Broken.xml"));
    EXPECT_EQ(SamplePaths(), std::vector<std::u16string>{u"Drums\\kick.wav"});
}

TEST_F(BankEditor, DeletesASampleAndItsFileOnlyWhenSafe) {
    LegacyBank({u"kick.wav", u"snare.wav", u"hat.wav", u"shared.wav"});
    // Another bank names shared.wav; one sample lies outside the root.
    folders.Write(root + u"Other.xml", "<samplerbank>\r\n\t<sample path=\"Drums/shared.wav\" />\r\n</samplerbank>\r\n");
    folders.Write(docs + u"\\Outside\\loop.wav", "outside");
    std::string text = Read(root + u"Drums.xml");
    text.insert(text.find("</samplerbank>"),
                "\t<sample path=\"" + core::ToUtf8(docs) + "\\Outside\\loop.wav\" slot=\"4\" col=\"4\" />\r\n");
    folders.Write(root + u"Drums.xml", text);
    ChooseDrums();
    // Trace: rows start as kick, snare, hat, shared, loop. No keeps five rows. Yes on snare
    // deletes its file. Yes on shared keeps the file another bank uses. Yes on loop keeps the file
    // outside the root. The final Delete with no selection opens no box, so there are four boxes.
    Run({Key('O'), Select(1), Answer(platform::kAnswerNo, platform::kKeyDelete),
         Check([] { EXPECT_EQ(platform::CountItems(kSampleList), 5); }), Select(1),
         Answer(platform::kAnswerYes, platform::kKeyDelete), Select(2), Answer(platform::kAnswerYes, platform::kKeyDelete),
         Select(2), Answer(platform::kAnswerYes, platform::kKeyDelete), Key(platform::kKeyDelete),
         Key(platform::kKeyEscape)});
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, u"Are you sure you want to remove 'snare.wav' sample from the sample bank?.");
    EXPECT_EQ(boxes[0].flags, platform::kBoxYesNo);
    EXPECT_FALSE(Exists(root + u"Drums\\snare.wav"));
    EXPECT_TRUE(Exists(root + u"Drums\\shared.wav"));
    EXPECT_TRUE(Exists(docs + u"\\Outside\\loop.wav"));
    EXPECT_TRUE(Exists(root + u"Drums\\kick.wav"));
    EXPECT_EQ(SamplePaths(), (std::vector<std::u16string>{u"Drums\\kick.wav", u"Drums\\hat.wav"}));
}

TEST_F(BankEditor, RemovingTheLastSampleEmptiesTheBankFile) {
    LegacyBank({u"kick.wav"}, " locked=\"yes\"");
    ChooseDrums();
    // Removing the only sample keeps the bank file with its flags and no sample lines.
    Run({Key('O'), Select(0), Answer(platform::kAnswerYes, platform::kKeyDelete), Key(platform::kKeyEscape)});
    EXPECT_FALSE(Exists(root + u"Drums\\kick.wav"));
    EXPECT_EQ(Read(root + u"Drums.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank locked=\"yes\">\r\n</samplerbank>\r\n");
}

TEST_F(BankEditor, MovesTheSelectedSample) {
    LegacyBank({u"a.wav", u"b.wav", u"c.wav"});
    ChooseDrums();
    // Trace from a, b, c. Shift+Up on c gives a, c, b with row 1 selected. Shift+Up on row 0 and
    // Shift+Down on the last row only speak the edge. With no selection, Shift+Up does nothing and
    // Shift+Down selects row 0 without moving anything.
    Run({Key('O'), Select(2), Key(platform::kKeyUp, platform::kShift), Check([] {
             EXPECT_EQ(platform::GetControlState(kSampleList), 1);
         }),
         Select(0), Key(platform::kKeyUp, platform::kShift), Select(2), Key(platform::kKeyDown, platform::kShift),
         // No selection: nothing moves; Shift+Down then selects row 0.
         Check([] { platform::SetControlState(kSampleList, -1); }), Key(platform::kKeyUp, platform::kShift),
         Check([] { EXPECT_EQ(platform::GetControlState(kSampleList), -1); }), Key(platform::kKeyDown, platform::kShift),
         Check([] { EXPECT_EQ(platform::GetControlState(kSampleList), 0); }), Key(platform::kKeyEscape)});
    EXPECT_EQ(Spoken(), (std::vector<std::u16string>{u"at top of list", u"at bottom of list"}));
    EXPECT_EQ(SamplePaths(), (std::vector<std::u16string>{u"Drums\\a.wav", u"Drums\\c.wav", u"Drums\\b.wav"}));
    // The two samples exchanged their pads: c now plays on slot 1, b on slot 2.
    EXPECT_TRUE(core::Contains(core::FromUtf8(Read(root + u"Drums.xml")),
                               u"<sample path=\"Drums\\a.wav\" slot=\"0\" col=\"0\" />\r\n"
                               u"\t<sample path=\"Drums\\c.wav\" slot=\"1\" col=\"1\" />\r\n"
                               u"\t<sample path=\"Drums\\b.wav\" slot=\"2\" col=\"2\" />\r\n"));
}

// The list is the order of VirtualDJ's pads: after a move, an addition in
// the middle and a deletion, the sample on row n of the list plays on the
// bank's n-th place, both in a row of pads numbered by slot and col and in
// VirtualDJ's grid of 3 columns by 4 rows. Group, colour and every other
// attribute stay with their sample.
TEST_F(BankEditor, TheSampleOnEachRowPlaysOnThePlaceOfThatRow) {
    // Sample b carries a group, a colour and a volume, and c a group, so the checks can see these
    // attributes travel with their sample.
    const std::string plain =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<samplerbank>\r\n"
        "\t<sample path=\"Drums\\a.wav\" slot=\"0\" col=\"0\" />\r\n"
        "\t<sample path=\"Drums\\b.wav\" group=\"Hits\" color=\"#FF3B30\" slot=\"1\" col=\"1\" volume=\"0.8\" />\r\n"
        "\t<sample path=\"Drums\\c.wav\" group=\"Hits\" slot=\"2\" col=\"2\" />\r\n"
        "\t<sample path=\"Drums\\d.wav\" slot=\"3\" col=\"3\" />\r\n</samplerbank>\r\n";
    const std::string grid(embedded::Fixtures_samplerText("instruments_grid.xml"));
    // The n-th place of each layout.
    const auto slotPlace = [](std::size_t n) {
        const std::u16string number = core::NumberToText(static_cast<std::int64_t>(n));
        return std::vector<std::u16string>{u"slot=\"" + number + u"\"", u"col=\"" + number + u"\""};
    };
    // In the grid, place n is col n % 3 and row n / 3. Index 3 (row 4) is col 0, row 1, and index
    // 5 (row 6) is col 2, row 1, so both moves cross a grid row.
    const auto gridPlace = [](std::size_t n) {
        return std::vector<std::u16string>{u"col=\"" + core::NumberToText(static_cast<std::int64_t>(n % 3)) + u"\"",
                                           u"row=\"" + core::NumberToText(static_cast<std::int64_t>(n / 3)) + u"\""};
    };
    const std::vector<std::u16string> drums = {u"a.wav", u"b.wav", u"c.wav", u"d.wav"};
    const std::vector<std::u16string> instruments = {
        u"Bass 1.vdjsample",    u"Bass 2.vdjsample",       u"Bass Slide.vdjsample",  u"Piano C.vdjsample",
        u"Piano F.vdjsample",   u"Organ Stab.vdjsample",   u"Horn Hit.vdjsample",    u"Trumpet Fall.vdjsample",
        u"Sax Riff.vdjsample",  u"Guitar Chop.vdjsample",  u"Violin Swell.vdjsample", u"Harp Gliss.vdjsample"};
    // swapped exchanges indices row-1 and row. Shift+Up on index 2 is therefore swapped(drums, 2),
    // and Shift+Down on index 0 is swapped(drums, 1).
    const auto swapped = [](std::vector<std::u16string> names, std::size_t row) {
        std::swap(names[row - 1], names[row]);
        return names;
    };
    const auto inserted = [](std::vector<std::u16string> names, std::size_t row) {
        // new.wav goes in at index row, so an addition after list row 2 (index 1) lands at index
        // 2.
        names.insert(names.begin() + static_cast<std::ptrdiff_t>(row), u"new.wav");
        return names;
    };
    const auto erased = [](std::vector<std::u16string> names, std::size_t row) {
        names.erase(names.begin() + static_cast<std::ptrdiff_t>(row));
        return names;
    };
    folders.Write(docs + u"\\Loops\\new.wav", "new");
    const Step up = Key(platform::kKeyUp, platform::kShift);
    const Step down = Key(platform::kKeyDown, platform::kShift);
    const std::vector<Step> addAfterRow2 = {Select(1), Key('P'), Answer(docs + u"\\Loops\\new.wav", 'A')};
    const std::vector<Step> deleteRow2 = {Select(1), Answer(platform::kAnswerYes, platform::kKeyDelete)};
    const struct {
        const char* what;
        bool isGrid;
        std::vector<Step> steps;
        std::vector<std::u16string> order;  // the file names in list order afterwards
    } cases[] = {
        {"row of pads: Shift+Up on row 3", false, {Select(2), up}, swapped(drums, 2)},
        {"row of pads: Shift+Down on row 1", false, {Select(0), down}, swapped(drums, 1)},
        {"row of pads: an addition after row 2", false, addAfterRow2, inserted(drums, 2)},
        {"row of pads: row 2 deleted", false, deleteRow2, erased(drums, 1)},
        // Both across the end of a row of the grid.
        {"grid: Shift+Up on row 4", true, {Select(3), up}, swapped(instruments, 3)},
        {"grid: Shift+Down on row 6", true, {Select(5), down}, swapped(instruments, 6)},
        {"grid: an addition after row 2", true, addAfterRow2, inserted(instruments, 2)},
        {"grid: row 2 deleted", true, deleteRow2, erased(instruments, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string name = c.isGrid ? u"Instruments" : u"Drums";
        const std::u16string bankFile = root + name + u".xml";
        folders.Write(bankFile, c.isGrid ? grid : plain);
        for (const std::u16string& sample : c.isGrid ? instruments : drums) {
            folders.Write(root + name + u"\\" + sample, c.isGrid ? VdjSample(851) : std::string("RIFF"));
        }
        // An earlier case copied new.wav into this folder, and a file of the same name there would
        // make the addition refused.
        platform::DeleteFileAt(root + name + u"\\new.wav");
        const SamplerBankFile before = *ReadSamplerBankFile(bankFile);
        SetSampleBanksManagerList([&](std::int32_t, SampleBankEntry& entry, std::intptr_t) {
            entry = SampleBankEntry{name, u"", name + u".xml", name + u"\\", 0, 0, 0};
            return 1;
        });
        std::vector<Step> steps = {Key('O')};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        steps.push_back(Key(platform::kKeyEscape));
        Run(steps);

        const std::optional<SamplerBankFile> after = ReadSamplerBankFile(bankFile);
        ASSERT_TRUE(after);
        ASSERT_EQ(after->Samples.size(), c.order.size());
        for (std::size_t n = 0; n < c.order.size(); ++n) {
            const SampleEntry& sample = after->Samples[n];
            SCOPED_TRACE(core::ToUtf8(sample.FileName));
            EXPECT_EQ(sample.FileName, c.order[n]);
            EXPECT_EQ(PlaceAttributesOf(sample), c.isGrid ? gridPlace(n) : slotPlace(n));
            // What else the sample had, as the file gave it (nothing for the new one).
            SampleEntry own;
            for (const SampleEntry& old : before.Samples) {
                if (old.FileName == sample.FileName) own = old;
            }
            SampleEntry rest = sample;
            // Both entries get the same empty place, so a changed position cannot show up in the
            // compared fields.
            SetPlaceAttributes(rest, {});
            SetPlaceAttributes(own, {});
            EXPECT_EQ(rest.Group, own.Group);
            EXPECT_EQ(rest.Color, own.Color);
            EXPECT_EQ(rest.OtherAttributes, own.OtherAttributes);
        }
    }
}

TEST_F(BankEditor, ReturnEditsOnlyVdjSampleHeaders) {
    LegacyBank({u"a.wav", u"v.vdjsample"});
    ChooseDrums();
    std::vector<std::u16string> edited;
    SetEditVDJSampleFile([&](std::u16string_view path) { edited.emplace_back(path); });
    const std::string before = Read(root + u"Drums.xml");
    // Return on the .wav row does nothing. Return on the .vdjsample row calls the edit hook with
    // its full path and keeps the selection. The bank file is left unchanged.
    Run({Key('O'), Select(0), Key(platform::kKeyReturn), Select(1), Key(platform::kKeyReturn),
         Check([] { EXPECT_EQ(platform::GetControlState(kSampleList), 1); }), Key(platform::kKeyEscape)});
    EXPECT_EQ(edited, std::vector<std::u16string>{root + u"Drums\\v.vdjsample"});
    EXPECT_EQ(Read(root + u"Drums.xml"), before);
}

TEST_F(BankEditor, TheBoxesWriteTheFlagsAndStemSwapNeedsNewSamples) {
    LegacyBank({u"a.wav"});
    ChooseDrums();
    // Clicking Locked writes locked="yes" when Escape saves the bank.
    Run({Key('O'), [] { platform::host::Click(kLockedBox); }, Key(platform::kKeyEscape)});
    EXPECT_TRUE(core::Contains(core::FromUtf8(Read(root + u"Drums.xml")), u"<samplerbank locked=\"yes\">"));
    // Only .wav files: stem swap is cleared and its box unchecked at the save.
    LegacyBank({u"a.wav"}, " stemswap=\"yes\"");
    // Because the bank holds only .wav files, the stem-swap box is unchecked and disabled at the
    // save. The exact root element then shows that stemswap was dropped and locked was kept.
    Run({Key('O'), [] { platform::host::Click(kLockedBox); }, Check([] {
             EXPECT_EQ(platform::GetControlState(kStemSwapBox), 0);
             EXPECT_FALSE(platform::IsControlEnabled(kStemSwapBox));
         }),
         Key(platform::kKeyEscape)});
    EXPECT_TRUE(core::Contains(core::FromUtf8(Read(root + u"Drums.xml")), u"<samplerbank locked=\"yes\">"));
}

TEST_F(BankEditor, TheCloseBoxNeverRemovesABank) {
    // Closing through the window's close request keeps even a new empty bank, unlike Escape.
    Run({Answer(u"Keep", 'N'), [] { platform::host::RequestClose(kSamplerEditorWindow); }});
    EXPECT_TRUE(core::IsDirectory(root + u"Keep"));
    // Escape after another bank was opened leaves the created one alone.
    LegacyBank({});
    ChooseDrums();
    Run({Answer(u"Other", 'N'), Key('O'), Key(platform::kKeyEscape)});
    EXPECT_TRUE(core::IsDirectory(root + u"Other"));
    EXPECT_TRUE(Exists(root + u"Drums.xml"));
}

TEST_F(BankEditor, MenuItem169OpensTheEditor) {
    // Emptying the seams first shows that RegisterServices alone fills the menu item and the root
    // lookup. The idle handler presses Escape once the editor is open, so RunMenuSeam can return.
    // The seams are emptied again for later tests.
    shell::EmptyAllSeams();
    sampler::RegisterServices();
    EXPECT_TRUE(shell::IsMenuSeamFilled(shell::SamplerBankEditorItem));
    EXPECT_EQ(shell::seams::FindSamplerRootFolder(), root);
    platform::host::SetIdleHandler([] {
        if (platform::IsWindowOpen(kSamplerEditorWindow)) platform::host::PressKey(platform::kKeyEscape);
    });
    EXPECT_TRUE(shell::RunMenuSeam(shell::SamplerBankEditorItem));
    platform::host::SetIdleHandler(nullptr);
    EXPECT_FALSE(platform::IsWindowOpen(kSamplerEditorWindow));
    shell::EmptyAllSeams();
}

}  // namespace

#endif  // _WIN32
