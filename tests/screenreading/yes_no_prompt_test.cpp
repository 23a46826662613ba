// The spoken yes/no question and the test of whether a window lies inside
// another.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/window_automation.h"
#include "screenreading/yes_no_prompt.h"
#include "watch_fixture.h"

namespace {

using namespace watchtest;
using screenreading::IsWindowChildOf;
using screenreading::VirtualMessage;

// The question's fixture adds steps that type keys as the program itself does.
class Question : public WatchTest {
protected:
    // The program types keys while the question waits (the engine's context
    // menu, on its own thread, would); the question waits meanwhile.
    static std::function<void()> Type(std::u16string keys) {
        // The keys are captured by value because the step runs later, in one of the question's
        // turns; it checks the question is still waiting before sending them.
        return [keys] {
            EXPECT_EQ(announce::QuestionWaiting.load(), 1);
            platform::KeyboardSendKeys(keys);
        };
    }
};

// Traced from the cases: the question is spoken first, each TAB speaks the next of yes, no and the
// question again, and RETURN answers with the choice spoken last; RETURN while the question itself
// was last spoken answers nothing and the wait goes on.
TEST_F(Question, TabStepsThroughTheChoicesAndReturnTakesOne) {
    const std::u16string q = u"Do you want to allow it?";
    const std::u16string yes = localization::LangPromptYes();
    const std::u16string no = localization::LangPromptNo();
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        std::vector<std::u16string> spoken;
        std::u16string answer;
    };
    const Case cases[] = {
        {"TAB RETURN", {Press(kTab), Press(kReturn)}, {q, yes}, u"yes"},
        {"TAB TAB RETURN", {Press(kTab), Press(kTab), Press(kReturn)}, {q, yes, no}, u"no"},
        {"the question again, where RETURN waits on",
         {Press(kTab), Press(kTab), Press(kTab), Press(kReturn), Idle(), Press(kTab), Press(kReturn)},
         {q, yes, no, q, yes},
         u"yes"},
        {"RETURN before any TAB", {Press(kReturn), Idle(), Press(kTab), Press(kReturn)}, {q, yes}, u"yes"},
        {"a key pressed twice before the turn takes it counts once",
         {Both(Press(kTab), Press(kTab)), Press(kReturn)}, {q, yes}, u"yes"},
        // Keys the program types itself reach the hot keys too, but are no
        // answer of the user's.
        {"the program's own Enter is no answer", {Press(kTab), Type(u"{ENTER}"), Press(kReturn)}, {q, yes}, u"yes"},
        {"the program's own Tab chooses nothing", {Type(u"{TAB}"), Press(kTab), Type(u"{TAB} {ENTER}"), Press(kReturn)},
         {q, yes}, u"yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with VirtualDJ shown and the dialog focused, no recorded speech and a
        // zero turn count, so its checks see only its own steps.
        ShowVirtualDJ();
        Forget();
        turns_ = 0;
        Script(c.steps);
        const std::int64_t start = clock.Now();
        EXPECT_EQ(VirtualMessage(kVdjDialog, q), c.answer);
        EXPECT_EQ(Spoken(), c.spoken);
        // One turn per scripted step: the answer ends the wait in the turn of the last RETURN.
        EXPECT_EQ(turns_, static_cast<int>(c.steps.size()));
        // Every turn waits 10 ms for window messages: no turn runs hot.
        EXPECT_EQ(clock.Now() - start, 10 * turns_);
        // After the answer the question's hot keys are gone from the registry and from the host,
        // and QuestionWaiting is back to 0.
        EXPECT_TRUE(screenreading::HotKeys().empty());
        EXPECT_TRUE(host::RegisteredHotKeys().empty());
        EXPECT_EQ(announce::QuestionWaiting.load(), 0);
    }
}

// Each case ends the question with "no" without any RETURN: the dialog closes, the focus moves to
// a window outside the dialog or to none, or VirtualDJ's window handle is cleared.
TEST_F(Question, EndsWithNoWhenTheDialogOrTheFocusGoes) {
    const std::u16string q = u"A new version is ready.";
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        std::vector<std::u16string> spoken;
    };
    const Case cases[] = {
        {"the dialog closed by the mouse", {Idle(), CloseDialog()}, {q}},
        {"Alt+Tab to another program", {Press(kTab), FocusOn(kOtherProgram)}, {q, localization::LangPromptYes()}},
        {"VirtualDJ closed the dialog and its main window came back", {FocusOn(kVdjMain)}, {q}},
        {"no foreground window", {FocusOn(0x7FFF)}, {q}},
        {"a TAB in the turn the focus leaves is not spoken", {Both(Press(kTab), FocusOn(kOtherProgram))}, {q}},
        {"VirtualDJ disconnected", {[] { announce::VDJWindowHandle.store(0); }}, {q}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowVirtualDJ();
        // The disconnected case stores 0, so the handle is put back for every case.
        announce::VDJWindowHandle.store(kVdjMain);
        Forget();
        Script(c.steps);
        EXPECT_EQ(VirtualMessage(kVdjDialog, q), u"no");
        EXPECT_EQ(Spoken(), c.spoken);
        // Every step ran, so the question kept waiting until its case's last step ended it.
        EXPECT_TRUE(steps_.empty());
        // Both keys reach the focused program again.
        EXPECT_TRUE(screenreading::HotKeys().empty());
        EXPECT_FALSE(host::PressHotKey(kTab));
        EXPECT_FALSE(host::PressHotKey(kReturn));
    }
}

// Neither a dialog already gone nor a TAB already taken by another program keeps the question from
// being spoken; it then ends with "no" after a single turn and leaves no hot key registered.
TEST_F(Question, IsAskedEvenForADialogAlreadyGoneOrKeysHeldByAnotherProgram) {
    host::TakeHotKey(0, kTab);
    host::CloseScriptedWindow(kVdjDialog);
    host::SetForegroundWindow(kVdjMain);
    EXPECT_EQ(VirtualMessage(kVdjDialog, u"Login^Panel^^Detected"), u"no");
    // "^" is a line mark of the program's texts, said as a blank.
    EXPECT_EQ(Spoken(), std::vector<std::u16string>{u"Login Panel  Detected"});
    EXPECT_EQ(turns_, 1);
    EXPECT_TRUE(screenreading::HotKeys().empty());
}

// The focus starts on a control inside the dialog, which does not end the question; the only
// automation call is one activation of the dialog itself.
TEST_F(Question, BringsTheDialogToTheFrontAfterSpeaking) {
    host::SetForegroundWindow(kDialogButton);
    Script({Press(kTab), Press(kReturn)});
    EXPECT_EQ(VirtualMessage(kVdjDialog, u"Allow?"), u"yes");
    const auto calls = host::AutomationCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, host::AutomationKind::Activate);
    EXPECT_EQ(calls[0].window, kVdjDialog);
}

