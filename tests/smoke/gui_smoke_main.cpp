// A small window built with the GUI toolkit, for the smoke test under Wine
// (scripts/gui-smoke.sh): every kind of control with its label, a menu bar
// with a sub-menu, a status bar and shortcuts. It writes each event it
// handles as one line to the log file named on its command line, so the
// script can tell what the keys it sent did.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "content/controller_editor.h"
#include "content/controller_maps.h"
#include "core/modal_windows.h"
#include "core/program_identity.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/dialogs.h"
#include "platform/file_io.h"
#include "platform/file_replace.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/gui.h"
#include "platform/processes.h"
#include "platform/win32/probe_hold_win32.h"
#include "broadcast/browser_info_editor.h"
#include "broadcast/database_cleaner.h"
#include "tests/broadcast/database_generator.h"
#include "vdjlink/speech_command_editor.h"
#include "vdjsettings/options_window.h"

namespace {

using namespace platform;

constexpr int kWindow = 100;
constexpr int kNameLabel = 101, kNameEdit = 102, kStartButton = 103, kStateLabel = 104;
constexpr int kVoiceLabel = 105, kVoiceList = 106, kRateLabel = 107, kRateSlider = 108;
constexpr int kLockedBox = 109, kReport = 110, kChoices = 111, kProgress = 112;
constexpr int kMenu = 116, kStatus = 115;
constexpr int kQuitEvent = 81, kHelpEvent = 112, kInputEvent = 113, kAskEvent = 114, kEditorEvent = 115;
constexpr int kOptionsEvent = 118;
constexpr int kExitItem = 117, kHelloItem = 120;
constexpr int kImportMapEvent = 124, kControllerEditorEvent = 178;
constexpr int kBrowserInfoEvent = 121, kCleanerEvent = 122;

FILE* g_log = nullptr;

// While the database cleaner runs, its workers (every thread but the GUI
// thread) are held at their first probe until the user has cancelled: how
// long a clean takes is the machine's, and the run's Space on Cancel must
// meet the cleaner at work, never its final box. Bounded only so that a run
// whose Space never came ends instead of hanging.
std::atomic<bool> g_holdCleaner{false};
std::thread::id g_guiThread;

}  // namespace

