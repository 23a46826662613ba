// The .vdjsample header dialog driven through the headless windows.
#ifndef _WIN32

#include "sampler/sample_header_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// A sample whose header holds every field: 121 bytes, no stored text.
std::string SampleFile(int version, int stems, std::size_t size = 4000) {
    return testsupport::VdjSampleFile(version, stems, size);
}

// Samples in the shapes VirtualDJ writes: a header whose length (at 8) is
// where the media or a stored text begins, and a stored text (its start at
// 92, its length at 96) such as the sample's name or source path.
struct RealSample {
    const char* shape;
    std::string bytes;
    std::size_t textStart = 0, textLength = 0;
    std::size_t mediaStart = 0;
    bool key = false, keyMatch = false, stems = false;  // the fields the dialog offers
};

std::string RealHeader(int version, std::uint32_t length, std::uint32_t textStart, std::uint32_t textLength) {
    std::string bytes(length, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x40 + i % 23);
    std::memcpy(bytes.data(), "VDJ", 4);
    bytes[4] = static_cast<char>(version & 0xFF);
    bytes[5] = static_cast<char>(version >> 8);
    testsupport::PutLittleEndian32(bytes, 8, length);
    testsupport::PutLittleEndian32(bytes, 92, textStart);
    testsupport::PutLittleEndian32(bytes, 96, textLength);
    bytes[24] = 1;
    bytes[28] = 2;
    const float beat = 0.5f;
    std::memcpy(bytes.data() + 32, &beat, 4);
    return bytes;
}

std::string Media(std::string_view magic, std::size_t size) {
    std::string media(magic);
    for (std::size_t i = media.size(); i < size; ++i) media += static_cast<char>(i * 7 + 3);
    return media;
}

