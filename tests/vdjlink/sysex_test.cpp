// Decoding of VirtualDJ's System Exclusive text messages and the
// classification of the buffers the driver returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi_messages.h"
#include "vdjlink/sysex.h"

namespace {

using miditest::Bytes;
using miditest::TextMessage;
using namespace vdjlink;

// Each case pairs a raw message with the header and text DecodeSysEx must give. The header is the
// first six bytes as upper-case hex, or every byte when there are fewer: the three-byte message
// gives F0213F. The rest is the text without its final F7, with leading and trailing spaces
// trimmed but a tab kept, and cut at a zero byte. So "ab\0cd" gives "ab", and a byte such as E9
// becomes U+00E9.
TEST(SysExDecoding, HeaderAndTextOfEachKindOfMessage) {
    struct Case {
        const char* what;
        Bytes message;
        std::u16string header;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"link message, no text", miditest::kInit, u"F0213F1101F7", u""},
        {"identity request", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, u"F07E7F0601F7", u""},
        {"padded text loses its spaces", miditest::SpeechVersion("8.5.7890"), u"F0213F110500", u"8.5.7890"},
        {"spaces at the start go too", TextMessage({0x21, 0x3F, 0x11, 0x07, 0x00}, "   Deck 1", 200), u"F0213F110700",
         u"Deck 1"},
        {"a tab at the end stays", TextMessage({0x21, 0x3F, 0x11, 0x06, 0x00}, "Folder\t", 400), u"F0213F110600",
         u"Folder\t"},
        {"a zero byte ends the text", TextMessage({0x21, 0x3F, 0x11, 0x03, 0x00}, std::string("ab\0cd", 5), 400),
         u"F0213F110300", u"ab"},
        {"only spaces give an empty text", miditest::SpeechBrowser(""), u"F0213F110600", u""},
        {"command id 101", TextMessage({0x21, 0x3F, 0x00, 0x11, 0x01}, "0.5", 8), u"F0213F001101", u"0.5"},
        {"command id 27F", TextMessage({0x21, 0x3F, 0x00, 0x12, 0x7F}, "on", 8), u"F0213F00127F", u"on"},
        {"a byte above 7F reads as the ANSI code page", TextMessage({0x21, 0x3F, 0x11, 0x03, 0x00}, "caf\xE9"),
         u"F0213F110300", u"caf\u00E9"},
        {"one text character", {0xF0, 0x21, 0x3F, 0x11, 0x03, 0x00, 'x', 0xF7}, u"F0213F110300", u"x"},
        {"shorter than a header", {0xF0, 0x21, 0x3F}, u"F0213F", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SysExMessage m = DecodeSysEx(c.message);
        EXPECT_EQ(m.SysExHeader, c.header);
        EXPECT_EQ(m.SysExText, c.text);
    }
}

// The header and the text decide together. A SPEECHOUT text is kept only in the "#a" case, and a
// one-character SPEECHSTATUSWS text is dropped while "ok" passes. UnusedSysEx is dropped whatever
// its text. The browser, status, init and command headers pass even with an empty text.
TEST(SysExDecoding, DropRules) {
    struct Case {
        std::u16string_view header;
        std::u16string_view text;
        bool dropped;
    };
    const std::vector<Case> cases = {
        {SPEECHOUT, u"", true},
        {SPEECHOUT, u"x", true},
        {SPEECHOUT, u"#a", false},
        {SPEECHSTATUSWS, u"x", true},
        {SPEECHSTATUSWS, u"ok", false},
        {SPEECHBROWSER, u"", false},  // an empty browser text is handed on
        {SPEECHSTATUSW, u"", false},
        {UnusedSysEx, u"anything at all", true},
        {InitSysEx, u"", false},
        {u"F0213F001101", u"", false},
    };
    for (const Case& c : cases) {
        // The header is copied character by character into a narrow string for the failure
        // message, which is enough for these hex headers.
        EXPECT_EQ(IsDroppedSysEx(c.header, c.text), c.dropped) << std::string(c.header.begin(), c.header.end());
    }
}

// AssembleSysEx classifies each buffer using state that carries from one call to the next. A
// buffer of five bytes or fewer is NoMessage, even a complete F0…F7. One that does not start with
// F0 is NotSysEx, and one that starts with F0 but holds no F7 is Unterminated. After that, buffers
// count as Continuation until one holds F7, even a lone F7. A buffer starting with F0 is a fresh
// message again, which also ends a cut-short one.
TEST(SysExAssembly, BuffersAreClassifiedInArrivalOrder) {
    const Bytes whole = miditest::SpeechVersion("8.5");
    const Bytes firstPart(4096, 0x41);  // a full buffer without F7...
    Bytes head = firstPart;
    head[0] = 0xF0;
    const Bytes middle(4096, 0x42);
    const Bytes tail{0x43, 0x44, 0xF7};  // ...and the end of the same message
    const Bytes garbage{0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0xF7};
    // Seven bytes starting with F0 with no F7: past the five-byte limit, so it is Unterminated
    // rather than NoMessage.
    const Bytes cut{0xF0, 0x21, 0x3F, 0x11, 0x05, 0x00, 0x41};

    struct Step {
        Bytes chunk;
        SysExChunk expected;
    };
    const std::vector<std::pair<const char*, std::vector<Step>>> runs = {
        {"whole messages", {{whole, SysExChunk::Message}, {miditest::kInit, SysExChunk::Message}}},
        {"five bytes or fewer", {{{0xF0, 0x21, 0x3F, 0x11, 0xF7}, SysExChunk::NoMessage}, {{}, SysExChunk::NoMessage}}},
        {"not starting with F0", {{garbage, SysExChunk::NotSysEx}, {whole, SysExChunk::Message}}},
        {"longer than a buffer, then a whole one",
         {{head, SysExChunk::Unterminated},
          {middle, SysExChunk::Continuation},
          {tail, SysExChunk::Continuation},
          {whole, SysExChunk::Message}}},
        {"a short tail ends the continuation too", {{head, SysExChunk::Unterminated}, {{0xF7}, SysExChunk::Continuation},
                                                     {garbage, SysExChunk::NotSysEx}}},
        {"cut short, then a new message", {{cut, SysExChunk::Unterminated}, {whole, SysExChunk::Message}}},
    };
    for (const auto& [what, steps] : runs) {
        SCOPED_TRACE(what);
        // A new assembly state for each run, so a continuation left open by one run cannot change
        // how the next run's first buffer is classified.
        SysExAssembly state;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(AssembleSysEx(state, steps[i].chunk), steps[i].expected) << "buffer " << i;
        }
    }
}

}  // namespace
