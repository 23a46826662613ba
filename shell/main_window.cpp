#include "shell/main_window.h"

#include <mutex>

#include "announce/engine_state.h"
#include "announce/services.h"
#include "core/gui_thread_work.h"
#include "core/main_window_controls.h"
#include "core/sapi_engine.h"
#include "core/settings.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/named_texts.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gui.h"
#include "platform/processes.h"
#include "shell/main_menu.h"
#include "shell/menu_enabling.h"
#include "shell/menu_events.h"
#include "shell/program_body.h"
#include "shell/seams.h"
#include "shell/shell_seams.h"
#include "shell/startup.h"
#include "shell/update_check.h"
#include "shell/update_download.h"

namespace shell {
namespace {

using namespace core;  // the control numbers

std::mutex g_handleLock;
std::u16string g_handleText;

struct ControlPlace {
    int x, y, width, height;
};

// Creates a control and gives it the program's font again, as every label,
// list and button of the window gets it.
void Add(int number, platform::ControlKind kind, ControlPlace place, std::u16string text, unsigned flags = 0,
         int minimum = 0, int maximum = 100) {
    platform::ControlLayout layout;
    layout.number = number;
    layout.kind = kind;
    layout.x = place.x;
    layout.y = place.y;
    layout.width = place.width;
    layout.height = place.height;
    layout.text = std::move(text);
    layout.flags = flags;
    layout.minimum = minimum;
    layout.maximum = maximum;
    if (!platform::CreateControl(kMainWindow, layout)) return;
    if (kind != platform::ControlKind::Slider) platform::SetControlFont(number, kProgramFont);
}

std::u16string LabelText(std::u16string_view name, std::int32_t value) {
    return std::u16string(name) + u": " + core::NumberToText(value);
}

// The rate, pitch and volume labels and track bars, from `top` down.
void AddSpeechSliders(int top) {
    using platform::ControlKind;
    Add(kRateLabel, ControlKind::Label, {20, top, 200, 40}, LabelText(localization::LangRate(), GetSpeechRate()));
    Add(kRateTrackBar, ControlKind::Slider, {220, top, 390, 40}, u"", 0, 0, 20);
    platform::SetControlState(kRateTrackBar, GetSpeechRate());
    Add(kPitchLabel, ControlKind::Label, {20, top + 50, 200, 40},
        LabelText(localization::LangPitch(), GetSpeechPitch()));
    Add(kPitchTrackBar, ControlKind::Slider, {220, top + 50, 390, 40}, u"", 0, 0, 20);
    platform::SetControlState(kPitchTrackBar, GetSpeechPitch());
    Add(kVolumeLabel, ControlKind::Label, {20, top + 100, 200, 40},
        LabelText(localization::LangVolume(), GetSpeechVolume()));
    Add(kVolumeTrackBar, ControlKind::Slider, {220, top + 100, 390, 40}, u"", 0, 0, 100);
    platform::SetControlState(kVolumeTrackBar, GetSpeechVolume());
}

// Both VirtualDJ builds are known when each path is longer than one character.
void AddStartButtons(int top) {
    using platform::ControlKind;
    if (seams::VDJexePath().size() > 1 && seams::VDJexePath32().size() > 1) {
        Add(kStartVDJ32Button, ControlKind::Button, {20, top, 300, 40}, localization::LangStartVDJ32());
        Add(kStartVDJButton, ControlKind::Button, {350, top, 255, 40}, localization::LangStartVDJ64());
    } else {
        Add(kStartVDJButton, ControlKind::Button, {20, top, 590, 40}, localization::LangStartVDJ());
    }
}

void SetAudioDevice(std::u16string name) {
    core::WithSettings([&](core::Settings& s) { s.AudioDevice = std::move(name); });
}

// Asked afresh at every use: VirtualDJ may have started or gone since.
bool IsVDJRunning() { return announce::IsVDJRunning() != 0; }

// The question before quitting while VirtualDJ runs; true for Yes.
bool ConfirmQuitWhileVDJRuns() {
    return platform::ShowMessageBox(u"", localization::LangVDJisStillOpenDoYouWantToExit(), platform::kBoxYesNo) ==
           platform::kAnswerYes;
}

}  // namespace

std::u16string MainWindowHandleText() {
    std::lock_guard<std::mutex> hold(g_handleLock);
    return g_handleText;
}

MainWindowLayout CurrentLayout() {
    return GetSapiAudioOutputIndex() == -2 ? MainWindowLayout::A : MainWindowLayout::B;
}

void FillVoiceList() {
    const std::vector<std::u16string> names = GetSapiVoiceNames();
    const std::int32_t count = GetSapiVoiceCount();
    for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(names.size()); ++i) {
        platform::AddItem(kVoiceList, names[static_cast<std::size_t>(i)]);
    }
    platform::SetControlState(kVoiceList, GetSapiVoiceIndex());
}

