#include "shell/main_menu.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "announce/services.h"
#include "core/diagnostics.h"
#include "core/main_window_controls.h"
#include "core/modal_windows.h"
#include "core/program_identity.h"
#include "core/sapi_engine.h"
#include "core/screen_readers.h"
#include "core/settings.h"
#include "core/settings_file.h"
#include "core/speech.h"
#include "core/text.h"
#include "localization/language_export.h"
#include "localization/named_texts.h"
#include "localization/test_language.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/processes.h"
#include "platform/shell_open.h"
#include "platform/windows_version.h"
#include "shell/about_window.h"
#include "shell/information.h"
#include "shell/language_refresh.h"
#include "shell/main_window.h"
#include "shell/menu_enabling.h"
#include "shell/menu_events.h"
#include "shell/program_body.h"
#include "shell/seams.h"
#include "shell/shell_seams.h"
#include "shell/update_download.h"
#include "vdjlink/midi_driver.h"
#include "vdjlink/midi_ports.h"
#include "vdjlink/speech_command_editor.h"
#include "vdjlink/vdj_files.h"

namespace shell {
namespace {

using core::kMainMenu;
using core::kMainWindow;
namespace L = localization;

constexpr char16_t kSeparator[] = u"\\";

// ---- Small helpers -----------------------------------------------------------

void Say(std::u16string_view text) { core::Speak(text, 1, u""); }

bool Ask(std::u16string_view title, std::u16string_view text) {
    return platform::ShowMessageBox(title, text, platform::kBoxYesNo) == platform::kAnswerYes;
}

void Tell(std::u16string_view title, std::u16string_view text) { platform::ShowMessageBox(title, text); }

bool VDJRunning() { return announce::IsVDJRunning() != 0; }

std::u16string DocsPath() { return core::Identity().VDJDocsPath; }

std::u16string InDocs(std::u16string_view relative) {
    return DocsPath() + kSeparator + std::u16string(relative);
}

std::u16string CustomHelpPagePath() { return InDocs(u"CustomMappers\\ckmhelp.html"); }

std::u16string LanguageId() {
    return core::WithSettings([](const core::Settings& s) { return s.LanguageID; });
}

// Rewrites VirtualDJ's files from the command table in force. When that
// fails (XtractVDJFiles has told the user why), the settings are saved at
// once, so that what the user just chose is not lost, and the caller stops.
bool RewriteVDJFiles() {
    if (vdjlink::XtractVDJFiles(true, false)) return true;
    core::SaveSettings();
    return false;
}

// Runs a seam the caller depends on, or tells the user it is not there.
template <class SeamType>
bool Available(const SeamType& seam) {
    if (seam.Filled()) return true;
    ShowNotInThisBuild();
    return false;
}

// ---- The start-up script -------------------------------------------------------

// The script is stored with the five XML characters escaped (it goes into
// attribute values of the generated keyboard maps) and shown without them.
std::u16string EscapeScript(std::u16string_view script) {
    std::u16string text = core::ReplaceAll(script, u"&", u"&amp;");
    text = core::ReplaceAll(text, u"<", u"&lt;");
    text = core::ReplaceAll(text, u">", u"&gt;");
    text = core::ReplaceAll(text, u"\"", u"&quot;");
    return core::ReplaceAll(text, u"'", u"&apos;");
}

std::u16string UnescapeScript(std::u16string_view stored) {
    std::u16string text = core::ReplaceAll(stored, u"&quot;", u"\"");
    text = core::ReplaceAll(text, u"&apos;", u"'");
    text = core::ReplaceAll(text, u"&lt;", u"<");
    text = core::ReplaceAll(text, u"&gt;", u">");
    return core::ReplaceAll(text, u"&amp;", u"&");
}

// ---- Handlers ----------------------------------------------------------------

void QuitPath(bool& quit) {
    if (!VDJRunning() ||
        platform::ShowMessageBox(u"", L::LangVDJisStillOpenDoYouWantToExit(), platform::kBoxYesNo) ==
            platform::kAnswerYes) {
        quit = true;
    }
}

void RestoreBackupAndExit(bool& quit) {
    if (!Ask(L::LangExitAndRestoreTitle(), core::ReplaceAll(L::LangExitAndRestore(), u"^", u"\r"))) return;
    const std::u16string docs = DocsPath();
    if (!docs.empty()) {
        const std::u16string backup = InDocs(u"settings.bak");
        if (platform::FileSize(backup) > 1) {
            // The backup takes settings.xml's place in one step; settings.xml
            // is never deleted first, so a failed step leaves it as it was.
            const std::optional<std::string> bytes = platform::ReadFileBytes(backup);
            const std::u16string settings = InDocs(u"settings.xml");
            platform::EnsureWritableFile(settings);
            if (bytes && platform::ReplaceFileContents(settings, *bytes)) platform::DeleteFileForced(backup);
        }
        for (std::u16string_view file : {u"Devices\\Corvalen.xml", u"Mappers\\Corvalen.xml",
                                         u"Mappers\\KEYBOARD - AccessKeys.xml"}) {
            platform::DeleteFileForced(InDocs(file));
        }
    }
    platform::DeleteFileForced(core::ProgramFolder() + u"VDJvlt.prefs");
    Program().DontSaveSettingsAtExit = true;
    quit = true;
}

void CreateMapperFiles(bool&) {
    if (!RewriteVDJFiles()) return;
    seams::ExtractPadPages(1);
    const platform::WindowsVersion version = platform::RunningWindowsVersion();
    if (version != platform::WindowsVersion::Windows10 && version != platform::WindowsVersion::Windows11 &&
        version != platform::WindowsVersion::Unrecognised) {
        seams::ChangeVDJSettings(u"loadSecurity");
        seams::ChangeVDJSettings(u"CheckUpdatesOff");
    }
    for (std::u16string_view action : {u"Controller", u"CoverFlowOff", u"DontShowAgain", u"BrowseFirstLetterOff",
                                       u"showTutorials", u"showTipOfTheDay", u"exclusiveAudioAccess"}) {
        seams::ChangeVDJSettings(action);
    }
}

void SetAccessKeysDefault(bool&) {
    seams::ChangeVDJSettings(u"Controller");
    RefreshInformationText();
}

void BrowserTrackAnnounce(bool&) {
    if (!Available(seams::OpenBrowserInfoEditor)) return;
    const std::u16string tags = core::WithSettings([](const core::Settings& s) { return s.BrowserTags; });
    const std::u16string edited = seams::OpenBrowserInfoEditor(tags);
    if (edited == tags || edited.size() <= 3) return;
    core::WithSettings([&](core::Settings& s) { s.BrowserTags = edited; });
    if (!RewriteVDJFiles()) return;
    seams::CheckCustomKeyMapFile();
    core::SaveSettings();
}

void OnInitScript(bool&) {
    const std::u16string stored = core::WithSettings([](const core::Settings& s) { return s.OnInitScript; });
    const std::optional<std::u16string> answer = platform::InputBoxOrCancel(
        u"Enter any VDJ Script that you want To run on startup.", u"script: ", UnescapeScript(stored));
    if (!answer) return;  // Cancel keeps the script
    core::WithSettings([&](core::Settings& s) { s.OnInitScript = EscapeScript(*answer); });
    seams::CheckCustomKeyMapFile();
    core::SaveSettings();
}

void DatabaseCleaner(bool&) {
    if (!Ask(L::LangFYI(), L::LangAskDatabaseUtil())) return;
    if (!Available(seams::VDJDatabaseToolsXML)) return;
    DisableMenusAndControls();
    const std::u16string wait = L::LangPleaseWaitCleaningDatabase();
    core::ShowProgressWindow(wait, wait, platform::WindowHandle(kMainWindow));
    seams::VDJDatabaseToolsXML();
    core::ShowProgressWindow(wait, wait, platform::WindowHandle(kMainWindow));
    EnableMenusAndControls();
}

void ChangeVDJOption(std::u16string_view action) { seams::ChangeVDJSettings(action); }

// An item whose whole work is a menu seam of a higher subsystem.
void RunSeamOrTell(int event) {
    if (!RunMenuSeam(event)) ShowNotInThisBuild();
}

void ImportCustomKeymap(bool&) {
    if (!IsMenuSeamFilled(ImportCustomKeymapItem)) return ShowNotInThisBuild();
    RunMenuSeam(ImportCustomKeymapItem);
    RefreshInformationText();
}

void UsePerformanceKeymap(bool&) {
    if (!IsMenuSeamFilled(UsePerformanceKeymapItem)) return ShowNotInThisBuild();
    RunMenuSeam(UsePerformanceKeymapItem);
    RefreshInformationText();
}

void QuickSelectPadPages(bool&) {
    if (!Available(seams::QuickSelectPadPageManager)) return;
    seams::QuickSelectPadPageManager();
    if (!RewriteVDJFiles()) return;
    core::SaveSettings();
}

void ResetCustomKeymapTemplate(bool&) {
    if (!Ask(u"", L::LangRUsureUwantResetCustomAccessKeys())) return;
    if (!vdjlink::XtractVDJFiles(true, true)) {
        core::SaveSettings();
        return;
    }
    seams::CheckCustomKeyMapFile();
    seams::ChangeVDJSettings(u"Controller");
    if (!DocsPath().empty()) platform::DeleteFileForced(CustomHelpPagePath());
    RefreshInformationText();
}

void SetCustomKeymapAsDefault(bool&) {
    seams::ChangeVDJSettings(u"CustomController");
    RefreshInformationText();
    Tell(u"", L::LangCustomKeymapInfo());
}

void ViewCustomKeymapHelp(bool&) {
    if (!DocsPath().empty() && platform::FileSize(CustomHelpPagePath()) > 0) {
        VDJHelpHTML(u"CustomKeyboardCommands");
    } else {
        Tell(u"", L::LangNoCustomHelp());
    }
}

// Notepad comes from the system folder by its full path; it is never looked
// for along the search path.
void EditCustomKeymapFile(bool&) {
    const std::u16string system = platform::GetKnownFolder(platform::KnownFolder::System);
    if (system.empty() || DocsPath().empty()) return;
    platform::StartProcess(system + u"\\notepad.exe", u"\"KEYBOARD - CustomAccessKeys.xml\"",
                           InDocs(u"CustomMappers") + kSeparator);
}

void ChangeMidiPort(bool&) {
    vdjlink::MIDIinit(1);
    RefreshInformationText();
}

// The sound setup and the broadcast editor may ask to be opened once more.
void OpenTwiceOnReopen(const Seam<std::u16string()>& editor) {
    if (!Available(editor)) return;
    if (editor() == u"REOPEN") editor();
}

// ---- Speech output ------------------------------------------------------------

void RefillVoiceList() {
    platform::ClearItems(core::kVoiceList);
    FillVoiceList();
}

void SayReady(std::u16string_view handlerText) { Say(L::LangSpeechSystemready() + u" " + std::u16string(handlerText)); }

void SpeechAutoDetect(bool&) {
    core::SetSpeechHandler(u"automatic", core::SpeechHandlerCaller::Menu);
    EnableMenusAndControls();
    const std::u16string handler = core::ToLower(core::GetSpeechHandler());
    if (handler == u"nvda") {
        SayReady(L::LangYouRUsingNVDA());
        RefreshInformationText();
    } else if (handler == u"jaws") {
        SayReady(L::LangYouRUsingJAWS());
        RefreshInformationText();
    } else {
        SayReady(L::LangYouRUsingInternal());
        RefreshInformationText();
        RefillVoiceList();
    }
    RefreshInformationText();
}

void SpeechInternal(bool&) {
    core::SetSpeechHandler(u"internal", core::SpeechHandlerCaller::Menu);
    core::SetActiveSpeechHandler(u"internal");
    EnableMenusAndControls();
    SayReady(L::LangYouRUsingInternal());
    RefreshInformationText();
    RefillVoiceList();
}

void SpeechNVDA(bool braille) {
    core::SetSpeechHandler(u"nvda", core::SpeechHandlerCaller::Menu);
    core::SetBraille(braille ? 1 : 0);
    EnableMenusAndControls();
    SayReady(L::LangYouRUsingNVDA());
    RefreshInformationText();
}

void SpeechJAWS(bool&) {
    core::SetSpeechHandler(u"jaws", core::SpeechHandlerCaller::Menu);
    core::SetActiveSpeechHandler(u"JAWS");
    EnableMenusAndControls();
    SayReady(L::LangYouRUsingJAWS());
    RefreshInformationText();
}

// ---- Languages -------------------------------------------------------------------

void ChooseLanguage(std::u16string_view id) {
    core::WithSettings([&](core::Settings& s) { s.LanguageID = std::u16string(id); });
    if (NewLanguageRefreshGuiAndMenuText(id)) return;
    // The language could not be loaded: back to English, loaded again in
    // full, and the window relabelled; the failed load's error log stays.
    core::WithSettings([](core::Settings& s) { s.LanguageID = u"en"; });
    ReloadEnglishAndRelabel();
}

// ---- Sampler ----------------------------------------------------------------------

void SampleBankQuickSelect(bool&) {
    if (!Available(seams::QuickSelectSamplerManager)) return;
    seams::QuickSelectSamplerManager();
    if (!RewriteVDJFiles()) return;
    seams::CheckCustomKeyMapFile();
    core::SaveSettings();
}

// ---- Shortcuts ---------------------------------------------------------------------

void ImportTestLanguage(bool&) {
    std::u16string text = u"You are about to enable language test mode.\r\n"
                          u"This is for translators to import there test language files.\r\n"
                          u"If you are not a translator, then select 'no'.\r\n";
    const std::u16string contact = TranslationContact();
    if (!contact.empty()) {
        text += u"If you would like To help With translating, Please contact me at:\r\n" + contact + u".\r\n";
    }
    text += u"\r\nDo you have a test language file to import?";
    if (!Ask(u"WARNING!", text)) return;
    if (L::ExtractLanguageFiles(1, 1)) {
        Tell(u"Language Menu",
             u"In the Language menu, there will now be a language named 'test Language', Found under the "
             u"settings / Language menu, this will be available next time this program is started.");
    } else {
        Tell(u"Error", u"Could not create Language Files.");
    }
}

void ExportLanguage(bool&) { L::SaveCurrentLanguageFile(); }

void ShowInstallationReport(bool&) {
    core::ShowTextWindow(u"Information", GetInstallationInformation(), kMainWindow);
}

void SwitchTextRecognition(bool&) {
    const bool on = core::WithSettings([](core::Settings& s) {
        s.OCR = !s.OCR;
        return s.OCR;
    });
    Say(on ? u"OCR is Now Enabled." : u"OCR is now Disabled.");
}

void OpenLoopBeMonitor(bool&) {
    const std::u16string port = core::WithSettings([](const core::Settings& s) { return s.MidiInPort; });
    if (port != vdjlink::kLoopBe1Port) return;
    const std::u16string monitor = vdjlink::FindMidiDriverClient(u"LoopBe1");
    if (!monitor.empty() && platform::FileSize(monitor) > 0) platform::StartProcess(monitor);
}

// The two option shortcuts ask first, then apply the answer to settings.xml
// as it stands, read afresh under its lock, so that a change another thread
// makes meanwhile stays.
void AddDontShowAgainCode(bool&) {
    const std::u16string code = platform::InputBox(L::LangDontShowAgainTitle(), L::LangDontShowAgainMessage(), u"");
    if (code.empty()) return;
    seams::EditVDJSettings([&code](const std::u16string& fresh) {
        std::u16string store = seams::AddItemToVDJSettingsList(fresh, u"dontShowAgain", code);
        return store.size() > 20 ? store : fresh;
    });
}

void ChangeOneOption(bool&) {
    const std::u16string name = platform::InputBox(L::LangGetVDJSettingTitle(), L::LangGetVDJSettingMessage(), u"");
    if (name.empty()) return;
    const std::u16string value = seams::GetValueFromTags(u"", name);
    if (value.empty() || value == u"Not Available") {
        Tell(L::LangError(), L::LangNoVDJSettingFound());
        return;
    }
    const std::u16string newValue =
        platform::InputBox(core::ReplaceAll(L::LangGetVDJSettingValueTitle(), u"@@", name),
                           core::ReplaceAll(L::LangGetVDJSettingValueMessage(), u"@@", name), value);
    // OK on what the box offered, the "Not Set" of an empty option included,
    // changes nothing.
    if (newValue.empty() || newValue == value) return;
    seams::EditVDJSettings([&name, &newValue](const std::u16string& fresh) {
        std::u16string store = seams::SetValueInTags(fresh, name, newValue);
        return store.size() > 1000 ? store : fresh;
    });
}

void SwitchDiagnostics(bool&) {
    const bool on = Ask(
        u"Warning",
        u"You are about to enable  or disable Debug Logging Mode.\r\n\r\n"
        u"If you are turning on this feature, Only use this If you have been asked to by 'Corvalen'. While using "
        u"this mode, the software performance will be impacted, and a delay in programe startup, you will also "
        u"get poor latency over midi.\r\n\r\n"
        u"Note. when opening VDJ. there will be about a minute where you get no speech, as the log for all the "
        u"midi sync data is collected, so please be patient.\r\n\r\n"
        u"Are you sure you want To enable this? ");
    if (on) {
        Tell(u"Restart Required",
             u"You will need to close and then restart the Corvalen Software, for the debug mode to be active.");
        core::SetDebugModeRequested(true);
    } else {
        Tell(u"Restart Required",
             u"You will need to close and then restart the Corvalen Software, for the debug mode to be disabled.");
        core::SetDebugModeRequested(false);
        core::SetDebugMode(0);
    }
    core::SaveSettings();
    RestartApplication();
}

void SwitchMidiLog(bool&) {
    // Any value that does not log (0, or another number stored) becomes 1.
    const bool on = core::WithSettings([](core::Settings& s) {
        s.MidiLog = core::MidiLogging(s) ? 0 : 1;
        return core::MidiLogging(s);
    });
    Say(on ? u"Midi Log Output Enabled." : u"Midi Log Output Disabled.");
}

void EnterKey(bool&) {
    const int focused = platform::FocusedControl();
    if (focused == core::kStartVDJButton) {
        seams::LaunchVDJ(u"64");
    } else if (focused == core::kStartVDJ32Button) {
        seams::LaunchVDJ(u"32");
    }
}

void SwitchVerbosity(bool&) {
    if (core::GetLessVerbosity() == 1) {
        core::SetLessVerbosity(0);
        Say(L::LangLessVerbosity());
    } else {
        core::SetLessVerbosity(1);
        Say(L::LangMoreVerbosity());
    }
}

void OpenDocumentsFolder(bool&) {
    const std::u16string docs = DocsPath();
    if (!docs.empty()) platform::ShellOpen(docs);
}

// A download or installation that fails is said, as at start-up.
void DownloadVDJOrSayItFailed(std::u16string_view version) {
    if (!Available(seams::DownloadVDJ)) return;
    if (seams::DownloadVDJ(version) == 0) Tell(L::LangError(), L::LangErrorDownloadingVDJ());
}

// ---- The tables ----------------------------------------------------------------------

using Handler = void (*)(bool& quit);

struct Action {
    int event;
    Handler run;
};

// clang-format off
constexpr std::array kActions = {
    // Menu items.
    Action{ExitItem, QuitPath},
    Action{RestoreBackupAndExitItem, RestoreBackupAndExit},
    Action{CreateMapperFilesItem, CreateMapperFiles},
    Action{SetAccessKeysDefaultItem, SetAccessKeysDefault},
    Action{DisableLoginPanelItem, [](bool&) { ChangeVDJOption(u"dontLoginYes"); }},
    Action{ResetRecordingSettingsItem, [](bool&) { ChangeVDJOption(u"ClearRecordSettings"); }},
    Action{ImportControllerMapItem, [](bool&) { RunSeamOrTell(ImportControllerMapItem); }},
    Action{ImportCustomKeymapItem, ImportCustomKeymap},
    Action{PadManagerItem, [](bool&) { RunSeamOrTell(PadManagerItem); }},
    Action{QuickSelectPadPagesItem, QuickSelectPadPages},
    Action{EditCustomPadPageItem, [](bool&) { RunSeamOrTell(EditCustomPadPageItem); }},
    Action{AboutItem, [](bool&) { OpenAboutWindow(platform::WindowHandle(kMainWindow)); }},
    Action{ViewChangeLogItem, [](bool&) { core::ShowTextWindow(u"Change Log", Program().ChangeLogText, kMainWindow); }},
    Action{ChangeMidiPortItem, ChangeMidiPort},
    Action{SpeechCommandEditorItem, [](bool&) { vdjlink::SpeechEditorList(u"user"); }},
    Action{KeyboardHelpItem, [](bool&) { VDJHelpHTML(u"KeyboardCommands"); }},
    Action{FirstUseItem, [](bool&) { VDJHelpHTML(u"FirstUse"); }},
    Action{SupportPageItem, [](bool&) { VDJHelpHTML(u"SupportPage"); }},
    Action{SupportPageSpanishItem, [](bool&) { VDJHelpHTML(u"SupportPageSpanish"); }},
    Action{DownloadVDJItem, [](bool&) { DownloadVDJOrSayItFailed(u"latest"); }},
    Action{DownloadVDJ81Item, [](bool&) { DownloadVDJOrSayItFailed(u"81"); }},
    Action{InstallLoopMidiItem, [](bool&) { vdjlink::InstallMidiDriver(u"LoopMidi"); }},
    Action{InstallLoopBe1Item, [](bool&) { vdjlink::InstallMidiDriver(u"LoopBe1"); }},
    Action{VDJOptionsItem, [](bool&) { RunSeamOrTell(VDJOptionsItem); }},
    Action{VDJAudioConfigItem, [](bool&) { OpenTwiceOnReopen(seams::OpenVDJAudioConfig); }},
    Action{VDJBroadcastItem, [](bool&) { OpenTwiceOnReopen(seams::OpenBroadcastSetting); }},
    Action{BrowserTrackAnnounceItem, BrowserTrackAnnounce},
    Action{SpeechAutoDetectItem, SpeechAutoDetect},
    Action{SpeechInternalItem, SpeechInternal},
    Action{SpeechNVDAItem, [](bool&) { SpeechNVDA(false); }},
    Action{SpeechNVDABrailleItem, [](bool&) {
        Tell(u"Warning!", u"This is a test feature, and may not work correctly, or produce the desired results.");
        SpeechNVDA(true);
    }},
    Action{SpeechJAWSItem, SpeechJAWS},
    Action{LanguageSpanishItem, [](bool&) { ChooseLanguage(u"es"); }},
    Action{LanguagePolishItem, [](bool&) { ChooseLanguage(u"pl"); }},
    Action{LanguageEnglishItem, [](bool&) { ChooseLanguage(u"en"); }},
    Action{LanguageGermanItem, [](bool&) { ChooseLanguage(u"de"); }},
    Action{LanguageBrazilianItem, [](bool&) { ChooseLanguage(u"bz"); }},
    Action{LanguageFrenchItem, [](bool&) { ChooseLanguage(u"fr"); }},
    Action{TestLanguageItem, [](bool&) { ChooseLanguage(u"test"); }},
    Action{SampleBankQuickSelectItem, SampleBankQuickSelect},
    Action{ExportSampleBankItem, [](bool&) { RunSeamOrTell(ExportSampleBankItem); }},
    Action{ImportSampleBankItem, [](bool&) { RunSeamOrTell(ImportSampleBankItem); }},
    Action{SamplerBankEditorItem, [](bool&) { RunSeamOrTell(SamplerBankEditorItem); }},
    Action{ResetCustomKeymapTemplateItem, ResetCustomKeymapTemplate},
    Action{SetCustomKeymapAsDefaultItem, SetCustomKeymapAsDefault},
    Action{UsePerformanceKeymapItem, UsePerformanceKeymap},
    Action{ViewCustomKeymapHelpItem, ViewCustomKeymapHelp},
    Action{EditCustomKeymapFileItem, EditCustomKeymapFile},
    Action{FileRepositoryItem, [](bool&) { VDJHelpHTML(u"OneDriveRepository"); }},
    Action{ControllerEditorItem, [](bool&) { RunSeamOrTell(ControllerEditorItem); }},
    Action{OnInitScriptItem, OnInitScript},
    Action{DatabaseCleanerItem, DatabaseCleaner},
    // Shortcuts.
    Action{kQuitShortcut, QuitPath},
    Action{kTestLanguageShortcut, ImportTestLanguage},
    Action{kInstallationReportShortcut, ShowInstallationReport},
    Action{kExportLanguageShortcut, ExportLanguage},
    Action{kExportLanguageShortcut2, ExportLanguage},
    Action{kTextRecognitionShortcut, SwitchTextRecognition},
    Action{kLoopBeMonitorShortcut, OpenLoopBeMonitor},
    Action{kDontShowAgainShortcut, AddDontShowAgainCode},
    Action{kVDJOptionShortcut, ChangeOneOption},
    Action{kDiagnosticsShortcut, SwitchDiagnostics},
    Action{kMidiLogShortcut, SwitchMidiLog},
    Action{kEnterShortcut, EnterKey},
    Action{kExampleSpeechShortcut, [](bool&) { Say(L::LangExampleSpeech()); }},
    Action{kVerbosityShortcut, SwitchVerbosity},
    Action{kInformationShortcut, [](bool&) { GetInformationText(true); }},
    Action{kStartVDJ32Shortcut, [](bool&) { seams::LaunchVDJ(u"32"); }},
    Action{kStartVDJ64Shortcut, [](bool&) { seams::LaunchVDJ(u"64"); }},
    Action{kDocumentsFolderShortcut, OpenDocumentsFolder},
};
// clang-format on

// ---- Shortcut conditions, tested when the key is pressed ---------------------------

bool Always() { return true; }
bool VDJNotRunning() { return !VDJRunning(); }
bool TestModeAndVDJNotRunning() { return !VDJRunning() && L::TranslatorTestModeOn(); }
bool ExportAllowed() { return !VDJRunning() && (Program().AdminMode != 0 || L::TranslatorTestModeOn()); }
bool AdminMode() { return Program().AdminMode != 0; }
bool DocsKnown() { return !DocsPath().empty(); }

struct ShortcutRow {
    int key;
    unsigned modifiers;
    int event;
    bool (*allowed)();
};

constexpr unsigned kShift = platform::kShift;
constexpr unsigned kCtrlAlt = platform::kControl | platform::kAlt;
constexpr unsigned kAll = platform::kShift | platform::kControl | platform::kAlt;

constexpr std::array kShortcuts = {
    ShortcutRow{'Q', kCtrlAlt, kQuitShortcut, Always},
    ShortcutRow{'L', kAll, kTestLanguageShortcut, TestModeAndVDJNotRunning},
    ShortcutRow{'I', kAll, kInstallationReportShortcut, Always},
    ShortcutRow{'C', kAll, kExportLanguageShortcut, ExportAllowed},
    ShortcutRow{'S', kAll, kExportLanguageShortcut2, ExportAllowed},
    ShortcutRow{'O', kAll, kTextRecognitionShortcut, Always},
    ShortcutRow{'M', 0, kLoopBeMonitorShortcut, Always},
    ShortcutRow{'D', kCtrlAlt, kDontShowAgainShortcut, VDJNotRunning},
    ShortcutRow{'S', kCtrlAlt, kVDJOptionShortcut, VDJNotRunning},
    ShortcutRow{platform::kKeyF10, kAll, kDiagnosticsShortcut, VDJNotRunning},
    ShortcutRow{platform::kKeyF2, kShift, kMidiLogShortcut, AdminMode},
    ShortcutRow{platform::kKeyReturn, 0, kEnterShortcut, VDJNotRunning},
    ShortcutRow{'S', 0, kExampleSpeechShortcut, Always},
    ShortcutRow{'V', 0, kVerbosityShortcut, Always},
    ShortcutRow{'I', 0, kInformationShortcut, Always},
    ShortcutRow{'1', 0, kStartVDJ32Shortcut, VDJNotRunning},
    ShortcutRow{'2', 0, kStartVDJ64Shortcut, VDJNotRunning},
    ShortcutRow{'H', kShift, kDocumentsFolderShortcut, DocsKnown},
};

// ---- The menu table -------------------------------------------------------------------

enum class Row { Title, Open, Close, Item };
enum class Sub { None, Controllers, CustomKeys, UserKeyMaps };

struct MenuRow {
    Row kind;
    int event = 0;
    std::u16string (*text)() = nullptr;  // the language text, or
    const char16_t* literal = nullptr;   // a fixed name
    bool (*present)() = nullptr;         // null: always
    Sub relabelled = Sub::None;
};

bool PadsFolder() { return !DocsPath().empty() && platform::FileSize(InDocs(u"Pads")) == -2; }
bool SeveralMidiInputs() { return vdjlink::CountMidiInDevices() > 1; }
bool NVDARunning() { return core::DetectNVDA() != 0; }
bool JAWSRunning() { return core::DetectJAWS() != 0; }
bool TestLanguageOffered() {
    return platform::FileSize(L::TestLanguagePath()) > 0 && L::TranslatorTestModeOn();
}
bool SpanishAtStart() { return LanguageId() == u"es"; }

constexpr MenuRow Title(std::u16string (*text)()) { return {Row::Title, 0, text}; }
constexpr MenuRow Open(std::u16string (*text)(), bool (*present)() = nullptr, Sub sub = Sub::None) {
    return {Row::Open, 0, text, nullptr, present, sub};
}
constexpr MenuRow Close() { return {Row::Close}; }
constexpr MenuRow Item(int event, std::u16string (*text)(), bool (*present)() = nullptr) {
    return {Row::Item, event, text, nullptr, present};
}
constexpr MenuRow Named(int event, const char16_t* literal, bool (*present)() = nullptr) {
    return {Row::Item, event, nullptr, literal, present};
}

// clang-format off
const std::array kMenu = {
    Title(L::LangMenuFile),
    Item(ExitItem, L::LangMenuExit),
    Item(RestoreBackupAndExitItem, L::LangMenuRestoreBackupAndExit),
    Title(L::LangMenuTools),
    Item(CreateMapperFilesItem, L::LangMenuCreateMapperFIles),
    Item(SetAccessKeysDefaultItem, L::LangMenuSetAccessKeysDefault),
    Item(BrowserTrackAnnounceItem, L::LangBrowserTrackAnnounceEditor),
    Item(OnInitScriptItem, L::LangMenuOnitScript),
    Item(DatabaseCleanerItem, L::LangMenuVDJDatabaseUtil),
    Item(DisableLoginPanelItem, L::LangMenuDisableLoginPanel),
    Item(ResetRecordingSettingsItem, L::LangMenuResetRecordingSettings),
    Open(L::LangMenuController, nullptr, Sub::Controllers),
        Item(ImportControllerMapItem, L::LangMenuImportCustomControllerMap),
        Item(ControllerEditorItem, L::LangMenuControllerEditor),
    Close(),
    Open(L::LangMenuPadPages, PadsFolder),
        Item(EditCustomPadPageItem, L::LangMenuEditCustomPadPage),
        Item(PadManagerItem, L::LangMenuPadManager),
        Item(QuickSelectPadPagesItem, L::LangMenuQuickSelectPadPages),
    Close(),
    Open(L::LangMenuCustomKeys, nullptr, Sub::CustomKeys),
        Item(SetCustomKeymapAsDefaultItem, L::LangMenuSetCustomKeymapAsDefault),
        Item(ImportCustomKeymapItem, L::Langimportcustomaccesskeysfile),
        Item(EditCustomKeymapFileItem, L::LangMenuEditCustomKeymapFile),
        Open(L::LangMenuUserKeyMaps, nullptr, Sub::UserKeyMaps),
            Item(UsePerformanceKeymapItem, L::LangMenuUsePerformanceKeymap),
            Item(ViewCustomKeymapHelpItem, L::LangMenuViewPerformanceKeymap),
        Close(),
        Item(ResetCustomKeymapTemplateItem, L::LangMenuResetCustomKeymapTemplate),
    Close(),
    Item(SpeechCommandEditorItem, L::LangMenuUserSpeechCommandEditor),
    Item(ChangeMidiPortItem, L::LangChangeMidiPort, SeveralMidiInputs),
    Title(L::LangMenuSettings),
    Item(VDJOptionsItem, L::LangMenuVDJOptions),
    Item(VDJAudioConfigItem, L::LangMenuVDJAudioConfig),
    Item(VDJBroadcastItem, L::LangMenuVDJBroadcastConfiguration),
    Open(L::LangMenuSpeechHandler),
        Item(SpeechAutoDetectItem, L::LangSpeechHandlerAutoDetect),
        Item(SpeechInternalItem, L::LangSpeechHandlerInternal),
        Named(SpeechNVDAItem, u"NVDA", NVDARunning),
        Named(SpeechNVDABrailleItem, u"NVDA + Braille", NVDARunning),
        Named(SpeechJAWSItem, u"JAWS", JAWSRunning),
    Close(),
    Open(L::LangMenuLanguageOptions),
        Named(LanguageEnglishItem, u"English"),
        Named(LanguageSpanishItem, u"Espa\u00f1ol"),
        Named(LanguageGermanItem, u"Deutsch"),
        Named(LanguageBrazilianItem, u"Portugu\u00eas (Brazil)"),
        Named(LanguageFrenchItem, u"fran\u00e7ais"),
        Named(LanguagePolishItem, u"Polish"),
        Named(TestLanguageItem, u"Test Language", TestLanguageOffered),
    Close(),
    Title(L::LangMenuSampler),
    Item(SamplerBankEditorItem, L::LangMenuSamplerBankEditor),
    Item(ExportSampleBankItem, L::LangMenuSamplerExportSampleBank),
    Item(ImportSampleBankItem, L::LangMenuSamplerImportSampleBank),
    Item(SampleBankQuickSelectItem, L::LangMenuSampleBankQuickSelect),
    Title(L::LangHelp),
    Item(AboutItem, L::LangMenuAbout),
    Item(KeyboardHelpItem, L::LangHelpVDJKeyboardHelp),
    Item(FileRepositoryItem, L::LangMenuFileRepository),
    Item(FirstUseItem, L::LangMenuFirstUse),
    Item(SupportPageItem, L::LangHelpSupportWebpage),
    Item(SupportPageSpanishItem, L::LangHelpSupportWebpageSpanish, SpanishAtStart),
    Item(DownloadVDJItem, L::LangMenuDownloadInstallVDJ),
    Item(DownloadVDJ81Item, L::LangMenuDownloadInstallVDJ81),
    Item(InstallLoopMidiItem, L::LangMenuInstallLoopMidi),
    Item(InstallLoopBe1Item, L::LangMenuInstallLoopBe1),
    Item(ViewCustomKeymapHelpItem, L::LangMenuViewPerformanceKeymap),
    Item(ViewChangeLogItem, L::LangMenuViewChangeLog),
};
// clang-format on

std::mutex g_subMenusLock;
RelabelledSubMenus g_subMenus;

const ShortcutRow* ShortcutOf(int event) {
    for (const ShortcutRow& row : kShortcuts) {
        if (row.event == event) return &row;
    }
    return nullptr;
}

}  // namespace

void ShowNotInThisBuild() { platform::ShowMessageBox(u"", L::LangNotInThisBuild()); }

void RefreshInformationText() { platform::SetControlText(core::kInformationText, GetInformationText(false)); }

bool BuildMainMenu() {
    RelabelledSubMenus positions;
    const bool created = platform::CreateMenuBar(kMainMenu, kMainWindow);
    if (created) {
        int opened = 0;   // sub-menus opened so far
        int skipping = 0; // depth inside a sub-menu that is left out
        for (const MenuRow& row : kMenu) {
            if (skipping > 0) {
                if (row.kind == Row::Open) ++skipping;
                if (row.kind == Row::Close) --skipping;
                continue;
            }
            switch (row.kind) {
            case Row::Title:
                platform::AddMenuTitle(row.text());
                break;
            case Row::Open:
                if (row.present && !row.present()) {
                    skipping = 1;
                    break;
                }
                platform::OpenSubMenu(row.text());
                if (row.relabelled == Sub::Controllers) positions.controllers = opened;
                if (row.relabelled == Sub::CustomKeys) positions.customKeys = opened;
                if (row.relabelled == Sub::UserKeyMaps) positions.userKeyMaps = opened;
                ++opened;
                break;
            case Row::Close:
                platform::CloseSubMenu();
                break;
            case Row::Item:
                if (row.present && !row.present()) break;
                platform::AddMenuItem(row.event, row.text ? row.text() : std::u16string(row.literal));
                break;
            }
        }
    }
    std::lock_guard<std::mutex> hold(g_subMenusLock);
    g_subMenus = positions;
    return created;
}

RelabelledSubMenus MenuSubMenuPositions() {
    std::lock_guard<std::mutex> hold(g_subMenusLock);
    return g_subMenus;
}

void AddMainWindowShortcuts() {
    for (const ShortcutRow& row : kShortcuts) platform::AddShortcut(kMainWindow, row.key, row.modifiers, row.event);
}

bool RunMenuEvent(int event, bool& quit) {
    const auto action = std::find_if(kActions.begin(), kActions.end(), [&](const Action& a) { return a.event == event; });
    if (action == kActions.end()) return false;
    if (const ShortcutRow* shortcut = ShortcutOf(event); shortcut && !shortcut->allowed()) return true;
    action->run(quit);
    return true;
}

std::vector<int> MenuEventNumbers() {
    std::vector<int> events;
    for (const Action& action : kActions) events.push_back(action.event);
    return events;
}

}  // namespace shell
