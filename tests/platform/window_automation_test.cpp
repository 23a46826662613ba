// The window automation: the key notation and window handle texts on both sides,
// and on Linux what the stand-in records and acts out.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/window_automation.h"
#include "support/test_env.h"
#ifndef _WIN32
#include "platform/host/gui_host.h"
#include "platform/host/window_automation_host.h"
#endif

namespace {

using namespace platform;

// Key fills only the virtual-key code and Char only the character, each with an optional modifier
// mask, so every expected stroke below differs from the others only in the field that matters.
KeyStroke Key(int vk, unsigned modifiers = 0) { return KeyStroke{vk, 0, modifiers}; }
KeyStroke Char(char16_t c, unsigned modifiers = 0) { return KeyStroke{0, c, modifiers}; }

// Each case pairs notation with the exact strokes. A blank between braced names is its own Space
// stroke, so "{TAB} {ENTER}" gives three strokes. Names match without regard to case ("{esc}",
// "{Space}"). A prefix !, ^ or + binds to the next stroke only, so "a!b" gives plain a then
// Alt+a... that is, plain a then Alt+b. Braces escape the prefix signs and the braces themselves.
// Other characters, including Ä and a tab, pass through as characters, and the empty text is a
// valid empty list.
TEST(KeyNotation, ReadsNamesBlanksModifiersAndCharacters) {
    struct Case {
        std::u16string keys;
        std::vector<KeyStroke> strokes;
    };
    const Case cases[] = {
        {u"{TAB} {ENTER}", {Key(kKeyTab), Key(kKeySpace), Key(kKeyReturn)}},
        {u"{TAB} {TAB} {ENTER}", {Key(kKeyTab), Key(kKeySpace), Key(kKeyTab), Key(kKeySpace), Key(kKeyReturn)}},
        {u"{ESCAPE}", {Key(kKeyEscape)}},
        {u"{esc}{Space}", {Key(kKeyEscape), Key(kKeySpace)}},
        {u"{APPSKEY}{DOWN}{DOWN}", {Key(0x5D), Key(kKeyDown), Key(kKeyDown)}},
        {u"!{F4}", {Key(0x73, kAlt)}},
        {u"{F1}{F12}", {Key(kKeyF1), Key(0x7B)}},
        {u"^+a", {Char(u'a', kControl | kShift)}},
        {u"a!b", {Char(u'a'), Char(u'b', kAlt)}},
        {u"{!}{^}{+}{{}{}}", {Char(u'!'), Char(u'^'), Char(u'+'), Char(u'{'), Char(u'}')}},
        {u"Ä\t", {Char(u'Ä'), Char(u'\t')}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        // The trace copies each UTF-16 unit into a char, which is enough to tell the ASCII cases
        // apart in a failure message.
        SCOPED_TRACE(std::string(c.keys.begin(), c.keys.end()));
        const auto strokes = ParseSendKeys(c.keys);
        // ASSERT rather than EXPECT, because the dereference on the next line needs a value; a
        // case that fails to parse ends the whole test.
        ASSERT_TRUE(strokes.has_value());
        EXPECT_EQ(*strokes, c.strokes);
    }
}

// Each text must give nullopt: an unclosed brace, an unknown or empty name, a function key outside
// F1 to F12 or with trailing letters, a modifier with no stroke after it (alone or at the end),
// and two names inside one pair of braces.
TEST(KeyNotation, RefusesWhatItCannotRead) {
    for (const std::u16string keys : {u"{TAB", u"{ENTER}{", u"{NOPE}", u"{}", u"{F0}", u"{F13}", u"{F1x}", u"!",
                                      u"{TAB}+", u"{TAB ENTER}"}) {
        SCOPED_TRACE(std::string(keys.begin(), keys.end()));
        EXPECT_FALSE(ParseSendKeys(keys).has_value());
    }
}

// WindowFromHandleText accepts only unsigned decimal digits whose value fits intptr_t. The
// INTPTR_MAX check assumes a 64-bit intptr_t; one past it overflows and is refused. Signs, hex
// prefixes, leading blanks, trailing letters and bracketed names are refused too.
TEST(WindowSpec, IsTheHandleAsDecimalText) {
    EXPECT_EQ(WindowFromHandleText(u"1312"), std::optional<std::intptr_t>(1312));
    EXPECT_EQ(WindowFromHandleText(u"0"), std::optional<std::intptr_t>(0));
    EXPECT_EQ(WindowFromHandleText(u"9223372036854775807"), std::optional<std::intptr_t>(INTPTR_MAX));
    for (const std::u16string handleText : {u"", u"-5", u"12a", u" 12", u"0x10", u"9223372036854775808",
                                      u"99999999999999999999", u"[ACTIVE]"}) {
        SCOPED_TRACE(std::string(handleText.begin(), handleText.end()));
        EXPECT_FALSE(WindowFromHandleText(handleText).has_value());
    }
}

// Activation fails both for text that is no handle and for 0, which parses as a number but names
// no window.
TEST(WindowActivation, RefusesTextThatNamesNoWindow) {
    EXPECT_FALSE(WindowActivateBySpec(u""));
    EXPECT_FALSE(WindowActivateBySpec(u"abc"));
    EXPECT_FALSE(WindowActivateBySpec(u"0"));
}

#ifndef _WIN32

// Each test starts from a cleared GUI and automation record, with two scripted windows of process
// 77. The second window is owned by the first and sits in front. TearDown clears both again, so
// recorded calls and windows do not reach later tests.
class AutomationStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        host::ResetGui();
        host::ResetAutomation();
        host::SetScriptedWindows({{.handle = 0x500, .title = u"VirtualDJ", .processId = 77},
                                  {.handle = 0x510, .title = u"", .processId = 77, .parentOrOwner = 0x500}});
        host::SetForegroundWindow(0x510);
    }
    void TearDown() override {
        host::ResetAutomation();
        host::ResetGui();
    }
    // The recorded call times and the timed box's wait are checked against this clock's Now.
    testsupport::ManualClock clock_;
};