// A RETURN before any TAB, then TAB and RETURN: the log records each key, both RETURN presses and
// the answer yes.
TEST_F(Question, WritesItsTraceInADiagnosticsRun) {
    core::SetDebugMode(1);
    core::SetLogToBuffer(true);
    Script({Press(kReturn), Press(kTab), Press(kReturn)});
    VirtualMessage(kVdjDialog, u"Allow?");
    const std::u16string log = core::LogBuffer();
    core::SetLogToBuffer(false);
    for (const std::u16string& line : std::vector<std::u16string>{
             u"**  Procedure: VirtualMessage", u"    Received Message: Allow?\r\n",
          u"    Received Hwnd: " + core::NumberToText(kVdjDialog) + u"\r\n",
          u"    Current VDJ Handle: " + core::NumberToText(kVdjMain) + u"\r\n", u"    Key: RETURN\r\n",
          u"    Return Pressed.\r\n", u"    Key: TAB\r\n", u"    Return Result: yes\r\n",
          u"**  ExitProcedure: VirtualMessage"}) {
        // Each line is looked up anywhere in the log, in no particular order.
        EXPECT_NE(log.find(line), std::u16string::npos) << core::ToUtf8(line);
    }
    // Both RETURN presses are logged, including the first one that answered nothing.
    EXPECT_EQ(core::CountOf(log, u"Return Pressed."), 2u);
}

// IsWindowChildOf follows parents and owners upward from window; the cases show a window is not
// inside itself, with ancestor 0 a window counts as inside while window 0 lies in nothing, a
// missing window or a loop of owners gives false, and the chain is followed at most 256 parents
// deep.
TEST(WindowChild, FollowsParentsAndOwners) {
    // This test has no fixture, so it resets the scripted GUI at its start and end.
    host::ResetGui();
    std::vector<host::ScriptedWindow> windows = {
        {.handle = kDialogButton, .title = u"", .parentOrOwner = kVdjDialog},
        {.handle = kVdjDialog, .title = u"", .parentOrOwner = kVdjMain},
        {.handle = kVdjMain, .title = u""},
        {.handle = kOtherProgram, .title = u""},
        {.handle = 0x7001, .title = u"", .parentOrOwner = 0x7002},  // two windows that own each other
        {.handle = 0x7002, .title = u"", .parentOrOwner = 0x7001},
    };
    // A chain of 300 windows below the main window: 0x8000 + n lies n + 1
    // parents deep.
    for (int n = 0; n < 300; ++n) {
        // Window 0x8000 hangs from the main window and each next one from the one before it.
        windows.push_back({.handle = 0x8000 + n, .title = u"", .parentOrOwner = n == 0 ? kVdjMain : 0x8000 + n - 1});
    }
    host::SetScriptedWindows(windows);
    struct Case {
        const char* what;
        std::intptr_t window, ancestor;
        bool inside;
    };
    const Case cases[] = {
        {"an owned dialog", kVdjDialog, kVdjMain, true},
        {"a control of the dialog", kDialogButton, kVdjMain, true},
        {"the control in its dialog", kDialogButton, kVdjDialog, true},
        {"the main window in itself", kVdjMain, kVdjMain, false},
        {"the main window in its dialog", kVdjMain, kVdjDialog, false},
        {"another program", kOtherProgram, kVdjMain, false},
        {"any window in no window", kOtherProgram, 0, true},
        {"a control in no window", kDialogButton, 0, true},
        {"no window in the main window", 0, kVdjMain, false},
        {"a window that does not exist", 0x7FFF, kVdjMain, false},
        {"a loop of owners", 0x7001, kVdjMain, false},
        {"256 parents deep", 0x8000 + 255, kVdjMain, true},
        {"257 parents deep", 0x8000 + 256, kVdjMain, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsWindowChildOf(c.window, c.ancestor), c.inside);
    }
    host::ResetGui();
}

}  // namespace
#endif
