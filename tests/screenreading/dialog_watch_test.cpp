// The dialog watch on VirtualDJ's authored dialogs: what it leaves alone, the
// questions it asks, the keys it types and when, the clear mode, and that
// keys only ever reach the dialog.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "announce/services.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "embedded/Fixtures_screenreading.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/window_automation.h"
#include "screenreading/dialog_match.h"
#include "screenreading/dialog_match_texts.h"
#include "screenreading/dialog_watch.h"
#include "screenreading/menu_search.h"
#include "screenreading/services.h"
#include "shell/seams.h"
#include "shell/shell_seams.h"
#include "vdjsettings/launch.h"
#include "vdjsettings/update_check_81.h"
#include "watch_fixture.h"

namespace {

using namespace watchtest;
using screenreading::CheckOCRWindow;
using screenreading::DialogWatch;

// One call of the window automation as the tests compare it: what, when
// (milliseconds after the watch was called) and with which text.
struct Act {
    host::AutomationKind kind;
    std::int64_t atMs;
    std::u16string text;
    bool operator==(const Act&) const = default;
};

void PrintTo(const Act& a, std::ostream* out) {
    const char* kinds[] = {"keys", "activate", "box"};
    *out << kinds[static_cast<int>(a.kind)] << "@" << a.atMs << " " << core::ToUtf8(a.text);
}

std::u16string Handle(std::intptr_t window) { return core::NumberToText(static_cast<std::int64_t>(window)); }

// The login question as the speech channel gets it: "^" said as a blank,
// apostrophes left out.
std::u16string LoginQuestion() {
    return core::ReplaceAll(core::ReplaceAll(localization::LangLoginDialogDetected(), u"^", u" "), u"'", u"");
}

Act Activate(std::int64_t at, std::intptr_t window) { return {host::AutomationKind::Activate, at, Handle(window)}; }
Act Keys(std::int64_t at, std::u16string keys) { return {host::AutomationKind::SendKeys, at, std::move(keys)}; }

class Watch : public WatchTest {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        screenreading::ResetDialogWatch();
        screenreading::ResetOCRMatchTexts();
        ASSERT_TRUE(screenreading::SelectOCRMatchTexts(u"english"));
    }
    void TearDown() override {
        host::SetAutomationObserver(nullptr);
        screenreading::ResetDialogWatch();
        screenreading::ResetOCRMatchTexts();
        WatchTest::TearDown();
    }

    static std::u16string Raw(const std::string& language, const std::string& dialog) {
        return core::FromUtf8(embedded::Fixtures_screenreadingText("dialogs/" + language + "/" + dialog + ".txt"));
    }
    // The dialog in front shows this authored text.
    static void Shows(const std::string& dialog, const std::string& language = "english") {
        host::SetRecognizedLines(kVdjDialog, core::SplitLines(Raw(language, dialog)));
    }

    // One idle call of the main loop on the dialog; returns what the window
    // automation did, timed from the call.
    std::vector<Act> Look(std::intptr_t window = kVdjDialog) {
        host::ResetAutomation();
        host::SetAutomationObserver(observer_);
        start_ = clock.Now();
        CheckOCRWindow(window, false);
        std::vector<Act> acts;
        for (const auto& call : host::AutomationCalls()) {
            acts.push_back({call.kind, call.timeMs - start_, call.text});
        }
        return acts;
    }
    std::int64_t Took() const { return clock.Now() - start_; }

    // The question's answer as the user gives it.
    void Answer(bool yes) {
        Script(yes ? std::vector<std::function<void()>>{Press(kTab), Press(kReturn)}
                   : std::vector<std::function<void()>>{Press(kTab), Press(kTab), Press(kReturn)});
    }
    // How long the question waits for these answers: 10 ms a turn.
    static constexpr std::int64_t kYesTurns = 20;
    static constexpr std::int64_t kNoTurns = 30;

    // A dialog that closes once it has received these keys.
    void ClosesOn(std::u16string keys) {
        observer_ = [keys](const host::AutomationCall& call) {
            if (call.kind == host::AutomationKind::SendKeys && call.text == keys && call.done) {
                host::CloseScriptedWindow(kVdjDialog);
                host::SetForegroundWindow(kVdjMain);
            }
        };
    }