TEST_F(AutomationStandIn, KeysAreRecordedWithTheClockAndTheForegroundWindow) {
    // Advancing before the call means a matching timeMs shows the record took its time from this
    // clock, not from a fixed start.
    clock_.Advance(250);
    EXPECT_TRUE(KeyboardSendKeys(u"{TAB} {ENTER}"));
    // Moving the foreground between the two calls shows each record captures the foreground at its
    // own moment.
    host::SetForegroundWindow(0x500);
    // Text that does not parse is still recorded, with no strokes and done false, and the call
    // returns false.
    EXPECT_FALSE(KeyboardSendKeys(u"{BOGUS}"));

    const auto calls = host::AutomationCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, host::AutomationKind::SendKeys);
    EXPECT_EQ(calls[0].timeMs, clock_.Now());
    EXPECT_EQ(calls[0].foreground, 0x510);
    EXPECT_EQ(calls[0].text, u"{TAB} {ENTER}");
    EXPECT_EQ(calls[0].strokes, (std::vector<KeyStroke>{Key(kKeyTab), Key(kKeySpace), Key(kKeyReturn)}));
    EXPECT_TRUE(calls[0].done);
    EXPECT_EQ(calls[1].foreground, 0x500);
    EXPECT_FALSE(calls[1].done);
    EXPECT_TRUE(calls[1].strokes.empty());
}

TEST_F(AutomationStandIn, AnActivationMakesTheWindowTheForeground) {
    // A scripted window's spec is its handle in decimal, and a successful activation is what
    // ForegroundWindow then reports.
    EXPECT_TRUE(WindowActivateBySpec(u"1280"));  // 0x500
    EXPECT_EQ(ForegroundWindow(), 0x500);

    // One of the program's own windows becomes the toolkit's active window.
    ASSERT_TRUE(OpenWindow({.number = 731, .title = u"Main", .width = 100, .height = 50}));
    ASSERT_TRUE(OpenWindow({.number = 732, .title = u"Other", .width = 100, .height = 50}));
    // The foreground is first moved back to a scripted window, so the next activation must change
    // both the toolkit's active window and the foreground.
    host::SetForegroundWindow(0x510);
    // A program window's spec has the same form, its native handle as decimal text.
    const std::u16string mainSpec = core::NumberToText(WindowHandle(731));
    EXPECT_TRUE(WindowActivateBySpec(mainSpec));
    EXPECT_EQ(host::ActiveWindow(), 731);
    EXPECT_EQ(ForegroundWindow(), WindowHandle(731));

    // A window that closed cannot come to the front; the foreground stays.
    host::SetForegroundWindow(0x500);
    host::CloseScriptedWindow(0x510);
    // The closed window's handle text still parses, so the refusal comes from the window being
    // gone, not from the text.
    EXPECT_FALSE(WindowActivateBySpec(u"1296"));  // 0x510
    EXPECT_EQ(ForegroundWindow(), 0x500);

    // All three activations are recorded, including the refused one. The first records the
    // foreground before it (0x510) and the window asked for (0x500).
    const auto calls = host::AutomationCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].foreground, 0x510);
    EXPECT_EQ(calls[0].window, 0x500);
    EXPECT_TRUE(calls[0].done);
    EXPECT_FALSE(calls[2].done);
    // The windows this test opened are closed before the fixture resets the host.
    CloseWindow(732);
    CloseWindow(731);
}

TEST_F(AutomationStandIn, TheTimedBoxStaysItsTimeUnlessAnswered) {
    const std::int64_t start = clock_.Now();
    // With no queued answer, the box returns kAnswerTimedOut after the full timeout. The timeout
    // is given in seconds, so 30 moves the clock by 30'000 ms.
    EXPECT_EQ(MessageBoxShowTimeout(0x50000, u"", u"Log in first.", 30, 0x4242), kAnswerTimedOut);
    EXPECT_EQ(clock_.Now(), start + 30'000);

    // A queued answer is returned at once and the clock stays where the first box left it.
    host::QueueAnswer(kAnswerOk);
    EXPECT_EQ(MessageBoxShowTimeout(0x50000, u"", u"Log in first.", 30, 0x4242), kAnswerOk);
    EXPECT_EQ(clock_.Now(), start + 30'000);

    const auto shown = host::ShownDialogs();
    ASSERT_EQ(shown.size(), 2u);
    // Flags, owner and text reach the shown-dialog record unchanged.
    EXPECT_EQ(shown[0].flags, 0x50000u);
    EXPECT_EQ(shown[0].owner, 0x4242);
    EXPECT_EQ(shown[0].text, u"Log in first.");
    const auto calls = host::AutomationCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Each box is also logged as an automation call, with its timeout in milliseconds and its
    // owner as the window. Only the answered box is marked done.
    EXPECT_EQ(calls[0].kind, host::AutomationKind::TimedBox);
    EXPECT_EQ(calls[0].timeoutMs, 30'000);
    EXPECT_EQ(calls[0].window, 0x4242);
    EXPECT_FALSE(calls[0].done);
    EXPECT_TRUE(calls[1].done);
}

#endif

}  // namespace
