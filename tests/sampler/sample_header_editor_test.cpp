// The .vdjsample header dialog driven through the headless windows.
#ifndef _WIN32

#include "sampler/sample_header_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/main_window_controls.h"
#include "core/settings.h"
#include "localization/named_texts.h"
#include "platform/code_signature.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/gui.h"
#include "platform/host/gui_host.h"
#include "sampler/bank_editor.h"
#include "sampler/sample_header.h"
#include "support/sample_files.h"
#include "support/test_env.h"
#include "support/window_test.h"

namespace {

using namespace sampler;

std::string SampleFile(int version, int stems, std::size_t size = 4000) {
    return testsupport::VdjSampleFile(version, stems, size);
}

class SampleHeaderEditor : public testsupport::WindowTest {
protected:
    void SetUp() override {
        platform::host::ResetGui();
        localization::SetNamedTexts(localization::EnglishNamedTexts());
        ASSERT_TRUE(platform::OpenWindow({.number = core::kMainWindow, .title = u"main", .width = 630, .height = 460}));
        ASSERT_TRUE(platform::OpenWindow({.number = kSamplerEditorWindow, .title = u"editor", .width = 800,
                                          .height = 400, .ownerWindow = core::kMainWindow}));
        path = folders.Documents() + u"\\Sampler\\Drums\\kick.vdjsample";
    }
    void TearDown() override { platform::host::ResetGui(); }

    void Run(std::vector<Step> steps) {
        WindowTest::Run(std::move(steps), [this] { EditVDJSampleFile(path); });
        EXPECT_FALSE(platform::IsWindowOpen(kSampleHeaderWindow));
    }

    std::u16string path;
};

TEST_F(SampleHeaderEditor, ShowsTheHeaderAndSavesAnUntickedStem) {
    const std::string before = SampleFile(852, 0);
    folders.Write(path, before);
    Run({[this] {
             EXPECT_EQ(platform::GetWindowTitle(kSampleHeaderWindow), u"Edit VDJ Sampler Options.");
             EXPECT_EQ(platform::host::WindowInfo(kSampleHeaderWindow)->layout.width, 800);
             EXPECT_EQ(platform::GetControlState(kSamplePlayModeList), 1);
             EXPECT_EQ(platform::GetControlText(kSampleKeyList), u"C sharp minor");
             EXPECT_EQ(platform::GetControlText(kSampleTempoField), u"120.00");
             EXPECT_EQ(platform::CountItems(kSampleKeyMatchList), 4);
             EXPECT_EQ(platform::GetControlState(kSampleKeyMatchList), 1);
             EXPECT_EQ(platform::GetControlText(kSampleTempoSyncList), u"Sync Start");
             EXPECT_EQ(platform::CountItems(kSampleKeyList), 25);
             for (int i = 0; i < 5; ++i) EXPECT_TRUE(platform::IsItemChecked(kSampleStemsList, i)) << i;
             // The file is held while the dialog is open.
             platform::ExclusiveFile other;
             EXPECT_FALSE(other.Open(folders.Documents() + u"\\Sampler\\Drums\\kick.vdjsample"));
             // Untick "Instruments" (the second row) with Space.
             platform::SetFocusedControl(kSampleStemsList);
             platform::host::SelectItem(kSampleStemsList, 1);
         },
         [] { platform::host::PressKey(platform::kKeySpace); },
         [] {
             EXPECT_FALSE(platform::IsItemChecked(kSampleStemsList, 1));
             platform::host::QueueAnswer(platform::kAnswerYes);
             platform::host::PressKey(platform::kKeyEscape);
         }});
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, localization::LangSample_SaveSample());
    const std::string after = folders.Read(path);
    ASSERT_EQ(after.size(), before.size());
    std::string expected = before;
    expected[120] = 0x3E & ~0x10;
    expected[84] = static_cast<char>(0x80);
    EXPECT_EQ(after, expected);
}

TEST_F(SampleHeaderEditor, OlderFilesNoChangeAndNoAnswerWriteNothing) {
    const std::string before = SampleFile(849, 0x12);
    folders.Write(path, before);
    Run({[] {
             EXPECT_EQ(platform::host::WindowInfo(kSampleHeaderWindow)->layout.width, 560);
             EXPECT_FALSE(platform::ControlExists(kSampleStemsList));
             EXPECT_EQ(platform::CountItems(kSampleKeyMatchList), 3);
         },
         [] { platform::host::PressKey(platform::kKeyReturn); },  // taken by the dialog, does nothing
         [] { platform::host::PressKey(platform::kKeyEscape); }});
    EXPECT_TRUE(Boxes().empty());
    // A change answered No writes nothing.
    Run({[] { platform::host::TypeText(kSampleTempoField, u"128"); },
         [] {
             platform::host::QueueAnswer(7);
             platform::host::PressKey(platform::kKeyEscape);
         }});
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(folders.Read(path), before);
    // Typed 128 and Yes: the beat length is written, nothing else.
    Run({[] { platform::host::TypeText(kSampleTempoField, u"128"); },
         [] {
             platform::host::QueueAnswer(platform::kAnswerYes);
             platform::host::PressKey(platform::kKeyEscape);
         }});
    const std::string after = folders.Read(path);
    float beat;
    std::memcpy(&beat, after.data() + 32, 4);
    EXPECT_FLOAT_EQ(beat, 60.0f / 128.0f);
    EXPECT_EQ(after.substr(36), before.substr(36));
    EXPECT_EQ(after.substr(0, 32), before.substr(0, 32));
}

TEST_F(SampleHeaderEditor, FilesItCannotTakeOpenNothing) {
    const std::vector<std::string> contents = {"", SampleFile(852, 0, 120), SampleFile(799, 0), "RIFF....WAVE"};
    for (const std::string& content : contents) {
        folders.Write(path, content);
        EditVDJSampleFile(path);
        EXPECT_TRUE(platform::host::ShownDialogs().empty());
        EXPECT_EQ(folders.Read(path), content);
    }
    folders.Write(path, SampleFile(852, 0));
    platform::HeldFile elsewhere = platform::HoldFile(path);
    EditVDJSampleFile(path);
    EditVDJSampleFile(path + u".missing");
    EXPECT_FALSE(platform::IsWindowOpen(kSampleHeaderWindow));
}

}  // namespace

#endif
