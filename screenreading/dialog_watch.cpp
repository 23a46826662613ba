// The dialog watch.
#include "screenreading/dialog_watch.h"

#include <atomic>

#include "announce/engine_state.h"
#include "core/diagnostics.h"
#include "core/main_window_controls.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/processes.h"
#include "platform/window_automation.h"
#include "screenreading/dialog_match.h"
#include "screenreading/dialog_match_texts.h"
#include "screenreading/menu_search.h"
#include "screenreading/ocr_job.h"
#include "screenreading/yes_no_prompt.h"
#include "vdjsettings/option_tags.h"
#include "vdjsettings/settings_text.h"
#include "vdjsettings/update_check_81.h"

namespace screenreading {
namespace {

constexpr bool kTraceCheckOCRWindow = false;


// The notice after a later login panel: an OK box, topmost and brought to
// the foreground, that closes itself.
constexpr unsigned kLoginNoticeBox = 0x50000;
constexpr std::int64_t kLoginNoticeSeconds = 30;

// What the watch remembers, on the GUI thread alone. The clear mode (MIDI
// thread) only raises the request, which the next call applies before it
// does anything, so a clear always wins over what a call that ran meanwhile
// wrote.
struct State {
    std::u16string LastOCRText;
    std::intptr_t LastUntrappedWindow = 0;
    bool LoginNoticeShown = false;
};

State g_state;
std::atomic<bool> g_clearRequested{false};

void ApplyPendingClear() {
    if (g_clearRequested.exchange(false)) g_state = State{};
}

std::u16string HandleText(std::intptr_t window) { return core::NumberToText(static_cast<std::int64_t>(window)); }

// A pause that keeps the program's windows served.
void Pause(std::int64_t ms) {
    const std::int64_t until = platform::NowMs() + ms;
    for (std::int64_t left = ms; left > 0; left = until - platform::NowMs()) platform::DispatchWindowMessages(left);
}

void Activate(std::intptr_t window) { platform::WindowActivateBySpec(HandleText(window)); }

void SetDialogActive(bool active) { announce::OCRDialogActive.store(active ? 1 : 0); }

// True when keys typed now reach VirtualDJ: the foreground window belongs to
// VirtualDJ's process and lies inside its main window (the main window itself
// does not count). VirtualDJ may answer a key with a window of its own that
// the dialog does not own, such as the question after Escape on the login
// panel; the next key goes there. A window of another program never counts.
bool VirtualDJPopUpInFront() {
    const std::intptr_t vdjWindow = announce::VDJWindowHandle.load();
    const std::uint32_t vdjProcess = announce::VDJProcessID.load();
    if (vdjWindow == 0 || vdjProcess == 0) return false;
    const std::intptr_t foreground = platform::ForegroundWindow();
    if (foreground == 0 || foreground == vdjWindow || !platform::WindowExists(foreground)) return false;
    return platform::WindowProcessId(foreground) == vdjProcess && IsWindowChildOf(foreground, vdjWindow);
}

// The keystrokes of one call. Each goes only while a pop-up window of
// VirtualDJ is in front; after the first that cannot go, none does.
class DialogKeys {
public:
    void Send(std::u16string_view keys) {
        if (blocked_) return;
        if (!VirtualDJPopUpInFront()) {
            blocked_ = true;
            core::DebugLog(kTraceCheckOCRWindow, u"    No window of VirtualDJ is in front: no keys sent.");
            return;
        }
        platform::KeyboardSendKeys(keys);
    }

private:
    bool blocked_ = false;
};

void LogOpenTime() {
    core::DebugLog(kTraceCheckOCRWindow, [] {
        return u"    Current VDJ Open Time: " + core::NumberToText(platform::NowMs() - announce::VDJSessionStart.load());
    });
}

void UpdateSteps(std::intptr_t window, DialogKeys& keys) {
    SetDialogActive(true);
    Pause(300);
    const std::u16string answer = VirtualMessage(window, localization::LangNewVirtualDJMessage());
    Activate(window);
    Pause(500);
    keys.Send(answer == u"yes" ? u"{TAB} {ENTER}" : u"{ESCAPE}");
}

void LoginSteps(std::intptr_t window, const std::u16string& processed, DialogKeys& keys) {
    SetDialogActive(true);
    // VirtualDJ shows the panel while it starts; give its link up to 4.1 s.
    for (int pauses = 0;; ++pauses) {
        Pause(100);
        if (announce::VDJConnected.load() == 1 || pauses >= 40) break;
    }
    core::DebugLog(kTraceCheckOCRWindow, [&] { return u"    OCR window content: " + processed; });
    LogOpenTime();
    if (!g_state.LoginNoticeShown) {
        Pause(200);
        const std::u16string answer = VirtualMessage(window, localization::LangLoginDialogDetected());
        Activate(window);
        if (answer == u"yes") {
            Pause(500);
            keys.Send(u"{ESCAPE}");
            Pause(500);
            keys.Send(u"{ENTER}");
            SetDialogActive(false);
        }
        // Asked about: the panel is handled anew if it is still, or again, in front.
        g_state.LastOCRText.clear();
    } else {
        Activate(window);
        Pause(500);
        keys.Send(u"{ESCAPE}");
        Pause(500);
        keys.Send(u"{ENTER}");
        Pause(100);
        const std::intptr_t mainWindow = platform::WindowHandle(core::kMainWindow);
        Activate(mainWindow);
        Pause(100);
        platform::MessageBoxShowTimeout(kLoginNoticeBox, u"", localization::LangOCRYouneedtobelogedintousethis(),
                                        kLoginNoticeSeconds, mainWindow);
        Activate(announce::VDJWindowHandle.load());
    }
    g_state.LoginNoticeShown = true;
    SetDialogActive(true);
    Pause(1000);
}

void SecuritySteps(std::intptr_t window, const std::u16string& raw, DialogKeys& keys) {
    SetDialogActive(true);
    Pause(300);
    // The question is the dialog's own text as it was read.
    const std::u16string answer = VirtualMessage(window, raw);
    Activate(window);
    Pause(500);
    keys.Send(answer == u"yes" ? u"{TAB} {ENTER}" : u"{TAB} {TAB} {ENTER}");
    g_state.LastOCRText.clear();
}

}  // namespace

void CheckOCRWindow(std::intptr_t window, bool clear) {
    constexpr bool kTrace = kTraceCheckOCRWindow;
    if (clear) {
        g_clearRequested.store(true);
        core::DebugLog(kTrace, u"    CheckOCR Static Data Cleared.");
        return;
    }
    ApplyPendingClear();
    // A menu search reads VirtualDJ's context menu meanwhile: bringing a
    // dialog to the front would close the menu.
    if (MenuSearchesRunning() > 0) return;
    const core::ProcedureTrace trace(kTrace, u"CheckOCRWindow");
    const bool vdj81 = vdjsettings::IsVDJ81();
    core::DebugLog(kTrace, vdj81 ? u"    VDJ Version 8.1" : u"    VDJ Version 2020+");

    Pause(200);
    if (MenuSearchesRunning() > 0) return;
    Activate(window);
    Pause(500);
    const std::u16string raw = GetOCRTextOfForegroundWindow();
    const DialogMatch match =
        MatchDialogText(raw, OCRMatchTexts(), g_state.LastOCRText, vdj81, window, g_state.LastUntrappedWindow);
    if (match.sameAsLast) return;
    g_state.LastOCRText = match.processed;

    DialogKeys keys;
    switch (match.dialog) {
        case DialogKind::SettingsPanel: core::DebugLog(kTrace, u"    Settings Panel Open. Doing Nothing."); break;
        case DialogKind::TagEditor: core::DebugLog(kTrace, u"    Tag Editor Opened."); break;
        case DialogKind::SingerEditor: core::DebugLog(kTrace, u"    Singer Editor Opened."); break;
        case DialogKind::PlaylistName: core::DebugLog(kTrace, u"    Save Playlist Dialog."); break;
        case DialogKind::Update:
            core::DebugLog(kTrace, u"    New VDJ Version Dialog.");
            core::DebugLog(kTrace, [&] { return u"    OCR window Content: " + match.processed; });
            LogOpenTime();
            UpdateSteps(window, keys);
            break;
        case DialogKind::Login:
            core::DebugLog(kTrace, u"    Login Panel.");
            core::DebugLog(kTrace, u"    Login Panel Found.");
            LoginSteps(window, match.processed, keys);
            break;
        case DialogKind::Security:
            core::DebugLog(kTrace, u"    Security Dialog");
            core::DebugLog(kTrace, [&] { return u"    OCR window Content: " + match.processed; });
            LogOpenTime();
            SecuritySteps(window, raw, keys);
            break;
        case DialogKind::Untrapped: core::DebugLog(kTrace, u"    Untrapped Dialog or Panel."); break;
        case DialogKind::None: break;
    }
    SetDialogActive(false);
    g_state.LastUntrappedWindow = window;
}

void LoadOCRMatchTexts() {
    SelectOCRMatchTexts(vdjsettings::GetValueFromTags(vdjsettings::ReadVDJSettings(), u"language"));
}

DialogWatchState DialogWatch() {
    return DialogWatchState{g_state.LastOCRText, g_state.LastUntrappedWindow, g_state.LoginNoticeShown,
                            g_clearRequested.load()};
}

void ResetDialogWatch() {
    g_state = State{};
    g_clearRequested.store(false);
}

}  // namespace screenreading