std::vector<RealSample> RealSamples() {
    std::vector<RealSample> samples;
    // VirtualDJ's built-in samples: a 112-byte header, then an Ogg stream
    // ("OggS" and the stream structure version 0) or a WebM (EBML) stream.
    samples.push_back({"112-byte header and Ogg", RealHeader(800, 112, 0, 0) + Media(std::string("OggS\0\x02", 6), 600),
                       0, 0, 112});
    samples.push_back({"112-byte header and EBML", RealHeader(800, 112, 0, 0) + Media("\x1A\x45\xDF\xA3", 600), 0, 0, 112});
    // A user's recording: a 123-byte header that ends with its name "mic".
    RealSample mic{"123-byte header with a name", RealHeader(850, 123, 120, 3), 120, 3, 123, true, true, false};
    mic.bytes[112] = 5;
    mic.bytes[116] = 1;
    mic.bytes.replace(120, 3, "mic");
    mic.bytes += Media(std::string("OggS\0\x02", 6), 600);
    samples.push_back(mic);
    // A sample made from a video: its source path in bytes 112 to 149.
    const std::string path = "C:\\Users\\dj\\Videos\\Club\\Intro Loop.mp4";
    RealSample video{"150-byte header with a path", RealHeader(800, 150, 112, 38), 112, 38, 150};
    video.bytes.replace(112, 38, path);
    video.bytes += Media("\x1A\x45\xDF\xA3", 600);
    samples.push_back(video);
    // The same path where the declared length points at it (version 802).
    RealSample pack{"112-byte header, then a path", RealHeader(802, 112, 112, 38), 112, 38, 150};
    pack.bytes += path;
    pack.bytes += Media(std::string("OggS\0\x02", 6), 600);
    samples.push_back(pack);
    return samples;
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

// Each real shape edited in every field the dialog offers: only the changed
// fields' bytes differ, the stored text and the media stay byte for byte, and
// a field the header does not hold is shown as not available.
TEST_F(SampleHeaderEditor, EditsOnlyTheFieldsTheHeaderHolds) {
    for (const RealSample& sample : RealSamples()) {
        SCOPED_TRACE(sample.shape);
        ASSERT_EQ(sample.bytes.size(), sample.mediaStart + 600);
        folders.Write(path, sample.bytes);
        platform::host::ClearShownDialogs();
        Run({[&sample] {
                 for (int list : {kSampleKeyList, kSampleKeyMatchList}) {
                     const bool offered = list == kSampleKeyList ? sample.key : sample.keyMatch;
                     EXPECT_EQ(platform::IsControlEnabled(list), offered) << list;
                     if (!offered) {
                         EXPECT_EQ(platform::CountItems(list), 1) << list;
                         EXPECT_EQ(platform::GetControlText(list), u"Not Set") << list;
                     }
                 }
                 if (platform::ControlExists(kSampleStemsList)) {
                     EXPECT_EQ(platform::IsControlEnabled(kSampleStemsList), sample.stems);
                 }
                 // Every field the dialog offers gets another value.
                 platform::host::SelectItem(kSamplePlayModeList, 0);
                 platform::host::TypeText(kSampleTempoField, u"128");
                 platform::host::SelectItem(kSampleTempoSyncList, 3);
                 if (platform::IsControlEnabled(kSampleKeyList)) platform::host::SelectItem(kSampleKeyList, 9);
                 if (platform::IsControlEnabled(kSampleKeyMatchList)) platform::host::SelectItem(kSampleKeyMatchList, 2);
             },
             [] {
                 platform::host::QueueAnswer(platform::kAnswerYes);
                 platform::host::PressKey(platform::kKeyEscape);
             }});
        ASSERT_EQ(Boxes().size(), 1u);
        const std::string after = folders.Read(path);
        ASSERT_EQ(after.size(), sample.bytes.size());
        std::string expected = sample.bytes;
        expected[24] = 0;
        expected[28] = 3;
        const float beat = 60.0f / 128.0f;
        std::memcpy(expected.data() + 32, &beat, 4);
        if (sample.key) expected[112] = 9;
        if (sample.keyMatch) expected[116] = 2;
        EXPECT_EQ(after, expected);
        EXPECT_EQ(after.substr(sample.mediaStart), sample.bytes.substr(sample.mediaStart));
        if (sample.textLength) {
            EXPECT_EQ(after.substr(sample.textStart, sample.textLength),
                      sample.bytes.substr(sample.textStart, sample.textLength));
        }
    }
}

// A tempo-only save leaves the fields the user did not touch as stored, a
// value outside the list included.
TEST_F(SampleHeaderEditor, ATempoOnlySaveWritesOnlyTheTempo) {
    std::string before = SampleFile(851, 0x12);
    before[116] = 7;   // key-match mode outside the list
    before[24] = 9;    // play mode outside the list
    before[112] = 30;  // key outside the list
    folders.Write(path, before);
    Run({[] { platform::host::TypeText(kSampleTempoField, u"100"); },
         [] {
             platform::host::QueueAnswer(platform::kAnswerYes);
             platform::host::PressKey(platform::kKeyEscape);
         }});
    std::string expected = before;
    const float beat = 60.0f / 100.0f;
    std::memcpy(expected.data() + 32, &beat, 4);
    EXPECT_EQ(folders.Read(path), expected);
}

TEST_F(SampleHeaderEditor, FilesItCannotTakeOpenNothing) {
    std::string pastTheEnd = SampleFile(852, 0, 200);
    testsupport::PutLittleEndian32(pastTheEnd, 8, 201);  // a header longer than the file
    std::string textPastTheEnd = SampleFile(852, 0, 200);
    testsupport::PutLittleEndian32(textPastTheEnd, 92, 150);
    testsupport::PutLittleEndian32(textPastTheEnd, 96, 51);
    const std::vector<std::string> contents = {"",         SampleFile(852, 0, 120), SampleFile(799, 0), "RIFF....WAVE",
                                               pastTheEnd, textPastTheEnd};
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