    std::function<void(const host::AutomationCall&)> observer_;
    std::int64_t start_ = 0;
};

TEST_F(Watch, LeavesVirtualDJsOwnPanelsAndUnknownDialogsAlone) {
    for (const char* dialog : {"settings", "tageditor", "singer", "playlist", "unknown"}) {
        SCOPED_TRACE(dialog);
        screenreading::ResetDialogWatch();
        Forget();
        Shows(dialog);
        announce::OCRDialogActive.store(1);
        EXPECT_EQ(Look(), std::vector<Act>{Activate(200, kVdjDialog)});
        EXPECT_EQ(Took(), 700);
        EXPECT_TRUE(Spoken().empty());
        EXPECT_EQ(announce::OCRDialogActive.load(), 0);
        EXPECT_EQ(DialogWatch().LastUntrappedWindow, kVdjDialog);
        EXPECT_EQ(DialogWatch().LastOCRText, screenreading::ProcessDialogText(Raw("english", dialog),
                                                                                screenreading::OCRMatchTexts()));
    }
}

TEST_F(Watch, HandlesADialogTextOnce) {
    Shows("unknown");
    Look();
    const auto before = DialogWatch();
    announce::OCRDialogActive.store(1);
    // The same dialog read again, also in another window: nothing changes.
    host::SetRecognizedLines(kDialogButton, core::SplitLines(Raw("english", "unknown")));
    EXPECT_EQ(Look(kDialogButton), std::vector<Act>{Activate(200, kDialogButton)});
    EXPECT_EQ(DialogWatch().LastUntrappedWindow, before.LastUntrappedWindow);
    EXPECT_EQ(DialogWatch().LastOCRText, before.LastOCRText);
    EXPECT_EQ(announce::OCRDialogActive.load(), 1);

    // Nothing recognised, after a text: the memory empties, and nothing is done.
    host::SetRecognizedLines(kVdjDialog, {});
    Look();
    EXPECT_EQ(DialogWatch().LastOCRText, u"");
    EXPECT_EQ(announce::OCRDialogActive.load(), 0);
}

TEST_F(Watch, TheUpdateMessageIsAnsweredAfterAQuestion) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        screenreading::ResetDialogWatch();
        Forget();
        Shows("update");
        std::atomic<int> activeDuringQuestion{-1};
        Answer(yes);
        steps_.push_front([&] { activeDuringQuestion = announce::OCRDialogActive.load(); });
        const std::int64_t question = 200 + 500 + 300;
        // One more turn for the step that notes OCRDialogActive.
        const std::int64_t answered = question + 10 + (yes ? kYesTurns : kNoTurns);
        EXPECT_EQ(Look(), (std::vector<Act>{Activate(200, kVdjDialog), Activate(question, kVdjDialog),
                                            Activate(answered, kVdjDialog),
                                            Keys(answered + 500, yes ? u"{TAB} {ENTER}" : u"{ESCAPE}")}));
        EXPECT_EQ(activeDuringQuestion.load(), 1);
        EXPECT_EQ(announce::OCRDialogActive.load(), 0);
        ASSERT_FALSE(Spoken().empty());
        EXPECT_EQ(Spoken()[0], localization::LangNewVirtualDJMessage());
    }
}

TEST_F(Watch, TheSecurityQuestionIsTheDialogsOwnTextAndIsAskedAgainWhileItStays) {
    Shows("security");
    Answer(true);
    const std::int64_t answered = 1000 + kYesTurns;
    EXPECT_EQ(Look(), (std::vector<Act>{Activate(200, kVdjDialog), Activate(1000, kVdjDialog),
                                        Activate(answered, kVdjDialog), Keys(answered + 500, u"{TAB} {ENTER}")}));
    // Spoken as recognised: its case and the words of DontShowAgain kept.
    EXPECT_EQ(Spoken().at(0), Raw("english", "security"));
    EXPECT_TRUE(core::Contains(Spoken().at(0), u"Dont show again"));
    EXPECT_EQ(DialogWatch().LastOCRText, u"");

    Forget();
    Answer(false);
    const std::int64_t refused = 1000 + kNoTurns;
    EXPECT_EQ(Look(), (std::vector<Act>{Activate(200, kVdjDialog), Activate(1000, kVdjDialog),
                                        Activate(refused, kVdjDialog), Keys(refused + 500, u"{TAB} {TAB} {ENTER}")}));
    EXPECT_EQ(Spoken().size(), 3u);
}