void platform::win32::HoldPathProbe(std::u16string_view) {
    if (!g_holdCleaner.load() || std::this_thread::get_id() == g_guiThread) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!broadcast::DatabaseCleanCancelled.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

namespace {

void Log(const std::string& line) {
    if (!g_log) return;
    std::fputs((line + "\n").c_str(), g_log);
    std::fflush(g_log);
}

void Add(int number, ControlKind kind, int x, int y, int w, int h, std::u16string text,
         unsigned flags = 0, int maximum = 100) {
    ControlLayout c;
    c.number = number;
    c.kind = kind;
    c.x = x, c.y = y, c.width = w, c.height = h;
    c.text = std::move(text);
    c.flags = flags;
    c.maximum = maximum;
    CreateControl(kWindow, c);
}

// Another thread changes the window while the GUI thread shows a message box,
// as the MIDI thread does while the user reads a box: its calls return at
// once, and the box's own loop brings the change to the screen (the label's
// text as the window system holds it, read without asking the GUI thread).
void ChangeWhileTheBoxShows(const std::u16string& boxTitle) {
    auto waitFor = [](auto done) {
        for (int i = 0; i < 250; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    };
    if (!waitFor([&] { return FindWindowByTitle(boxTitle) != 0; })) return;
    const std::u16string text = u"Changed while the box was open";
    SetControlText(kStateLabel, text);
    SetControlState(kRateSlider, 15);
    Log("changed while box");
    if (waitFor([&] { return WindowTitle(ControlHandle(kStateLabel)) == text; })) Log("shown while box");
}

// A VirtualDJ documents folder and a controller map to import, beside the
// log file, for the controller map import (F5) and editor (F6).
std::u16string g_controllerFolder;

void PrepareControllerFiles(std::u16string_view logPath) {
    const std::size_t slash = logPath.find_last_of(u"\\/");
    if (slash == std::u16string_view::npos) return;
    g_controllerFolder = std::u16string(logPath.substr(0, slash));
    const std::u16string docs = JoinPath(g_controllerFolder, u"controller-docs");
    CreateFolder(docs);
    CreateFolder(JoinPath(docs, u"CustomMappers"));
    CreateFolder(JoinPath(docs, u"Mappers"));
    CreateFolder(JoinPath(g_controllerFolder, u"controller-maps"));
    std::string settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n\t<controllers>\r\n"
                           "\t\t<controllersCustomization>\r\n"
                           "\t\t\t<controller name=\"KEYBOARD\" mapper=\"KEYBOARD - AccessKeys\" />\r\n"
                           "\t\t</controllersCustomization>\r\n"
                           "\t\t<controllersNotification>CorvalenVellisto</controllersNotification>\r\n"
                           "\t</controllers>\r\n</settings>\r\n";
    ReplaceFileContents(JoinPath(docs, u"settings.xml"), settings);
    ReplaceFileContents(JoinPath(JoinPath(g_controllerFolder, u"controller-maps"), u"smoke_deck.xml"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<mapper device=\"Smoke Deck\" author=\"Smoke\" version=\"800\">\r\n"
                        "\t<map value=\"PLAY\" action=\"play_pause\" />\r\n"
                        "\t<map value=\"CUE\" action=\"cue_stop\" />\r\n"
                        "\t<map value=\"PAGE1\" action=\"pad_page 1\" />\r\n"
                        "</mapper>\r\n");
    core::Identity().VDJDocsPath = docs;
}

// The action of PLAY in a file, for the log.
std::string PlayAction(std::u16string_view path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) return "unreadable";
    const std::string marker = "<map value=\"PLAY\" action=\"";
    const std::size_t at = bytes->find(marker);
    if (at == std::string::npos) return "none";
    const std::size_t start = at + marker.size();
    return bytes->substr(start, bytes->find('"', start) - start);
}

// A VirtualDJ documents folder of the run's own in the temporary folder, with
// a settings.xml of three options, for the VirtualDJ options window.
std::u16string SmokeSettingsFile() {
    const std::u16string docs = JoinPath(GetKnownFolder(KnownFolder::Temp), u"vdjvlt-smoke-options");
    CreateFolder(docs);
    core::Identity().VDJDocsPath = docs;
    const std::u16string file = JoinPath(docs, u"settings.xml");
    ReplaceFileContents(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<settings>\r\n\t<options>\r\n"
                              "\t\t<autoBPMMatch>smart</autoBPMMatch>\r\n\t\t<autoPitchLock>yes</autoPitchLock>\r\n"
                              "\t\t<autoGain>auto</autoGain>\r\n\t</options>\r\n</settings>\r\n");
    return file;
}

// Logs "front <title>" whenever another window (or the same window under
// another title) comes to the front with one of its controls holding the
// keyboard focus: from then on a key reaches that control. The script waits
// for the same state through the front watcher, which gives its keys; these
// lines put what the window itself saw beside its events, for a failure's
// log. Windows of the system (message boxes, the file chooser) count as well
// as the toolkit's own, whose controls take the focus only after the window
// opens.
void LogFrontWindow(std::stop_token stop) {
    std::intptr_t logged = 0;
    std::u16string loggedTitle;
    while (!stop.stop_requested()) {
        const std::intptr_t front = ForegroundWindow();
        const std::intptr_t focus = FocusWindow();
        bool inside = false;
        for (std::intptr_t w = focus; w != 0 && w != front && !inside;) {
            w = ParentOrOwnerWindow(w);
            inside = w == front;
        }
        if (front != 0 && inside) {
            const std::u16string title = WindowTitle(front);
            if (front != logged || title != loggedTitle) {
                Log("front " + core::ToUtf8(title));
                logged = front;
                loggedTitle = title;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A menu of the menu bar or a sub-menu opened: "popup <its position in the
// menu above it>", so the script chooses in it only once it is there.
constexpr unsigned kMessageInitMenuPopup = 0x0117;
void LogMenuPopups(const WindowMessage& message) {
    if (message.message == kMessageInitMenuPopup) Log("popup " + std::to_string(message.lParam & 0xFFFF));
}

void RateLabel() {
    SetControlText(kRateLabel, u"Rate: " + core::NumberToText(GetControlState(kRateSlider)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    g_guiThread = std::this_thread::get_id();
    if (argc > 1) g_log = _wfopen(argv[1], L"wb");
    if (argc > 1) PrepareControllerFiles(reinterpret_cast<const char16_t*>(argv[1]));

    LoadFont(1, u"Arial", 11);
    SetDefaultFont(1);
    if (!OpenWindow({.number = kWindow, .title = u"VDJvlt toolkit check", .width = 630, .height = 460,
                     .flags = kWindowCentred | kWindowSystemMenu})) {
        return 1;
    }
    AddShortcut(kWindow, 'Q', kControl | kAlt, kQuitEvent);
    AddShortcut(kWindow, kKeyF1, 0, kHelpEvent);
    AddShortcut(kWindow, kKeyF2, 0, kInputEvent);
    AddShortcut(kWindow, 0x72, 0, kAskEvent);  // F3
    AddShortcut(kWindow, 0x73, 0, kEditorEvent);  // F4
    AddShortcut(kWindow, 0x74, 0, kImportMapEvent);  // F5
    AddShortcut(kWindow, 0x75, 0, kControllerEditorEvent);  // F6
    AddShortcut(kWindow, 0x76, 0, kBrowserInfoEvent);  // F7
    AddShortcut(kWindow, 0x77, 0, kCleanerEvent);  // F8
    AddShortcut(kWindow, 0x78, 0, kOptionsEvent);  // F9
    if (CreateMenuBar(kMenu, kWindow)) {
        AddMenuTitle(u"&File");
        AddMenuItem(kExitItem, u"Exit");
        AddMenuTitle(u"&Tools");
        OpenSubMenu(u"Speech");
        AddMenuItem(kHelloItem, u"Say hello");
        CloseSubMenu();
    }
    Add(kNameLabel, ControlKind::Label, 20, 20, 150, 30, u"Name:");
    Add(kNameEdit, ControlKind::Edit, 180, 20, 250, 30, u"");
    Add(kStartButton, ControlKind::Button, 450, 20, 160, 30, u"Start");
    Add(kStateLabel, ControlKind::Label, 20, 60, 590, 30, u"Not started", kLabelCentred);
    Add(kVoiceLabel, ControlKind::Label, 20, 100, 150, 30, u"Voice:");
    Add(kVoiceList, ControlKind::DropDown, 180, 100, 430, 30, u"");
    AddItem(kVoiceList, u"Microsoft David");
    AddItem(kVoiceList, u"Microsoft Zira");
    SetControlState(kVoiceList, 0);
    Add(kRateLabel, ControlKind::Label, 20, 140, 150, 30, u"Rate:");
    Add(kRateSlider, ControlKind::Slider, 180, 140, 430, 30, u"", 0, 20);
    SetControlState(kRateSlider, 10);
    RateLabel();
    Add(kLockedBox, ControlKind::CheckBox, 20, 180, 590, 30, u"Locked");
    ControlLayout report;
    report.number = kReport;
    report.kind = ControlKind::ReportList;
    report.x = 20, report.y = 220, report.width = 400, report.height = 150;
    report.text = u"Setting Name";
    report.firstColumnWidth = 200;
    report.flags = kFullRowSelect | kAlwaysShowSelection;
    CreateControl(kWindow, report);
    AddColumn(kReport, u"Current Value", 180);
    AddItem(kReport, u"autoSortCues\nYes");
    AddItem(kReport, u"fadeLength\n5000");
    SetControlState(kReport, 0);
    Add(kChoices, ControlKind::ListBox, 430, 220, 180, 150, u"");
    AddItem(kChoices, u"Pad page one");
    AddItem(kChoices, u"Pad page two");
    Add(kProgress, ControlKind::ProgressBar, 20, 385, 590, 20, u"");
    SetControlState(kProgress, 40);
    if (CreateStatusBar(kStatus, kWindow, {300, -1})) SetStatusText(kStatus, 0, u"Ready");
    SetFocusedControl(kNameEdit);
    SetWindowCallback(LogMenuPopups);
    std::jthread frontWatch(LogFrontWindow);
    Log("ready");

    for (;;) {
        const Event e = WaitEvent(50);
        if (e.kind == EventKind::CloseWindow) {
            Log("close");
            break;
        }
        if (e.kind == EventKind::Menu) {
            Log("menu " + std::to_string(e.object));
            if (e.object == kQuitEvent || e.object == kExitItem) break;
            if (e.object == kHelpEvent) {
                core::ShowTextWindow(u"Help", u"Line one of the help.^^Line three.", kWindow);
                Log("help closed");
            }
            if (e.object == kHelloItem) SetStatusText(kStatus, 0, u"Hello");
            if (e.object == kInputEvent) {
                Log("input " + core::ToUtf8(InputBox(u"Edit Action", u"Edit the action of pad 1:",
                                                     u"old action")));
            }
            if (e.object == kEditorEvent) {
                // The speech command editor, left through its close box, so
                // nothing is saved or rebuilt.
                vdjlink::SpeechEditorList(u"user");
                const auto commands = core::WithSettings([](core::Settings& s) { return s.UserSpeechCommands; });
                Log("editor closed " + std::to_string(commands.size()) +
                    (commands.empty() ? "" : " " + core::ToUtf8(commands.back().ShowTextCommand)));
            }
            if (e.object == kImportMapEvent) {
                content::ImportCustomControllerMap();
                const std::optional<std::string> settings =
                    ReadFileBytes(JoinPath(core::Identity().VDJDocsPath, u"settings.xml"));
                const bool registered =
                    settings && settings->find("<controller name=\"Smoke Deck\" mapper=\"smoke_deck\" />") !=
                                    std::string::npos;
                Log(std::string("import done ") + (registered ? "registered " : "not registered ") +
                    PlayAction(JoinPath(JoinPath(core::Identity().VDJDocsPath, u"CustomMappers"), u"smoke_deck.xml")));
            }
            if (e.object == kControllerEditorEvent) {
                content::OpenControllerEditor();
                Log("controller editor closed " +
                    PlayAction(JoinPath(JoinPath(core::Identity().VDJDocsPath, u"CustomMappers"), u"smoke_deck.xml")));
            }
            if (e.object == kBrowserInfoEvent) {
                Log("browser info " + core::ToUtf8(broadcast::OpenBrowserInfoEditor(u"<TY><TI><AR><BP><LE><YR>")));
            }
            if (e.object == kCleanerEvent) {
                // A database of 100,000 songs whose files are all missing, in
                // a documents folder of its own under the temporary folder.
                const std::u16string docs = GetKnownFolder(KnownFolder::Temp) + u"\\vdjvlt-smoke-database";
                CreateFolder(docs);
                databasegen::Options options;
                options.songs = 100000;
                options.missingEvery = 1;
                ReplaceFileContents(docs + u"\\database.xml", databasegen::Generate(options).bytes);
                core::SetVDJDocsPathLookup([docs] { return docs; });
                Log("database generated");
                g_holdCleaner = true;
                broadcast::VDJDatabaseToolsXML();
                g_holdCleaner = false;
                Log(std::string("cleaner done ") + (broadcast::DatabaseCleanCancelled ? "cancelled" : "finished"));
            }
            if (e.object == kOptionsEvent) {
                // The VirtualDJ options window and an option's value chooser;
                // the window writes its change when it closes.
                // The folder of the other steps comes back afterwards.
                const std::u16string otherDocs = core::Identity().VDJDocsPath;
                const std::u16string file = SmokeSettingsFile();
                vdjsettings::OpenSettingsPanel();
                const std::string text = ReadFileBytes(file).value_or("");
                // The value after the start tag, which a change marks modified.
                const std::size_t tag = text.find("<autoBPMMatch");
                const std::size_t at = tag == std::string::npos ? tag : text.find('>', tag);
                const std::size_t end = at == std::string::npos ? at : text.find('<', at);
                Log("options closed autoBPMMatch=" +
                    (end == std::string::npos ? "?" : text.substr(at + 1, end - at - 1)));
                for (const FolderEntry& entry : ListFolderTree(core::Identity().VDJDocsPath)) {
                    if (entry.kind == EntryKind::File) DeleteFileForced(JoinPath(core::Identity().VDJDocsPath, entry.name));
                }
                DeleteEmptyFolder(core::Identity().VDJDocsPath);
                core::Identity().VDJDocsPath = otherDocs;
            }
            if (e.object == kAskEvent) {
                std::thread other(ChangeWhileTheBoxShows, u"WARNING!");
                Log("box " + std::to_string(ShowMessageBox(u"WARNING!", u"Do you want to continue?",
                                                           kBoxYesNo | kIconQuestion)));
                other.join();
                Log("label " + core::ToUtf8(GetControlText(kStateLabel)) + ", rate " +
                    std::to_string(GetControlState(kRateSlider)));
            }
        }
        if (e.kind == EventKind::Control) {
            if (e.object == kStartButton && e.type == kEventLeftClick) {
                const std::u16string name = GetControlText(kNameEdit);
                SetControlText(kStateLabel, u"Started by " + name);
                SetStatusText(kStatus, 0, u"Started");
                Log("start " + core::ToUtf8(name));
            }
            if (e.object == kRateSlider) {
                RateLabel();
                Log("rate " + std::to_string(GetControlState(kRateSlider)));
            }
            if (e.object == kLockedBox) Log("locked " + std::to_string(GetControlState(kLockedBox)));
        }
    }
    CloseWindow(kWindow);
    frontWatch.request_stop();
    frontWatch.join();
    Log("end");
    if (g_log) std::fclose(g_log);
    return 0;
}
