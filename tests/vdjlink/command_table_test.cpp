#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "vdjlink/command_table.h"

namespace {

TEST(SharedText, CopiesTakeTheTextAsItStandsAndStayApart) {
    vdjlink::VDJDataEntry a;
    a.ShowTextCommand = u"@SelectedDeck@";
    a.SpeakTextString = u"Deck @@ selected";
    vdjlink::VDJDataEntry b = a;
    a.SpeakTextString.Set(u"Platine @@");
    EXPECT_EQ(b.SpeakTextString.Get(), u"Deck @@ selected");
    EXPECT_EQ(a.SpeakTextString.Get(), u"Platine @@");
    b = a;
    EXPECT_EQ(b.SpeakTextString, u"Platine @@");
    EXPECT_EQ(vdjlink::SharedText().Get(), u"");
}

// The announcement engine reads templates on the MIDI thread while a change of
// language replaces them: every read must give one whole template.
TEST(SharedText, AReaderNeverSeesAPartlyReplacedTemplate) {
    const std::u16string first(300, u'a');
    const std::u16string second(700, u'b');
    vdjlink::SharedText text(first);
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::u16string seen = text.Get();
            if (seen != first && seen != second) ++torn;
        }
    });
    for (int i = 0; i < 20000; ++i) text.Set(i % 2 ? first : second);
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