void FillOutputList() {
    const std::vector<std::u16string> names = GetSapiAudioOutputNames();
    const std::int32_t count = GetSapiAudioOutputCount();
    const std::u16string chosen = core::WithSettings([](core::Settings& s) { return s.AudioDevice; });
    for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(names.size()); ++i) {
        const std::u16string& name = names[static_cast<std::size_t>(i)];
        platform::AddItem(kOutputList, name);
        if (name == chosen) SetSapiAudioOutputIndex(i);  // a later output of that name wins
    }
    platform::AddItem(kOutputList, localization::LangUseDefaultAudioDevice());
    const std::int32_t index = GetSapiAudioOutputIndex();
    if (index == -1) {
        platform::SetControlState(kOutputList, platform::CountItems(kOutputList) - 1);
        SetAudioDevice(u"-Default-");
    } else {
        platform::SetControlState(kOutputList, index);
    }
}

void AnnounceReadiness() {
    core::StopSpeech(1, 0);
    platform::SleepMs(1000);
    const std::u16string handler = core::ToLower(core::GetSpeechHandler());
    std::u16string text = localization::LangSpeechSystemready();
    if (handler == u"internal") {
        text += u" " + localization::LangYouRUsingInternal();
    } else if (handler == u"nvda") {
        text += u" " + localization::LangYouRUsingNVDA();
    } else if (handler == u"jaws") {
        text += u" " + localization::LangYouRUsingJAWS();
    }
    core::Speak(text, 1, u"");
}

void HandleControlEvent(int control, int type) {
    switch (control) {
    case kVoiceList:
        if (type == platform::kEventFocus) {
            core::Speak(localization::LangVoiceListHelp() + platform::GetControlText(kVoiceList), 1, u"");
        } else if (type == platform::kEventChange) {
            if (SetSapiVoice(platform::GetControlText(kVoiceList)) != 0) {
                core::Speak(localization::LangVoiceChangedTo() + GetSapiVoiceName(), 1, u"");
            }
        }
        break;
    case kOutputList:
        if (type != platform::kEventChange) break;
        RefreshAudioOutputs();
        // The outputs changed since the list was filled: fill it anew and
        // let the user choose again.
        if (platform::CountItems(kOutputList) != GetSapiAudioOutputCount() + 1) {
            platform::ShowMessageBox(u"", localization::LangRefreshingOutputs());
            platform::ClearItems(kOutputList);
            if (GetSapiAudioOutputCount() > 0) FillOutputList();
        }
        if (platform::GetControlState(kOutputList) == GetSapiAudioOutputCount()) {
            SetSapiAudioOutputIndex(-1);
            platform::SetControlState(kOutputList, GetSapiAudioOutputCount());
            SetAudioDevice(u"-Default-");
        } else {
            SetSapiAudioOutputIndex(platform::GetControlState(kOutputList));
            SetAudioDevice(platform::GetControlText(kOutputList));
        }
        break;
    case kRateTrackBar:
        SetSpeechRate(platform::GetControlState(kRateTrackBar));
        platform::SetControlText(kRateLabel, LabelText(localization::LangRate(), GetSpeechRate()));
        break;
    case kPitchTrackBar:
        SetSpeechPitch(platform::GetControlState(kPitchTrackBar));
        platform::SetControlText(kPitchLabel, LabelText(localization::LangPitch(), GetSpeechPitch()));
        break;
    case kVolumeTrackBar:
        SetSpeechVolume(platform::GetControlState(kVolumeTrackBar));
        platform::SetControlText(kVolumeLabel, LabelText(localization::LangVolume(), GetSpeechVolume()));
        break;
    case kStartVDJButton:
        seams::LaunchVDJ(u"64");
        break;
    case kStartVDJ32Button:
        seams::LaunchVDJ(u"32");
        break;
    default:
        break;  // labels, the information text and the status bar
    }
}

void HandleMenuEvent(int event, bool& quit) {
    // Numbers without a handler are ignored.
    RunMenuEvent(event, quit);
}