TEST_F(Watch, TheFirstLoginPanelIsAskedAboutAndLaterOnesClosedWithANotice) {
    const std::u16string mainHandle = Handle(platform::WindowHandle(kMainWindow));
    Shows("login");
    ClosesOn(u"{ENTER}");
    Answer(true);
    // The link is up: one pause of 100 ms, then 200 ms, then the question.
    const std::int64_t question = 700 + 100 + 200;
    const std::int64_t answered = question + kYesTurns;
    EXPECT_EQ(Look(), (std::vector<Act>{Activate(200, kVdjDialog), Activate(question, kVdjDialog),
                                        Activate(answered, kVdjDialog), Keys(answered + 500, u"{ESCAPE}"),
                                        Keys(answered + 1000, u"{ENTER}")}));
    EXPECT_EQ(Took(), answered + 1000 + 1000);
    EXPECT_EQ(Spoken().at(0), LoginQuestion());
    EXPECT_TRUE(DialogWatch().LoginNoticeShown);
    EXPECT_EQ(DialogWatch().LastOCRText, u"");
    EXPECT_EQ(announce::OCRDialogActive.load(), 0);

    // The next login panel of this run: closed without a question, then the
    // notice over the program's main window for at most 30 seconds, then
    // VirtualDJ's main window in front again.
    ShowVirtualDJ();
    Forget();
    ClosesOn(u"{ENTER}");
    EXPECT_EQ(Look(), (std::vector<Act>{Activate(200, kVdjDialog), Activate(800, kVdjDialog),
                                        Keys(1300, u"{ESCAPE}"), Keys(1800, u"{ENTER}"),
                                        {host::AutomationKind::Activate, 1900, mainHandle},
                                        {host::AutomationKind::TimedBox, 2000,
                                         localization::LangOCRYouneedtobelogedintousethis()},
                                        Activate(32000, kVdjMain)}));
    EXPECT_EQ(host::AutomationCalls()[5].text, localization::LangOCRYouneedtobelogedintousethis());
    EXPECT_EQ(host::AutomationCalls()[5].flags, 0x50000u);
    EXPECT_EQ(host::AutomationCalls()[5].timeoutMs, 30'000);
    EXPECT_EQ(host::AutomationCalls()[5].window, platform::WindowHandle(kMainWindow));
    EXPECT_TRUE(Spoken().empty());
    EXPECT_EQ(Took(), 32000 + 1000);
}

TEST_F(Watch, ALoginPanelLeftOpenIsClosedOnTheNextLook) {
    Shows("login");
    Answer(false);
    const std::int64_t answered = 1000 + kNoTurns;
    EXPECT_EQ(Look(), (std::vector<Act>{Activate(200, kVdjDialog), Activate(1000, kVdjDialog),
                                        Activate(answered, kVdjDialog)}));
    EXPECT_EQ(DialogWatch().LastOCRText, u"");
    EXPECT_TRUE(DialogWatch().LoginNoticeShown);

    host::QueueAnswer(platform::kAnswerOk);  // the user closes the notice at once
    const auto acts = Look();
    ASSERT_EQ(acts.size(), 7u);
    EXPECT_EQ(acts[2], Keys(1300, u"{ESCAPE}"));
    EXPECT_EQ(acts[3], Keys(1800, u"{ENTER}"));
    EXPECT_EQ(acts[5].kind, host::AutomationKind::TimedBox);
    EXPECT_EQ(Took(), 2000 + 1000);
}

TEST_F(Watch, VirtualDJGoneDuringTheNoticeLeavesNothingToBringBack) {
    Shows("login");
    Answer(false);
    Look();
    // VirtualDJ ends while the notice is shown: its main window is 0 then.
    host::SetDialogObserver([](const host::ShownDialog&) {
        announce::VDJWindowHandle.store(0);
        host::SetScriptedWindows({});
    });
    Look();
    host::SetDialogObserver(nullptr);
    const auto calls = host::AutomationCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().kind, host::AutomationKind::Activate);
    EXPECT_EQ(calls.back().text, u"0");
    EXPECT_FALSE(calls.back().done);
    EXPECT_EQ(announce::OCRDialogActive.load(), 0);
}

