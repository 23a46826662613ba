// The tag cleaner: its vocabulary, the panel rules and what it keeps between
// calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "announce/engine_state.h"
#include "announce/tag_cleaner.h"
#include "core/text.h"

namespace {

using announce::CleanStringsWithTags;
using core::ToUtf8;

class TagCleanerTest : public ::testing::Test {
protected:
    void SetUp() override { announce::ResetEngineState(); }
    void TearDown() override { announce::ResetEngineState(); }
    static announce::TagCleanerState& Kept() { return announce::TagCleaner(); }
};

// A browser text as the device mapper builds it for a song of the songs list.
std::u16string SongText(std::u16string_view path, std::u16string_view title, std::u16string_view artist,
                        std::u16string_view count = u"25") {
    return u"<SW:0:><FP:" + std::u16string(path) + u":><PA:Songs List:><CT:" + std::u16string(count) +
           u":><TY:audio:><TI:" + std::u16string(title) + u":><AR:" + std::u16string(artist) +
           u":><BP:128.0:><LE:3:25:><YR:2020:>";
}

TEST_F(TagCleanerTest, WorkedExampleThenTheNextSongThenTheSameSong) {
    EXPECT_EQ(ToUtf8(CleanStringsWithTags(SongText(u"\\Music\\a.mp3", u"Song", u"Artist"), 0)),
              "songs list, contains 25 tracks, audio, Song, Artist, tempo 128.0, length 3 minutes 25 seconds, "
              "year 2020, ");
    EXPECT_EQ(Kept().BrowserPanel, u"PA:Songs List");
    EXPECT_EQ(Kept().BrowserFilePath, u"FP:\\Music\\a.mp3");
    EXPECT_EQ(ToUtf8(CleanStringsWithTags(SongText(u"\\Music\\b.mp3", u"Other", u"Band"), 0)),
              "audio, Other, Band, tempo 128.0, length 3 minutes 25 seconds, year 2020, ");
    // The same song reported again, here with another count: nothing.
    EXPECT_EQ(CleanStringsWithTags(SongText(u"\\Music\\b.mp3", u"Other", u"Band", u"26"), 0), u"");
}

TEST_F(TagCleanerTest, Vocabulary) {
    const struct {
        std::u16string text;
        std::u16string spoken;
    } cases[] = {
        {u"<TI::>", u"no title set, "},
        {u"<AR::>", u", "},
        {u"<YR::><BP::><CT::><XX::>x", u"x"},
        {u"<TI:Song:><AR:Band:>", u"Song, Band, "},
        {u"<BP:128:>", u"tempo 128, "},
        {u"<SI:Anna:><RE:1:00:><YR:1999:>", u"singer Anna, remaining 1:00, year 1999, "},
        {u"<TM:1:02:03:>", u"1 hours 2 minutes 3 seconds"},
        {u"<TM:0:00:> left", u"Nothing left"},
        {u"<LE:3:25:>", u"length 3 minutes 25 seconds, "},
        {u"<KY:C#m:>", u"key is C Sharp Minor, "},
        {u"<HM:8A:>", u"harmonic key is 8A, "},
        {u"<GN:House:>", u"Genre is  House, "},
        {u"<AL:Best:><TR:4:><CM:Nice:><FN:a.mp3:>",
         u"Album Best, track number 4, comment Nice, file name a.mp3, "},
        {u"<ST:on:>", u" Version 2 Stems Available, "},
        {u"<ST:off:>x", u"x"},
        {u"<TY:video:><TY:karaoke:><TY:other:>", u"video, karaoke, Unknown., "},
        {u"<SW:on:><SW:off:><SW:?:>", u""},
        {u"<QQ:odd:>", u"<QQ:odd, "},
        {u"<ti:lower:>", u"<ti:lower, "},
        {u"<TI:a<AR:b:>", u"ab, "},
        {u"<TI:no end", u"no end"},
        {u"<BP:no end", u"tempo no end"},
        {u"  padded <YR:1:>  ", u"padded year 1, "},
    };
    for (const auto& c : cases) {
        announce::ResetEngineState();
        EXPECT_EQ(ToUtf8(CleanStringsWithTags(c.text, 1)), ToUtf8(c.spoken)) << ToUtf8(c.text);
    }
}

TEST_F(TagCleanerTest, OnlineSongs) {
    EXPECT_EQ(CleanStringsWithTags(u"<FP::><TY:audio:>", 1), u"Online audio Content, ");
    EXPECT_EQ(Kept().BrowserFilePath, u"ONLINE");
    EXPECT_EQ(CleanStringsWithTags(u"<FP:https//x:><TY:video:>", 1), u"Online video Content, ");
    // Without a path tag, the last one met decides.
    EXPECT_EQ(CleanStringsWithTags(u"<TY:karaoke:>", 1), u"Online karaoke Content, ");
    EXPECT_EQ(CleanStringsWithTags(u"<FP:C:\\a.mp3:><TY:audio:>", 1), u"audio, ");
    EXPECT_EQ(Kept().BrowserFilePath, u"FP:C:\\a.mp3");
    EXPECT_EQ(CleanStringsWithTags(u"<TY:audio:><FP::>", 1), u"audio, ");
}

TEST_F(TagCleanerTest, RepeatedTexts) {
    EXPECT_EQ(CleanStringsWithTags(u"<TI:A:>", 0), u"A, ");
    EXPECT_EQ(CleanStringsWithTags(u"  <TI:A:> ", 0), u"");
    EXPECT_EQ(CleanStringsWithTags(u"<TI:A:>", 1), u"A, ");
    EXPECT_EQ(CleanStringsWithTags(u"@x <TI:A:>", 0), u"@x A, ");
    EXPECT_EQ(CleanStringsWithTags(u"@x <TI:A:>", 0), u"@x A, ");
    EXPECT_EQ(CleanStringsWithTags(u"", 0), u"");
}

// The panel rules on a sequence of browser texts, in mode 0.
TEST_F(TagCleanerTest, Panels) {
    struct Step {
        std::int32_t build;
        std::u16string text;
        std::u16string spoken;
    };
    const std::vector<std::vector<Step>> sequences = {
        // The folder list: the level only when it changes.
        {{0, u"<PA:Folder List:><TB:1:><BF:Music:><CT:5:>", u"folder list, folder level 1, Music, "},
         {0, u"<PA:Folder List:><TB:1:><BF:Rock:><CT:5:>", u"Rock, "},
         {0, u"<PA:Folder List:><TB:2:><BF:Live:><CT:5:>", u"folder level 2, Live, "}},
        // An empty songs list, whatever else the text holds.
        {{0, u"<FP:\\a.mp3:><PA:Songs List:><CT:0:><TI:A:>", u"songs list, empty."},
         {0, u"<FP:\\a.mp3:><PA:Songs List:><TI:A:>", u"songs list, empty."}},
        // Panel words again after another panel.
        {{6872, u"<PA:Songs List:><CT:3:><TI:A:>", u"songs list, contains 3 tracks, A, "},
         {6872, u"<PA:Automix Panel:><CT:2:><TI:B:>", u"automix panel, contains 2 tracks, B, "},
         {6872, u"<PA:Songs List:><CT:3:><TI:A:>", u"songs list, contains 3 tracks, A, "}},
        // Side panels of newer builds: the count at the start of the value.
        {{6872, u"<PA:Sidelist Panel:><CT:12:><TI:A:>", u"sidelist panel, contains 12 tracks, A, "},
         {6872, u"<PA:Karaoke Panel:><CT:4 tracks:><TI:A:>", u"karaoke panel, contains 4 tracks, A, "},
         {6872, u"<PA:Automix Panel:><CT:0:><TI:A:>", u"automix panel, empty."},
         {6872, u"<PA:Sidelist Panel:><CT:none:>", u"sidelist panel, empty."},
         {6872, u"<PA:REMIXES:><CT:0:>", u"REMIXES, <CT:0, "}},
        // Side panels of older builds: empty when the song is the songs
        // list's, unless a song was just added.
        {{6871, u"<FP:\\a.mp3:><PA:Songs List:><CT:3:><TI:A:>", u"songs list, contains 3 tracks, A, "},
         {6871, u"<FP:\\a.mp3:><PA:Sidelist Panel:><CT:1:><TI:A:>", u"sidelist panel, empty."},
         {6871, u"<FP:\\a.mp3:><PA:Automix Panel:><SW:on:><CT:1:><TI:A:>", u"automix panel, A, "},
         {6871, u"<FP:\\b.mp3:><PA:Karaoke Panel:><CT:1:><TI:B:>", u"karaoke panel, B, "}},
    };
    for (const auto& sequence : sequences) {
        announce::ResetEngineState();
        for (const Step& step : sequence) {
            announce::Engine().VDJBuild = step.build;
            EXPECT_EQ(ToUtf8(CleanStringsWithTags(step.text, 0)), ToUtf8(step.spoken)) << ToUtf8(step.text);
        }
    }
}

TEST_F(TagCleanerTest, TextsOfEveryShape) {
    std::u16string heads;
    while (heads.size() < 4096) heads += u"<TI:";
    EXPECT_EQ(CleanStringsWithTags(heads, 1), u"");
    std::u16string path(4000, u'x');
    path[10] = u'\\';
    EXPECT_EQ(CleanStringsWithTags(u"<FP:" + path + u":><TI:A:>", 1), u"A, ");
    EXPECT_EQ(Kept().BrowserFilePath, u"FP:" + path);
    std::u16string many;
    for (int i = 0; i < 500; ++i) many += u"<TI:" + core::NumberToText(i) + u":>";
    EXPECT_EQ(CleanStringsWithTags(many, 1).size(), many.size() - 500 * 4);
    const std::u16string lone = {u'<', u'T', u'I', u':', 0xD800, u':', u'>', 0xDC00};
    EXPECT_EQ(CleanStringsWithTags(lone, 1), (std::u16string{0xD800, u',', u' ', 0xDC00}));
}

}  // namespace