void HandleCloseRequest(bool& quit) {
    if (IsVDJRunning()) {
        if (ConfirmQuitWhileVDJRuns()) quit = true;
        return;
    }
    // VirtualDJ went away without its exit message: its virtual port may
    // have been muted.
    if (announce::VDJConnected.load() == 1) {
        platform::ShowMessageBox(u"", localization::LangVDJClosedButNoDiscoonectCommand());
    }
    quit = true;
}

void IdleWatch() {
    if (!core::WithSettings([](core::Settings& s) { return s.OCR; })) return;
    if (!RunsWindowsWithTextRecognition()) return;
    const std::intptr_t vdjWindow = announce::VDJWindowHandle.load();
    if (vdjWindow <= 0) return;
    const std::intptr_t foreground = platform::ForegroundWindow();
    if (foreground == 0 || foreground == vdjWindow) return;
    if (!seams::IsWindowChildOf(foreground, vdjWindow)) return;
    if (platform::WindowProcessId(foreground) != announce::VDJProcessID.load()) return;
    announce::CheckOCRWindow(foreground, 0);
}

void MainLoopTurn(bool& quit) {
    // Each offer is made once: DownloadUpdate clears the flag or ends the
    // program.
    if (UpdateAvailable() && !IsVDJRunning()) DownloadUpdate();
    const platform::Event event = platform::WaitEvent(4);
    switch (event.kind) {
    case platform::EventKind::Menu:
        HandleMenuEvent(event.object, quit);
        break;
    case platform::EventKind::Control:
        HandleControlEvent(event.object, event.type);
        break;
    case platform::EventKind::CloseWindow:
        if (event.window == kMainWindow) {
            HandleCloseRequest(quit);
        } else {
            IdleWatch();
        }
        break;
    default:
        IdleWatch();
        break;
    }
    core::RunQueuedGuiThreadWork();
}

int MainWindowAndEvent() {
    using platform::ControlKind;
    // The output list shows the outputs the speech engine has now; with none
    // at all no choice is offered (layout A).
    {
        std::lock_guard<std::mutex> hold(g_handleLock);
        g_handleText.clear();
    }
    if (GetSapiAudioOutputIndex() > -2) RefreshAudioOutputs();
    const MainWindowLayout layout = CurrentLayout();
    platform::WindowLayout window;
    window.number = kMainWindow;
    window.title = std::u16string(ProgramTitle) + u" " + Program().CurrentAppVersion;
    window.width = 630;
    window.height = layout == MainWindowLayout::A ? 380 : 460;
    window.flags = platform::kWindowSystemMenu | platform::kWindowCentred;
    if (!platform::OpenWindow(window)) return 1;

    // Every message of the program's windows passes the screen reading's
    // hot-key callback first. When Windows ends the session, the program
    // ends as after a quit.
    platform::SetWindowCallback([](const platform::WindowMessage& message) {
        if (message.message == platform::kMessageEndSession && message.wParam != 0) EndSession();
        seams::HotKeyCallBack(message);
    });
    AddMainWindowShortcuts();
    BuildMainMenu();  // without a menu bar the shortcuts still work

    Add(kInformationText, ControlKind::Label, {20, 25, 600, 300}, localization::LangScreenReaderMode(),
        platform::kLabelCentred);
    Add(kVoiceLabel, ControlKind::Label, {20, 25, 200, 40}, localization::LangVoice() + u": ");
    Add(kVoiceList, ControlKind::DropDown, {220, 25, 390, 40}, u"");
    FillVoiceList();
    if (layout == MainWindowLayout::A) {
        AddSpeechSliders(85);
        AddStartButtons(245);
    } else {
        Add(kOutputLabel, ControlKind::Label, {20, 85, 150, 40}, localization::LangOutput() + u": ");
        Add(kOutputList, ControlKind::DropDown, {220, 85, 390, 40}, u"");
        FillOutputList();
        AddSpeechSliders(155);
        AddStartButtons(320);
    }
    platform::CreateStatusBar(kMainStatusBar, kMainWindow, {300});  // the window does without one that fails

    EnableMenusAndControls();
    AnnounceReadiness();
    {
        std::lock_guard<std::mutex> hold(g_handleLock);
        g_handleText = core::NumberToText(static_cast<std::int64_t>(platform::WindowHandle(kMainWindow)));
    }
    RefreshInformationText();

    bool quit = false;
    while (!quit) MainLoopTurn(quit);
    return 0;
}

}  // namespace shell