TEST_F(Watch, TheLoginPanelWaitsUpToFourSecondsForVirtualDJsLink) {
    announce::VDJConnected.store(0);
    Shows("login");
    Answer(true);
    Look();
    // 41 pauses of 100 ms, then 200 ms before the question.
    EXPECT_EQ(host::AutomationCalls()[1].timeMs - start_, 700 + 4100 + 200);

    // The link comes up during the third pause.
    screenreading::ResetDialogWatch();
    announce::VDJConnected.store(0);
    ShowVirtualDJ();
    Answer(true);
    int pauses = 0;
    platform::SetSleepObserver([&](std::int64_t) {
        if (announce::OCRDialogActive.load() == 1 && ++pauses == 3) announce::VDJConnected.store(1);
    });
    Look();
    platform::SetSleepObserver(nullptr);
    EXPECT_EQ(host::AutomationCalls()[1].timeMs - start_, 700 + 300 + 200);
}

TEST_F(Watch, TheClearModeOnlyAsksToForgetAndTheNextLookDoesItFirst) {
    Shows("login");
    Answer(false);
    Look();
    ASSERT_TRUE(DialogWatch().LoginNoticeShown);

    // VirtualDJ's exit message, on the MIDI thread: back at once.
    announce::OCRDialogActive.store(1);
    const std::int64_t before = clock.Now();
    const std::size_t recognitions = host::RecognitionsRun();
    std::thread midi([] { CheckOCRWindow(0, true); });
    midi.join();
    EXPECT_EQ(clock.Now(), before);
    EXPECT_EQ(host::RecognitionsRun(), recognitions);
    EXPECT_EQ(announce::OCRDialogActive.load(), 1);
    EXPECT_TRUE(DialogWatch().ClearRequested);

    // The next run of VirtualDJ: its first login panel is asked about again.
    Forget();
    Answer(true);
    ClosesOn(u"{ENTER}");
    Look();
    EXPECT_FALSE(DialogWatch().ClearRequested);
    EXPECT_EQ(Spoken().at(0), LoginQuestion());
}

TEST_F(Watch, AClearDuringTheQuestionWinsOverWhatTheCallWrites) {
    Shows("login");
    Script({Press(kTab), [] { std::thread([] { CheckOCRWindow(0, true); }).join(); }, Press(kReturn)});
    ClosesOn(u"{ENTER}");
    Look();
    EXPECT_TRUE(DialogWatch().LoginNoticeShown);
    EXPECT_TRUE(DialogWatch().ClearRequested);
    // The next look forgets first, so the next panel is asked about.
    ShowVirtualDJ();
    Forget();
    Answer(true);
    Look();
    ASSERT_FALSE(Spoken().empty());
    EXPECT_EQ(Spoken().at(0), LoginQuestion());
}

// VirtualDJ answers the login panel's Escape by replacing the panel with a
// window of the given owner and process, which takes the focus.
std::function<void(const host::AutomationCall&)> EscapeOpens(std::intptr_t owner, std::uint32_t process) {
    return [owner, process](const host::AutomationCall& call) {
        if (call.kind != host::AutomationKind::SendKeys || call.text != u"{ESCAPE}") return;
        constexpr std::intptr_t kAnswerWindow = 0x6020;
        host::SetScriptedWindows({
            {.handle = kAnswerWindow, .title = u"", .processId = process, .rect = {300, 300, 600, 400},
             .parentOrOwner = owner},
            {.handle = kVdjMain, .title = u"VirtualDJ", .processId = kVdjProcess, .rect = {0, 0, 1920, 1080}},
            {.handle = kOtherProgram, .title = u"Notes", .processId = 77, .rect = {0, 0, 300, 300}},
        });
        host::SetForegroundWindow(kAnswerWindow);
    };
}

TEST_F(Watch, KeysReachOnlyVirtualDJsWindowsInsideItsMainWindow) {
    struct Case {
        const char* what;
        std::string dialog;
        std::function<void(const host::AutomationCall&)> world;
        std::vector<std::u16string> sent;
    };
    const auto onActivation = [](int nth, std::function<void()> change) {
        auto seen = std::make_shared<int>(0);
        return [=](const host::AutomationCall& call) {
            if (call.kind == host::AutomationKind::Activate && ++*seen == nth) change();
        };
    };
    const Case cases[] = {
        {"the dialog's own control has the focus", "update",
         onActivation(3, [] { host::SetForegroundWindow(kDialogButton); }), {u"{TAB} {ENTER}"}},
        {"another program took the focus", "update",
         onActivation(3, [] { host::SetForegroundWindow(kOtherProgram); }), {}},
        {"the dialog closed after the answer", "security", onActivation(3, [] { host::CloseScriptedWindow(kVdjDialog); }),
         {}},
        {"VirtualDJ's main window came to the front", "security",
         onActivation(3, [] { host::SetForegroundWindow(kVdjMain); }), {}},
        {"the login panel closed on Escape: no Enter", "login",
         [](const host::AutomationCall& call) {
             if (call.kind == host::AutomationKind::SendKeys && call.text == u"{ESCAPE}") {
                 host::CloseScriptedWindow(kVdjDialog);
             }
         },
         {u"{ESCAPE}"}},
        {"VirtualDJ answers Escape with a window the panel does not own: Enter goes there", "login",
         EscapeOpens(kVdjMain, kVdjProcess), {u"{ESCAPE}", u"{ENTER}"}},
        {"VirtualDJ answers Escape with a window outside its main window: no Enter", "login",
         EscapeOpens(0, kVdjProcess), {u"{ESCAPE}"}},
        {"another program's window comes up inside VirtualDJ's: no Enter", "login", EscapeOpens(kVdjMain, 77),
         {u"{ESCAPE}"}},
        {"focus lost before Escape: Enter stays unsent too", "login",
         [](const host::AutomationCall& call) {
             static int activations = 0;
             if (call.kind != host::AutomationKind::Activate || call.text != Handle(kVdjDialog)) return;
             if (++activations % 3 == 0) host::SetForegroundWindow(kOtherProgram);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screenreading::ResetDialogWatch();
        ShowVirtualDJ();
        Shows(c.dialog);
        Answer(true);
        observer_ = c.world;
        Look();
        std::vector<std::u16string> sent;
        for (const auto& call : host::AutomationCalls()) {
            if (call.kind == host::AutomationKind::SendKeys) sent.push_back(call.text);
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(announce::OCRDialogActive.load(), 0);
    }
}

TEST_F(Watch, ADialogGoneBeforeTheQuestionIsAnsweredNo) {
    // The user closes the update message while the question waits: "no",
    // and the Escape meant for it is not typed elsewhere.
    Shows("update");
    Script({Idle(), CloseDialog()});
    Look();
    for (const auto& call : host::AutomationCalls()) EXPECT_NE(call.kind, host::AutomationKind::SendKeys);
    EXPECT_TRUE(screenreading::HotKeys().empty());
}

TEST_F(Watch, DoesNothingWhileAMenuSearchReadsTheScreen) {
    // A menu search on the MIDI thread, held inside its recognition.
    constexpr std::intptr_t kMenu = 0x6010;
    host::SetScriptedWindows({{.handle = kMenu, .title = u"", .processId = kVdjProcess, .rect = {1, 1, 50, 50},
                               .parentOrOwner = kVdjMain},
                              {.handle = kVdjDialog, .title = u"", .processId = kVdjProcess,
                               .rect = {100, 100, 700, 500}, .parentOrOwner = kVdjMain},
                              {.handle = kVdjMain, .title = u"VirtualDJ", .processId = kVdjProcess,
                               .rect = {0, 0, 1920, 1080}}});
    host::SetForegroundWindow(kMenu);
    std::atomic<bool> reading{false}, release{false};
    host::SetRecognitionHook([&](std::intptr_t) {
        reading = true;
        while (!release) std::this_thread::yield();
    });
    std::thread search([] { screenreading::GetPositionOfTextInOCRList(u"Hide"); });
    while (!reading) std::this_thread::yield();
    Shows("login");
    EXPECT_TRUE(Look().empty());
    EXPECT_EQ(Took(), 0);
    release = true;
    search.join();
    host::SetRecognitionHook(nullptr);
    EXPECT_EQ(screenreading::MenuSearchesRunning(), 0);
}

// VirtualDJ's documents folder with a settings.xml naming `language`.
class WatchWithVDJSettings : public Watch {
protected:
    void SetUp() override {
        Watch::SetUp();
        docs_ = folders.Documents() + u"\\VirtualDJ";
        core::Identity().VDJDocsPath = docs_;
        WriteSettings("English");
    }
    void TearDown() override {
        // A later VirtualDJ ends the 8.1 run.
        const std::u16string large = folders.Program() + u"\\virtualdj.exe";
        folders.Write(large, "MZ");
        std::filesystem::resize_file(folders.Native(large), 100'000'001);
        vdjsettings::Check81SaveUpdateSetting(u"start", large);
        core::Identity().VDJDocsPath.clear();
        Watch::TearDown();
    }
    void WriteSettings(const std::string& languageElement) {
        folders.Write(docs_ + u"\\settings.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n"
                      "<checkUpdates>no</checkUpdates>\r\n" + languageElement + "\r\n</settings>\r\n");
    }
    std::u16string docs_;
};

TEST_F(WatchWithVDJSettings, AnswersNothingWhileVirtualDJ81Runs) {
    // The program launched a VirtualDJ that it takes for 8.1 (a small
    // executable).
    const std::u16string small = folders.Program() + u"\\virtualdj_81.exe";
    folders.Write(small, "MZ");
    vdjsettings::Check81SaveUpdateSetting(u"start", small);
    ASSERT_TRUE(vdjsettings::IsVDJ81());
    for (const char* dialog : {"login", "update", "security", "unknown"}) {
        SCOPED_TRACE(dialog);
        Shows(dialog);
        announce::OCRDialogActive.store(1);
        EXPECT_EQ(Look(), std::vector<Act>{Activate(200, kVdjDialog)});
        EXPECT_EQ(announce::OCRDialogActive.load(), 0);
        EXPECT_EQ(DialogWatch().LastOCRText, screenreading::ProcessDialogText(Raw("english", dialog),
                                                                                screenreading::OCRMatchTexts()));
    }
    EXPECT_TRUE(Spoken().empty());
}

TEST_F(WatchWithVDJSettings, TheLaunchTakesTheWordsOfVirtualDJsLanguage) {
    // The option as VirtualDJ writes it, and values that keep the words.
    WriteSettings("<language> German </language>");
    screenreading::LoadOCRMatchTexts();
    EXPECT_EQ(screenreading::OCRMatchTexts().Welcome, u"WILLKOMMEN ZU");
    for (const char* kept : {"<language></language>", "", "<language>Klingon</language>"}) {
        SCOPED_TRACE(kept);
        WriteSettings(kept);
        screenreading::LoadOCRMatchTexts();
        EXPECT_EQ(screenreading::OCRMatchTexts().Welcome, u"WILLKOMMEN ZU");
    }
    // The German login panel is now known.
    Shows("login", "german");
    Answer(true);
    ClosesOn(u"{ENTER}");
    Look();
    ASSERT_FALSE(Spoken().empty());
    EXPECT_EQ(Spoken()[0], LoginQuestion());
}

TEST_F(Watch, TheScreenReadingRegistersTheWatchBelow) {
    screenreading::RegisterServices();
    // VirtualDJ's exit message reaches the clear mode.
    announce::CheckOCRWindow(0, 1);
    EXPECT_TRUE(DialogWatch().ClearRequested);
    // The shell's idle watch asks whether a window lies inside VirtualDJ.
    EXPECT_TRUE(shell::seams::IsWindowChildOf(kDialogButton, kVdjMain));
    EXPECT_FALSE(shell::seams::IsWindowChildOf(kVdjMain, kVdjMain));
    announce::ResetServices();
    vdjsettings::SetLoadOCRMatchTexts(nullptr);
    shell::EmptyAllSeams();
}

}  // namespace
#endif
